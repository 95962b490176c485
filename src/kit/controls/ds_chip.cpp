/*
 * Draws selectable pills and small tinted badges and works out the size each needs. A chip does
 * not change its own selection: a tap runs the callback, and setSelected() stores the new state,
 * repaints and tells screen readers. The badge keeps measuring and painting in static functions
 * that its widget form uses too, so a row that paints a badge by itself gets the same look.
 */
#include "kit/controls/ds_chip.h"

#include "kit/ds.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace {

constexpr qreal chipPadH = 14;
constexpr qreal chipPadV = 9;
constexpr qreal tapExtra = 5.5;

QFont badgeFont()
{
    QFont f = T::micro().font;
    f.setWeight(QFont::Bold);
    return f;
}

} // namespace

DSChip::DSChip(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
    : DSPressable(parent), m_label(label), m_selected(selected)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap(std::move(onTap));
    installKitAccessibility();
}

void DSChip::setLabel(const QString& label)
{
    m_label = label;
    updateGeometry();
    update();
}

void DSChip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
    QAccessible::State changed;
    // These bits mark what changed, not the new values; both are set because addAccessibleState()
    // takes both from m_selected.
    changed.selected = true;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void DSChip::setIcon(const QString& icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void DSChip::addAccessibleState(QAccessible::State& state) const
{
    DSPressable::addAccessibleState(state);
    state.selectable = true;
    state.selected = m_selected;
    state.checkable = true;
    state.checked = m_selected;
}

QSize DSChip::sizeHint() const
{
    const QFontMetricsF fm(T::captionBold().font);
    const qreal icon = m_icon.isEmpty() ? 0 : 15 + 6;
    // A label 40 px wide with an icon gives 28 + 21 + 40 = 89 px. paintEvent() starts the text at
    // 14 + 21 = 35, which leaves the same 14 px free at the right.
    const qreal w = chipPadH * 2 + icon + fm.horizontalAdvance(m_label);
    const qreal h = chipPadV * 2 + fm.height() + tapExtra * 2;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

// The widget is 11 px taller than the pill, so taps just above and below it count too.
QRectF DSChip::pillRect() const { return QRectF(rect()).adjusted(0, tapExtra, 0, -tapExtra); }

void DSChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& c = DS::palette();
    const QRectF pill = pillRect();
    const qreal r = pill.height() / 2;
    QPainterPath shape;
    if (m_selected) {
        shape.addRoundedRect(pill, r, r);
        p.fillPath(shape, c.accentStrong);
    } else {
        // The 1 px outline is centred on its path, so the pill is drawn in by half a pixel to keep
        // the line inside.
        const QRectF inner = pill.adjusted(0.5, 0.5, -0.5, -0.5);
        shape.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
        p.fillPath(shape, c.surface);
        p.strokePath(shape, QPen(DS::alpha(c.outline, 0.6), 1));
    }
    const QColor content = m_selected ? DS::palette().onAccent : c.ink;
    paintInkLayer(p, shape, content);
    qreal x = pill.left() + chipPadH;
    if (!m_icon.isEmpty()) {
        DS::paintIcon(p, QRectF(x, pill.center().y() - 7.5, 15, 15), m_icon, content);
        x += 15 + 6;
    }
    p.setFont(T::captionBold().font);
    p.setPen(content);
    p.drawText(QRectF(x, pill.top(), pill.right() - x, pill.height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    if (showsFocusRing())
        DS::paintFocusRing(p, pill, r);
}

DSBadge::DSBadge(const QString& text, QColor color, QWidget* parent)
    : QWidget(parent), m_text(text), m_color(std::move(color))
{
    installKitAccessibility();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DSBadge::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

void DSBadge::setColor(const QColor& color)
{
    // The colour does not affect the size, so a repaint is enough, unlike for a new text or icon.
    m_color = color;
    update();
}

void DSBadge::setIcon(const QString& icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

QColor DSBadge::contentColor() const { return contentColorOf(m_color); }

QColor DSBadge::fillColor() const { return DS::alpha(m_color, 0.12); }

QColor DSBadge::contentColorOf(const QColor& color) { return isDark ? color : DS::blend(color, Qt::black, 0.15); }

QSize DSBadge::sizeFor(const QString& text, const QString& icon)
{
    const QFontMetricsF fm(badgeFont());
    // The icon takes 12 px and a gap of 4, and 16 below is 8 px of padding at each side: 30 px of
    // text with an icon makes 62. paint() repeats these numbers, so both have to change together.
    const qreal iconRoom = icon.isEmpty() ? 0 : 12 + 4;
    return {int(std::ceil(16 + iconRoom + fm.horizontalAdvance(text))), int(std::ceil(8 + fm.height()))};
}

void DSBadge::paint(QPainter& p, const QRectF& r, const QString& text, const QColor& color, const QString& icon)
{
    // The painter belongs to the caller, so its pen, brush, font and hints are put back at the
    // end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(DS::alpha(color, 0.12));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QColor content = contentColorOf(color);
    qreal x = r.left() + 8;
    if (!icon.isEmpty()) {
        DS::paintIcon(p, QRectF(x, r.center().y() - 6, 12, 12), icon, content);
        x += 12 + 4;
    }
    p.setFont(badgeFont());
    p.setPen(content);
    p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    p.restore();
}

QSize DSBadge::sizeHint() const { return sizeFor(m_text, m_icon); }

void DSBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_text, m_color, m_icon);
}

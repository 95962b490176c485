/*
 * Sizes and paints a text button from its label, a style function and an optional colour function.
 * Both functions run again at each measure or paint, so the colours follow the palette in force at
 * the next repaint. Setters that change the text or font also call updateGeometry(), because the
 * layout holds a size measured from the old ones.
 */
#include "kit/controls/text_action.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace {

constexpr int padH = 8;
constexpr int padV = 6;

TextStyle defaultStyle()
{
    return T::callout().withWeight(QFont::DemiBold);
}

} // namespace

TextAction::TextAction(const QString& label, std::function<void()> onTap, QWidget* parent)
    : DSPressable(parent), m_label(label), m_style(defaultStyle)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap(std::move(onTap));
}

void TextAction::setLabel(const QString& label)
{
    if (m_label == label)
        return;
    m_label = label;
    updateGeometry();
    update();
}

void TextAction::setStyle(StyleFn style)
{
    // An empty std::function throws when called, so an empty argument brings back the default
    // style.
    m_style = style ? std::move(style) : StyleFn(defaultStyle);
    updateGeometry();
    update();
}

void TextAction::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    refreshInteractivity();
    update();
}

bool TextAction::isInteractive() const
{
    return m_active && DSPressable::isInteractive();
}

QSize TextAction::sizeHint() const
{
    const QFontMetricsF fm(m_style().font);
    // Rounding up keeps a fractional advance from clipping the last letter: a text 40.2 px wide
    // gives 41 + 2 × 8 = 57 px.
    return {int(std::ceil(fm.horizontalAdvance(m_label))) + 2 * padH, int(std::ceil(fm.height())) + 2 * padV};
}

void TextAction::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    const QColor ink = m_ink ? m_ink() : DS::palette().accent;
    paintInkLayer(p, shape, ink);
    const TextStyle style = m_style();
    p.setFont(style.font);
    p.setPen(isInteractive() ? ink : DS::palette().inkTertiary);
    p.drawText(QRectF(rect()), Qt::AlignCenter, m_label);
    if (showsFocusRing())
        DS::paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), 8);
}

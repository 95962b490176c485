/*
 * Paints and measures the kit's text button and its round icon button, which both take their taps
 * through DSPressable. For the text button titleLayout() decides lines and font, and
 * heightForWidth() and paintEvent() both ask it with the same contentWidth(), so the height
 * reserved fits what is drawn. Loading is kept twice: m_loading switches at once and governs taps
 * and screen reader text, while the animated m_busy blends the label into the spinner. The icon
 * button keeps its look in a few flags that are read again at each paint.
 */
#include "kit/controls/ds_button.h"

#include "kit/ds.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>

#include <cmath>

namespace {

constexpr qreal padH = DS::Space::l;
constexpr qreal padV = DS::Space::s;
constexpr qreal radius = DS::Radius::control;
constexpr int maxLines = 3;

QFont labelFont()
{
    QFont f = T::headline().font; // 17 px, weight 600
    return f;
}

} // namespace

DSButton::DSButton(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : DSButton(label, DS::st::primary, std::move(onPressed), parent)
{
}

DSButton::DSButton(const QString& label, const DSButtonStyle& style, std::function<void()> onPressed, QWidget* parent)
    : DSPressable(parent), m_label(label), m_style(style), m_fade(new QVariantAnimation(this)),
      m_spinner(new QVariantAnimation(this))
{
    // The height follows from the width, since a narrower button may wrap its label.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_busy = v.toReal();
        update();
    });
    m_spinner->setStartValue(0.0);
    m_spinner->setEndValue(360.0);
    m_spinner->setDuration(900);
    // The turn of 900 ms repeats without end until setLoading(false) stops it.
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_spin = v.toReal();
        update();
    });
    setOnTap(std::move(onPressed));
}

void DSButton::setLabel(const QString& label)
{
    m_label = label;
    updateGeometry();
    update();
}

void DSButton::setButtonStyle(const DSButtonStyle& style)
{
    m_style = style;
    updateGeometry();
    update();
}

void DSButton::setIcon(const QString& icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void DSButton::setLoading(bool loading)
{
    // A repeated call with the same value must not restart the fade or announce anything twice.
    if (m_loading == loading)
        return;
    // The flag changes before the steps below, because isInteractive() and accessibleText() read
    // it and the announcements have to find the new state.
    m_loading = loading;
    m_fade->stop();
    m_fade->setDuration(DS::motion(120));
    // Starting from the current m_busy lets a fade turned round halfway go on from there: at 0.4
    // it runs back from 0.4 to 0 without a jump to 1.
    m_fade->setStartValue(m_busy);
    m_fade->setEndValue(loading ? 1.0 : 0.0);
    m_fade->start();
    if (loading)
        m_spinner->start();
    else
        m_spinner->stop();
    refreshInteractivity();
    QAccessibleEvent event(this, QAccessible::NameChanged);
    notifyAccessibility(event);
    QAccessible::State changed;
    // The bits set here name what changed, not its new value, so busy is true also when loading
    // ends.
    changed.busy = true;
    QAccessibleStateChangeEvent busy(this, changed);
    notifyAccessibility(busy);
}

bool DSButton::isInteractive() const { return hasOnTap() && !m_loading; }

// A button without a callback is muted, but a loading one keeps the colours of its style although
// it takes no taps, so it does not turn grey when loading starts.
QColor DSButton::fillColor() const
{
    const Palette& p = DS::palette();
    if (!hasOnTap() && !m_loading)
        return p.surfaceAlt;
    if (m_style.secondary)
        return m_style.destructive ? DS::alpha(DS::red(), 0.12) : p.accentSoft;
    return m_style.destructive ? DS::destructiveFill() : p.accentStrong;
}

QColor DSButton::contentColor() const
{
    const Palette& p = DS::palette();
    if (!hasOnTap() && !m_loading)
        return p.inkTertiary;
    if (m_style.secondary)
        return m_style.destructive ? DS::red() : p.accent;
    return p.onAccent;
}

QString DSButton::accessibleText() const
{
    // A name given to the button says more than its label ("Понедельник, Открытие: 09:00").
    const QString name = accessibleName().isEmpty() ? m_label : accessibleName();
    return m_loading ? name + QChar(0x2026) : name;
}

void DSButton::addAccessibleState(QAccessible::State& state) const
{
    DSPressable::addAccessibleState(state);
    state.busy = m_loading;
}

// The room for the label: the width less both side paddings and, with an icon, 18 px for it and 8
// px for the gap. It stays at 1 or more, so titleLayout() gets a positive width even from a very
// narrow button.
qreal DSButton::contentWidth(qreal width) const
{
    qreal w = width - 2 * padH;
    if (!m_icon.isEmpty())
        w -= 18 + 8;
    return qMax<qreal>(1, w);
}

// Looks at the widest word first. If it fits, the label wraps between words into at most three
// lines; if not, the whole label goes on one line in a smaller font.
DSButton::TitleLayout DSButton::titleLayout(qreal width) const
{
    TitleLayout out{{}, labelFont()};
    const QFontMetricsF fm(out.font);
    qreal widest = 0;
    for (const QString& word : m_label.split(QLatin1Char(' ')))
        widest = qMax(widest, fm.horizontalAdvance(word));
    if (widest > width) {
        // One word does not fit: the whole label on one line, scaled down.
        const qreal full = fm.horizontalAdvance(m_label);
        const qreal scale = full > 0 ? width / full : 1;
        // The ratio gives a first guess: a 17 px label 125 wide in a room of 100 has scale 0.8 and
        // gets int(13.6) = 13 px. The loop then takes off single pixels while the measured width
        // is still too large, down to 1 px.
        out.font.setPixelSize(qMax(1, int(out.font.pixelSize() * scale)));
        QFontMetricsF shrunk(out.font);
        while (out.font.pixelSize() > 1 && shrunk.horizontalAdvance(m_label) > width) {
            out.font.setPixelSize(out.font.pixelSize() - 1);
            shrunk = QFontMetricsF(out.font);
        }
        out.lines = {m_label};
        return out;
    }
    QTextLayout layout(m_label, out.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With two lines stored, the third takes all the text that is left, elided to the width,
        // and ends the layout.
        if (out.lines.size() == maxLines - 1) {
            const QString rest = m_label.mid(line.textStart()).trimmed();
            out.lines << fm.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        out.lines << m_label.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // An empty label still counts as one line, so callers can rely on at least one.
    if (out.lines.isEmpty())
        out.lines << QString();
    return out;
}

int DSButton::heightForWidth(int width) const
{
    const TitleLayout t = titleLayout(contentWidth(width));
    const qreal text = QFontMetricsF(t.font).height() * t.lines.size();
    // The style's height is a lower bound; a label with more lines makes the button taller.
    return qMax(m_style.height, int(std::ceil(text + 2 * padV)));
}

QSize DSButton::sizeHint() const
{
    const QFontMetricsF fm(labelFont());
    // 26 is the icon's 18 px plus the 8 px gap, as in contentWidth(). Rounding up keeps the
    // label's room from falling short of its measured width.
    int w = int(std::ceil(fm.horizontalAdvance(m_label) + 2 * padH + (m_icon.isEmpty() ? 0 : 26)));
    return {w, heightForWidth(qMax(w, 1))};
}

QSize DSButton::minimumSizeHint() const { return {int(2 * padH + 20), m_style.height}; }

void DSButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    p.fillPath(shape, fillColor());
    paintInkLayer(p, shape, contentColor());

    const QColor content = contentColor();
    // While the fade runs, label and spinner are both drawn with opacities that add up to 1; at
    // either end just one of them is.
    if (m_busy < 1) {
        p.save();
        p.setOpacity(1 - m_busy);
        const TitleLayout t = titleLayout(contentWidth(r.width()));
        const QFontMetricsF fm(t.font);
        qreal textWidth = 0;
        for (const QString& line : t.lines)
            textWidth = qMax(textWidth, fm.horizontalAdvance(line));
        const qreal iconW = m_icon.isEmpty() ? 0 : 18 + 8;
        const qreal blockH = fm.height() * t.lines.size();
        // Icon and text are centred as one block: in a 200 px button with an icon and 60 px of
        // text, x is 100 - 43 = 57, the icon starts there and the text runs from 83 to 143.
        qreal x = r.center().x() - (textWidth + iconW) / 2;
        const qreal top = r.center().y() - blockH / 2;
        if (!m_icon.isEmpty()) {
            DS::paintIcon(p, QRectF(x, r.center().y() - 9, 18, 18), m_icon, content);
            x += iconW;
        }
        p.setFont(t.font);
        p.setPen(content);
        for (int i = 0; i < t.lines.size(); ++i) {
            const qreal lw = fm.horizontalAdvance(t.lines[i]);
            const QRectF lineRect(x + (textWidth - lw) / 2, top + i * fm.height(), lw + 1, fm.height());
            p.drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, t.lines[i]);
        }
        p.restore();
    }
    if (m_busy > 0) {
        p.save();
        p.setOpacity(m_busy);
        const QRectF ring(r.center().x() - 9, r.center().y() - 9, 18, 18); // 20 px box, 2 px stroke
        QPen pen(content, 2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // drawArc() counts anticlockwise in sixteenths of a degree, so the minus makes this
        // three-quarter ring turn clockwise.
        p.drawArc(ring, int(-m_spin * 16), 270 * 16);
        p.restore();
    }
    if (showsFocusRing())
        DS::paintFocusRing(p, r, radius);
}

DSIconButton::DSIconButton(const QString& icon, std::function<void()> onTap, QWidget* parent)
    : DSPressable(parent), m_icon(icon)
{
    setCircleSize(44);
    setOnTap(std::move(onTap));
}

void DSIconButton::setIcon(const QString& icon)
{
    m_icon = icon;
    update();
}

void DSIconButton::setFilled(bool filled)
{
    m_filled = filled;
    update();
}

void DSIconButton::setPlain(bool plain)
{
    m_plain = plain;
    update();
}

void DSIconButton::setIconColor(std::optional<QColor> color)
{
    m_iconColor = color;
    update();
}

void DSIconButton::setCircleSize(int size)
{
    // sizeHint() reads m_size, so the field has to be set before the fixed size is taken from it.
    // A 44 px circle still gets a 48 px widget.
    m_size = size;
    setFixedSize(sizeHint());
    update();
}

QSize DSIconButton::sizeHint() const
{
    const int area = qMax(m_size, DS::Height::touch);
    return {area, area};
}

void DSIconButton::setTooltip(const QString& tooltip) { setToolTip(tooltip); }

QColor DSIconButton::iconColor() const
{
    // The order decides: a button that takes no taps is muted even if a colour was set, and a set
    // colour wins over the plain and filled looks.
    if (!isInteractive())
        return DS::palette().inkTertiary;
    if (m_iconColor)
        return *m_iconColor;
    if (m_plain)
        return DS::palette().inkSecondary;
    return m_filled ? DS::palette().onAccent : DS::palette().accent;
}

void DSIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size);
    QPainterPath shape;
    if (m_plain) {
        // A plain button fills nothing; its circle just bounds the ink layer.
        shape.addEllipse(circle);
    } else if (m_filled) {
        shape.addEllipse(circle);
        p.fillPath(shape, isInteractive() ? DS::palette().accentStrong : DS::palette().surfaceAlt);
    } else {
        // Half of the 0.6 px rim lies outside its path, so the path is drawn in by 0.3 to keep the
        // rim within the circle.
        const QRectF inner = circle.adjusted(0.3, 0.3, -0.3, -0.3);
        shape.addEllipse(inner);
        p.fillPath(shape, DS::palette().surface);
        p.strokePath(shape, QPen(DS::palette().hairline, 0.6));
    }
    paintInkLayer(p, shape, m_plain ? iconColor() : m_filled ? DS::palette().onAccent : DS::palette().accent);
    const qreal icon = m_plain ? 24 : 0.45 * m_size;
    DS::paintIcon(p, QRectF(circle.center().x() - icon / 2, circle.center().y() - icon / 2, icon, icon), m_icon,
                  iconColor());
    if (showsFocusRing())
        DS::paintFocusRing(p, circle.adjusted(-2, -2, 2, 2), m_size / 2.0 + 2);
}

/*
 * Implements two hand-painted controls, a minus/plus field and a five-star score, each a single
 * widget that works out by geometry which part the pointer is over. Mouse, keyboard and
 * accessibility input in each control ends in one method that checks whether the change is allowed
 * and calls the owner's callback. That method does not alter the stored value: the owner passes
 * the new one back through a setter, which repaints and announces it. A control without callbacks
 * takes no focus and only displays.
 */
#include "kit/controls/ds_stepper.h"

#include "kit/ds.h"
#include "kit/ds_focus.h"
#include "kit/haptics.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QToolTip>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal boxHeight = 52;
constexpr qreal tapArea = 48;
constexpr qreal stepperIcon = 24;

// The circle stays 4 px inside the area on each side, so a 48 px tap area gets a 40 px circle.
void paintHover(QPainter& p, const QRectF& area, bool pressed, const QColor& ink)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(DS::alpha(ink, pressed ? 0.12 : 0.06));
    p.drawEllipse(area.center(), area.width() / 2 - 4, area.height() / 2 - 4);
    p.restore();
}

void announceValue(QWidget* w, const QString& value)
{
    QAccessibleValueChangeEvent event(w, value);
    QAccessible::updateAccessibility(&event);
}

} // namespace

// ---- DSStepperField ----

DSStepperField::DSStepperField(const QString& label, const QString& valueText, const QString& increasedValueText,
                               const QString& decreasedValueText, std::function<void()> onDecrease,
                               std::function<void()> onIncrease, QWidget* parent)
    : QWidget(parent), m_label(label), m_value(valueText), m_increased(increasedValueText),
      m_decreased(decreasedValueText), m_onDecrease(std::move(onDecrease)), m_onIncrease(std::move(onIncrease))
{
    installKitAccessibility();
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Focus depends on the callbacks, so it is set once they are stored.
    refreshInteractivity();
}

void DSStepperField::setLabel(const QString& label)
{
    m_label = label;
    update();
}

void DSStepperField::setValueTexts(const QString& valueText, const QString& increasedValueText,
                                   const QString& decreasedValueText)
{
    // Compared before the old text is overwritten. The neighbouring texts can change while the
    // value stays the same, which needs no announcement; when there is one, it comes last, so a
    // screen reader that asks back finds all three new texts.
    const bool changed = valueText != m_value;
    m_value = valueText;
    m_increased = increasedValueText;
    m_decreased = decreasedValueText;
    update();
    if (changed)
        announceValue(this, m_value);
}

void DSStepperField::setOnDecrease(std::function<void()> onDecrease)
{
    m_onDecrease = std::move(onDecrease);
    refreshInteractivity();
}

void DSStepperField::setOnIncrease(std::function<void()> onIncrease)
{
    m_onIncrease = std::move(onIncrease);
    refreshInteractivity();
}

// Must run after either callback changes. It lets the field take focus while at least one button
// works, and drops a press held on a button that has just lost its callback, so that the release
// does nothing.
void DSStepperField::refreshInteractivity()
{
    setFocusPolicy(canDecrease() || canIncrease() ? Qt::StrongFocus : Qt::NoFocus);
    if (!zoneEnabled(m_pressed))
        m_pressed = none;
    update();
}

QString DSStepperField::lessText() { return tr2(u"Меньше"_s, u"Less"_s); }
QString DSStepperField::moreText() { return tr2(u"Больше"_s, u"More"_s); }

void DSStepperField::pressDecrease() { press(minus, true); }
void DSStepperField::pressIncrease() { press(plus, true); }

// The single path to the callbacks. A disabled zone gives neither a click nor a call;
// accessibility actions pass false for `haptic`.
void DSStepperField::press(Zone zone, bool haptic)
{
    if (!zoneEnabled(zone))
        return;
    const auto callback = zone == minus ? m_onDecrease : m_onIncrease; // may replace itself or delete this
    if (haptic)
        Haptics::instance().selectionClick();
    // The callback may have deleted this field, so nothing here may touch a member afterwards.
    callback();
}

// `none` counts as disabled, so callers can pass the result of zoneAt without checking it first.
bool DSStepperField::zoneEnabled(Zone zone) const
{
    return (zone == minus && canDecrease()) || (zone == plus && canIncrease());
}

// Includes a 6 px gap between the label and the box, which painting subtracts again to place the
// text.
qreal DSStepperField::labelHeight() const { return QFontMetricsF(T::captionBold().font).height() + 6; }

QRectF DSStepperField::boxRect() const { return {0, labelHeight(), qreal(width()), boxHeight}; }

// A 48 px square centred in the 52 px box leaves 2 px above and below, the same as the inset from
// the side.
QRectF DSStepperField::minusArea() const
{
    const QRectF box = boxRect();
    return {box.left() + 2, box.center().y() - tapArea / 2, tapArea, tapArea};
}

QRectF DSStepperField::plusArea() const
{
    const QRectF box = boxRect();
    // In a field 200 px wide the area starts at 200 − 2 − 48 = 150.
    return {box.right() - 2 - tapArea, box.center().y() - tapArea / 2, tapArea, tapArea};
}

QColor DSStepperField::minusColor() const { return canDecrease() ? DS::palette().accent : DS::palette().inkTertiary; }
QColor DSStepperField::plusColor() const { return canIncrease() ? DS::palette().accent : DS::palette().inkTertiary; }

// Below 100 px of width the two areas would overlap and minus would win; the minimum width hint of
// 124 px stays clear of that.
DSStepperField::Zone DSStepperField::zoneAt(const QPointF& pos) const
{
    if (minusArea().contains(pos))
        return minus;
    if (plusArea().contains(pos))
        return plus;
    return none;
}

void DSStepperField::addAccessibleState(QAccessible::State& state) const
{
    // One working button is enough for the field to count as enabled; the missing direction shows
    // in the list of actions instead.
    state.disabled = !canDecrease() && !canIncrease();
    state.focusable = !state.disabled;
}

// Offers just the actions that would have an effect now, so a field at its upper limit, with no
// increase callback, lists decrease alone.
QStringList DSStepperField::accessibleActionNames() const
{
    QStringList names;
    if (canIncrease())
        names << QAccessibleActionInterface::increaseAction();
    if (canDecrease())
        names << QAccessibleActionInterface::decreaseAction();
    return names;
}

void DSStepperField::doAccessibleAction(const QString& name)
{
    if (name == QAccessibleActionInterface::increaseAction())
        press(plus, false);
    else if (name == QAccessibleActionInterface::decreaseAction())
        press(minus, false);
}

// Describes an action by the value it leads to, not by its name. An unavailable or unknown action
// gets an empty text.
QString DSStepperField::accessibleActionDescription(const QString& name) const
{
    if (name == QAccessibleActionInterface::increaseAction() && canIncrease())
        return m_increased;
    if (name == QAccessibleActionInterface::decreaseAction() && canDecrease())
        return m_decreased;
    return {};
}

QSize DSStepperField::sizeHint() const
{
    // Both buttons with their insets take 100 px and 24 px are spare, so a value 40 px wide asks
    // for 164 px.
    const qreal value = QFontMetricsF(T::numeric(T::headline()).font).horizontalAdvance(m_value);
    return {int(std::ceil(2 * (tapArea + 2) + value + 24)), int(std::ceil(labelHeight() + boxHeight))};
}

QSize DSStepperField::minimumSizeHint() const
{
    // Leaves the value's width out, because painting shortens a value that does not fit.
    return {int(2 * (tapArea + 2) + 24), int(std::ceil(labelHeight() + boxHeight))};
}

bool DSStepperField::event(QEvent* e)
{
    // The two buttons are not widgets of their own, so each tooltip is chosen by position. The
    // rectangle ties the tip to its button: it goes away once the pointer leaves that area.
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const Zone zone = zoneAt(help->pos());
        if (zone == none) {
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(help->globalPos(), zone == minus ? lessText() : moreText(), this,
                               (zone == minus ? minusArea() : plusArea()).toRect());
        }
        return true;
    }
    return QWidget::event(e);
}

void DSStepperField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& c = DS::palette();

    const TextStyle label = T::captionBold();
    p.setFont(label.font);
    p.setPen(label.color);
    p.drawText(QRectF(2, 0, width() - 2, labelHeight() - 6), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(label.font).elidedText(m_label, Qt::ElideRight, width() - 2));

    const QRectF box = boxRect();
    // Moving the edge in by half a pixel puts the 1 px outline on whole pixels instead of blurring
    // it across two.
    const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(DS::alpha(c.outline, 0.6), 1));
    p.setBrush(c.surface);
    p.drawRoundedRect(inner, 12, 12);

    // Tap areas are larger than the icons: the 24 px icon sits in the middle of its 48 px square.
    // A disabled button gets no hover circle and a duller icon.
    for (Zone zone : {minus, plus}) {
        const QRectF area = zone == minus ? minusArea() : plusArea();
        if (zoneEnabled(zone) && (m_hovered == zone || m_pressed == zone))
            paintHover(p, area, m_pressed == zone, c.accent);
        const QRectF icon(area.center().x() - stepperIcon / 2, area.center().y() - stepperIcon / 2, stepperIcon,
                          stepperIcon);
        DS::paintIcon(p, icon, zone == minus ? u"remove"_s : u"add"_s, zone == minus ? minusColor() : plusColor());
    }

    const TextStyle value = T::numeric(T::headline());
    // The value is centred in the strip between the tap areas, so a long one is elided before it
    // reaches an icon.
    const QRectF valueRect(minusArea().right(), box.top(), plusArea().left() - minusArea().right(), box.height());
    p.setFont(value.font);
    p.setPen(value.color);
    p.drawText(valueRect, Qt::AlignCenter,
               QFontMetricsF(value.font).elidedText(m_value, Qt::ElideRight, valueRect.width()));

    // Focus that did not qualify for a ring when it arrived, as decided in focusInEvent, is not
    // drawn.
    if (hasFocus() && m_keyboardFocus)
        DS::paintFocusRing(p, box, 12);
}

void DSStepperField::mousePressEvent(QMouseEvent* e)
{
    const Zone zone = zoneAt(e->position());
    // A press only marks the button; the callback waits for the release. Presses outside an
    // enabled button go to the base class, which leaves them to the parent.
    if (e->button() == Qt::LeftButton && zoneEnabled(zone)) {
        m_pressed = zone;
        update();
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void DSStepperField::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_pressed != none) {
        // The press is copied and cleared first, because the callback may delete this field.
        // Releasing away from the pressed button cancels it.
        const Zone pressed = m_pressed;
        m_pressed = none;
        update();
        e->accept();
        if (zoneAt(e->position()) == pressed)
            press(pressed, true);
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void DSStepperField::mouseMoveEvent(QMouseEvent* e)
{
    const Zone zone = zoneAt(e->position());
    // Acts only when the pointer crosses into another zone, which saves a repaint on each small
    // move.
    if (zone != m_hovered) {
        m_hovered = zone;
        if (zoneEnabled(zone))
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
        update();
    }
    QWidget::mouseMoveEvent(e);
}

void DSStepperField::leaveEvent(QEvent* e)
{
    // Clears both marks so that no highlight remains after the pointer has gone.
    m_hovered = none;
    m_pressed = none;
    unsetCursor();
    update();
    QWidget::leaveEvent(e);
}

void DSStepperField::keyPressEvent(QKeyEvent* e)
{
    // The keys are accepted even when their button is disabled, so a parent such as a scroll area
    // does not react to them at the limit.
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Minus:
        e->accept();
        press(minus, true);
        return;
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Plus:
    // On many keyboards plus is the shifted equals key, so it works without Shift too.
    case Qt::Key_Equal:
        e->accept();
        press(plus, true);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void DSStepperField::focusInEvent(QFocusEvent* e)
{
    // Whether to draw the ring is settled by the reason focus arrived and kept until focus is
    // lost.
    m_keyboardFocus = DS::ringsFor(e->reason());
    update();
    QWidget::focusInEvent(e);
}

void DSStepperField::focusOutEvent(QFocusEvent* e)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(e);
}

// ---- DSStarPicker ----

DSStarPicker::DSStarPicker(int stars, std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent), m_stars(qBound(0, stars, 5))
{
    installKitAccessibility();
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Goes through the setter so that the focus policy matches the callback from the start.
    setOnChanged(std::move(onChanged));
}

void DSStarPicker::setStars(int stars)
{
    // Limited before the comparison: passing 7 while the score is 5 changes and announces nothing.
    // Zero is kept as "no score yet", though users cannot choose it.
    stars = qBound(0, stars, 5);
    if (stars == m_stars)
        return;
    m_stars = stars;
    update();
    announceValue(this, scoreText(m_stars));
}

void DSStarPicker::setOnChanged(std::function<void(int)> onChanged)
{
    m_onChanged = std::move(onChanged);
    setFocusPolicy(m_onChanged ? Qt::StrongFocus : Qt::NoFocus);
    // Without a callback the stars are for display, so a press in progress and the hand cursor are
    // dropped as well.
    if (!m_onChanged) {
        m_pressed = 0;
        unsetCursor();
    }
    update();
}

void DSStarPicker::setStarSize(int size)
{
    // A size of at least 1 keeps the icon's rectangle from being empty. The size hint depends on
    // it, so the layout is told.
    m_starSize = qMax(1, size);
    updateGeometry();
    update();
}

// A 32 px star gets a 48 px square, a 60 px star one of 60 px.
qreal DSStarPicker::tapSide() const { return qMax<qreal>(tapArea, m_starSize); }

QString DSStarPicker::scoreText(int stars) { return QString::number(stars) + tr2(u" из 5"_s, u" of 5"_s); }

QString DSStarPicker::accessibleText() const { return tr2(u"Оценка"_s, u"Score"_s); }

// Centres the row of five squares and counts from 1: at 300 px wide with 48 px squares the row
// starts at (300 − 240) / 2 = 30, so star 3 starts at 30 + 2 × 48 = 126.
QRectF DSStarPicker::starArea(int i) const
{
    const qreal side = tapSide();
    const qreal left = (width() - 5 * side) / 2;
    return {left + (i - 1) * side, (height() - side) / 2, side, side};
}

// The squares touch without gaps, and a point on a shared edge goes to the lower star. Zero means
// no star, the value the hover and press fields use for "none".
int DSStarPicker::starAt(const QPointF& pos) const
{
    for (int i = 1; i <= 5; ++i)
        if (starArea(i).contains(pos))
            return i;
    return 0;
}

// Requests a score without storing it; the stars change once the owner calls setStars. Requests
// outside 1 to 5, or without a callback, are dropped.
void DSStarPicker::choose(int n, bool haptic)
{
    if (!m_onChanged || n < 1 || n > 5)
        return;
    const auto onChanged = m_onChanged; // may replace itself or delete this
    if (haptic)
        Haptics::instance().selectionClick();
    // As in the field above, no member may be used after this call.
    onChanged(n);
}

void DSStarPicker::addAccessibleState(QAccessible::State& state) const
{
    state.disabled = !m_onChanged;
    state.focusable = bool(m_onChanged);
}

QStringList DSStarPicker::accessibleActionNames() const
{
    QStringList names;
    if (!m_onChanged)
        return names;
    // From 0, increase leads to 1. Decrease stops at 1, so a score cannot be cleared back to 0
    // this way.
    if (m_stars < 5)
        names << QAccessibleActionInterface::increaseAction();
    if (m_stars > 1)
        names << QAccessibleActionInterface::decreaseAction();
    return names;
}

void DSStarPicker::doAccessibleAction(const QString& name)
{
    if (name == QAccessibleActionInterface::increaseAction() && m_stars < 5)
        choose(m_stars + 1, false);
    else if (name == QAccessibleActionInterface::decreaseAction() && m_stars > 1)
        choose(m_stars - 1, false);
}

QString DSStarPicker::accessibleActionDescription(const QString& name) const
{
    if (name == QAccessibleActionInterface::increaseAction() && m_stars < 5)
        return scoreText(m_stars + 1);
    if (name == QAccessibleActionInterface::decreaseAction() && m_stars > 1)
        return scoreText(m_stars - 1);
    return {};
}

// The lower end follows the score: with 0 stars it is 0, with 3 it is 1, so the current value
// never falls below the range.
std::optional<AccessibleRange> DSStarPicker::accessibleRange() const
{
    // No score yet reads as 0, below the lowest score that can be set.
    return AccessibleRange{double(m_stars), double(qMin(1, m_stars)), 5, 1};
}

void DSStarPicker::setAccessibleValue(double value)
{
    // Rounds to a whole star and then limits it: 3.6 asks for 4, and 0.2 rounds to 0 and asks for
    // 1.
    const int n = qBound(1, int(std::lround(value)), 5);
    if (n != m_stars)
        choose(n, false);
}

QSize DSStarPicker::sizeHint() const { return {int(5 * tapSide()), int(tapSide())}; }

void DSStarPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 1; i <= 5; ++i) {
        const QRectF area = starArea(i);
        // Hovering lights a circle behind one star only; which stars are filled follows the stored
        // score, so there is no preview.
        if (m_onChanged && (m_hovered == i || m_pressed == i))
            paintHover(p, area, m_pressed == i, DS::star());
        const qreal size = m_starSize;
        const QRectF star(area.center().x() - size / 2, area.center().y() - size / 2, size, size);
        if (starFilled(i))
            DS::paintIcon(p, star, u"star"_s, DS::star());
        else
            DS::paintIcon(p, star, u"star_border"_s, DS::palette().outline);
    }
    // The ring surrounds the five squares rather than the whole widget, which may be wider.
    if (hasFocus() && m_keyboardFocus)
        DS::paintFocusRing(p, QRectF(starArea(1).topLeft(), starArea(5).bottomRight()), 12);
}

void DSStarPicker::mousePressEvent(QMouseEvent* e)
{
    const int i = starAt(e->position());
    if (e->button() == Qt::LeftButton && m_onChanged && i > 0) {
        m_pressed = i;
        update();
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void DSStarPicker::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_pressed > 0) {
        // Cleared before the callback can delete this. The release must be over the star that was
        // pressed; pressing the current score calls the callback again.
        const int pressed = m_pressed;
        m_pressed = 0;
        update();
        e->accept();
        if (starAt(e->position()) == pressed)
            choose(pressed, true);
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void DSStarPicker::mouseMoveEvent(QMouseEvent* e)
{
    const int i = starAt(e->position());
    if (i != m_hovered) {
        m_hovered = i;
        if (m_onChanged && i > 0)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
        update();
    }
    QWidget::mouseMoveEvent(e);
}

void DSStarPicker::leaveEvent(QEvent* e)
{
    m_hovered = 0;
    m_pressed = 0;
    unsetCursor();
    update();
    QWidget::leaveEvent(e);
}

void DSStarPicker::keyPressEvent(QKeyEvent* e)
{
    // Zero stands for "nothing to ask for", as with Right at 5 or Left at 1; the key is still
    // accepted below.
    int target = 0;
    switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        target = m_stars < 5 ? m_stars + 1 : 0;
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        target = m_stars > 1 ? m_stars - 1 : 0;
        break;
    case Qt::Key_Home:
        target = 1;
        break;
    case Qt::Key_End:
        target = 5;
        break;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_5:
        // The digit key codes are consecutive, so Key_4 minus Key_0 is 4.
        target = e->key() - Qt::Key_0;
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    if (target > 0 && m_onChanged)
        choose(target, true);
}

void DSStarPicker::focusInEvent(QFocusEvent* e)
{
    m_keyboardFocus = DS::ringsFor(e->reason());
    update();
    QWidget::focusInEvent(e);
}

void DSStarPicker::focusOutEvent(QFocusEvent* e)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(e);
}

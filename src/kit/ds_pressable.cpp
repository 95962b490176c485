/*
 * Mouse, keyboard and screen reader input all end in activate(), which does nothing while
 * isInteractive() is false. Along the way the event handlers keep the hover, press and focus flags
 * and ask for a repaint, and the paint helpers turn those flags into an ink layer and a ring.
 * Focus policy and cursor are set from isInteractive() only in refreshInteractivity(), so it has
 * to run whenever that answer changes.
 */
#include "kit/ds_pressable.h"

#include "kit/ds.h"
#include "kit/ds_focus.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QToolTip>

DSPressable::DSPressable(QWidget* parent) : QWidget(parent)
{
    installKitAccessibility();
    DS::installKeyboardFocus();
    setAttribute(Qt::WA_Hover);
    // During construction this reaches DSPressable's own isInteractive(), not a subclass's
    // override, so a subclass with one must refresh again itself.
    refreshInteractivity();
}

void DSPressable::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    refreshInteractivity();
    update();
}

bool DSPressable::isInteractive() const { return bool(m_onTap); }

void DSPressable::activate()
{
    if (!isInteractive())
        return;
    // A slot on tapped() may delete this control; the guard is then null and the callback is
    // skipped.
    QPointer<DSPressable> self(this);
    const auto onTap = m_onTap; // the callback may replace itself or delete this control
    Q_EMIT tapped();
    if (self && onTap)
        onTap();
}

void DSPressable::refreshInteractivity()
{
    const bool on = isInteractive();
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // Drops a press under way, so the release that follows does not activate.
    if (!on)
        m_pressed = false;
    update();
}

void DSPressable::paintInkLayer(QPainter& painter, const QPainterPath& shape, const QColor& ink) const
{
    if (!isInteractive())
        return;
    // A press outranks hover: 12% ink while held, 6% when only hovered.
    const qreal a = m_pressed ? 0.12 : (m_hovered ? 0.06 : 0.0);
    if (a <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, DS::alpha(ink, a));
    painter.restore();
}

void DSPressable::paintRowFace(QPainter& painter) const
{
    QPainterPath shape;
    shape.addRect(QRectF(rect()));
    paintInkLayer(painter, shape, DS::palette().ink);
    if (showsFocusRing())
        DS::paintFocusRing(painter, QRectF(rect()), DS::Radius::small);
}

void DSPressable::addAccessibleState(QAccessible::State& state) const
{
    state.disabled = !isInteractive();
    state.focusable = isInteractive();
}

QStringList DSPressable::accessibleActionNames() const
{
    return isInteractive() ? QStringList{QAccessibleActionInterface::pressAction()} : QStringList{};
}

void DSPressable::doAccessibleAction(const QString& name)
{
    if (name == QAccessibleActionInterface::pressAction())
        activate();
}

bool DSPressable::event(QEvent* e)
{
    // Without a tooltip of its own, an icon-only control shows its accessible name instead.
    if (e->type() == QEvent::ToolTip && isIconOnly() && toolTip().isEmpty()) {
        const QString name = accessibleText();
        if (!name.isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), name, this);
            return true;
        }
    }
    return QWidget::event(e);
}

void DSPressable::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && isInteractive()) {
        m_pressed = true;
        update();
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void DSPressable::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_pressed) {
        // Cleared before activate(), whose callback may delete this control; no member is touched
        // after that call.
        m_pressed = false;
        update();
        e->accept();
        // Letting go outside the control cancels the tap.
        if (rect().contains(e->position().toPoint()))
            activate();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void DSPressable::keyPressEvent(QKeyEvent* e)
{
    // A held key activates once; its auto-repeats go on to QWidget.
    if (!e->isAutoRepeat() && isInteractive()
        && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        e->accept();
        activate();
        return;
    }
    QWidget::keyPressEvent(e);
}

void DSPressable::enterEvent(QEnterEvent* e)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(e);
}

void DSPressable::leaveEvent(QEvent* e)
{
    m_hovered = false;
    m_pressed = false;
    update();
    QWidget::leaveEvent(e);
}

void DSPressable::focusInEvent(QFocusEvent* e)
{
    // Settled when the focus arrives, so a later key press alone does not bring up the ring.
    m_keyboardFocus = DS::ringsFor(e->reason());
    update();
    QWidget::focusInEvent(e);
}

void DSPressable::focusOutEvent(QFocusEvent* e)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(e);
}

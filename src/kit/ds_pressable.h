#pragma once

// Base of the kit's pressable controls: mouse and keyboard activation (Space, Enter), hover and
// press states for the ink layer, a focus ring after keyboard focus, and a button for screen readers.

#include "kit/ds_accessible.h"

#include <QtWidgets/QWidget>

#include <functional>

class DSPressable : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    explicit DSPressable(QWidget* parent = nullptr);

    // The tap callback; without one the control does not react.
    void setOnTap(std::function<void()> onTap);
    bool hasOnTap() const { return bool(m_onTap); }
    // Whether a press would call the callback now.
    virtual bool isInteractive() const;
    // Runs the callback as a press would (when interactive).
    void activate();

    bool isHovered() const { return m_hovered; }
    bool isPressedDown() const { return m_pressed; }
    bool showsFocusRing() const { return hasFocus() && m_keyboardFocus; }

    // A control that shows only an icon: its accessible name is its tooltip.
    virtual bool isIconOnly() const { return false; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return accessibleName(); }
    void addAccessibleState(QAccessible::State& state) const override;
    QStringList accessibleActionNames() const override;
    void doAccessibleAction(const QString& name) override;

Q_SIGNALS:
    void tapped();

protected:
    // Re-reads interactivity (focus policy, cursor) after a change; subclasses call it.
    void refreshInteractivity();
    // A soft layer over the shape while hovered or pressed (ink colour given).
    void paintInkLayer(class QPainter& painter, const class QPainterPath& shape, const class QColor& ink) const;
    // A row's face: that layer over the whole widget and, focused by keyboard, the ring around it.
    void paintRowFace(class QPainter& painter) const;

    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    std::function<void()> m_onTap;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_keyboardFocus = false;
};

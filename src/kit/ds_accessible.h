#pragma once

// What the kit's custom-painted controls tell screen readers. A control implements
// AccessibleInfo; the factory installed by installKitAccessibility() exposes it through QAccessible.

#include <QtCore/QStringList>
#include <QtGui/QAccessible>

#include <optional>

class QWidget;

// A numeric value a screen reader may read and set (a score of 1 to 5, say).
struct AccessibleRange {
    double current = 0;
    double minimum = 0;
    double maximum = 0;
    double step = 1;
};

class AccessibleInfo {
public:
    virtual ~AccessibleInfo() = default;
    virtual QAccessible::Role accessibleRole() const = 0;
    virtual QString accessibleText() const = 0;
    virtual QString accessibleValueText() const { return {}; }
    virtual void addAccessibleState(QAccessible::State& state) const { Q_UNUSED(state); }
    // Action names from QAccessibleActionInterface (pressAction(), increaseAction(), ...).
    virtual QStringList accessibleActionNames() const { return {}; }
    virtual void doAccessibleAction(const QString& name) { Q_UNUSED(name); }
    // What an action does, as read to the user ("" for the platform's default wording); an
    // adjustable control gives the value that increase or decrease would lead to.
    virtual QString accessibleActionDescription(const QString& name) const
    {
        Q_UNUSED(name);
        return {};
    }
    // Extra text read after the name (a subtitle, say).
    virtual QString accessibleDescription() const { return {}; }
    // A numeric value; without one the control offers no value interface.
    virtual std::optional<AccessibleRange> accessibleRange() const { return std::nullopt; }
    virtual void setAccessibleValue(double value) { Q_UNUSED(value); }
    // One element for its whole content: its child widgets are not read on their own.
    virtual bool accessibleMergesChildren() const { return false; }
};

void installKitAccessibility();

// Screen readers read the container's children top to bottom as they show (of two starting
// together, the shorter first, then the one on the left), not in the order they were made or
// raised in; Tab takes them in the same order. Set before the container is first read.
void readInVisualOrder(QWidget* container);
bool readsInVisualOrder(const QWidget* container);
// The order above for two children of one container.
bool visuallyBefore(const QWidget* a, const QWidget* b);

// Tells screen readers of a change (an alert, a new state). Every kit announcement goes through
// here, so that a watcher (a test) sees what was told even where no screen reader listens.
void notifyAccessibility(QAccessibleEvent& event);
using AccessibilityWatcher = void (*)(QAccessibleEvent* event);
void setAccessibilityWatcher(AccessibilityWatcher watcher);

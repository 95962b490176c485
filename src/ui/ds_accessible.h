#pragma once

// What the kit's custom-painted controls tell screen readers. A control implements
// AccessibleInfo; the factory installed by installKitAccessibility() exposes it through QAccessible.

#include <QtCore/QStringList>
#include <QtGui/QAccessible>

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
    // One element for its whole content: its child widgets are not read on their own.
    virtual bool accessibleMergesChildren() const { return false; }
};

void installKitAccessibility();

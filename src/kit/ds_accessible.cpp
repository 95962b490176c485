#include "kit/ds_accessible.h"

#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QWidget>

namespace {

class KitAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    KitAccessible(QWidget* w, AccessibleInfo* info) : QAccessibleWidget(w, info->accessibleRole()), m_info(info) {}

    QAccessible::Role role() const override { return m_info->accessibleRole(); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return m_info->accessibleText();
        if (t == QAccessible::Value)
            return m_info->accessibleValueText();
        if (t == QAccessible::Description) {
            const QString d = m_info->accessibleDescription();
            if (!d.isEmpty())
                return d;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        m_info->addAccessibleState(s);
        return s;
    }

    int childCount() const override { return m_info->accessibleMergesChildren() ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        return m_info->accessibleMergesChildren() ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return m_info->accessibleMergesChildren() ? -1 : QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        return m_info->accessibleMergesChildren() ? nullptr : QAccessibleWidget::childAt(x, y);
    }

    QStringList actionNames() const override { return m_info->accessibleActionNames(); }
    void doAction(const QString& name) override
    {
        if (m_info->accessibleActionNames().contains(name))
            m_info->doAccessibleAction(name);
    }

    QString localizedActionDescription(const QString& name) const override
    {
        const QString d = m_info->accessibleActionDescription(name);
        return d.isEmpty() ? QAccessibleWidget::localizedActionDescription(name) : d;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return m_info->accessibleRange() ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
        return QAccessibleWidget::interface_cast(t);
    }

    QVariant currentValue() const override { return range().current; }
    void setCurrentValue(const QVariant& value) override
    {
        if (m_info->accessibleRange())
            m_info->setAccessibleValue(value.toDouble());
    }
    QVariant maximumValue() const override { return range().maximum; }
    QVariant minimumValue() const override { return range().minimum; }
    QVariant minimumStepSize() const override { return range().step; }

private:
    AccessibleRange range() const { return m_info->accessibleRange().value_or(AccessibleRange{}); }

    AccessibleInfo* m_info;
};

QAccessibleInterface* kitFactory(const QString&, QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    if (!w)
        return nullptr;
    if (auto* info = dynamic_cast<AccessibleInfo*>(w))
        return new KitAccessible(w, info);
    return nullptr;
}

} // namespace

namespace {
AccessibilityWatcher watcher = nullptr;
} // namespace

void notifyAccessibility(QAccessibleEvent& event)
{
    if (watcher)
        watcher(&event);
    QAccessible::updateAccessibility(&event);
}

void setAccessibilityWatcher(AccessibilityWatcher w) { watcher = w; }

void installKitAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(kitFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

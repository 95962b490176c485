/*
 * Makes Qt's accessibility layer describe a kit control through its AccessibleInfo. Once
 * installed, kitFactory wraps widgets that implement AccessibleInfo in a KitAccessible, which
 * forwards role, name, value, state and actions to the control and leaves the rest to
 * QAccessibleWidget.
 */
#include "ui/ds_accessible.h"

#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QWidget>

namespace {

class KitAccessible : public QAccessibleWidget {
public:
    KitAccessible(QWidget* w, AccessibleInfo* info) : QAccessibleWidget(w, info->accessibleRole()), m_info(info) {}

    QAccessible::Role role() const override { return m_info->accessibleRole(); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return m_info->accessibleText();
        if (t == QAccessible::Value)
            return m_info->accessibleValueText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        m_info->addAccessibleState(s);
        return s;
    }

    // The four child queries switch together: a merging control reports no children, null for a
    // child and -1 for an index, so the answers never contradict each other.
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
        // Names the control does not offer at this moment are dropped.
        if (m_info->accessibleActionNames().contains(name))
            m_info->doAccessibleAction(name);
    }

private:
    AccessibleInfo* m_info;
};

QAccessibleInterface* kitFactory(const QString&, QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    if (!w)
        return nullptr;
    // AccessibleInfo is not a QObject, so qobject_cast cannot find it; this casts across from the
    // widget to its other base.
    if (auto* info = dynamic_cast<AccessibleInfo*>(w))
        return new KitAccessible(w, info);
    return nullptr;
}

} // namespace

void installKitAccessibility()
{
    // The static initialiser runs once per process, so control constructors can call this
    // repeatedly without adding a second factory.
    static const bool installed = [] {
        QAccessible::installFactory(kitFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

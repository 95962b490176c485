#include "kit/ds_accessible.h"

#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QWidget>

#include <algorithm>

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

// A container read top to bottom as it shows, whatever order its children were made or raised in
// (a bar floated over a page, made after it, is read first).
class VisualOrderAccessible : public QAccessibleWidget {
public:
    explicit VisualOrderAccessible(QWidget* w) : QAccessibleWidget(w) {}

    int childCount() const override { return int(ordered().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> c = ordered();
        return index >= 0 && index < c.size() ? QAccessible::queryAccessibleInterface(c.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(ordered().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    QList<QWidget*> ordered() const
    {
        QList<QWidget*> out;
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !w->isWindow())
                out.append(w);
        }
        // By the top edge; of two starting together, the shorter one (a bar over a page) first.
        std::stable_sort(out.begin(), out.end(), [](const QWidget* a, const QWidget* b) {
            const QRect ra = a->geometry();
            const QRect rb = b->geometry();
            return ra.top() != rb.top() ? ra.top() < rb.top() : ra.bottom() < rb.bottom();
        });
        return out;
    }
};

constexpr const char* visualOrderProperty = "readsInVisualOrder";

QAccessibleInterface* kitFactory(const QString&, QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    if (!w)
        return nullptr;
    if (auto* info = dynamic_cast<AccessibleInfo*>(w))
        return new KitAccessible(w, info);
    if (w->property(visualOrderProperty).toBool())
        return new VisualOrderAccessible(w);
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

void readInVisualOrder(QWidget* container)
{
    installKitAccessibility();
    container->setProperty(visualOrderProperty, true);
}

void installKitAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(kitFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

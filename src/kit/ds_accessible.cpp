/*
 * Supplies Qt with screen-reader interfaces for the kit's widgets and passes accessibility events
 * on. A factory picks the interface by what the widget is: an AccessibleInfo gets one that
 * forwards questions and actions to it, and a widget flagged by a dynamic property gets one that
 * sorts its children by geometry. Child lists, open popups and value ranges are worked out at each
 * call, so an index holds only until the widgets change. Events pass through one shared watcher
 * pointer on their way to Qt.
 */
#include "kit/ds_accessible.h"

#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QApplication>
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
        // Only an empty description falls through to the base class; an empty name or value is
        // returned as it is.
        if (t == QAccessible::Description) {
            const QString d = m_info->accessibleDescription();
            if (!d.isEmpty())
                return d;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        // Starts from the widget's own state, such as focusable or disabled, so the control adds
        // only what is special to it.
        QAccessible::State s = QAccessibleWidget::state();
        m_info->addAccessibleState(s);
        return s;
    }

    // An open popup (a menu, a drop-down's list) is read as the last child of the control that
    // opened it: the toolkit leaves popups out of the application's windows.
    int childCount() const override { return ownChildCount() + int(openPopups().size()); }
    QAccessibleInterface* child(int index) const override
    {
        // Own children take the first indexes and popups follow: with 3 children and 1 open popup,
        // child(3) is the popup and child(4) is null. A merging control has 0 own children, so its
        // first popup is child(0).
        const int own = ownChildCount();
        if (index < own)
            return m_info->accessibleMergesChildren() ? nullptr : QAccessibleWidget::child(index);
        const QList<QWidget*> popups = openPopups();
        return index - own < popups.size() ? QAccessible::queryAccessibleInterface(popups.at(index - own)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        auto* w = child ? qobject_cast<QWidget*>(child->object()) : nullptr;
        if (const qsizetype at = openPopups().indexOf(w); at >= 0)
            return ownChildCount() + int(at);
        return m_info->accessibleMergesChildren() ? -1 : QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* parent() const override
    {
        QWidget* w = widget();
        // Keeps the way up in step with child(): a popup listed under its parent widget names that
        // widget as its parent.
        if (isPopup(w) && w->parentWidget())
            return QAccessible::queryAccessibleInterface(w->parentWidget());
        return QAccessibleWidget::parent();
    }
    QAccessibleInterface* focusChild() const override
    {
        QWidget* focus = QApplication::focusWidget();
        // A popup is a window of its own and isAncestorOf() stops at window borders, so each open
        // popup is asked separately.
        for (QWidget* popup : openPopups()) {
            if (focus && (focus == popup || popup->isAncestorOf(focus)))
                return QAccessible::queryAccessibleInterface(focus);
        }
        return QAccessibleWidget::focusChild();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        return m_info->accessibleMergesChildren() ? nullptr : QAccessibleWidget::childAt(x, y);
    }

    QStringList actionNames() const override { return m_info->accessibleActionNames(); }
    void doAction(const QString& name) override
    {
        // A name the control does not offer at this moment is dropped.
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
        // The cast matters because the result is a void pointer: the value interface is the second
        // base, at another address than the first.
        if (t == QAccessible::ValueInterface)
            return m_info->accessibleRange() ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
        return QAccessibleWidget::interface_cast(t);
    }

    QVariant currentValue() const override { return range().current; }
    void setCurrentValue(const QVariant& value) override
    {
        // The value is not clamped here, and a variant that is no number arrives as 0, so
        // setAccessibleValue() must expect values outside the range.
        if (m_info->accessibleRange())
            m_info->setAccessibleValue(value.toDouble());
    }
    QVariant maximumValue() const override { return range().maximum; }
    QVariant minimumValue() const override { return range().minimum; }
    QVariant minimumStepSize() const override { return range().step; }

private:
    static bool isPopup(const QWidget* w) { return w && w->isWindow() && w->windowType() == Qt::Popup; }
    int ownChildCount() const { return m_info->accessibleMergesChildren() ? 0 : QAccessibleWidget::childCount(); }
    QList<QWidget*> openPopups() const
    {
        QList<QWidget*> out;
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (isPopup(w) && w->isVisible())
                out.append(w);
        }
        return out;
    }

    AccessibleRange range() const { return m_info->accessibleRange().value_or(AccessibleRange{}); }

    // The same object as the widget, seen through its other base; not owned.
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
            // Windows are left out because their geometry is in screen coordinates and can't be
            // compared with that of the other children. Hidden children stay in.
            if (w && !w->isWindow())
                out.append(w);
        }
        std::stable_sort(out.begin(), out.end(), visuallyBefore);
        return out;
    }
};

constexpr const char* visualOrderProperty = "readsInVisualOrder";

QAccessibleInterface* kitFactory(const QString&, QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    if (!w)
        return nullptr;
    // Comes before the flag check, so a flagged widget that implements AccessibleInfo still gets
    // KitAccessible.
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

bool visuallyBefore(const QWidget* a, const QWidget* b)
{
    // By the top edge; of two starting together, the shorter one (a bar over a page) first; of
    // two side by side, the left one (the navigation beside a page).
    const QRect ra = a->geometry();
    const QRect rb = b->geometry();
    if (ra.top() != rb.top())
        return ra.top() < rb.top();
    // A page and a bar both at top 0, 600 and 40 high, have bottoms 599 and 39, so the bar comes
    // first.
    if (ra.bottom() != rb.bottom())
        return ra.bottom() < rb.bottom();
    return ra.left() < rb.left();
}

bool readsInVisualOrder(const QWidget* container)
{
    return container && container->property(visualOrderProperty).toBool();
}

void readInVisualOrder(QWidget* container)
{
    // Qt keeps the interface it first makes for a widget, so both the factory and the flag must be
    // in place before that. The container must not be null.
    installKitAccessibility();
    container->setProperty(visualOrderProperty, true);
}

void installKitAccessibility()
{
    static const bool installed = [] {
        // Qt asks the latest factory first, so this one goes ahead of those already installed.
        QAccessible::installFactory(kitFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

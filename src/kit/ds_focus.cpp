#include "kit/ds_focus.h"

#include "kit/ds_tokens.h"
#include "kit/list/ds_list.h"

#include <QtCore/QHash>
#include <QtGui/QAccessible>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>

namespace DS {

namespace {

// Room kept above and below a control scrolled into view.
constexpr int focusMargin = DS::Space::l;

FocusGroup* groupOf(QWidget* w) { return dynamic_cast<FocusGroup*>(w); }

// The outermost group that holds w (w itself included), below scope.
QWidget* outermostGroup(QWidget* w, QWidget* scope)
{
    QWidget* found = nullptr;
    for (QWidget* a = w; a && a != scope; a = a->parentWidget()) {
        if (groupOf(a))
            found = a;
        if (a->isWindow())
            break;
    }
    return found;
}

// As the toolkit takes a widget for a Tab stop.
bool takesTab(QWidget* w, QWidget* window)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->window() == window
           && w->isVisibleTo(window) && !w->focusProxy();
}

QList<QWidget*> fold(const QList<QWidget*>& widgets, QWidget* scope)
{
    struct Entry {
        QWidget* widget;
        bool group;
    };
    QList<Entry> entries;
    QHash<QWidget*, QList<QWidget*>> members;
    for (QWidget* w : widgets) {
        QWidget* g = outermostGroup(w, scope);
        if (!g) {
            entries.append({w, false});
            continue;
        }
        if (!members.contains(g))
            entries.append({g, true});
        members[g].append(w);
    }
    QList<QWidget*> out;
    for (const Entry& e : std::as_const(entries)) {
        if (!e.group) {
            out.append(e.widget);
            continue;
        }
        QList<QWidget*> inside;
        QList<QWidget*> nested;
        for (QWidget* w : members.value(e.widget)) {
            if (w == e.widget)
                inside.append(w);
            else
                nested.append(w);
        }
        inside += fold(nested, e.widget);
        out += groupOf(e.widget)->tabStops(inside);
    }
    return out;
}

// The stop that stands for a focused widget: itself, or what the groups around it say.
QWidget* standIn(QWidget* w, const QList<QWidget*>& stops)
{
    if (stops.contains(w))
        return w;
    for (QWidget* a = w; a; a = a->parentWidget()) {
        if (FocusGroup* g = groupOf(a)) {
            QWidget* s = g->stopFor(w);
            if (s && stops.contains(s))
                return s;
        }
        if (a->isWindow())
            break;
    }
    return nullptr;
}

bool inGroup(QWidget* w) { return w && outermostGroup(w, nullptr); }

// Where the toolkit would take the focus.
QWidget* natural(QWidget* from, bool next)
{
    QWidget* window = from->window();
    for (QWidget* w = from;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return nullptr;
        if (takesTab(w, window))
            return w;
    }
}

bool keyboard = false;

// The open modal overlay (a sheet) that holds the widget, if any.
QWidget* overlayOf(QWidget* w)
{
    for (QWidget* a = w; a; a = a->parentWidget()) {
        if (a->property("modalOverlay").toBool())
            return a;
        if (a->isWindow())
            break;
    }
    return nullptr;
}

class KeyboardFocus final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            keyboard = false;
            return false;
        case QEvent::KeyPress:
            keyboard = true;
            break;
        default:
            return false;
        }
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab)
            return false;
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || watched != focus)
            return false;
        const bool next = k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
        QWidget* target = tabTarget(focus, next);
        if (!target)
            return false;
        target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
};

} // namespace

QList<QWidget*> tabStops(QWidget* window)
{
    QList<QWidget*> accepted;
    if (!window)
        return accepted;
    QWidget* w = window;
    do {
        if (takesTab(w, window))
            accepted.append(w);
        w = w->nextInFocusChain();
    } while (w && w != window);
    return fold(accepted, nullptr);
}

QWidget* tabTarget(QWidget* from, bool next)
{
    QWidget* window = from ? from->window() : nullptr;
    if (!window)
        return nullptr;
    QList<QWidget*> stops = tabStops(window);
    // In an open sheet, Tab goes round its own controls.
    QWidget* overlay = overlayOf(from);
    if (overlay) {
        stops.removeIf([overlay](QWidget* w) { return !overlay->isAncestorOf(w); });
        if (stops.isEmpty())
            return nullptr;
        if (!stops.contains(from) && !standIn(from, stops))
            return next ? stops.first() : stops.last();
    }
    if (stops.isEmpty())
        return nullptr;
    const qsizetype n = stops.size();
    if (QWidget* s = standIn(from, stops)) {
        QWidget* to = stops.at((stops.indexOf(s) + (next ? 1 : n - 1)) % n);
        return to == natural(from, next) && !overlay ? nullptr : to;
    }
    // From a widget that is no stop (a page, the window): the first stop along the chain.
    QWidget* w = from;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return nullptr;
        if (QWidget* s = standIn(w, stops)) {
            if (!inGroup(s))
                return nullptr;
            // Entering a group: its first stop going forwards, its last going back.
            QWidget* g = outermostGroup(s, nullptr);
            QWidget* edge = s;
            for (QWidget* t : stops) {
                if (t == g || g->isAncestorOf(t)) {
                    edge = t;
                    if (next)
                        break;
                }
            }
            return edge;
        }
    }
}

bool keyboardInUse() { return keyboard; }

void setKeyboardInUse(bool inUse) { keyboard = inUse; }

void giveFocus(QWidget* widget)
{
    if (widget)
        widget->setFocus(keyboard ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
}

QWidget* firstStopIn(QWidget* widget)
{
    if (!widget)
        return nullptr;
    for (QWidget* s : tabStops(widget->window())) {
        if (s == widget || widget->isAncestorOf(s))
            return s;
    }
    return nullptr;
}

QWidget* returnTarget(QWidget* window, QWidget* preferred)
{
    if (preferred && preferred->isVisible() && preferred->isEnabled() && !overlayOf(preferred))
        return preferred;
    if (!window)
        return nullptr;
    for (QWidget* s : tabStops(window)) {
        if (overlayOf(s))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(s);
        if (a && !a->text(QAccessible::Name).isEmpty())
            return s;
    }
    return nullptr;
}

void scrollIntoView(QWidget* widget)
{
    for (QWidget* a = widget ? widget->parentWidget() : nullptr; a; a = a->parentWidget()) {
        if (auto* list = qobject_cast<DSList*>(a))
            list->ensureWidgetVisible(widget);
        else if (auto* area = qobject_cast<QScrollArea*>(a); area && area->widget() && area->widget()->isAncestorOf(widget))
            area->ensureWidgetVisible(widget, 0, focusMargin);
        if (a->isWindow())
            break;
    }
}

void installKeyboardFocus()
{
    static KeyboardFocus* filter = [] {
        auto* f = new KeyboardFocus;
        f->setParent(qApp);
        qApp->installEventFilter(f);
        QObject::connect(qApp, &QApplication::focusChanged, f, [](QWidget*, QWidget* now) {
            // A click lands on what is already in view.
            if (now && QGuiApplication::mouseButtons() == Qt::NoButton)
                scrollIntoView(now);
        });
        return f;
    }();
    Q_UNUSED(filter);
}

} // namespace DS

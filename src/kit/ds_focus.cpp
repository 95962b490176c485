#include "kit/ds_focus.h"

#include "kit/ds_accessible.h"
#include "kit/ds_tokens.h"
#include "kit/layout/ds_page.h"
#include "kit/list/ds_list.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>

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

// The child of `container` that holds w (w below it).
QWidget* childHolding(QWidget* container, QWidget* w)
{
    for (QWidget* a = w; a && !a->isWindow(); a = a->parentWidget()) {
        if (a->parentWidget() == container)
            return a;
    }
    return nullptr;
}

int depthOf(const QWidget* w)
{
    int d = 0;
    for (; w && !w->isWindow(); w = w->parentWidget())
        ++d;
    return d;
}

// Stops inside containers read in visual order take that order for Tab too: each container,
// outermost first, reorders its stops among the places they hold by its children's order.
void toVisualOrder(QList<QWidget*>& stops)
{
    QList<QWidget*> containers;
    for (QWidget* s : std::as_const(stops)) {
        for (QWidget* a = s->parentWidget(); a; a = a->parentWidget()) {
            if (readsInVisualOrder(a) && !containers.contains(a))
                containers.append(a);
            if (a->isWindow())
                break;
        }
    }
    std::stable_sort(containers.begin(), containers.end(),
                     [](const QWidget* a, const QWidget* b) { return depthOf(a) < depthOf(b); });
    for (QWidget* c : std::as_const(containers)) {
        QList<qsizetype> places;
        QList<std::pair<QWidget*, QWidget*>> held; // a stop and the child of c that holds it
        for (qsizetype i = 0; i < stops.size(); ++i) {
            if (QWidget* child = childHolding(c, stops.at(i))) {
                places.append(i);
                held.append(std::pair<QWidget*, QWidget*>(stops.at(i), child));
            }
        }
        std::stable_sort(held.begin(), held.end(),
                         [](const auto& a, const auto& b) { return visuallyBefore(a.second, b.second); });
        for (qsizetype k = 0; k < places.size(); ++k)
            stops[places.at(k)] = held.at(k).first;
    }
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

// Whether the widget is on an overlay that is on its way out (a sheet sliding away).
bool isLeaving(QWidget* w)
{
    for (QWidget* a = w; a && !a->isWindow(); a = a->parentWidget()) {
        if (a->property("overlayLeaving").toBool())
            return true;
    }
    return false;
}

// What a group around the nearest widget of the chain still there stands it in with (a list for
// a control of its row), when that is another stop that shows.
QWidget* groupStandIn(const QList<QPointer<QWidget>>& chain, const QList<QWidget*>& stops)
{
    for (const QPointer<QWidget>& a : chain) {
        if (!a)
            continue;
        QWidget* s = standIn(a, stops);
        return s && s != a && s->isVisible() && overlayOf(s) == overlayOf(a) ? s : nullptr;
    }
    return nullptr;
}

// The list whose viewport the widget is: its rows and header blocks share it, so a focus lost
// from a row it held goes to the list, not to a header block's first control.
QWidget* listOfViewport(QWidget* w)
{
    QWidget* p = w ? w->parentWidget() : nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(p);
    return area && area->viewport() == w && groupOf(p) && takesTab(p, p->window()) ? p : nullptr;
}

// The last focused widget and the widgets around it, nearest first, up to its window.
QList<QPointer<QWidget>> lastFocusChain;

void rememberFocus(QWidget* now) { lastFocusChain = chainOf(now); }

// The focus goes to the stop a group stands the last focused widget in with (a list for its row's
// control), else to the first named stop of the nearest widget that held the last focus and still
// shows (within an open overlay when it was in one): when the active window holds none, or when
// the window came back from a dialog with the toolkit's pick in place of a control that has gone.
void restoreFocusNear(const QList<QPointer<QWidget>>& chain, bool replace)
{
    QWidget* window = QApplication::activeWindow();
    if (!window || (QApplication::focusWidget() && !replace) || chain.isEmpty() || chain.last() != window)
        return;
    if (QWidget* s = groupStandIn(chain, tabStops(window)); s && !isLeaving(s)) {
        giveFocus(s);
        return;
    }
    for (const QPointer<QWidget>& a : chain) {
        if (!a || !a->isVisible())
            continue;
        QWidget* list = listOfViewport(a);
        if (QWidget* s = list ? list : firstNamedStopIn(a); s && overlayOf(s) == overlayOf(a) && !isLeaving(s)) {
            giveFocus(s);
            return;
        }
    }
}

void restoreLostFocus() { restoreFocusNear(lastFocusChain, false); }

class KeyboardFocus final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::WindowActivate:
            // Back from a dialog or a file picker whose opener has gone.
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                QTimer::singleShot(0, this, restoreLostFocus);
            return false;
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason == Qt::ActiveWindowFocusReason && !lastFocusChain.isEmpty() && !lastFocusChain.first()) {
                QTimer::singleShot(0, this, [chain = lastFocusChain] { restoreFocusNear(chain, true); });
            }
            // The toolkit moves the focus of a row's control that hides on along its chain, wherever
            // that leads (the navigation, a list's header): it goes to the list instead, unless the
            // page has given it somewhere meanwhile.
            if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !lastFocusChain.isEmpty()
                && lastFocusChain.first() && lastFocusChain.first() != watched && !lastFocusChain.first()->isVisible()) {
                QTimer::singleShot(0, this, [chain = lastFocusChain, picked = QPointer<QObject>(watched)] {
                    QWidget* window = QApplication::activeWindow();
                    if (!picked || QApplication::focusWidget() != picked || !window || chain.last() != window)
                        return;
                    if (QWidget* s = groupStandIn(chain, tabStops(window)); s && s != picked && !isLeaving(s))
                        giveFocus(s);
                });
            }
            return false;
        }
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
        if (auto* inner = dynamic_cast<InnerStops*>(focus); inner && inner->stepInside(next))
            return true;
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
    QList<QWidget*> stops = fold(accepted, nullptr);
    toVisualOrder(stops);
    return stops;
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
    // From a widget that is no stop but holds some (a page, the window): its first or last one.
    if (next) {
        for (QWidget* s : std::as_const(stops)) {
            if (from->isAncestorOf(s))
                return s;
        }
    } else {
        for (auto it = stops.crbegin(); it != stops.crend(); ++it) {
            if (from->isAncestorOf(*it))
                return *it;
        }
    }
    // From one that holds none: the first stop along the chain.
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

bool reachedByKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

bool ringsFor(Qt::FocusReason reason)
{
    return reachedByKeyboard(reason)
           || (keyboard && (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason));
}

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

namespace {

bool named(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a && !a->text(QAccessible::Name).isEmpty();
}

} // namespace

QWidget* firstNamedStopIn(QWidget* widget)
{
    if (!widget)
        return nullptr;
    QWidget* first = nullptr;
    for (QWidget* s : tabStops(widget->window())) {
        if (s != widget && !widget->isAncestorOf(s))
            continue;
        if (named(s))
            return s;
        if (!first)
            first = s;
    }
    return first;
}

QList<QPointer<QWidget>> chainOf(QWidget* widget)
{
    QList<QPointer<QWidget>> chain;
    for (QWidget* a = widget; a; a = a->parentWidget()) {
        chain.append(QPointer<QWidget>(a));
        if (a->isWindow())
            break;
    }
    return chain;
}

// Overlays on their way out are passed over as overlays are.
QWidget* returnTarget(QWidget* window, const QList<QPointer<QWidget>>& chain)
{
    const auto outside = [](QWidget* w) { return !overlayOf(w) && !isLeaving(w); };
    QWidget* preferred = chain.isEmpty() ? nullptr : chain.first().data();
    if (preferred && preferred->isVisible() && preferred->isEnabled() && outside(preferred))
        return preferred;
    if (!window)
        return nullptr;
    const QList<QWidget*> stops = tabStops(window);
    if (QWidget* s = groupStandIn(chain, stops); s && outside(s) && named(s))
        return s;
    for (const QPointer<QWidget>& a : chain) {
        if (!a || !a->isVisible() || a->isWindow() || !outside(a))
            continue;
        if (QWidget* list = listOfViewport(a); list && named(list))
            return list;
        for (QWidget* s : stops) {
            if ((s == a || a->isAncestorOf(s)) && outside(s) && named(s))
                return s;
        }
    }
    for (QWidget* s : stops) {
        if (outside(s) && named(s))
            return s;
    }
    return nullptr;
}

namespace {

QList<QPointer<QWidget>> floaters;

// As QScrollArea::ensureWidgetVisible, the foot covered by floating widgets left out.
void ensureVisibleIn(QScrollArea* area, QWidget* widget)
{
    area->ensureWidgetVisible(widget, 0, focusMargin);
    const int cover = coveredFoot(area->viewport());
    if (cover == 0)
        return;
    QScrollBar* bar = area->verticalScrollBar();
    const QRect r(widget->mapTo(area->widget(), QPoint(0, 0)), widget->size());
    const int room = area->viewport()->height() - cover;
    const int y = bar->value();
    if (r.bottom() + focusMargin < y + room)
        return;
    const int wanted = std::min(r.top() - focusMargin, r.bottom() + focusMargin - room + 1);
    // A page that ends under the cover gains room at its foot, and the widget is brought clear
    // once the page has laid out with it.
    auto* page = qobject_cast<DSPage*>(area);
    if (wanted > bar->maximum() && page && page->growFoot(wanted - bar->maximum()))
        scrollIntoViewSoon(widget);
    bar->setValue(wanted);
}

} // namespace

bool wheelGoesAcross(const QWheelEvent* e)
{
    const QPoint d = e->pixelDelta().isNull() ? e->angleDelta() : e->pixelDelta();
    return (e->modifiers() & Qt::ShiftModifier) || std::abs(d.x()) > std::abs(d.y());
}

void setFloatsOverPages(QWidget* widget)
{
    floaters.removeIf([](const QPointer<QWidget>& w) { return !w; });
    if (widget && !floaters.contains(widget))
        floaters.append(QPointer<QWidget>(widget));
}

int coveredFoot(const QWidget* area)
{
    if (!area || floaters.isEmpty())
        return 0;
    const QRect a(area->mapToGlobal(QPoint(0, 0)), area->size());
    int cover = 0;
    for (const QPointer<QWidget>& f : std::as_const(floaters)) {
        if (!f || !f->isVisible() || f->window() != area->window() || f->isAncestorOf(area) || area->isAncestorOf(f))
            continue;
        const QRect r(f->mapToGlobal(QPoint(0, 0)), f->size());
        if (r.intersects(a) && r.center().y() > a.center().y())
            cover = std::max(cover, a.bottom() - r.top() + 1);
    }
    return std::min(cover, a.height() / 2);
}

void scrollIntoView(QWidget* widget)
{
    for (QWidget* a = widget ? widget->parentWidget() : nullptr; a; a = a->parentWidget()) {
        if (auto* list = qobject_cast<DSList*>(a))
            list->ensureWidgetVisible(widget);
        else if (auto* area = qobject_cast<QScrollArea*>(a); area && area->widget() && area->widget()->isAncestorOf(widget))
            ensureVisibleIn(area, widget);
        if (a->isWindow())
            break;
    }
}

void scrollIntoViewSoon(QWidget* widget)
{
    if (!widget)
        return;
    QTimer::singleShot(0, widget, [widget] {
        if (widget->hasFocus())
            scrollIntoView(widget);
    });
}

void installKeyboardFocus()
{
    static KeyboardFocus* filter = [] {
        auto* f = new KeyboardFocus;
        f->setParent(qApp);
        qApp->installEventFilter(f);
        QObject::connect(qApp, &QApplication::focusChanged, f, [f](QWidget*, QWidget* now) {
            if (!now) {
                QTimer::singleShot(0, f, restoreLostFocus);
                return;
            }
            rememberFocus(now);
            // A click lands on what is already in view.
            if (QGuiApplication::mouseButtons() == Qt::NoButton) {
                scrollIntoView(now);
                // A block going above it (an answered card) moves it after it was scrolled to.
                scrollIntoViewSoon(now);
            }
        });
        return f;
    }();
    Q_UNUSED(filter);
}

} // namespace DS

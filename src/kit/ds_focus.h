#pragma once

// Keyboard focus across the kit's composite controls. A focus group (the virtualised list, a chip
// row) gathers the focusable widgets inside it into stops of its own: Tab and Shift+Tab go from
// stop to stop in the window's focus chain, a group's stops in its place. A widget that takes the
// focus by keyboard or by the app is scrolled into view in every scroll area around it.

#include <QtCore/QList>
#include <QtCore/QPointer>

class QWheelEvent;
class QWidget;

namespace DS {

class FocusGroup {
public:
    virtual ~FocusGroup() = default;
    // The group's Tab stops, given the focusable widgets inside it in chain order (nested groups
    // already folded into their stops; the group itself among them when it takes focus).
    virtual QList<QWidget*> tabStops(const QList<QWidget*>& inside) const = 0;
    // The stop that stands for a focused widget inside the group that is not a stop itself.
    virtual QWidget* stopFor(QWidget* inside) const = 0;
};

// A widget with stops of its own that are no widgets (the blocks of a board): Tab and Shift+Tab
// step through them before the focus moves on to the window's next stop.
class InnerStops {
public:
    virtual ~InnerStops() = default;
    // Steps to the next or previous inner stop; false past either end.
    virtual bool stepInside(bool next) = 0;
};

// Installs the Tab handling, the scrolling into view and the keeping of the focus (once; the kit's
// groups call it). A focus lost with its widget (deleted, hidden, or the window coming back from a
// dialog without one) goes to the first named stop near where it was, so keys keep working.
void installKeyboardFocus();

// The window's Tab stops in order, groups folded.
QList<QWidget*> tabStops(QWidget* window);
// Where Tab (next) or Shift+Tab goes from a widget; nullptr when no group is involved (the
// toolkit's own order holds).
QWidget* tabTarget(QWidget* from, bool next);

// Whether the user's last input was a key (not a press of the mouse or a touch).
bool keyboardInUse();
// For filters that take a press before the kit sees it.
void setKeyboardInUse(bool inUse);
// Whether a focus came by a Tab, Shift+Tab, a shortcut or the kit's own giving.
bool reachedByKeyboard(Qt::FocusReason reason);
// Whether a focus given for this reason shows the focus ring: reached by the keyboard, or given
// back by a closing menu or a returning window while the keyboard is in use.
bool ringsFor(Qt::FocusReason reason);
// Gives the widget the focus on the app's behalf: with the focus ring when the keyboard is in use.
void giveFocus(QWidget* widget);
// The first Tab stop in the widget (itself included), or nullptr.
QWidget* firstStopIn(QWidget* widget);
// The first Tab stop in the widget that a reader can name (else the first stop), or nullptr.
QWidget* firstNamedStopIn(QWidget* widget);
// The widget and the widgets around it, nearest first, up to its window.
QList<QPointer<QWidget>> chainOf(QWidget* widget);
// Where the focus goes back to when something over the page closes, given the chain of the widget
// that had it (chainOf, taken when it opened): that widget, while it is still shown and enabled;
// else the first named Tab stop in the nearest widget around it that still shows; else the first
// named Tab stop of the window; all outside modal overlays.
QWidget* returnTarget(QWidget* window, const QList<QPointer<QWidget>>& chain);

// Scrolls every scroll area around the widget so that it shows, clear of what floats over it.
void scrollIntoView(QWidget* widget);
// The same once the layouts this turn asked for have run, while the widget still has the focus.
void scrollIntoViewSoon(QWidget* widget);

// Whether a wheel turn over a sideways strip moves the strip (a sideways turn, or any with Shift)
// rather than the page behind it.
bool wheelGoesAcross(const QWheelEvent* e);

// Marks a widget that floats over the foot of the pages (a notice card): what the keyboard
// reaches is scrolled into view above it while it shows.
void setFloatsOverPages(QWidget* widget);
// How many pixels at the foot of the area the floating widgets of its window cover (at most half
// of it).
int coveredFoot(const QWidget* area);

} // namespace DS

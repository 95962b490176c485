/*
 * Places a menu popup beside its anchor and marks the entry that is current. popup() measures the
 * list with sizeHint(), gets the bounds from popupArea() and the spot from popupGeometry(), and
 * sets that geometry before showing the menu.
 */
#include "kit/overlays/ds_menu.h"

#include <QtGui/QScreen>

QRect popupGeometry(const QRect& anchor, const QSize& size, const QRect& area, bool alignRight, int gap)
{
    QPoint at(alignRight ? anchor.right() + 1 - size.width() : anchor.left(), anchor.bottom() + 1 + gap);
    if (area.isValid()) {
        const int above = anchor.top() - gap - size.height();
        // For an anchor at y 560, 40 high, and a popup 200 high with gap 4, y is 604 and the last
        // row 803. If the area ends at 767, it goes above, to 356. When neither side fits, it
        // stays below.
        if (at.y() + size.height() - 1 > area.bottom() && above >= area.top())
            at.setY(above);
        // The other edge when the chosen one leaves no room, then kept inside.
        const int otherX = alignRight ? anchor.left() : anchor.right() + 1 - size.width();
        const auto fits = [&](int x) { return x >= area.left() && x + size.width() - 1 <= area.right(); };
        if (!fits(at.x()) && fits(otherX))
            at.setX(otherX);
        // The inner qMax keeps the bounds in order when the popup is wider than the area; it then
        // starts at the area's left edge.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - size.width())));
    }
    return {at, size};
}

QRect popupArea(const QWidget* anchor, int width)
{
    const QScreen* screen = anchor->screen();
    QRect area = screen ? screen->availableGeometry() : QRect();
    const QWidget* window = anchor->window();
    const QRect frame = window && window->isWindow() ? window->geometry() : QRect();
    if (area.isValid() && frame.isValid()) {
        const QRect inside = area.intersected(frame);
        // Only the sides are narrowed, so the menu may still reach above or below the window.
        if (inside.width() >= width) {
            area.setLeft(inside.left());
            area.setRight(inside.right());
        }
    }
    return area;
}

DSMenu::DSMenu(const QList<DSPickerEntry>& entries, const QString& label, QWidget* anchor)
    : DSPickerPopup(entries, -1, label, anchor), m_anchor(anchor)
{
    int checked = -1;
    // The first entry with the icon wins; with none, `checked` stays -1 and no option is read as
    // checkable.
    for (int i = 0; i < entries.size() && checked < 0; ++i) {
        if (entries.at(i).icon == QLatin1StringView("check"))
            checked = i;
    }
    for (int i = 0; i < options().size(); ++i)
        options().at(i)->setReadAs(QAccessible::MenuItem, checked >= 0, i == checked);
    setStartIndex(checked);
}

QSize DSMenu::sizeHint() const
{
    int width = minWidth;
    int height = 8; // the list's margins
    for (const DSPickerOption* o : options()) {
        width = qMax(width, o->sizeHint().width() + 2);
        height += o->sizeHint().height();
    }
    return {qMin(width, maxWidth), height};
}

void DSMenu::popup()
{
    const QRect anchor(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const QSize size = sizeHint();
    setGeometry(popupGeometry(anchor, size, popupArea(m_anchor, size.width()), true));
    show();
}

#pragma once

// The list a "more" button opens: entries of the kit's menu height in a popup beside the button,
// its right edge on the button's, under it (over it when only that fits). Esc, a click outside and
// a choice close it. An entry shown with the "check" icon is the current one: a reader hears the
// entries as checkable with it checked, and it takes the focus as the menu opens.

#include "kit/controls/ds_picker.h"

#include <QtCore/QRect>

// Where a popup of `size` goes beside `anchor` (both in global coordinates) on a screen area:
// `gap` under the anchor, or over it when it does not fit below and does above; its left edge on
// the anchor's, or its right edge when `alignRight` (the other edge when that one leaves no room);
// moved sideways to stay inside the area.
QRect popupGeometry(const QRect& anchor, const QSize& size, const QRect& area, bool alignRight, int gap = 4);
// The area a popup `width` wide opened from `anchor` stays in: its screen's, narrowed sideways to
// the anchor's window when the popup fits in it, so a menu never juts out past the window's edge.
QRect popupArea(const QWidget* anchor, int width);

class DSMenu : public DSPickerPopup {
    Q_OBJECT
public:
    static constexpr int minWidth = 180;
    static constexpr int maxWidth = 320;

    DSMenu(const QList<DSPickerEntry>& entries, const QString& label, QWidget* anchor);

    QAccessible::Role accessibleRole() const override { return QAccessible::PopupMenu; }
    // Shows it beside its anchor.
    void popup();
    QSize sizeHint() const override;

private:
    QWidget* m_anchor;
};

#pragma once

// What the staff pages share: a page whose body is a virtualised list under an app bar, the
// heights of the kit's text styles for rows painted by a list, and a sheet of content opened over
// the window.

#include "core/changes.h"
#include "kit/ds.h"
#include "kit/overlays/confirm_sheet.h"

#include <QtWidgets/QBoxLayout>

#include <utility>

class DSAppBar;
class DSList;

namespace staff {

// What the team and services pages, and the sheets they open, follow of the store's
// announcements.
inline constexpr Changes teamChanges = Change::staff | Change::rights | Change::catalogue | Change::session;
inline constexpr Changes servicesChanges = Change::catalogue | Change::rights | Change::session;

} // namespace staff

struct ListPage {
    DSAppBar* bar;
    DSList* list;
    // The screen's column: the bar, then the list; what goes under the list is added to it.
    QVBoxLayout* column;
};
// The screen as an app bar over a list on the screen background.
ListPage listPageWithBar(QWidget* screen, const QString& listName);

// The height of one line of a style, and of a text wrapped at a width.
int lineHeight(const TextStyle& style);
int wrappedHeight(const QString& text, const TextStyle& style, int width);

// A sheet over the window of `context` holding a Content made of (args..., the sheet), opened at
// once; nullptr without a window.
template <typename Content, typename... Args>
Content* showInSheet(QWidget* context, Args&&... args)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    auto* sheet = new BottomSheet(window);
    auto* content = new Content(std::forward<Args>(args)..., sheet);
    sheet->content()->addWidget(content);
    sheet->open();
    return content;
}

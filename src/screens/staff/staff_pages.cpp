/*
 * Assembles the bar-over-list skeleton of a page and measures text in whole pixels for rows that a
 * list paints.
 */
#include "screens/staff/staff_pages.h"

#include "kit/layout/ds_compose.h"
#include "kit/list/ds_list.h"
#include "kit/overlays/navigator.h"

#include <QtGui/QFontMetricsF>

#include <algorithm>
#include <cmath>

ListPage listPageWithBar(QWidget* screen, const QString& listName)
{
    QVBoxLayout* column = ui::column(screen);
    auto* bar = new DSAppBar(screen);
    column->addWidget(bar);
    auto* backdrop = new DSBackdrop(screen);
    auto* list = new DSList(backdrop);
    list->setObjectName(listName);
    ui::column(backdrop)->addWidget(list);
    // Stretch 1 hands the spare height to the list; the bar keeps its own.
    column->addWidget(backdrop, 1);
    return {bar, list, column};
}

int lineHeight(const TextStyle& style)
{
    // Rounded up, since cutting 18.4 to 18 would clip the line.
    return int(std::ceil(QFontMetricsF(style.font).height()));
}

int wrappedHeight(const QString& text, const TextStyle& style, int width)
{
    const QFontMetricsF fm(style.font);
    // The 1e6 height leaves wrapping unbounded downwards; a width below 1 counts as 1.
    return int(std::ceil(fm.boundingRect(QRectF(0, 0, std::max(1, width), 1e6), Qt::TextWordWrap, text).height()));
}

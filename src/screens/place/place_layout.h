#pragma once

// A block pinned under a page (a bar of actions, a panel) keeps to the page's column on a wide
// window: the content at most as wide as the column with its margins, centred.

#include "kit/ds_tokens.h"
#include "kit/layout/ds_compose.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QWidget>

namespace place_layout {

// Puts `content` in the middle of `holder`, at most a column wide.
inline void centre(QWidget* holder, QWidget* content)
{
    QHBoxLayout* row = ui::row(holder);
    content->setParent(holder);
    content->setMaximumWidth(DS::Width::column + 2 * DS::Space::pageSide);
    row->addStretch(0);
    row->addWidget(content, 1);
    row->addStretch(0);
}

} // namespace place_layout

/*
 * Positions the board and the panel by hand, without a layout, and reports the height they need
 * for a given width. place and heightForWidth apply the same breakpoint and must change together,
 * or the area would be given a height that does not fit its children. updateGeometry asks the
 * parent layout to read that height again.
 */
#include "screens/schedule/board_area.h"

#include "screens/schedule/day_board.h"
#include "screens/schedule/free_windows_panel.h"

#include <QtCore/QEvent>

#include <algorithm>

namespace schedule {

BoardArea::BoardArea(DayBoard* board, FreeWindowsPanel* panel, QWidget* parent)
    : QWidget(parent), m_board(board), m_panel(panel)
{
    setObjectName(QStringLiteral("boardArea"));
    board->setParent(this);
    panel->setParent(this);
}

void BoardArea::setBoardHeight(int height)
{
    if (height == m_boardHeight)
        return;
    m_boardHeight = height;
    place();
    updateGeometry();
}

int BoardArea::panelHeight(int width) const
{
    return m_panel->hasHeightForWidth() ? m_panel->heightForWidth(width) : m_panel->sizeHint().height();
}

int BoardArea::heightForWidth(int width) const
{
    if (width >= besideFrom)
        return std::max(m_boardHeight, panelHeight(panelWidth));
    return m_boardHeight + gap + panelHeight(width);
}

QSize BoardArea::sizeHint() const { return QSize(besideFrom, heightForWidth(besideFrom)); }

void BoardArea::place()
{
    const int w = width();
    if (w >= besideFrom) {
        // At a width of 1000 the board gets 1000 - 300 - 16 = 684 and the panel starts at 700.
        m_board->setGeometry(0, 0, w - panelWidth - gap, m_boardHeight);
        m_panel->setGeometry(w - panelWidth, 0, panelWidth, panelHeight(panelWidth));
    } else {
        m_board->setGeometry(0, 0, w, m_boardHeight);
        m_panel->setGeometry(0, m_boardHeight + gap, w, panelHeight(w));
    }
}

void BoardArea::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    place();
}

bool BoardArea::event(QEvent* e)
{
    // The panel's content changed: its height, and so the area's.
    if (e->type() == QEvent::LayoutRequest) {
        // The area's own size may stay the same here, so no resize event would move the panel.
        place();
        updateGeometry();
    }
    return QWidget::event(e);
}

} // namespace schedule

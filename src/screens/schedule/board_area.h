#pragma once

// The masters mode's body: the day board and the free windows panel, side by side (the panel 300
// wide, 16 to the right) from a width of 840, else the panel 16 below the board.

#include <QtWidgets/QWidget>

namespace schedule {

class DayBoard;
class FreeWindowsPanel;

class BoardArea final : public QWidget {
    Q_OBJECT
public:
    static constexpr int besideFrom = 840;
    static constexpr int panelWidth = 300;
    static constexpr int gap = 16;

    BoardArea(DayBoard* board, FreeWindowsPanel* panel, QWidget* parent = nullptr);

    void setBoardHeight(int height);
    bool beside() const { return width() >= besideFrom; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    int panelHeight(int width) const;
    void place();

    DayBoard* m_board;
    FreeWindowsPanel* m_panel;
    int m_boardHeight = 480;
};

} // namespace schedule

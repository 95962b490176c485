#pragma once

// The masters day board: one painted view of a day's columns under a heading row that stays in
// view as the hours scroll and moves sideways with the columns; the hour gutter, hour lines, the
// break band, the free blocks, the now line and the visits in lanes. The board does its own hit
// testing: a visit opens on a click and moves by dragging it to another time or column, a free
// block books the time under the pointer. Each block is a child of the board for screen readers
// and takes the keyboard focus in turn (Tab, Up and Down); Enter opens the visit or books the
// block's start.
//
// Drags are the board's own: a private type, started here, for a visit the store knows. A drop
// from anywhere else is refused.

#include "kit/ds_focus.h"
#include "screens/schedule/board_logic.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtGui/QStaticText>
#include <QtWidgets/QAbstractScrollArea>

#include <functional>
#include <memory>
#include <optional>

class AppStore;
class QAccessibleInterface;
struct TextStyle;
class QDrag;

namespace schedule {

class DayBoard final : public QAbstractScrollArea, public DS::InnerStops {
    Q_OBJECT
public:
    static constexpr const char* mimeType = "application/x-ulvo-board-visit";

    using OnBook = std::function<void(QDateTime start, std::optional<QString> master)>;
    using OnMove = std::function<void(Booking booking, QDateTime start, std::optional<QString> master)>;
    using OnOpen = std::function<void(QString bookingId)>;

    explicit DayBoard(AppStore& store, QWidget* parent = nullptr);
    ~DayBoard() override;

    // What the board shows; false (and nothing redrawn) when it is what it already shows.
    bool setDay(BoardInput input, const QDateTime& now, bool russian);
    void setOnBook(OnBook onBook) { m_onBook = std::move(onBook); }
    void setOnMove(OnMove onMove) { m_onMove = std::move(onMove); }
    void setOnOpen(OnOpen onOpen) { m_onOpen = std::move(onOpen); }

    const BoardLayout& boardLayout() const { return m_layout; }
    const BoardInput& input() const { return m_input; }
    // A block's box and its column's body in viewport coordinates, the block under a point (-1
    // for none), and the column under a point (-1 for the gutter or beyond the columns).
    QRectF blockRect(int block) const;
    QRectF columnRect(int column) const;
    int blockAt(const QPointF& viewportPos) const;
    int columnAt(const QPointF& viewportPos) const;
    // The keyboard's block, in the order Tab takes (-1 for none).
    int currentBlock() const { return m_order.value(m_current, -1); }
    void setCurrentBlock(int block);
    // Whether the block shows the keyboard's ring.
    bool isFocused(int block) const;
    // Tab and Shift+Tab walk the blocks before they leave the board.
    bool stepInside(bool next) override;
    // What a screen reader reads for a block; what Enter does with it.
    QString blockText(int block) const;
    // The lines a visit block shows: time and client, services, price.
    QStringList visitLines(int block) const;
    void activateBlock(int block);
    // The block being dragged and the column it hovers (-1 for none).
    int draggedBlock() const { return m_drag ? m_drag->block : -1; }
    int dropColumn() const { return m_dropColumn; }
    // Paints since the board was made (for the benchmark).
    quint64 paints() const { return m_paints; }
    // Sets up a drag of the visit block grabbed at `grab` (viewport coordinates) without running
    // it; the drag image and the data the drag carries.
    QDrag* prepareDrag(int block, const QPointF& grab);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    friend class DayBoardAccessible;
    friend class DayBoardBlockAccessible;

    struct Drag {
        int block = -1;
        QString bookingId;
        QPointF hotSpot; // the grab point inside the block
    };
    // What a visit's block shows, worked out once per day shown.
    struct VisitLook {
        QString first;
        QString services;
        QString money;
        QString spoken;
    };

    // The text styles of the theme in force, taken once per paint.
    struct Styles;
    void takeStyles() const;

    // Takes a day whose visits stand where the shown ones do; false, and nothing taken, otherwise.
    bool keepLayout(BoardInput& input, const QDateTime& minute);
    void relayout();
    void updateRange();
    QPointF origin() const; // where the body's (0, 0) is in the viewport
    double bodyTop() const;
    const VisitLook& lookOf(int visit) const;
    // The blocks in view, painted kind by kind.
    struct Shown {
        int block;
        QRectF rect;
    };
    // The hours in the gutter; the hour and column lines and the break, and the blocks in view
    // of the columns from first to last; the rounded frame over the corners.
    void paintHours(QPainter& p, const QRectF& dirty) const;
    void paintGrid(QPainter& p, const QRectF& dirty, int first, int last, QList<Shown>& free,
                   QList<Shown>& visits) const;
    void paintFrame(QPainter& p) const;
    void paintFree(QPainter& p, const QList<Shown>& shown) const;
    void paintVisits(QPainter& p, const QList<Shown>& shown) const;
    void paintHead(QPainter& p, const QRectF& area) const;
    const QPixmap& sprite(const QSizeF& size, const QColor& fill, const QColor& edge, bool stroke) const;
    // One line of a block, cut to the room once and kept until the layout changes.
    void drawCached(QPainter& p, int key, const QString& text, const TextStyle& style, qreal x, qreal top,
                    qreal room, qreal height) const;
    void setHover(int block, std::optional<double> y);
    void updateBlock(int block);
    void updateColumn(int column);
    void ensureVisible(int block);
    void moveCurrent(int index, bool byKeyboard);
    bool acceptsDrag(const QMimeData* data, const QObject* source) const;
    void setDropColumn(int column);
    void startDrag(int block, const QPointF& grab);
    void dropAccessibleBlocks();
    QAccessibleInterface* blockAccessible(int index) const;

    AppStore& m_store;
    BoardInput m_input;
    BoardLayout m_layout;
    QDateTime m_now;
    bool m_russian = true;
    bool m_hasDay = false;
    // The blocks of each column, and every block in Tab's order (column by column, top down).
    QList<QList<int>> m_columnBlocks;
    QList<int> m_order;
    QHash<int, int> m_orderOf;
    mutable QHash<int, VisitLook> m_looks;
    mutable QHash<int, QStaticText> m_texts;
    mutable std::unique_ptr<Styles> m_styles;
    mutable QHash<QString, QPixmap> m_sprites;
    mutable QSize m_cornersSize;
    mutable QPainterPath m_corners;
    mutable QPainterPath m_frame;

    int m_current = -1; // index into m_order
    bool m_keyboardFocus = false;
    int m_hover = -1;
    std::optional<double> m_hoverY; // inside the hovered free block
    int m_pressed = -1;
    QPointF m_pressPos;
    std::optional<Drag> m_drag;
    int m_dropColumn = -1;
    quint64 m_paints = 0;

    OnBook m_onBook;
    OnMove m_onMove;
    OnOpen m_onOpen;

    mutable QHash<int, int> m_blockAccessibles; // order index → accessible id
};

} // namespace schedule

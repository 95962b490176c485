/*
 * Lays one day out as a scrollable board of columns, paints its visits and free windows, and turns
 * clicks, keys and drags into the open, book and move callbacks. setDay brings the data in: equal
 * data is dropped, keepLayout swaps new data under blocks that have not moved, and anything else
 * goes through relayout, which rebuilds the blocks, Tab's order and the scroll ranges. Painting
 * and hit testing share blockRect and columnRect, which add the scroll offset to the stored
 * layout, so scrolling needs no new one. Blocks are known by their index in the layout, so hover,
 * press, drag and the cached texts have to be reset or matched again when setDay replaces it.
 */
#include "screens/schedule/day_board.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/ds.h"
#include "screens/schedule/day_rows.h"
#include "screens/schedule/schedule_texts.h"

#include <QtCore/QMimeData>
#include <QtGui/QAccessible>
#include <QtGui/QDrag>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QStaticText>
#include <QtGui/QWindow>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace schedule {

namespace {

namespace t = txt::schedule;

constexpr qreal frameRadius = DS::Radius::card;
constexpr qreal blockRadius = DS::Radius::small;
// Width of the status colour at a visit's left edge. A visit's text starts at stripe + textInset,
// 3 + 6 = 9 pixels in.
constexpr qreal stripe = 3;
constexpr qreal textInset = 6;
// How far above the pointer the booking time is written in a free block, as long as that stays
// inside the block.
constexpr qreal hoverLabelRise = 12;

QPainterPath roundedPath(const QRectF& r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Made anew on each call, so the hours take the current palette without a cache to clear.
TextStyle gutterStyle() { return T::micro().withSize(11).withWeight(QFont::DemiBold).withColor(DS::palette().inkSecondary); }

// The hour is not wrapped at 24: 540 minutes give "09:00" and 1500 give "25:00". The remainder by
// 100 keeps it to two digits.
QString hourText(int minutes) { return QString::number(minutes / 60 % 100).rightJustified(2, u'0') + u":00"_s; }

} // namespace

// ---- accessibility ----

// One block, read as a button of the board. It names the block by its place in Tab's order, so
// the board drops these whenever the day changes.
class DayBoardBlockAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    DayBoardBlockAccessible(DayBoard* board, int index) : m_board(board), m_index(index) {}

    // False once the board is gone or the order has become shorter than the index. Negative
    // indices are kept out by blockAccessible, which makes these objects.
    bool isValid() const override { return m_board && m_index < m_board->m_order.size(); }
    // A block is not a QObject, so Qt cannot find its interface by object; the board keeps the
    // registered id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_board ? m_board->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_board ? QAccessible::queryAccessibleInterface(m_board.data()) : nullptr;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return m_board->blockText(m_board->m_order.at(m_index));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // blockRect answers in the viewport's coordinates, so the viewport does the mapping to the
        // screen, not the board.
        const QRect r = m_board->blockRect(m_board->m_order.at(m_index)).toAlignedRect();
        return QRect(m_board->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        // A block counts as focused only while the board itself holds the focus; the current block
        // is remembered after the focus leaves.
        s.focused = m_board->hasFocus() && m_board->m_current == m_index;
        const QRectF r = m_board->blockRect(m_board->m_order.at(m_index));
        s.offscreen = !r.intersects(QRectF(m_board->viewport()->rect()));
        s.invisible = !m_board->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // Qt reaches the actions through this cast; without it a reader would see a button that
        // cannot be pressed.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        return isValid() ? QStringList{pressAction(), setFocusAction()} : QStringList{};
    }
    void doAction(const QString& name) override
    {
        if (!isValid())
            return;
        if (name == setFocusAction()) {
            // Focus comes before the move, because moveCurrent announces the block only when the
            // board already has the focus.
            m_board->setFocus(Qt::OtherFocusReason);
            m_board->moveCurrent(m_index, true);
        } else if (name == pressAction()) {
            // The same path as Enter on the current block, so a free window is booked from offset
            // 0.
            m_board->activateBlock(m_board->m_order.at(m_index));
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int index() const { return m_index; }

private:
    // Becomes null when the board is destroyed, which turns isValid false instead of leaving a
    // dangling pointer in a reader's hands.
    QPointer<DayBoard> m_board;
    int m_index;
};

// The board as a pane whose children are the blocks in Tab's order, in place of the scroll area's
// own child widgets. A child index here is an index into m_order, not into the layout's blocks.
class DayBoardAccessible : public QAccessibleWidget {
public:
    explicit DayBoardAccessible(DayBoard* board) : QAccessibleWidget(board, QAccessible::Pane) {}

    DayBoard* board() const { return static_cast<DayBoard*>(widget()); }
    int childCount() const override { return int(board()->m_order.size()); }
    QAccessibleInterface* child(int index) const override { return board()->blockAccessible(index); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // A block of another board, or one that is no longer valid, is not a child of this one and
        // gives -1. Comparing parent() with this works because Qt keeps one interface for each
        // widget.
        const auto* block = dynamic_cast<const DayBoardBlockAccessible*>(child);
        return block && block->isValid() && block->parent() == this ? block->index() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point comes in screen coordinates. blockAt gives a layout index, which m_orderOf
        // turns into the place in Tab's order that blockAccessible expects.
        const int block = board()->blockAt(board()->viewport()->mapFromGlobal(QPoint(x, y)));
        return block >= 0 ? board()->blockAccessible(board()->m_orderOf.value(block)) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        // Qt's focus is on the board widget; the block within it is known only from m_current.
        if (board()->hasFocus() && board()->m_current >= 0)
            return board()->blockAccessible(board()->m_current);
        return QAccessibleWidget::focusChild();
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return board()->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

namespace {

// Returns null for other classes, which lets Qt go on to its other factories.
QAccessibleInterface* boardFactory(const QString&, QObject* object)
{
    if (auto* board = qobject_cast<DayBoard*>(object))
        return new DayBoardAccessible(board);
    return nullptr;
}

} // namespace

// Makes a block's interface the first time it is asked for and gives the same one afterwards.
// Registering hands it to Qt's accessibility cache, so only the id is kept here and
// dropAccessibleBlocks deletes through that id. An index outside the order gives null.
QAccessibleInterface* DayBoard::blockAccessible(int index) const
{
    if (index < 0 || index >= m_order.size())
        return nullptr;
    if (const auto it = m_blockAccessibles.constFind(index); it != m_blockAccessibles.constEnd())
        return QAccessible::accessibleInterface(*it);
    // The interface can press and focus blocks, so it needs a board that is not const, though
    // asking for it changes nothing visible.
    auto* iface = new DayBoardBlockAccessible(const_cast<DayBoard*>(this), index);
    m_blockAccessibles.insert(index, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

// Has to run before the order changes: an interface holds only an index, and after a change the
// same index could name another block.
void DayBoard::dropAccessibleBlocks()
{
    for (const QAccessible::Id id : std::as_const(m_blockAccessibles))
        QAccessible::deleteAccessibleInterface(id);
    m_blockAccessibles.clear();
}

// ---- the board ----

struct DayBoard::Styles {
    // The first line of a visit: time and client.
    TextStyle strong;
    // A visit's services and price, and the word in the break band.
    TextStyle plain;
    // The label of a free block.
    TextStyle label;
    // The booking time that follows the pointer in a free block.
    TextStyle pick;
    // Height of the strong font, used as the step between text lines in the blocks.
    qreal line = 0;
};

// Fills m_styles from the current theme. It must run before paintFree or paintVisits, which read
// m_styles without a check; paintEvent and prepareDrag both call it first. Running it on each
// paint is what makes a theme change need no more than a repaint.
void DayBoard::takeStyles() const
{
    const Palette& c = DS::palette();
    const QColor green = DS::green();
    if (!m_styles)
        m_styles = std::make_unique<Styles>();
    m_styles->strong = T::micro().withWeight(QFont::Bold).withColor(c.ink);
    m_styles->plain = T::micro().withColor(c.inkSecondary);
    m_styles->label = T::micro().withWeight(QFont::DemiBold).withColor(green);
    m_styles->pick = T::micro().withWeight(QFont::Bold).withColor(green);
    m_styles->line = QFontMetricsF(m_styles->strong.font).height();
}

DayBoard::DayBoard(AppStore& store, QWidget* parent) : QAbstractScrollArea(parent), m_store(store)
{
    // A static local, so the factory is installed once for the process, by the first board made.
    static const bool factory = [] {
        QAccessible::installFactory(boardFactory);
        return true;
    }();
    Q_UNUSED(factory);
    setObjectName(u"dayBoard"_s);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Without tracking, moves would arrive only with a button held and the free blocks would show
    // no booking time under the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // The board paints every pixel of its view (the corners in the page's background).
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(board::minColumnWidth / 4);
    // One step of the wheel or arrow button is based on one snap of time, cut to whole pixels.
    verticalScrollBar()->setSingleStep(int(board::pixelsPerMinute * board::snapMinutes));
    DS::styleScrollBars(this);
    connect(DS::Notifier::instance(), &DS::Notifier::themeChanged, this, [this] { viewport()->update(); });
    // A visit's services and price are read from the catalogue: a change there is drawn again.
    connect(&m_store, &AppStore::changed, this, [this](Changes what) {
        // With no looks cached, nothing read from the catalogue has been drawn yet, so there is
        // nothing to renew.
        if (!(what & Change::catalogue) || m_looks.isEmpty())
            return;
        // Both caches go together: m_texts holds lines already shaped from the old titles and
        // prices, and would go on showing them.
        m_looks.clear();
        m_texts.clear();
        viewport()->update();
    });
}

// The registered interfaces live in Qt's cache and are not children of the board, so they have to
// be deleted by hand.
DayBoard::~DayBoard() { dropAccessibleBlocks(); }

// Takes the day to show and returns whether anything changed, the minute included. Seconds are cut
// from now, so calls at 10:15:05 and 10:15:42 with equal data count as the same and the second
// returns false.
bool DayBoard::setDay(BoardInput input, const QDateTime& now, bool russian)
{
    // The now line and lateness follow the minute.
    const QDateTime minute = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
    const auto sameVisits = [&] {
        if (input.visits.size() != m_input.visits.size())
            return false;
        // Compared place by place: the same visits in another order count as a change, since the
        // layout's blocks refer to visits by index.
        for (qsizetype i = 0; i < input.visits.size(); ++i) {
            if (input.visits.at(i).minutes != m_input.visits.at(i).minutes ||
                input.visits.at(i).booking != m_input.visits.at(i).booking)
                return false;
        }
        return true;
    };
    const auto sameStaff = [&] {
        if (input.staff.size() != m_input.staff.size())
            return false;
        for (qsizetype i = 0; i < input.staff.size(); ++i) {
            if (input.staff.at(i).id != m_input.staff.at(i).id || input.staff.at(i).name != m_input.staff.at(i).name)
                return false;
        }
        return true;
    };
    // Everything besides the visits that the columns, free blocks and labels depend on. If any of
    // it differs, neither shortcut below applies.
    const bool sameFrame = m_hasDay && russian == m_russian && input.day == m_input.day &&
                           input.master == m_input.master && input.placeName == m_input.placeName &&
                           input.hours == m_input.hours && input.windows == m_input.windows && sameStaff();
    if (sameFrame && minute == m_now && sameVisits())
        return false;
    // keepLayout moves from input only when it succeeds. After false, input is still whole and is
    // used further down.
    if (sameFrame && keepLayout(input, minute))
        return true;
    // The current block is remembered by its spoken text, as its index means nothing in the next
    // layout. This must be read before m_input is replaced, because blockText looks into both the
    // data and the layout.
    const QString currentId = m_current >= 0 && m_current < m_order.size()
                                  ? blockText(m_order.at(m_current))
                                  : QString();
    m_input = std::move(input);
    m_now = minute;
    m_russian = russian;
    m_hasDay = true;
    // Looks are keyed by the visit's index, which may now belong to another booking.
    m_looks.clear();
    m_hover = -1;
    m_hoverY.reset();
    // Forgetting the press keeps a later release from acting on whichever block has taken over
    // that index.
    m_pressed = -1;
    m_dropColumn = -1;
    relayout();
    // A drag under way goes on with its visit's new block (a synchronisation may come meanwhile).
    if (m_drag) {
        // The drag is matched by booking id. When the visit is no longer on the board the drag is
        // forgotten, and acceptsDrag then refuses the drop.
        m_drag->block = -1;
        for (int i = 0; i < m_layout.blocks.size(); ++i) {
            const BoardBlock& b = m_layout.blocks.at(i);
            if (b.kind == BoardBlock::Kind::visit && m_input.visits.at(b.index).booking.id == m_drag->bookingId)
                m_drag->block = i;
        }
        if (m_drag->block < 0)
            m_drag.reset();
    }
    // The keyboard stays on the same block when it is still there; a board the keyboard is on
    // goes to its first block rather than show the focus nowhere (another day, the block gone).
    m_current = -1;
    // The first block in the order with the same text wins. An empty text means that no block was
    // current, and the search is skipped.
    for (qsizetype i = 0; i < m_order.size() && !currentId.isEmpty(); ++i) {
        if (blockText(m_order.at(i)) == currentId) {
            m_current = int(i);
            break;
        }
    }
    if (m_current < 0 && hasFocus() && m_keyboardFocus && !m_order.isEmpty())
        moveCurrent(0, true);
    viewport()->update();
    return true;
}

// Swaps in new data without a new layout when no block would move. Every check comes before the
// first change, so on false both the board and input are as they were. A drag under way needs no
// matching here, since block indices stay the same.
bool DayBoard::keepLayout(BoardInput& input, const QDateTime& minute)
{
    // The blocks stand where they are while every visit keeps its id, start, length and master.
    if (input.visits.size() != m_input.visits.size())
        return false;
    // One flag for each visit, by the index that the layout's blocks also use. It stays valid
    // because the visits are known to be in the same order.
    QList<bool> changed(input.visits.size(), false);
    bool any = false;
    for (qsizetype i = 0; i < input.visits.size(); ++i) {
        const BoardVisit& a = input.visits.at(i);
        const BoardVisit& b = m_input.visits.at(i);
        // These are the values that place a block. A difference elsewhere in the booking, such as
        // its status, only needs that block drawn again.
        if (a.minutes != b.minutes || a.booking.id != b.booking.id || a.booking.startAt != b.booking.startAt ||
            a.booking.worker != b.booking.worker)
            return false;
        if (a.booking != b.booking)
            changed[i] = any = true;
    }
    m_input = std::move(input);
    const bool newMinute = minute != m_now;
    m_now = minute;
    dropAccessibleBlocks();
    // What the pointer held is let go, as after a new layout.
    updateBlock(m_hover);
    // The repaints are asked for before the indices are cleared below; afterwards nothing would
    // tell which places to redraw.
    updateBlock(m_pressed);
    updateColumn(m_dropColumn);
    m_hover = -1;
    m_hoverY.reset();
    m_pressed = -1;
    m_dropColumn = -1;
    // The now line and lateness follow the minute: all is drawn again; else only the changed visits.
    if (newMinute)
        viewport()->update();
    for (int i = 0; i < m_layout.blocks.size() && any; ++i) {
        const BoardBlock& block = m_layout.blocks.at(i);
        if (block.kind != BoardBlock::Kind::visit || !changed.at(block.index))
            continue;
        m_looks.remove(block.index);
        // A block owns four text keys from its index times 4: block 5 has 20 to 23. All four are
        // dropped, as any line may have changed.
        for (int line = 0; line < 4; ++line)
            m_texts.remove(i * 4 + line);
        if (!newMinute)
            updateBlock(i);
    }
    return true;
}

// Rebuilds the blocks for the current width and everything derived from them. The cached texts go
// as well, because they were elided to the old column width and keyed by the old block indices.
// The scroll ranges come last, as they are measured from the new layout.
void DayBoard::relayout()
{
    dropAccessibleBlocks();
    m_texts.clear();
    const double width = std::max(0, viewport()->width());
    m_layout = layoutBoard(m_input, width, m_russian);
    m_columnBlocks = QList<QList<int>>(m_layout.columns.size());
    // Each column's blocks stay in layout order here; painting and blockAt both walk this list.
    for (int i = 0; i < m_layout.blocks.size(); ++i)
        m_columnBlocks[m_layout.blocks.at(i).column].append(i);
    m_order.clear();
    m_orderOf.clear();
    for (const QList<int>& column : std::as_const(m_columnBlocks)) {
        // A copy is sorted, so that Tab's order does not disturb the order in which the column is
        // painted and searched.
        QList<int> sorted = column;
        // Tab goes down one column before the next. Within a column the earlier start comes first,
        // then the block further left; the stable sort leaves full ties in layout order.
        std::stable_sort(sorted.begin(), sorted.end(), [this](int a, int b) {
            const BoardBlock& x = m_layout.blocks.at(a);
            const BoardBlock& y = m_layout.blocks.at(b);
            if (x.rect.top() != y.rect.top())
                return x.rect.top() < y.rect.top();
            return x.rect.left() < y.rect.left();
        });
        for (const int b : std::as_const(sorted)) {
            // m_orderOf is the reverse of m_order: if m_order holds block 7 at place 3, m_orderOf
            // gives 3 for block 7.
            m_orderOf.insert(b, int(m_order.size()));
            m_order.append(b);
        }
    }
    updateRange();
}

// Rounding up lets the last part of a pixel be reached: content 900.4 wide in a view of 700 gives
// a range of 0 to 201. The vertical range counts only the room under the heading, which does not
// scroll down with the blocks.
void DayBoard::updateRange()
{
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(m_layout.contentWidth())) - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    const int body = std::max(0, view.height() - int(bodyTop()));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(m_layout.span.height())) - body));
    verticalScrollBar()->setPageStep(body);
}

// The heading row and the one-pixel line beneath it.
double DayBoard::bodyTop() const { return board::headHeight + 1; }

// Where the layout's zero point, the gutter's left edge at the start of the span, now lies in the
// viewport. Scrolled down by 120, its y is bodyTop() - 120. The gutter starts at this x too, so
// the hours move sideways with the columns.
QPointF DayBoard::origin() const
{
    return QPointF(-horizontalScrollBar()->value(), bodyTop() - verticalScrollBar()->value());
}

// Covers the visible height of the body, not the length of the day, so only its x follows the
// scrolling. An index outside the columns gives an empty rectangle.
QRectF DayBoard::columnRect(int column) const
{
    if (column < 0 || column >= m_layout.columns.size())
        return {};
    const QPointF o = origin();
    return QRectF(o.x() + board::gutterWidth + column * m_layout.columnWidth, bodyTop(), m_layout.columnWidth,
                  std::max(0.0, viewport()->height() - bodyTop()));
}

// A stored rectangle is relative to its own column and to the start of the span. In column 2 at a
// column width of 200 it moves right by the gutter plus 400, then by the scroll offset.
QRectF DayBoard::blockRect(int block) const
{
    if (block < 0 || block >= m_layout.blocks.size())
        return {};
    const BoardBlock& b = m_layout.blocks.at(block);
    const QPointF o = origin();
    return b.rect.translated(o.x() + board::gutterWidth + b.column * m_layout.columnWidth, o.y());
}

// Gives -1 over the heading, over the gutter and to the right of the last column.
int DayBoard::columnAt(const QPointF& pos) const
{
    if (pos.y() < bodyTop() || m_layout.columns.isEmpty())
        return -1;
    const double x = pos.x() - origin().x() - board::gutterWidth;
    // Needed before the cast below: 30 pixels left of the columns at a width of 200 is -0.15,
    // which int() would cut to 0 and take for the first column.
    if (x < 0)
        return -1;
    const int c = int(x / m_layout.columnWidth);
    return c < m_layout.columns.size() ? c : -1;
}

// Returns the first visit under the point; a free block is remembered on the way and returned only
// when no visit lies there. The result is a layout index, or -1.
int DayBoard::blockAt(const QPointF& pos) const
{
    const int c = columnAt(pos);
    if (c < 0)
        return -1;
    int free = -1;
    // Visits lie over the free blocks.
    for (const int b : m_columnBlocks.at(c)) {
        if (!blockRect(b).contains(pos))
            continue;
        if (m_layout.blocks.at(b).kind == BoardBlock::Kind::visit)
            return b;
        if (free < 0)
            free = b;
    }
    return free;
}

// Builds a visit's texts on first use and keeps them by visit index until the data or the
// catalogue changes. The reference points into m_looks, so it should not be held while that cache
// is being changed.
const DayBoard::VisitLook& DayBoard::lookOf(int visit) const
{
    auto it = m_looks.find(visit);
    if (it != m_looks.end())
        return *it;
    const Booking& b = m_input.visits.at(visit).booking;
    VisitLook look;
    const QString time = timeText(b.startAt);
    look.first = time + u' ' + b.clientName;
    QStringList titles;
    for (const Service& s : m_store.servicesOf(b))
        titles.append(s.title);
    look.services = titles.join(u" + "_s);
    look.money = money(m_store.priceOf(b));
    look.spoken = t::visitSpoken(time, b.clientName);
    return *m_looks.insert(visit, look);
}

// What a screen reader hears for a block. setDay also uses it to find the current block again, so
// adding the column's title also tells apart equal free windows of two masters.
QString DayBoard::blockText(int block) const
{
    if (block < 0 || block >= m_layout.blocks.size())
        return {};
    const BoardBlock& b = m_layout.blocks.at(block);
    QString text;
    if (b.kind == BoardBlock::Kind::visit) {
        text = lookOf(b.index).spoken;
    } else {
        const FreeWindow& w = m_input.windows.at(b.index);
        text = t::freeBlock(m_russian, timeText(w.start), timeText(w.end));
    }
    // A reader walking the blocks hears whose column each one is in.
    const BoardColumn column = m_layout.columns.value(b.column);
    // Columns without a key or without a title add nothing to the text.
    if (column.key && !column.title.isEmpty())
        text += u", "_s + column.title;
    return text;
}

// All three lines, whether or not the block is tall enough for paintVisits to show them. A free
// block or a bad index gives an empty list.
QStringList DayBoard::visitLines(int block) const
{
    if (block < 0 || block >= m_layout.blocks.size() || m_layout.blocks.at(block).kind != BoardBlock::Kind::visit)
        return {};
    const VisitLook& look = lookOf(m_layout.blocks.at(block).index);
    return {look.first, look.services, look.money};
}

// The way in for the keyboard and for a reader's press. There is no pointer position here, so a
// free window is booked from offset 0, where a click passes its distance from the block's top.
void DayBoard::activateBlock(int block)
{
    if (block < 0 || block >= m_layout.blocks.size())
        return;
    const BoardBlock& b = m_layout.blocks.at(block);
    if (b.kind == BoardBlock::Kind::visit) {
        if (m_onOpen)
            m_onOpen(m_input.visits.at(b.index).booking.id);
        return;
    }
    // The column's key goes along so that the host knows whose column was chosen; it may be empty.
    if (m_onBook)
        m_onBook(timeAt(m_input.windows.at(b.index), 0), m_layout.columns.at(b.column).key);
}

// Takes a layout index and translates it to Tab's order. A block that is not in the order clears
// the current one.
void DayBoard::setCurrentBlock(int block)
{
    const auto it = m_orderOf.constFind(block);
    moveCurrent(it == m_orderOf.constEnd() ? -1 : *it, false);
}

// Makes the block at this place in Tab's order the current one; -1 clears it and other values
// outside the order are ignored. It scrolls the block into view and tells screen readers, but
// calls no callback.
void DayBoard::moveCurrent(int index, bool byKeyboard)
{
    if (index < -1 || index >= m_order.size())
        return;
    const int old = m_current;
    m_current = index;
    // Can only switch the keyboard flag on. Switching it off is left to mousePressEvent, which
    // does so before it calls here.
    m_keyboardFocus = byKeyboard || m_keyboardFocus;
    if (old >= 0 && old < m_order.size())
        updateBlock(m_order.at(old));
    if (index < 0)
        return;
    // Scrolling goes before the repaint request, because it changes where blockRect places the
    // block.
    ensureVisible(m_order.at(index));
    updateBlock(m_order.at(index));
    if (hasFocus()) {
        if (QAccessibleInterface* iface = blockAccessible(index)) {
            QAccessibleEvent focus(iface, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
}

// Scrolls by the least that brings the block into the body, right of the gutter and below the
// heading. Setting a value outside a bar's range is harmless, as the bar clamps it.
void DayBoard::ensureVisible(int block)
{
    const QRectF r = blockRect(block);
    const QRectF view(board::gutterWidth, bodyTop(), viewport()->width() - board::gutterWidth,
                      viewport()->height() - bodyTop());
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    if (r.left() < view.left())
        h->setValue(h->value() - int(std::ceil(view.left() - r.left())));
    else if (r.right() > view.right())
        h->setValue(h->value() + int(std::ceil(std::min(r.right() - view.right(), r.left() - view.left()))));
    // Vertical moves go a little further than needed, so the block does not touch the heading or
    // the lower edge.
    if (r.top() < view.top())
        v->setValue(v->value() - int(std::ceil(view.top() - r.top())) - DS::Space::s);
    else if (r.bottom() > view.bottom())
        v->setValue(v->value() + int(std::ceil(std::min(r.bottom() - view.bottom(), r.top() - view.top()))) +
                    DS::Space::s);
}

void DayBoard::updateBlock(int block)
{
    // -1 stands for no block and asks for nothing, so callers pass their indices unchecked. The
    // margin of 4 takes in a focus ring around the block and matches the test in paintGrid.
    if (block >= 0)
        viewport()->update(blockRect(block).toAlignedRect().adjusted(-4, -4, 4, 4));
}

void DayBoard::updateColumn(int column)
{
    if (column >= 0)
        viewport()->update(columnRect(column).toAlignedRect().adjusted(-1, 0, 1, 0));
}

// ---- painting ----

void DayBoard::paintEvent(QPaintEvent* e)
{
    ++m_paints;
    takeStyles();
    QPainter p(viewport());
    // The grid is straight lines and fills: no antialiasing until the blocks.
    const Palette& c = DS::palette();
    const QRectF dirty = e->rect();
    // The viewport is marked opaque, so Qt does not clear it first; whatever is not filled here
    // would keep old pixels.
    p.fillRect(dirty, c.surface);
    const QPointF o = origin();
    const BoardSpan& span = m_layout.span;
    const double width = m_layout.columnWidth;

    // The body, under the heading row.
    p.save();
    // Keeps blocks that are scrolled partly out of view from being drawn over the heading.
    p.setClipRect(QRectF(0, bodyTop(), viewport()->width(), viewport()->height() - bodyTop()), Qt::IntersectClip);
    paintHours(p, dirty);
    // Only columns touched by the dirty area are painted. At a column width of 200, an area from
    // 450 to 650 past the gutter gives columns 2 to 3.
    const int first = std::max(0, int((dirty.left() - o.x() - board::gutterWidth) / width));
    // Without columns this is -1, below first, and the loops over columns do not run.
    const int last = std::min(int(m_layout.columns.size()) - 1, int((dirty.right() - o.x() - board::gutterWidth) / width));
    const int nowMinutes = minutesFrom(m_input.day, m_now);
    const bool nowShown = sameDay(m_input.day, m_now) && span.start <= nowMinutes && nowMinutes <= span.end;
    // The tint goes under the grid and the blocks. A drop column of -1 never passes, as first is
    // at least 0.
    if (m_dropColumn >= first && m_dropColumn <= last)
        p.fillRect(columnRect(m_dropColumn), DS::alpha(c.accentSoft, 0.5));
    QList<Shown> free;
    QList<Shown> visits;
    paintGrid(p, dirty, first, last, free, visits);
    // Free blocks, the now line over them, the visits over both.
    p.setRenderHint(QPainter::Antialiasing);
    paintFree(p, free);
    if (nowShown) {
        // The line is 2 pixels high, so it starts one pixel up to be centred on the minute. At
        // 10:30 with a span from 9:00 it lies 90 minutes' worth of pixels down.
        const double y = o.y() + (nowMinutes - span.start) * board::pixelsPerMinute - 1;
        for (int col = first; col <= last; ++col)
            p.fillRect(QRectF(columnRect(col).left(), y, width, 2), DS::red());
    }
    paintVisits(p, visits);
    p.restore();

    // The heading row: it scrolls sideways with the columns only.
    if (dirty.top() < bodyTop())
        paintHead(p, dirty);
    // Last of all, because it paints the page's background over the square corners that the fills
    // above have left.
    paintFrame(p);
}

void DayBoard::paintHours(QPainter& p, const QRectF& dirty) const
{
    const QPointF o = origin();
    const BoardSpan& span = m_layout.span;
    const TextStyle gutter = gutterStyle();
    p.setFont(gutter.font);
    p.setPen(gutter.color);
    for (int h = span.start; h < span.end; h += 60) {
        const double y = o.y() + (h - span.start) * board::pixelsPerMinute + 2;
        // 16 pixels stand in for the label's height in this quick test of whether it touches the
        // dirty area.
        if (y > dirty.bottom() || y + 16 < dirty.top())
            continue;
        const QString label = hourText(h);
        const qreal w = QFontMetricsF(gutter.font).horizontalAdvance(label);
        // Set against the gutter's right side, with a pixel of spare room so that rounding does
        // not elide the label. Its cache key is -2 less the hour: 9:00 has -11, clear of the
        // break's -1 and of the blocks' keys.
        drawCached(p, -2 - h / 60, label, gutter, o.x() + board::gutterWidth - DS::Space::s - w, y, w + 1,
                   QFontMetricsF(gutter.font).height());
    }
}

// Draws the hour lines, column lines and break, and on the way sorts the blocks that touch the
// dirty area into free and visits. paintEvent draws those two lists afterwards, so no grid line
// can cross a block.
void DayBoard::paintGrid(QPainter& p, const QRectF& dirty, int first, int last, QList<Shown>& free,
                         QList<Shown>& visits) const
{
    const Palette& c = DS::palette();
    const QPointF o = origin();
    const BoardSpan& span = m_layout.span;
    const double ppm = board::pixelsPerMinute;
    const double width = m_layout.columnWidth;
    const QPen hairline(c.hairline, 1);
    // The hour lines, across every column in view at once.
    if (first <= last) {
        p.setPen(hairline);
        const double from = columnRect(first).left();
        const double to = columnRect(last).right();
        for (int h = span.start; h < span.end; h += 60) {
            // The half pixel puts a one-pixel line on the middle of a pixel row, so it fills one
            // row exactly.
            const double y = o.y() + (h - span.start) * ppm + 0.5;
            if (y >= dirty.top() - 1 && y <= dirty.bottom() + 1)
                p.drawLine(QPointF(from, y), QPointF(to, y));
        }
    }
    for (int col = first; col <= last; ++col) {
        const QRectF area = columnRect(col);
        const double left = area.left();
        p.setPen(hairline);
        p.drawLine(QPointF(left + 0.5, area.top()), QPointF(left + 0.5, area.bottom()));
        if (m_layout.breakStart) {
            // The band starts one pixel in, to leave the column's line visible. breakEnd is read
            // on the strength of breakStart alone, so the two must be set together.
            const QRectF band(left + 1, o.y() + (*m_layout.breakStart - span.start) * ppm, width - 1,
                              (*m_layout.breakEnd - *m_layout.breakStart) * ppm);
            if (band.intersects(dirty)) {
                p.fillRect(band, c.surfaceAlt);
                const QString word = t::breakBand(m_russian);
                const qreal w = QFontMetricsF(m_styles->plain.font).horizontalAdvance(word);
                p.setFont(m_styles->plain.font);
                p.setPen(m_styles->plain.color);
                // All columns share the key -1: the word and its room are the same in each, and
                // only the position differs.
                drawCached(p, -1, word, m_styles->plain, band.center().x() - w / 2, band.top(), w + 1, band.height());
            }
        }
        for (const int b : m_columnBlocks.at(col)) {
            const QRectF r = blockRect(b);
            if (r.adjusted(-4, -4, 4, 4).intersects(dirty))
                (m_layout.blocks.at(b).kind == BoardBlock::Kind::free ? free : visits).append({b, r});
        }
    }
}

void DayBoard::paintFrame(QPainter& p) const
{
    // The page's background over what lies outside the corners (cheaper than clipping every block
    // to the curve), then the hairline.
    const Palette& c = DS::palette();
    const QRectF view(viewport()->rect());
    const qreal d = frameRadius + 1;
    // The corner and frame paths depend on the size alone, so they are built again only after a
    // resize; the colours are applied at each paint.
    if (m_cornersSize != viewport()->size()) {
        m_cornersSize = viewport()->size();
        const QRectF frame = view.adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath inside = roundedPath(frame, frameRadius);
        m_corners = {};
        for (const QPointF& at : {view.topLeft(), QPointF(view.right() + 1 - d, 0), QPointF(0, view.bottom() + 1 - d),
                                  QPointF(view.right() + 1 - d, view.bottom() + 1 - d)}) {
            QPainterPath square;
            // What remains of each corner square once the rounded frame is taken out is the sliver
            // that has to look like the page.
            square.addRect(QRectF(at, QSizeF(d, d)));
            m_corners.addPath(square.subtracted(inside));
        }
        m_frame = QPainterPath();
        m_frame.addRoundedRect(frame, frameRadius, frameRadius);
    }
    p.fillPath(m_corners, c.background);
    p.setPen(QPen(c.hairline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(m_frame);
    // A day without blocks shows the keyboard's focus on the board itself.
    if (hasFocus() && m_keyboardFocus && m_order.isEmpty())
        DS::paintFocusRing(p, view.adjusted(1, 1, -1, -1), frameRadius);
}

void DayBoard::paintHead(QPainter& p, const QRectF& dirty) const
{
    const Palette& c = DS::palette();
    // Only x is taken from the origin, which is why the heading stays put when the board scrolls
    // down.
    const double x0 = origin().x() + board::gutterWidth;
    const double width = m_layout.columnWidth;
    p.save();
    p.setClipRect(QRectF(0, 0, viewport()->width(), bodyTop()), Qt::IntersectClip);
    const TextStyle title = T::captionBold().withColor(c.ink);
    const TextStyle line = T::micro().withColor(c.inkSecondary);
    const qreal titleHeight = QFontMetricsF(title.font).height();
    const qreal lineHeight = QFontMetricsF(line.font).height();
    // Centres the two lines together: in a height of 44, lines of 16 and 12 would start at (44 -
    // 28) / 2 = 8.
    const qreal top = (board::headHeight - titleHeight - lineHeight) / 2;
    for (int col = 0; col < m_layout.columns.size(); ++col) {
        const double left = x0 + col * width;
        if (left > dirty.right() || left + width < dirty.left())
            continue;
        const BoardColumn& column = m_layout.columns.at(col);
        p.setPen(QPen(c.hairline, 1));
        p.drawLine(QPointF(left + 0.5, 0), QPointF(left + 0.5, board::headHeight));
        const qreal room = width - 2 * DS::Space::s;
        // Keys below the blocks' (which are 0 and up).
        p.setFont(title.font);
        p.setPen(title.color);
        // Two keys for each column: column 0 has -1000 and -1001, column 1 has -1002 and -1003.
        // They stay well below the keys of the hours.
        drawCached(p, -1000 - 2 * col, column.title, title, left + DS::Space::s, top, room, titleHeight);
        p.setFont(line.font);
        p.setPen(line.color);
        drawCached(p, -1001 - 2 * col, columnLine(column, m_russian), line, left + DS::Space::s, top + titleHeight, room,
                   lineHeight);
    }
    p.setPen(QPen(c.hairline, 1));
    p.drawLine(QPointF(0, board::headHeight + 0.5), QPointF(viewport()->width(), board::headHeight + 0.5));
    p.restore();
}

// Draws one elided line, shaped once for each key. On a hit the text, style and room passed in are
// not looked at, so whoever changes any of them must remove the key first. The painter's font and
// pen must be set by the caller; the colour comes from the pen, so a new palette needs no new
// texts.
void DayBoard::drawCached(QPainter& p, int key, const QString& text, const TextStyle& style, qreal x, qreal top,
                          qreal room, qreal height) const
{
    if (room <= 0)
        return;
    auto it = m_texts.find(key);
    if (it == m_texts.end()) {
        QStaticText line(QFontMetricsF(style.font).elidedText(text, Qt::ElideRight, room));
        // Plain text, so a client's name containing markup is shown as typed and not interpreted.
        line.setTextFormat(Qt::PlainText);
        line.prepare(QTransform(), style.font);
        it = m_texts.insert(key, line);
    }
    // Centred in the given height, which is how the break's word ends up in the middle of its
    // band.
    p.drawStaticText(QPointF(x, top + (height - it->size().height()) / 2), *it);
}

// Gives the ready image of a block's shape, drawing it on first use. The reference points into the
// cache and a later call may empty that, so callers draw it at once.
const QPixmap& DayBoard::sprite(const QSizeF& size, const QColor& fill, const QColor& edge, bool stroke) const
{
    // Blocks of one size and colours look alike but for their text: drawn once, then copied.
    const QSize px((size * 4).toSize());
    const QString key = QString::number(px.width()) + u'x' + QString::number(px.height()) + u'|' +
                        QString::number(fill.rgba(), 16) + u'|' + QString::number(edge.rgba(), 16) + (stroke ? u"s"_s : u"f"_s);
    auto it = m_sprites.find(key);
    if (it != m_sprites.end())
        return *it;
    const qreal dpr = devicePixelRatioF();
    // One pixel more each way, so that rounding the size down does not cut off the right or lower
    // edge.
    QPixmap image((size * dpr).toSize() + QSize(1, 1));
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), size);
    if (stroke) {
        p.fillPath(roundedPath(r, blockRadius), fill);
        // Moved in by half the pen's width, which keeps the whole outline inside the block.
        p.strokePath(roundedPath(r.adjusted(0.5, 0.5, -0.5, -0.5), blockRadius), QPen(edge, 1));
    } else {
        // The status stripe: the edge colour under the card's fill, showing at its left edge.
        p.fillPath(roundedPath(r, blockRadius), edge);
        p.fillPath(roundedPath(r.adjusted(stripe, 0, 0, 0), blockRadius), fill);
    }
    p.end();
    // A bound on the images kept, since each new column width brings new sizes. It is emptied
    // before the insert, so the image returned is never the one thrown away.
    if (m_sprites.size() > 256)
        m_sprites.clear();
    return *m_sprites.insert(key, image);
}

// The ring is for the keyboard only: a click makes a block current too, but leaves m_keyboardFocus
// off.
bool DayBoard::isFocused(int block) const
{
    return hasFocus() && m_keyboardFocus && m_current >= 0 && m_order.value(m_current) == block;
}

// Goes over the blocks once for shapes, once for labels and once for the hover time and focus
// ring, so that the painter rarely changes font. m_styles must be filled beforehand.
void DayBoard::paintFree(QPainter& p, const QList<Shown>& shown) const
{
    const QColor green = DS::green();
    for (const Shown& s : shown) {
        const bool hovered = m_hover == s.block;
        p.drawPixmap(s.rect.topLeft(),
                     sprite(s.rect.size(), DS::alpha(green, hovered ? 0.15 : 0.07), DS::alpha(green, 0.45), true));
    }
    const qreal h = m_styles->line;
    p.setFont(m_styles->label.font);
    p.setPen(m_styles->label.color);
    for (const Shown& s : shown) {
        const FreeWindow& w = m_input.windows.at(m_layout.blocks.at(s.block).index);
        // A free block has a single cached line, at the first of its four keys.
        drawCached(p, s.block * 4, t::freeBlockLabel(m_russian, timeText(w.start), timeText(w.end)), m_styles->label,
                   s.rect.left() + textInset, s.rect.top() + DS::Space::xs, s.rect.width() - 2 * textInset, h);
    }
    for (const Shown& s : shown) {
        if (m_hover == s.block && m_hoverY) {
            const FreeWindow& w = m_input.windows.at(m_layout.blocks.at(s.block).index);
            const QString text = t::bookAt(m_russian, timeText(timeAt(w, *m_hoverY)));
            // The time sits above the pointer but not above the block: at 40 pixels down it starts
            // at 28, at 5 pixels down it starts at 0.
            const qreal top = s.rect.top() + std::max(0.0, *m_hoverY - hoverLabelRise);
            p.setFont(m_styles->pick.font);
            p.setPen(m_styles->pick.color);
            // Drawn without the cache, since this text changes as the pointer moves.
            p.drawText(QRectF(s.rect.left() + textInset, top, s.rect.width() - 2 * textInset, h),
                       Qt::AlignRight | Qt::AlignTop, text);
        }
        if (isFocused(s.block))
            DS::paintFocusRing(p, s.rect, blockRadius);
    }
}

// Draws visits at the rectangles it is given rather than at their places on the board, which lets
// prepareDrag use it for the picture under the pointer. m_styles must be filled beforehand.
void DayBoard::paintVisits(QPainter& p, const QList<Shown>& shown) const
{
    const Palette& c = DS::palette();
    const auto opacityOf = [this](int block) {
        const Booking& b = m_input.visits.at(m_layout.blocks.at(block).index).booking;
        // The visit being dragged stays in its place, faded. This comes first, so it also holds
        // for visits that would otherwise be at 0.6.
        if (m_drag && m_drag->block == block)
            return 0.35;
        return b.status == BookingStatus::completed || b.status == BookingStatus::noShow ? 0.6 : 1.0;
    };
    // Shapes, then each kind of line in its own font: the painter changes fonts three times in all.
    qreal opacity = p.opacity();
    const auto setOpacity = [&](qreal o) {
        if (o != opacity)
            p.setOpacity(opacity = o);
    };
    for (const Shown& s : shown) {
        const Booking& booking = m_input.visits.at(m_layout.blocks.at(s.block).index).booking;
        QColor accent = c.accent;
        // The first match decides: a late visit is red even when it is also waiting for approval.
        if (isLate(booking, m_now))
            accent = DS::red();
        else if (booking.status == BookingStatus::pendingApproval)
            accent = DS::orange();
        else if (booking.status == BookingStatus::inProgress)
            accent = DS::green();
        setOpacity(opacityOf(s.block));
        p.drawPixmap(s.rect.topLeft(), sprite(s.rect.size(), c.accentSoft, accent, false));
    }
    const qreal lh = m_styles->line;
    for (int line = 0; line < 3; ++line) {
        const TextStyle& style = line == 0 ? m_styles->strong : m_styles->plain;
        p.setFont(style.font);
        p.setPen(style.color);
        // The first line is always drawn; the services need a block of at least twoLines in height
        // and the price one of threeLines.
        const qreal below = line == 0 ? 0 : line == 1 ? board::twoLines : board::threeLines;
        for (const Shown& s : shown) {
            if (s.rect.height() < below)
                continue;
            const VisitLook& look = lookOf(m_layout.blocks.at(s.block).index);
            const qreal x = s.rect.left() + stripe + textInset;
            setOpacity(opacityOf(s.block));
            // Block 5 uses the keys 20, 21 and 22 for its three lines, the same numbering by which
            // keepLayout removes them.
            drawCached(p, s.block * 4 + line, line == 0 ? look.first : line == 1 ? look.services : look.money, style, x,
                       s.rect.top() + DS::Space::xs + line * lh, s.rect.right() - textInset - x, lh);
        }
    }
    // Back to full strength, so that the ring around a faded visit is as clear as any other.
    setOpacity(1.0);
    for (const Shown& s : shown) {
        if (isFocused(s.block))
            DS::paintFocusRing(p, s.rect, blockRadius);
    }
}

// ---- events ----

void DayBoard::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // Before the first setDay there is nothing to lay out.
    if (!m_hasDay) {
        updateRange();
        return;
    }
    // Only the width decides the columns; the height only the scroll range.
    const double width = std::max(board::minColumnWidth * 1.0,
                                  (viewport()->width() - board::gutterWidth - 2.0) / std::max<qsizetype>(1, m_layout.columns.size()));
    if (!qFuzzyCompare(width, m_layout.columnWidth))
        relayout();
    else
        updateRange();
}

// The heading and frame stay while the body moves, so the view is painted again rather than its
// pixels shifted.
void DayBoard::scrollContentsBy(int, int) { viewport()->update(); }

void DayBoard::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    m_pressed = blockAt(e->position());
    m_pressPos = e->position();
    // Cleared before moveCurrent, which can only set it, so that a click leaves no focus ring.
    m_keyboardFocus = false;
    // A press outside the blocks leaves the current block as it was.
    if (m_pressed >= 0) {
        setFocus(Qt::MouseFocusReason);
        moveCurrent(m_orderOf.value(m_pressed), false);
    }
    e->accept();
}

void DayBoard::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF pos = e->position();
    if (m_pressed >= 0 && (e->buttons() & Qt::LeftButton)) {
        const BoardBlock& b = m_layout.blocks.at(m_pressed);
        // A drag starts only after the platform's drag distance, so a slightly shaky click still
        // opens the visit.
        if (b.kind == BoardBlock::Kind::visit && canDrag(m_input.visits.at(b.index).booking) &&
            (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            // The press is forgotten before the drag runs, so a release that arrives later does
            // not also open the visit.
            const int block = std::exchange(m_pressed, -1);
            // The drag starts from where the button went down, not from where the pointer is now,
            // so the picture does not jump under it.
            startDrag(block, m_pressPos);
            return;
        }
    }
    const int block = blockAt(pos);
    std::optional<double> y;
    // Only free blocks get an offset. Moving inside a visit then leaves the hover state equal, and
    // setHover repaints nothing.
    if (block >= 0 && m_layout.blocks.at(block).kind == BoardBlock::Kind::free)
        y = pos.y() - blockRect(block).top();
    setHover(block, y);
    viewport()->setCursor(block >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void DayBoard::mouseReleaseEvent(QMouseEvent* e)
{
    // Taken and cleared at once, so one press leads to one action at most. Letting go over another
    // block cancels it.
    const int pressed = std::exchange(m_pressed, -1);
    if (e->button() != Qt::LeftButton || pressed < 0 || blockAt(e->position()) != pressed)
        return;
    const BoardBlock& b = m_layout.blocks.at(pressed);
    if (b.kind == BoardBlock::Kind::visit) {
        if (m_onOpen)
            m_onOpen(m_input.visits.at(b.index).booking.id);
        return;
    }
    // The distance from the block's top tells timeAt which time in the window was clicked.
    if (m_onBook)
        m_onBook(timeAt(m_input.windows.at(b.index), e->position().y() - blockRect(pressed).top()),
                 m_layout.columns.at(b.column).key);
}

void DayBoard::leaveEvent(QEvent* e)
{
    QAbstractScrollArea::leaveEvent(e);
    setHover(-1, std::nullopt);
}

void DayBoard::setHover(int block, std::optional<double> y)
{
    if (block == m_hover && y == m_hoverY)
        return;
    const int old = std::exchange(m_hover, block);
    // A new offset within the same free block repaints that block too, as the booking time has to
    // follow the pointer.
    m_hoverY = y;
    if (old != block)
        updateBlock(old);
    // Only free blocks change under the pointer.
    if (block >= 0 && m_layout.blocks.at(block).kind == BoardBlock::Kind::free)
        updateBlock(block);
}

void DayBoard::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (m_order.isEmpty())
            break;
        const int step = e->key() == Qt::Key_Down ? 1 : -1;
        // With no current block both arrows go to the first one. At either end the arrows stay put
        // instead of wrapping round.
        const int next = m_current < 0 ? 0 : std::clamp(m_current + step, 0, int(m_order.size()) - 1);
        moveCurrent(next, true);
        e->accept();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Without a current block the key goes on to the scroll area.
        if (m_current >= 0) {
            activateBlock(m_order.at(m_current));
            e->accept();
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Plain, they are the page's day step, not a sideways scroll.
        if (!(e->modifiers() & ~Qt::KeypadModifier)) {
            e->ignore();
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void DayBoard::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason) {
        m_keyboardFocus = true;
        // Tab comes in at the first block and Shift+Tab at the last. Focus gained in other ways
        // keeps the current block.
        if (!m_order.isEmpty())
            moveCurrent(e->reason() == Qt::TabFocusReason ? 0 : int(m_order.size()) - 1, true);
    }
    viewport()->update();
}

void DayBoard::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

// Moves one block on and returns true, or returns false when there is none further. Of three
// blocks, Tab on the one at 2 would go to 3, so false lets the focus leave the board.
bool DayBoard::stepInside(bool next)
{
    if (!hasFocus() || m_order.isEmpty())
        return false;
    const int to = m_current + (next ? 1 : -1);
    if (m_current < 0 || to < 0 || to >= m_order.size())
        return false;
    moveCurrent(to, true);
    return true;
}

bool DayBoard::focusNextPrevChild(bool next)
{
    // The base class moves the focus to another widget, so it is asked only when no block is left
    // to step to.
    return stepInside(next) || QAbstractScrollArea::focusNextPrevChild(next);
}

// ---- dragging ----

QDrag* DayBoard::prepareDrag(int block, const QPointF& grab)
{
    // Builds the drag without running it and marks it as under way in m_drag. Gives null for a
    // free block, a bad index or a booking that may not be moved.
    if (block < 0 || block >= m_layout.blocks.size() || m_layout.blocks.at(block).kind != BoardBlock::Kind::visit)
        return nullptr;
    const Booking& booking = m_input.visits.at(m_layout.blocks.at(block).index).booking;
    if (!canDrag(booking))
        return nullptr;
    const QRectF r = blockRect(block);
    const qreal dpr = devicePixelRatioF();
    QPixmap image((r.size() * dpr).toSize());
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // paintVisits relies on the styles, and this call comes from outside a paint event.
        takeStyles();
        paintVisits(p, {Shown{block, QRectF(QPointF(0, 0), r.size())}});
    }
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    // The data carries the booking's id in UTF-8; acceptsDrag compares it with m_drag.
    data->setData(QString::fromLatin1(mimeType), booking.id.toUtf8());
    drag->setMimeData(data);
    drag->setPixmap(image);
    // Where in the block it was grabbed: a grab at (250, 130) on a block at (240, 100) gives (10,
    // 30). dropEvent needs it to get from the pointer back to the block's top.
    const QPointF hot = grab - r.topLeft();
    drag->setHotSpot(hot.toPoint());
    // Set after the picture is painted; otherwise the visit would be drawn in it with the faded
    // look of the one left behind.
    m_drag = Drag{block, booking.id, hot};
    updateBlock(block);
    return drag;
}

void DayBoard::startDrag(int block, const QPointF& grab)
{
    QDrag* drag = prepareDrag(block, grab);
    if (!drag)
        return;
    // exec runs an event loop in which the board itself may be destroyed, so no member is touched
    // until this pointer has been checked.
    const QPointer<DayBoard> self(this);
    drag->exec(Qt::MoveAction);
    if (!self)
        return;
    // Read again after the loop: setDay may have given the visit another block, and a drop or a
    // vanished visit has already cleared m_drag.
    const int dragged = m_drag ? m_drag->block : -1;
    m_drag.reset();
    setDropColumn(-1);
    updateBlock(dragged);
}

bool DayBoard::acceptsDrag(const QMimeData* data, const QObject* source) const
{
    // Only while a drag this board started runs. Its source is this board; a platform without a
    // drag manager of its own (offscreen) names none, and no other drag can run meanwhile.
    const QString type = QString::fromLatin1(mimeType);
    if (!m_drag || !data || !data->hasFormat(type) || (source && source != this && source != viewport()))
        return false;
    const QString id = QString::fromUtf8(data->data(type));
    // The booking must still be in the store, as it may have been removed since the drag began.
    return id == m_drag->bookingId && m_store.bookingById(id).has_value();
}

void DayBoard::setDropColumn(int column)
{
    if (column == m_dropColumn)
        return;
    const int old = std::exchange(m_dropColumn, column);
    updateColumn(old);
    updateColumn(column);
}

void DayBoard::dragEnterEvent(QDragEnterEvent* e)
{
    if (!acceptsDrag(e->mimeData(), e->source())) {
        e->ignore();
        return;
    }
    // Accepted even when the pointer is over no column, because a refused entry would bring no
    // move events; dragMoveEvent then decides place by place.
    e->acceptProposedAction();
    setDropColumn(columnAt(e->position()));
}

void DayBoard::dragMoveEvent(QDragMoveEvent* e)
{
    if (!acceptsDrag(e->mimeData(), e->source())) {
        e->ignore();
        return;
    }
    const int column = columnAt(e->position());
    setDropColumn(column);
    if (column < 0)
        e->ignore();
    else
        e->acceptProposedAction();
}

void DayBoard::dragLeaveEvent(QDragLeaveEvent* e)
{
    setDropColumn(-1);
    e->accept();
}

void DayBoard::dropEvent(QDropEvent* e)
{
    setDropColumn(-1);
    if (!acceptsDrag(e->mimeData(), e->source())) {
        e->ignore();
        return;
    }
    const int column = columnAt(e->position());
    // Read from the store, not from the board's copy, so the host gets the booking as it is now.
    const auto booking = m_store.bookingById(m_drag->bookingId);
    // The image's top, the span's top at 0.
    const double y = e->position().y() - m_drag->hotSpot.y() - origin().y();
    const auto start = dropTime(m_input.day, m_layout.span, y);
    if (column < 0 || !booking || !start) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    // The drag is over: no later drop is taken for it.
    updateBlock(std::exchange(m_drag, std::nullopt)->block);
    const std::optional<QString> key = m_layout.columns.at(column).key;
    // A column without a key names no master, so the booking keeps the one it has and only its
    // time changes.
    const std::optional<QString> master = key ? key : booking->worker;
    // After the drag has ended: the host may open a dialog.
    QMetaObject::invokeMethod(
        this,
        [this, b = *booking, when = *start, master] {
            if (m_onMove)
                m_onMove(b, when, master);
        },
        Qt::QueuedConnection);
}

} // namespace schedule

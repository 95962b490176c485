/*
 * Shows a delegate's rows in a scrolling view that paints them itself and borrows real widgets
 * just for rows in or near view. Row positions live in m_layout; changes go through relayout(),
 * which sets the scroll range, brings back the anchor row and then places the widgets. Scrolling
 * comes back through scrollContentsBy(), which records a new anchor. The list holds the keyboard
 * focus while m_current names the row keys act on, and screen readers get an interface per row on
 * demand. The delegate has to change its data before it reports the change.
 */
#include "kit/list/ds_list.h"

#include "kit/ds.h"
#include "kit/ds_accessible.h"
#include "kit/ds_edge_fades.h"
#include "kit/layout/ds_pull_refresh.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace {

constexpr int sidePadding = DS::Space::pageSide;
constexpr int blockSpacing = DS::Space::block;
constexpr qreal cardRadius = DS::Radius::card;
constexpr qreal hairline = 0.6;
constexpr int wheelStep = 20; // per scroll line, as the page scrolls
constexpr int wheelDuration = 160;

// A card run's piece: its top corners rounded when it starts the run, its bottom ones when it ends it.
// Open, it is the outline without the edges where the piece joins its neighbours (one end rounded).
QPainterPath cardPiece(const QRectF& r, bool roundTop, bool roundBottom, bool closed)
{
    // Two corners share each side, so the radius is held to half the shorter side: a piece 10 px
    // high gets at most 5.
    const qreal rad = std::min(cardRadius, std::min(r.width(), r.height()) / 2);
    const QSizeF corner(2 * rad, 2 * rad);
    const QRectF topLeft(r.topLeft(), corner);
    const QRectF topRight(QPointF(r.right() - 2 * rad, r.top()), corner);
    const QRectF bottomLeft(QPointF(r.left(), r.bottom() - 2 * rad), corner);
    const QRectF bottomRight(QPointF(r.right() - 2 * rad, r.bottom() - 2 * rad), corner);
    QPainterPath path;
    // The path starts and ends at the joined edge and leaves that edge undrawn. This branch looks
    // at roundTop alone, so a caller wanting both ends rounded asks for the closed form.
    if (!closed) {
        if (roundTop) {
            path.moveTo(r.bottomLeft());
            path.lineTo(r.left(), r.top() + rad);
            // Qt's angles start at three o'clock and grow anticlockwise, so 180 with a sweep of
            // -90 runs from the left side up to the top. Each arc starts where the line before it
            // ended.
            path.arcTo(topLeft, 180, -90);
            path.lineTo(r.right() - rad, r.top());
            path.arcTo(topRight, 90, -90);
            path.lineTo(r.bottomRight());
        } else {
            path.moveTo(r.topLeft());
            path.lineTo(r.left(), r.bottom() - rad);
            path.arcTo(bottomLeft, 180, 90);
            path.lineTo(r.right() - rad, r.bottom());
            path.arcTo(bottomRight, 270, 90);
            path.lineTo(r.topRight());
        }
        return path;
    }
    // The closed outline runs clockwise from the left edge, starting below the top-left corner
    // when that is rounded, so that closeSubpath() draws the left side.
    path.moveTo(r.left(), roundTop ? r.top() + rad : r.top());
    if (roundTop) {
        path.arcTo(topLeft, 180, -90);
        path.lineTo(r.right() - rad, r.top());
        path.arcTo(topRight, 90, -90);
    } else {
        path.lineTo(r.topRight());
    }
    if (roundBottom) {
        path.lineTo(r.right(), r.bottom() - rad);
        path.arcTo(bottomRight, 0, -90);
        path.lineTo(r.left() + rad, r.bottom());
        path.arcTo(bottomLeft, 270, -90);
    } else {
        path.lineTo(r.bottomRight());
        path.lineTo(r.bottomLeft());
    }
    path.closeSubpath();
    return path;
}

// A block's height follows its width where it supports that, otherwise its size hint, and stays
// within its own minimum and maximum. headerHeight() and placeWidgets() both use this, so the rows
// start where the blocks end.
int blockHeight(QWidget* block, int width)
{
    const int wanted = block->hasHeightForWidth() ? block->heightForWidth(width) : block->sizeHint().height();
    return std::clamp(wanted, block->minimumHeight(), block->maximumHeight());
}

} // namespace

// A row, read to screen readers as one item of the list. It names the row by its number, so the
// list drops these whenever rows move.
class DSListRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    DSListRowAccessible(DSList* list, int row) : m_list(list), m_row(row) {}

    // A reader can hold on to an interface after the list, its delegate or the row is gone, so the
    // methods that ask the delegate test this first.
    bool isValid() const override { return m_list && m_list->m_delegate && m_row < m_list->count(); }
    // A row has no QObject of its own, which is why DSListAccessible::indexOfChild() knows rows by
    // their C++ type and not by object().
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }

    QAccessibleInterface* parent() const override
    {
        return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
    }
    // The one possible child is the widget bound to the row; it comes and goes as the row enters
    // and leaves the prepared range.
    int childCount() const override { return widget() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        QWidget* w = widget();
        return index == 0 && w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        QWidget* w = widget();
        return w && child && child->object() == w ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* c = child(0);
        return c && c->rect().contains(x, y) ? c : nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Description)
            return m_list->m_delegate->accessibleDescription(m_row);
        if (t != QAccessible::Name)
            return {};
        return m_list->m_delegate->accessibleText(m_row);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_list->rowRect(m_row);
        return QRect(m_list->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override
    {
        return isValid() ? m_list->m_delegate->accessibleRole(m_row) : QAccessible::ListItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const DSListDelegate* d = m_list->m_delegate;
        s.focusable = d->isFocusable(m_row);
        s.focused = m_list->hasFocus() && m_list->currentRow() == m_row;
        s.selected = d->isSelected(m_row);
        const auto [first, last] = m_list->visibleRows();
        // visibleRows() gives a half-open range, so last is the first row below the view.
        s.offscreen = m_row < first || m_row >= last;
        // A list on a covered page is hidden from readers with the page.
        s.invisible = s.offscreen || !m_list->isVisible();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (!isValid())
            return names;
        if (m_list->m_delegate->isActivatable(m_row))
            names << pressAction();
        if (m_list->m_delegate->isFocusable(m_row))
            names << setFocusAction();
        return names;
    }
    void doAction(const QString& name) override
    {
        // The name is checked against the actions the row offers now, since the delegate may have
        // changed its answer after the reader asked for the names.
        if (!isValid() || !actionNames().contains(name))
            return;
        if (name == setFocusAction()) {
            // Focus comes first: notifyFocus(), called when the current row moves, reports nothing
            // while the list is without focus.
            m_list->setFocus(Qt::OtherFocusReason);
            m_list->setCurrentRow(m_row);
        } else if (name == pressAction()) {
            m_list->activateRow(m_row);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int row() const { return m_row; }

private:
    QWidget* widget() const { return m_list ? m_list->widgetForRow(m_row) : nullptr; }

    QPointer<DSList> m_list;
    int m_row;
};

// The list: a List named by the list's accessible name, with the header blocks and then the rows.
class DSListAccessible : public QAccessibleWidget {
public:
    explicit DSListAccessible(DSList* list) : QAccessibleWidget(list, QAccessible::List) {}

    DSList* list() const { return static_cast<DSList*>(widget()); }

    int childCount() const override { return int(blocks().size()) + list()->count(); }
    // Children are numbered with the shown header blocks first. With two blocks, index 1 is the
    // second block and index 3 is row 1; rowAccessible() answers null past the last row.
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> b = blocks();
        if (index < 0)
            return nullptr;
        if (index < b.size())
            return QAccessible::queryAccessibleInterface(b[index]);
        return list()->rowAccessible(index - int(b.size()));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        // A row of another list has the same type, so its parent is compared too before its number
        // is used.
        if (auto* row = dynamic_cast<const DSListRowAccessible*>(child))
            return row->isValid() && row->parent() == this ? int(blocks().size()) + row->row() : -1;
        const int at = int(blocks().indexOf(qobject_cast<QWidget*>(child->object())));
        return at;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Block geometry and rowAt() are both in viewport coordinates, so the screen point is
        // mapped to the viewport once for both.
        const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
        for (QWidget* b : blocks()) {
            if (b->geometry().contains(local))
                return QAccessible::queryAccessibleInterface(b);
        }
        const int row = list()->rowAt(local);
        return row >= 0 ? list()->rowAccessible(row) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        // The list widget itself holds the focus while keys move between rows, so the focused
        // child a reader should hear is the current row.
        if (list()->hasFocus() && list()->currentRow() >= 0)
            return list()->rowAccessible(list()->currentRow());
        return QAccessibleWidget::focusChild();
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return list()->accessibleName();
        return QAccessibleWidget::text(t);
    }

private:
    QList<QWidget*> blocks() const
    {
        QList<QWidget*> shown;
        // childCount(), child() and indexOfChild() all number from this list; a block that is
        // hidden shifts the row indexes down by one in each of them.
        for (QWidget* b : list()->m_headers) {
            if (!b->isHidden())
                shown << b;
        }
        return shown;
    }
};

namespace {

// QAccessible asks its installed factories in turn; null for other objects leaves them to the next
// one.
QAccessibleInterface* listFactory(const QString&, QObject* object)
{
    if (auto* list = qobject_cast<DSList*>(object))
        return new DSListAccessible(list);
    return nullptr;
}

} // namespace

// The height callback reads m_delegate and m_width when it is called, not when it is made. Code
// that changes the width therefore sets m_width before it resets m_layout.
DSList::DSList(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_layout([this](int row) { return m_delegate ? m_delegate->rowHeight(row, m_width) : 0; }),
      m_wheel(new QVariantAnimation(this))
{
    installKitAccessibility();
    DS::installKeyboardFocus();
    // Factories are global to the process, so the static makes the first list install this one and
    // later lists skip it.
    static const bool factory = [] {
        QAccessible::installFactory(listFactory);
        return true;
    }();
    Q_UNUSED(factory);

    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    // Without tracking, mouse moves arrive just while a button is down and hovering would not
    // work.
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(wheelStep);
    DS::styleScrollBars(this);

    m_wheel->setEasingCurve(QEasingCurve::OutCubic);
    // A glide moves the scroll bar itself, so each of its frames passes through scrollContentsBy()
    // like any other scroll.
    connect(m_wheel, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { axisBar()->setValue(v.toInt()); });
    // What was painted ahead used the old colours; with the run forgotten, the next paint starts
    // the warming again.
    connect(DS::Notifier::instance(), &DS::Notifier::themeChanged, this, [this] {
        forgetPainted();
        viewport()->update();
    });
    m_pull = new DSPullRefresh(this);
    m_warm = new QTimer(this);
    m_warm->setSingleShot(true);
    // At interval 0 the timer fires on a later turn of the event loop, so painting ahead happens
    // in single steps between other events.
    m_warm->setInterval(0);
    connect(m_warm, &QTimer::timeout, this, &DSList::warmNext);
}

DSList::~DSList()
{
    // The delegate may already be on its way out; the pooled widgets go with the viewport.
    m_delegate = nullptr;
    // The row interfaces are registered with QAccessible and are not children of the list, so they
    // are removed by hand.
    dropAccessibleRows();
}

// The old delegate must still be set here: recycle() hands each bound widget back to it through
// releaseWidget() before the pool is deleted. Another delegate's kinds may mean other widgets, so
// none are carried over.
void DSList::dropWidgets()
{
    for (Bound& b : m_bound)
        recycle(b);
    m_bound.clear();
    for (auto& pool : m_idle)
        qDeleteAll(pool);
    m_idle.clear();
    m_made = 0;
}

// Unlike setDelegate(), this keeps the anchor and the current row with their ids, so reset() can
// look for the same rows in the new delegate. Given the delegate already set, it keeps the widgets
// as well.
void DSList::swapDelegate(DSListDelegate* delegate)
{
    if (delegate != m_delegate) {
        dropWidgets();
        m_delegate = delegate;
    }
    reset();
}

// Starts afresh: the view goes back to the top and no row is current, because positions and ids
// from the old delegate are cleared before reset() could look them up.
void DSList::setDelegate(DSListDelegate* delegate)
{
    dropWidgets();
    m_delegate = delegate;
    m_anchor = -1;
    m_anchorId.clear();
    m_headerScroll = 0;
    m_current = -1;
    m_currentId.clear();
    m_loadMoreAskedAt = -1;
    reset();
}

void DSList::addHeaderBlock(QWidget* block)
{
    block->setParent(viewport());
    // The filter tells the list when the block is shown, hidden or wants another size, and each of
    // these moves the rows below it.
    block->installEventFilter(this);
    m_headers << block;
    block->show();
    relayout();
}

void DSList::setMaxWidth(int maxWidth)
{
    m_maxWidth = maxWidth;
    relayout();
}

void DSList::setTopPadding(int padding)
{
    m_top = padding;
    relayout();
}

void DSList::setBottomPadding(int padding)
{
    m_bottom = padding;
    relayout();
}

void DSList::setOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_wheel->stop();
    // axisBar() depends on m_orientation, so the old direction's bar is put back to 0 before the
    // orientation changes.
    axisBar()->setValue(0);
    m_orientation = orientation;
    setVerticalScrollBarPolicy(sideways() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setSingleStep(wheelStep);
    // An offset along the old axis means nothing on the new one, so the view starts at the
    // beginning.
    m_anchor = -1;
    m_anchorId.clear();
    m_headerScroll = 0;
    reset();
}

QScrollBar* DSList::axisBar() const
{
    return sideways() ? horizontalScrollBar() : verticalScrollBar();
}

int DSList::extent() const
{
    return sideways() ? viewport()->width() : viewport()->height();
}

// A negative margin stands for one full view on either side, as preparedRows() reads it. A wider
// margin can bring the last row into the prepared range, hence the check for loading more.
void DSList::setPreloadMargin(int pixels)
{
    m_preload = pixels;
    placeWidgets();
    maybeLoadMore();
}

void DSList::setOnRefresh(Refresh onRefresh)
{
    m_pull->setOnRefresh(std::move(onRefresh));
}

void DSList::refresh()
{
    m_pull->refresh();
}

bool DSList::isRefreshing() const
{
    return m_pull->isRefreshing();
}

QSize DSList::sizeHint() const { return {360, 480}; }

// --- geometry ---------------------------------------------------------------------------------

QRect DSList::columnRect() const
{
    if (sideways())
        return viewport()->rect();
    const int w = viewport()->width();
    // The margin centres the column but does not go below sidePadding. In a viewport 1000 wide
    // with m_maxWidth 600 it is 200, if sidePadding is no larger; the max(0, ...) below covers a
    // viewport narrower than its two margins.
    const int side = std::max(sidePadding, (w - m_maxWidth) / 2);
    return QRect(side, 0, std::max(0, w - 2 * side), viewport()->height());
}

// The width rows are laid out for; a sideways list's rows are as tall as the list.
int DSList::columnWidth() const { return sideways() ? viewport()->height() : columnRect().width(); }

// Counts the gaps between shown blocks only: three blocks have two. The gap between the last block
// and the rows is added by relayout().
int DSList::headerHeight() const
{
    if (sideways())
        return 0;
    int h = 0;
    int shown = 0;
    const int w = columnWidth();
    for (QWidget* b : m_headers) {
        if (b->isHidden())
            continue;
        h += blockHeight(b, w);
        ++shown;
    }
    return h + std::max(0, shown - 1) * blockSpacing;
}

// A value stored by relayout(), not computed here, because measuring the header means asking every
// block for its height and this is read for each row placed.
int DSList::rowsTop() const { return m_rowsTop; }

int DSList::contentHeight() const { return rowsTop() + m_layout.totalHeight() + m_bottom; }

int DSList::scrollTop() const { return axisBar()->value(); }

// The result is in viewport coordinates and moves with the scroll position: with rowsTop() 100, a
// row at 250 in the layout and a scroll of 300, it starts at 50. In a sideways list the layout's
// height is the row's width.
QRect DSList::rowRect(int row) const
{
    if (row < 0 || row >= count())
        return {};
    const QRect col = columnRect();
    const int start = rowsTop() + m_layout.top(row) - scrollTop();
    if (sideways())
        return QRect(start, col.y(), m_layout.height(row), col.height());
    return QRect(col.x(), start, col.width(), m_layout.height(row));
}

// The reverse of rowRect(): a point is moved into layout coordinates by adding the scroll and
// taking off rowsTop(). Points in the margins beside the column belong to no row.
int DSList::rowAt(const QPoint& pos) const
{
    const QRect col = columnRect();
    if (sideways()) {
        if (pos.y() < col.top() || pos.y() > col.bottom())
            return -1;
        return m_layout.rowAt(pos.x() + scrollTop() - rowsTop());
    }
    if (pos.x() < col.left() || pos.x() > col.right())
        return -1;
    return m_layout.rowAt(pos.y() + scrollTop() - rowsTop());
}

// The pair is half open, first to one past the last, measured from the start of the rows. The span
// is negative at first while header blocks fill the view.
std::pair<int, int> DSList::visibleRows() const
{
    const int top = scrollTop() - rowsTop();
    return m_layout.rowsIn(top, top + extent());
}

std::pair<int, int> DSList::preparedRows() const
{
    // These rows hold widgets and are painted ahead. With a view of 800 and the default of a
    // negative m_preload, the span runs from 800 above the view to 800 below it, 2400 in all.
    const int h = extent();
    const int margin = m_preload < 0 ? h : m_preload;
    const int top = scrollTop() - rowsTop();
    return m_layout.rowsIn(top - margin, top + h + margin);
}

// --- changes ----------------------------------------------------------------------------------

void DSList::reset()
{
    forgetPainted();
    m_wheel->stop();
    const int n = m_delegate ? m_delegate->count() : 0;
    m_width = columnWidth();
    m_layout.reset(n, m_delegate ? m_delegate->uniformRowHeight(m_width) : std::nullopt);
    dropAccessibleRows();
    // The widgets go back to the pool after the layout, but for rows found again by id.
    m_stale = std::move(m_bound);
    // A moved-from vector is left in an unspecified state, so it is emptied before rows are bound
    // again.
    m_bound.clear();

    // Where the rows carry ids, the rows that were at the top and current are found again.
    auto find = [&](const QString& id, int near) {
        if (id.isEmpty() || !m_delegate)
            return -1;
        // Most resets leave a row where it was, so its old number is tried before all ids are
        // searched.
        if (near >= 0 && near < n && m_delegate->rowId(near) == id)
            return near;
        for (int r = 0; r < n; ++r) {
            if (m_delegate->rowId(r) == id)
                return r;
        }
        return -1;
    };
    if (m_anchor >= 0) {
        const int found = find(m_anchorId, m_anchor);
        if (found >= 0) {
            m_anchor = found;
        } else {
            // Another row stands there now: the view starts at its top.
            m_anchor = n > 0 ? std::min(m_anchor, n - 1) : -1;
            // Rows with ids start at their top because the old offset belonged to a row that is
            // gone. Without ids nothing tells whether the row changed, so the offset stays and a
            // refreshed list keeps its place.
            if (!m_anchorId.isEmpty())
                m_anchorOffset = 0;
        }
    }
    const int before = m_current;
    if (m_current >= 0) {
        const int found = find(m_currentId, m_current);
        // A current row that is not found gives way to the one now at its number, or to the last:
        // 9 becomes 4 when five rows are left, and -1 when there are none.
        m_current = found >= 0 ? found : (n > 0 ? std::min(m_current, n - 1) : -1);
        m_currentId = m_current >= 0 && m_delegate ? m_delegate->rowId(m_current) : QString();
    }
    // A press begun before the reset must not activate whatever row has taken that number by the
    // time the button is released.
    m_pressed = -1;
    m_hovered = -1;
    // placeWidgets(), called from here, takes widgets out of m_stale; whatever is left afterwards
    // goes to the pool.
    relayout();
    for (Bound& b : m_stale)
        recycle(b);
    m_stale.clear();
    // Emitted last, when layout, widgets and current row agree, so a slot can call back into the
    // list.
    if (m_current != before)
        Q_EMIT currentRowChanged(m_current);
}

// Both ends are included here, unlike rowsInserted() and rowsRemoved(), which take a start and a
// count. Row numbers stay the same, so the anchor and the current row need no shift.
void DSList::rowsChanged(int first, int last)
{
    forgetPainted();
    first = std::max(0, first);
    last = std::min(count() - 1, last);
    if (first > last || !m_delegate)
        return;
    m_layout.invalidate(first, last);
    for (auto it = m_bound.begin(); it != m_bound.end();) {
        if (it->row >= first && it->row <= last) {
            // A widget of the old kind cannot show the row any more. It goes back to the pool and
            // relayout() finds one of the new kind.
            if (m_delegate->widgetKind(it->row) != it->kind) {
                recycle(*it);
                it = m_bound.erase(it);
                continue;
            }
            it->id = m_delegate->rowId(it->row);
            m_delegate->bindWidget(it->row, it->widget);
        }
        ++it;
    }
    if (m_current >= first && m_current <= last)
        m_currentId = m_delegate->rowId(m_current);
    relayout();
}

// To be called once the delegate already has the new rows, since relayout() asks it about rows by
// their new numbers.
void DSList::rowsInserted(int first, int n)
{
    forgetPainted();
    first = std::clamp(first, 0, count());
    if (n <= 0 || !m_delegate)
        return;
    m_wheel->stop();
    m_layout.insert(first, n);
    dropAccessibleRows();
    // Rows at or after the insertion move down and -1 stays -1. With two rows inserted at 5 an
    // anchor of 5 becomes 7, so the view keeps showing the same row and the new ones land above
    // it.
    auto shift = [&](int& row) {
        if (row >= first)
            row += n;
    };
    shift(m_anchor);
    const int before = m_current;
    shift(m_current);
    shift(m_pressed);
    m_hovered = -1;
    for (Bound& b : m_bound)
        shift(b.row);
    relayout();
    // The same row is still current, but its number has changed, and listeners know it by number.
    if (m_current != before)
        Q_EMIT currentRowChanged(m_current);
}

void DSList::rowsRemoved(int first, int n)
{
    forgetPainted();
    first = std::clamp(first, 0, count());
    // Cuts the count at the end of the list. A negative count, or a list without rows, ends at the
    // next test before the delegate is used.
    n = std::min(n, count() - first);
    if (n <= 0)
        return;
    m_wheel->stop();
    m_layout.remove(first, n);
    dropAccessibleRows();
    const int left = count();
    // A row after the removed ones moves up; a removed one gives way to the row that now follows.
    auto shift = [&](int& row, bool keep) {
        if (row < first)
            return;
        if (row >= first + n)
            row -= n;
        else
            row = keep && left > 0 ? std::min(first, left - 1) : -1;
    };
    // Compared before m_anchor is shifted, as is currentGone below: both tests need the old
    // numbers. The row that takes over as anchor is shown from its top.
    if (m_anchor >= first && m_anchor < first + n)
        m_anchorOffset = 0;
    shift(m_anchor, true);
    const int before = m_current;
    const bool currentGone = m_current >= first && m_current < first + n;
    // With rows 3 to 5 removed, a current row of 7 becomes 4, and one of 4 becomes 3, or the new
    // last row if nothing follows. The pressed row is not kept, so that its replacement is not
    // activated by the release.
    shift(m_current, true);
    if (currentGone)
        m_currentId = m_current >= 0 ? m_delegate->rowId(m_current) : QString();
    shift(m_pressed, false);
    m_hovered = -1;
    for (auto it = m_bound.begin(); it != m_bound.end();) {
        if (it->row >= first && it->row < first + n) {
            recycle(*it);
            it = m_bound.erase(it);
            continue;
        }
        shift(it->row, false);
        ++it;
    }
    relayout();
    // When the current row itself was removed its number may stay the same while another row now
    // stands there, so listeners and readers are told in that case too.
    if (m_current != before || currentGone) {
        Q_EMIT currentRowChanged(m_current);
        notifyFocus();
    }
}

void DSList::relayout()
{
    // Placing blocks and setting the range can send events that lead back here; the outer call
    // already covers them. While the flag is up, scrolling records no anchor and asks for no more
    // rows.
    if (m_layingOut)
        return;
    m_layingOut = true;
    const int w = columnWidth();
    // Row heights were measured for the old width, so the layout drops them all and asks again
    // with m_width already updated.
    if (w != m_width) {
        forgetPainted();
        m_width = w;
        m_layout.reset(count(), m_delegate ? m_delegate->uniformRowHeight(w) : std::nullopt);
    }
    const bool blocks = std::any_of(m_headers.begin(), m_headers.end(), [](QWidget* b) { return !b->isHidden(); });
    const int rowsWere = m_rowsTop;
    // The order matters from here on: the range needs the new top of the rows, the anchor needs
    // the new range to scroll in, and the widgets need the final scroll position.
    m_rowsTop = m_top + headerHeight() + (blocks && !sideways() ? blockSpacing : 0);
    updateRange();
    restoreAnchor();
    placeWidgets();
    if (sideways()) {
        viewport()->update();
    } else {
        // The rows, from where they were or are now: the header blocks repaint themselves when
        // they change or move.
        const int from = std::max(0, std::min(rowsWere, m_rowsTop) - blockSpacing - scrollTop());
        viewport()->update(QRect(0, from, viewport()->width(), std::max(0, viewport()->height() - from)));
    }
    // Lowered before the call below, which does nothing while it is raised.
    m_layingOut = false;
    maybeLoadMore();
}

void DSList::updateRange()
{
    const int h = extent();
    QScrollBar* bar = axisBar();
    // Content of 2000 in a view of 800 scrolls from 0 to 1200. A shrinking range can move the bar
    // by itself, which is why callers put the anchor back afterwards.
    bar->setRange(0, std::max(0, contentHeight() - h));
    bar->setPageStep(std::max(1, h));
}

// Remembers the view as a row and a distance into it, so that height changes above leave the
// picture still. With rowsTop() 100, a scroll of 350 and row 2 at 240, that is row 2, offset 10.
// While the header reaches into the view's top, the plain scroll position is kept instead.
void DSList::captureAnchor()
{
    const int y = scrollTop();
    const int rt = rowsTop();
    if (y < rt || count() == 0 || !m_delegate) {
        m_anchor = -1;
        m_anchorId.clear();
        m_headerScroll = y;
        return;
    }
    int row = m_layout.rowAt(y - rt);
    // Scrolled into the padding below the rows, the view is tied to the last one.
    if (row < 0)
        row = count() - 1;
    m_anchor = row;
    m_anchorOffset = y - rt - m_layout.top(row);
    m_anchorId = m_delegate->rowId(row);
}

void DSList::restoreAnchor()
{
    int target = m_headerScroll;
    if (m_anchor >= 0 && count() > 0) {
        const int row = std::min(m_anchor, count() - 1);
        // The anchor row may have become shorter since it was captured; the clamp keeps the view's
        // top inside it.
        const int offset = std::clamp(m_anchorOffset, 0, std::max(0, m_layout.height(row) - 1));
        target = rowsTop() + m_layout.top(row) + offset;
    }
    // relayout() may already have raised the flag, so its value is put back and not simply
    // cleared. Raised, it stops scrollContentsBy() from replacing the anchor that is being
    // restored.
    const bool was = m_layingOut;
    m_layingOut = true;
    axisBar()->setValue(target);
    m_layingOut = was;
    // Clamped at the end: the view is where it could go.
    if (scrollTop() != target)
        captureAnchor();
}

void DSList::scrollContentsBy(int dx, int dy)
{
    viewport()->scroll(dx, dy);
    // A scroll by the user or by code sets a new anchor; one made by a running relayout must not,
    // as it is passing through unfinished positions.
    if (!m_layingOut)
        captureAnchor();
    placeWidgets();
    // The pointer can rest while rows move beneath it, and no mouse event comes for that.
    if (viewport()->underMouse())
        setHovered(rowAt(viewport()->mapFromGlobal(QCursor::pos())));
    maybeLoadMore();
}

void DSList::showEvent(QShowEvent* e)
{
    QAbstractScrollArea::showEvent(e);
    placeWidgets();
}

void DSList::setEndFades(bool on)
{
    if (!on) {
        delete m_fades;
        m_fades = nullptr;
        return;
    }
    if (m_fades)
        return;
    m_fades = new DSEdgeFades(this, [this] {
        const QScrollBar* bar = horizontalScrollBar();
        Qt::Edges edges;
        if (bar->value() > bar->minimum())
            edges |= Qt::LeftEdge;
        if (bar->value() < bar->maximum())
            edges |= Qt::RightEdge;
        return edges;
    });
    const auto refade = [this] {
        if (m_fades)
            m_fades->update();
    };
    // The connections have m_fades as their context, so deleting it when the fades are turned off
    // also ends them.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_fades, refade);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, m_fades, refade);
    connect(DS::Notifier::instance(), &DS::Notifier::themeChanged, m_fades, refade);
    m_fades->setGeometry(viewport()->geometry());
    m_fades->show();
    m_fades->raise();
}

void DSList::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    if (m_fades) {
        m_fades->setGeometry(viewport()->geometry());
        m_fades->raise();
    }
    // Comes after the base class has handled the resize, as the column and the range are computed
    // from the viewport's size.
    relayout();
    m_pull->place();
}

bool DSList::eventFilter(QObject* watched, QEvent* e)
{
    if (m_headers.contains(qobject_cast<QWidget*>(watched))
        && (e->type() == QEvent::LayoutRequest || e->type() == QEvent::ShowToParent
            || e->type() == QEvent::HideToParent)) {
        relayout();
    }
    return QAbstractScrollArea::eventFilter(watched, e);
}

// --- pooled widgets ---------------------------------------------------------------------------

void DSList::recycle(Bound& bound)
{
    // Hiding a widget that holds the focus would make Qt pass it on to some other widget. The list
    // takes it first, so keys still work on the rows.
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == bound.widget || bound.widget->isAncestorOf(focus)))
        setFocus(Qt::OtherFocusReason);
    bound.widget->hide();
    if (m_delegate)
        m_delegate->releaseWidget(bound.widget);
    // The pool has one slot per kind and grows on first use: kind 3 in a pool of one slot makes it
    // four. The entry in m_bound or m_stale is the caller's to erase.
    if (bound.kind >= int(m_idle.size()))
        m_idle.resize(size_t(bound.kind) + 1);
    m_idle[size_t(bound.kind)].push_back(bound.widget);
}

void DSList::placeWidgets()
{
    const QRect col = columnRect();
    // Header blocks are real children of the viewport and are placed in content order, less the
    // scroll position.
    int y = m_top - scrollTop();
    for (QWidget* b : m_headers) {
        if (b->isHidden() || sideways())
            continue;
        const int h = blockHeight(b, col.width());
        b->setGeometry(col.x(), y, col.width(), h);
        y += h + blockSpacing;
    }
    if (!m_delegate)
        return;
    const auto [first, last] = preparedRows();
    // Rows that left the range give up their widgets first, so the rows that entered it can reuse
    // them in this same pass.
    for (auto it = m_bound.begin(); it != m_bound.end();) {
        if (it->row < first || it->row >= last) {
            recycle(*it);
            it = m_bound.erase(it);
        } else {
            ++it;
        }
    }
    // Rows found again by id after a reset take their widgets back first; the rest take widgets
    // from the pool, then ones from before the reset that no row here took back.
    std::vector<Bound> rest;
    for (int row = first; row < last; ++row) {
        const int kind = m_delegate->widgetKind(row);
        // A negative kind means that the row is painted only and has no widget.
        if (kind < 0)
            continue;
        if (std::any_of(m_bound.begin(), m_bound.end(), [row](const Bound& b) { return b.row == row; }))
            continue;
        QString id = m_delegate->rowId(row);
        // An empty id matches nothing, or rows without ids would swap widgets with each other.
        const auto again = id.isEmpty() ? m_stale.end()
                                        : std::find_if(m_stale.begin(), m_stale.end(), [&](const Bound& b) {
                                              return b.kind == kind && b.id == id;
                                          });
        if (again == m_stale.end()) {
            rest.push_back({row, kind, nullptr, std::move(id)});
            continue;
        }
        // The pointer is copied out because erasing the entry makes the iterator invalid.
        QWidget* w = again->widget;
        m_stale.erase(again);
        m_bound.push_back({row, kind, w, std::move(id)});
        m_delegate->bindWidget(row, w);
    }
    for (Bound& b : rest) {
        const size_t kind = size_t(b.kind);
        if (kind >= m_idle.size() || m_idle[kind].empty()) {
            if (const auto spare = std::find_if(m_stale.begin(), m_stale.end(),
                                                [&](const Bound& s) { return s.kind == b.kind; });
                spare != m_stale.end()) {
                // The spare goes through recycle() and is picked up from the pool just below, so
                // the delegate releases it before it is bound to its new row.
                recycle(*spare);
                m_stale.erase(spare);
            }
        }
        if (kind < m_idle.size() && !m_idle[kind].empty()) {
            b.widget = m_idle[kind].back();
            m_idle[kind].pop_back();
        } else {
            b.widget = m_delegate->createWidget(b.kind, viewport());
            // A delegate may decline to make a widget. The row then stays unbound, and it is asked
            // again the next time widgets are placed.
            if (!b.widget)
                continue;
            // rowOfWidget() recognises a row's widget as a direct child of the viewport, so the
            // parent is corrected if the delegate chose another.
            if (b.widget->parent() != viewport())
                b.widget->setParent(viewport());
            ++m_made;
        }
        // The row and the widget are read before the entry is moved into m_bound.
        const int row = b.row;
        QWidget* w = b.widget;
        m_bound.push_back(std::move(b));
        m_delegate->bindWidget(row, w);
    }
    const bool updating = viewport()->updatesEnabled();
    for (const Bound& b : m_bound) {
        // Done for every bound widget on each pass, since a scroll or a height change moves rows
        // that kept theirs.
        b.widget->setGeometry(m_delegate->widgetRect(b.row, rowRect(b.row)));
        if (b.widget->isHidden())
            b.widget->show();
        // A row widget made while the list was drawn hidden (a snapshot of a page not shown yet)
        // takes over the viewport's updates being off for the drawing, and keeps them off.
        if (updating && !b.widget->updatesEnabled())
            b.widget->setUpdatesEnabled(true);
    }
}

QWidget* DSList::widgetForRow(int row) const
{
    for (const Bound& b : m_bound) {
        if (b.row == row)
            return b.widget;
    }
    return nullptr;
}

// Counts the widgets made since the pool was last dropped, bound and idle alike, not the idle ones
// alone.
int DSList::pooledWidgetCount() const { return m_made; }

// --- load more --------------------------------------------------------------------------------

void DSList::maybeLoadMore()
{
    if (!m_delegate || m_loadMoreQueued || m_layingOut)
        return;
    const int n = count();
    // Asked once for each row count: after a request at 50 rows none follows until the count
    // differs from 50. The prepared range has to reach the last row, so loading starts before the
    // end is in view.
    if (n == 0 || m_loadMoreAskedAt == n || preparedRows().second < n)
        return;
    m_loadMoreQueued = true;
    // Not from inside a paint, a scroll or a change the delegate is telling about.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_loadMoreQueued = false;
            // Rows or delegate may have changed between queueing and running, so the conditions
            // are tested again. With this as the context, the call is dropped if the list is
            // destroyed first.
            const int now = count();
            if (!m_delegate || now == 0 || m_loadMoreAskedAt == now || preparedRows().second < now)
                return;
            // Noted before the call, since loadMore() may add rows at once and lead back here.
            m_loadMoreAskedAt = now;
            m_delegate->loadMore();
        },
        Qt::QueuedConnection);
}

// --- painting ---------------------------------------------------------------------------------

bool DSList::isCard(int row) const
{
    // Takes numbers just outside the list as well, so paintRowFrame() can ask about the neighbours
    // of the first and last row.
    return !sideways() && row >= 0 && row < count() && m_delegate->frame(row) == DSListFrame::card;
}

void DSList::paintStateLayer(QPainter& p, const QPainterPath& shape, const DSListRowState& state, bool activatable)
{
    if (state.selected)
        p.fillPath(shape, DS::palette().accentSoft);
    // Pressed wins over hovered, and a row that cannot be activated shows neither. The ink goes
    // over the selection colour, so a selected row still reacts.
    const qreal a = !activatable ? 0.0 : state.pressed ? 0.12 : state.hovered ? 0.06 : 0.0;
    if (a > 0)
        p.fillPath(shape, DS::alpha(DS::palette().ink, a));
}

void DSList::paintRowFrame(QPainter& p, int row, const QRect& rect, const DSListRowState& state) const
{
    const Palette& pal = DS::palette();
    // A run is a stretch of neighbouring card rows. Each row works out from its two neighbours
    // which ends it closes, so a run needs no record of its own.
    const bool first = !isCard(row - 1);
    const bool last = !isCard(row + 1);
    const bool activatable = m_delegate->isActivatable(row);
    // The run's last row keeps its bottom pixel for the shadow, as a DSCard does.
    const QRectF card = QRectF(rect).adjusted(0, 0, 0, last ? -1 : 0);
    // Half a line's width inwards keeps the stroke inside the card. Joined ends are not moved in,
    // so neighbouring pieces meet without a gap.
    const QRectF inner = card.adjusted(hairline / 2, first ? hairline / 2 : 0, -hairline / 2, last ? -hairline / 2 : 0);
    // A row inside a run has no corners, so a plain rectangle and two side lines stand in for the
    // path.
    if (!first && !last) {
        p.fillRect(inner, pal.surface);
        if (state.selected || (activatable && (state.hovered || state.pressed))) {
            QPainterPath shape;
            shape.addRect(inner);
            paintStateLayer(p, shape, state, activatable);
        }
        p.setPen(QPen(pal.hairline, hairline));
        p.drawLine(QPointF(inner.left(), inner.top()), QPointF(inner.left(), inner.bottom()));
        p.drawLine(QPointF(inner.right(), inner.top()), QPointF(inner.right(), inner.bottom()));
    } else {
        const QPainterPath shape = cardPiece(inner, first, last, true);
        // Painted before the surface, which then covers all but the 0.8 px that show below the
        // card.
        if (last) // elevation: a soft shadow just below the card
            p.fillPath(cardPiece(card.translated(0, 0.8), first, last, true), QColor(0, 0, 0, 31));
        p.fillPath(shape, pal.surface);
        paintStateLayer(p, shape, state, activatable);
        p.strokePath(first && last ? shape : cardPiece(inner, first, last, false), QPen(pal.hairline, hairline));
    }
    // The divider belongs to the lower of two rows and sits on its top edge, so the first row of a
    // run has none. The 0.5 puts the line on the middle of the pixel row.
    const int indent = first ? -1 : m_delegate->dividerIndent(row);
    if (indent >= 0) {
        p.setPen(QPen(pal.hairline, hairline));
        p.drawLine(QPointF(rect.left() + indent, rect.top() + 0.5), QPointF(rect.right() + 1, rect.top() + 0.5));
    }
}

void DSList::paintEvent(QPaintEvent* e)
{
    if (!m_delegate || count() == 0)
        return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = e->rect();
    const int offset = scrollTop() - rowsTop();
    // QRect's right and bottom are the last pixels inside, so 1 is added to get the open end
    // rowsIn() works with.
    const auto [first, last] = sideways() ? m_layout.rowsIn(exposed.left() + offset, exposed.right() + 1 + offset)
                                          : m_layout.rowsIn(exposed.top() + offset, exposed.bottom() + 1 + offset);
    for (int row = first; row < last; ++row)
        paintRow(p, row);
    // The rows painted so far, as one run; the rows next to it are painted ahead in idle turns.
    if (first < last) {
        // Rows 18 to 25 painted after 10 to 20 make one run from 10 to 25, and touching ranges
        // join too. Rows 30 to 35 would leave a hole, so they start a new run.
        if (m_paintedFrom < 0 || last < m_paintedFrom || first > m_paintedTo) {
            m_paintedFrom = first;
            m_paintedTo = last;
        } else {
            m_paintedFrom = std::min(m_paintedFrom, first);
            m_paintedTo = std::max(m_paintedTo, last);
        }
        m_warm->start();
    }
}

void DSList::paintRow(QPainter& p, int row)
{
    // Also used by warmNext() on an image, so what is painted ahead has the same state as the row
    // on screen.
    const bool ring = hasFocus() && m_keyboardFocus;
    const QRect rect = rowRect(row);
    DSListRowState state;
    state.hovered = row == m_hovered;
    state.pressed = row == m_pressed;
    state.focused = ring && row == m_current;
    state.selected = m_delegate->isSelected(row);
    const bool card = isCard(row);
    if (card)
        paintRowFrame(p, row, rect, state);
    p.save();
    // Keeps the delegate's painting out of the neighbouring rows. The frame comes before the clip
    // and the focus ring after it is lifted, so neither is cut.
    p.setClipRect(rect);
    m_delegate->paintRow(p, row, rect, state);
    p.restore();
    if (state.focused && !m_delegate->paintsFocusRing(row))
        DS::paintFocusRing(p, QRectF(rect), card ? DS::Radius::small : DS::Radius::control);
}

void DSList::forgetPainted()
{
    m_paintedFrom = -1;
    m_paintedTo = -1;
}

void DSList::warmNext()
{
    // One row a turn, next to those painted, among the rows that hold their widgets: painted off
    // screen, so that what the delegate keeps of a painted row (a card's picture, its shaped
    // texts) is ready when a scroll step brings the row into view.
    if (!m_delegate || !isVisible() || m_paintedFrom < 0 || count() == 0)
        return;
    // The run grows downwards first, then upwards. Painted 10 to 20 (20 not included) and prepared
    // 5 to 28, it does 20 to 27 and then 9 down to 5, one row for each timer shot.
    const auto [prepFirst, prepLast] = preparedRows();
    int row = -1;
    if (m_paintedTo < std::min(prepLast, count()))
        row = m_paintedTo++;
    else if (m_paintedFrom > std::max(prepFirst, 0))
        row = --m_paintedFrom;
    if (row < 0)
        return;
    const QRect rect = rowRect(row);
    if (rect.isEmpty())
        return;
    const qreal dpr = viewport()->devicePixelRatioF();
    const QSize pixels = (QSizeF(rect.size()) * dpr).toSize();
    // Rows of equal size share one image. Its pixels are not shown; the painting is done for what
    // the delegate keeps from it.
    if (m_scratch.size() != pixels)
        m_scratch = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_scratch.setDevicePixelRatio(dpr);
    {
        QPainter p(&m_scratch);
        p.setRenderHint(QPainter::Antialiasing);
        // paintRow() works in viewport coordinates, so the row's place in the view is moved to the
        // image's corner.
        p.translate(-rect.topLeft());
        paintRow(p, row);
    }
    // Runs on until a turn finds no row left and returns early; the next paint starts it again.
    m_warm->start();
}

void DSList::updateRow(int row)
{
    // Callers pass -1 for no row, or a number from before a change, so both are let through
    // without effect.
    if (row >= 0 && row < count())
        viewport()->update(rowRect(row));
}

// --- input ------------------------------------------------------------------------------------

void DSList::setHovered(int row)
{
    if (row == m_hovered)
        return;
    updateRow(m_hovered);
    m_hovered = row;
    updateRow(row);
    const bool hand = row >= 0 && m_delegate && m_delegate->isActivatable(row);
    if (hand)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

bool DSList::viewportEvent(QEvent* e)
{
    // A header block's size hint changed.
    if (e->type() == QEvent::LayoutRequest)
        relayout();
    if (e->type() == QEvent::Leave) {
        setHovered(-1);
        // A press the pointer has left is forgotten, so a later release activates nothing.
        if (m_pressed >= 0) {
            updateRow(m_pressed);
            m_pressed = -1;
        }
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void DSList::mouseMoveEvent(QMouseEvent* e)
{
    if (m_delegate)
        setHovered(rowAt(e->position().toPoint()));
    QAbstractScrollArea::mouseMoveEvent(e);
}

void DSList::mousePressEvent(QMouseEvent* e)
{
    const int row = m_delegate && e->button() == Qt::LeftButton ? rowAt(e->position().toPoint()) : -1;
    if (row < 0) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    e->accept();
    m_keyboardFocus = false;
    // Being focusable and being activatable are separate answers: a click can make a row current
    // without pressing it, or the other way round.
    if (m_delegate->isFocusable(row))
        moveCurrent(row, false);
    if (m_delegate->isActivatable(row)) {
        // The press is just noted. The row is activated on release, and only if the pointer is
        // still over it.
        m_pressed = row;
        updateRow(row);
    }
}

void DSList::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || m_pressed < 0) {
        if (m_delegate && rowAt(e->position().toPoint()) >= 0)
            e->accept();
        else
            QAbstractScrollArea::mouseReleaseEvent(e);
        return;
    }
    e->accept();
    const int row = m_pressed;
    // Cleared before activateRow(), after which the list may no longer exist.
    m_pressed = -1;
    updateRow(row);
    if (rowAt(e->position().toPoint()) == row)
        activateRow(row);
}

void DSList::activateRow(int row)
{
    if (!m_delegate || row < 0 || row >= count() || !m_delegate->isActivatable(row))
        return;
    // The delegate may change the rows or delete the list: nothing of this is touched after.
    m_delegate->activate(row);
}

// Tests the given row first, then goes on by step. A start outside the list gives -1 at once, so
// callers can pass m_current + 1 or - 1 without checking.
int DSList::focusableFrom(int row, int step) const
{
    for (int r = row; r >= 0 && r < count(); r += step) {
        if (m_delegate->isFocusable(r))
            return r;
    }
    return -1;
}

// Accepts -1 to leave no row current. It does not scroll; scrollToRow() is a separate call.
void DSList::setCurrentRow(int row)
{
    if (!m_delegate || row < -1 || row >= count())
        return;
    moveCurrent(row, false);
}

void DSList::moveCurrent(int row, bool byKeyboard)
{
    if (byKeyboard)
        m_keyboardFocus = true;
    if (row == m_current) {
        // The row stays, but the ring may have to appear or go, so it is repainted.
        updateRow(row);
        return;
    }
    const int old = m_current;
    m_current = row;
    m_currentId = row >= 0 ? m_delegate->rowId(row) : QString();
    updateRow(old);
    updateRow(row);
    Q_EMIT currentRowChanged(row);
    notifyFocus();
}

void DSList::passOn(QKeyEvent* e)
{
    // Plain Left and Right a list running down has no use for go on to the page (a day step, say)
    // instead of scrolling a sideways bar it never shows; with a modifier (Alt+Left, back) they
    // are never the list's.
    const bool plain = !(e->modifiers() & ~Qt::KeypadModifier);
    if ((!plain || !sideways()) && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right))
        e->ignore();
    else
        QAbstractScrollArea::keyPressEvent(e);
}

namespace {

// The focusable controls of a row's widget, in the widget's order.
QList<QWidget*> rowControls(const QWidget* list, QWidget* rowWidget)
{
    QList<QWidget*> out;
    if (!rowWidget)
        return out;
    for (QWidget* c : QList<QWidget*>{rowWidget} + rowWidget->findChildren<QWidget*>()) {
        // The policy is tested for Tab focus, so controls that take focus by click alone are
        // passed over. isVisibleTo() looks at visibility below the list and also holds while the
        // list itself is hidden.
        if ((c->focusPolicy() & Qt::TabFocus) && c->isEnabled() && c->isVisibleTo(list))
            out.append(c);
    }
    return out;
}

// Right and Left along a row's own controls: Left from the first one goes back to the row (false:
// the key is the list's), Right at the last one stays.
bool stepAlongRow(const QWidget* list, QWidget* rowWidget, QWidget* focus, bool forward)
{
    const QList<QWidget*> controls = rowControls(list, rowWidget);
    qsizetype at = -1;
    for (qsizetype i = 0; i < controls.size() && at < 0; ++i) {
        // The focus may be on a part inside a compound control, which still counts as that
        // control.
        if (controls.at(i) == focus || controls.at(i)->isAncestorOf(focus))
            at = i;
    }
    if (at < 0)
        return false;
    const qsizetype to = at + (forward ? 1 : -1);
    if (to >= 0 && to < controls.size()) {
        controls.at(to)->setFocus(Qt::TabFocusReason);
        return true;
    }
    return forward;
}

} // namespace

void DSList::keyPressEvent(QKeyEvent* e)
{
    if (!m_delegate || count() == 0 || e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        passOn(e);
        return;
    }
    // Focus inside a row's widget is dealt with first. If that answers false, the current row is
    // up to date and the key is handled as if the list had received it directly.
    if (keyFromRowWidget(e))
        return;
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // A held key repeats, and the row must not be activated again for each repeat.
        if (m_current >= 0 && !e->isAutoRepeat() && m_delegate->isActivatable(m_current)) {
            e->accept();
            m_keyboardFocus = true;
            activateRow(m_current);
            return;
        }
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    // There are three outcomes: no value for a key that does not move, a negative one when no row
    // can be stopped at, otherwise the row to go to.
    const std::optional<int> target = keyTarget(key);
    if (!target) {
        // Not a key that moves.
        passOn(e);
        return;
    }
    if (*target < 0) {
        // Nothing to stop at: the keys scroll as they would in a page.
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    e->accept();
    moveCurrent(*target, true);
    showReached(*target);
}

bool DSList::keyFromRowWidget(QKeyEvent* e)
{
    // The key along the rows is taken, so the other axis leads into a row's controls: Right and
    // Left in a list running down, Down and Up in a sideways one.
    const int into = sideways() ? Qt::Key_Down : Qt::Key_Right;
    const int outOf = sideways() ? Qt::Key_Up : Qt::Key_Left;
    // Keys a row widget let through: back to its row, or on from it.
    const bool moving = e->key() == Qt::Key_Down || e->key() == Qt::Key_Up || e->key() == Qt::Key_Left
                        || e->key() == Qt::Key_Right || e->key() == Qt::Key_Home || e->key() == Qt::Key_End
                        || e->key() == Qt::Key_PageDown || e->key() == Qt::Key_PageUp;
    if (QWidget* focus = QApplication::focusWidget(); focus && focus != this && isAncestorOf(focus)) {
        const int row = rowOfWidget(focus);
        // A row of -1 here means a header block's control, or another child that is not part of a
        // row; its keys are not used to move rows.
        if (row < 0 || !moving) {
            passOn(e);
            return true;
        }
        if ((e->key() == into || e->key() == outOf) && stepAlongRow(this, widgetForRow(row), focus, e->key() == into)) {
            e->accept();
            return true;
        }
        e->accept();
        // The row is made current before the list takes the focus, or focusInEvent() could choose
        // the first row in view. Down from a control in row 4 thus sets row 4 and goes on from
        // there.
        moveCurrent(row, true);
        setFocus(Qt::TabFocusReason);
        // Left or Right ends on the widget's row; the other moving keys go on from it.
        return e->key() == outOf || e->key() == into;
    }
    if (e->key() == into && m_current >= 0) {
        if (const QList<QWidget*> controls = rowControls(this, widgetForRow(m_current)); !controls.isEmpty()) {
            e->accept();
            controls.first()->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

std::optional<int> DSList::keyTarget(int key) const
{
    const int n = count();
    const int h = extent();
    // Without a current row, keys start from the rows in view.
    const int startDown = focusableFrom(std::max(0, visibleRows().first), 1);
    auto byPage = [&](int direction) {
        // A page is one view measured from the current row's top: from 1000 in a view of 600, Page
        // Down looks at 1600. If the rows end at 1400 the position is cut to 1399, inside the last
        // row.
        const int from = m_current >= 0 ? m_layout.top(m_current) : scrollTop() - rowsTop();
        int row = m_layout.rowAt(std::clamp(from + direction * h, 0, std::max(0, m_layout.totalHeight() - 1)));
        if (row < 0)
            row = direction > 0 ? n - 1 : 0;
        // Looks onwards in the direction of travel first, then back, so a run of rows that cannot
        // be focused at the end still leaves a stop before it.
        int target = focusableFrom(row, direction);
        if (target < 0)
            target = focusableFrom(row, -direction);
        return target;
    };
    // Sideways, Right and Left step as Down and Up do.
    if (sideways()) {
        // The keys across the rows become unknown and end as no value, so keyPressEvent() passes
        // them on.
        if (key == Qt::Key_Right)
            key = Qt::Key_Down;
        else if (key == Qt::Key_Left)
            key = Qt::Key_Up;
        else if (key == Qt::Key_Down || key == Qt::Key_Up)
            key = Qt::Key_unknown;
    }
    int target = -1;
    switch (key) {
    case Qt::Key_Down:
        target = m_current < 0 ? startDown : focusableFrom(m_current + 1, 1);
        // At the end of the rows the current one is the target again. The key is then still used
        // up, and showReached() brings the row back if it had been scrolled away.
        if (target < 0 && m_current >= 0)
            target = m_current;
        return target;
    case Qt::Key_Up:
        target = m_current < 0 ? startDown : focusableFrom(m_current - 1, -1);
        if (target < 0 && m_current >= 0)
            target = m_current;
        return target;
    case Qt::Key_Home:
        return focusableFrom(0, 1);
    case Qt::Key_End:
        return focusableFrom(n - 1, -1);
    case Qt::Key_PageDown:
        return byPage(1);
    case Qt::Key_PageUp:
        return byPage(-1);
    default:
        return std::nullopt;
    }
}

void DSList::showReached(int target)
{
    // At either end the view goes all the way, showing the blocks above or the padding below.
    const int h = extent();
    // The first stop need not be row 0: rows before it that cannot be focused, and the header, are
    // shown along with it.
    const bool home = focusableFrom(target - 1, -1) < 0;
    const bool end = focusableFrom(target + 1, 1) < 0;
    // Scrolls fully up only if the row still fits in the view there: with rowsTop() 200 and a row
    // 50 high at 0, 250 fits in a view of 600. Otherwise scrollToRow() makes sure of the row
    // itself.
    if (home && rowsTop() + m_layout.top(target) + m_layout.height(target) <= h)
        setScrollTop(0);
    else if (end && contentHeight() - (rowsTop() + m_layout.top(target)) <= h)
        setScrollTop(axisBar()->maximum());
    else
        scrollToRow(target);
}

void DSList::focusInEvent(QFocusEvent* e)
{
    m_keyboardFocus = DS::ringsFor(e->reason());
    // Reached by the keyboard: a row is current (the first in view) and shows. Focus given back
    // (a menu closing, the window coming back) keeps the current row as it was.
    if (DS::reachedByKeyboard(e->reason()) && m_delegate && count() > 0) {
        if (m_current < 0) {
            // Looks from the first row in view downwards. If nothing there can be focused, the
            // first such row of the whole list is taken.
            int row = focusableFrom(std::max(0, visibleRows().first), 1);
            if (row < 0)
                row = focusableFrom(0, 1);
            if (row >= 0)
                moveCurrent(row, true);
        }
        if (m_current >= 0) {
            const QRect r = rowRect(m_current);
            // Scrolls only when part of the row is cut off or covered, so that tabbing in leaves a
            // view that already shows it as it is.
            if (sideways() ? r.left() < 0 || r.right() >= viewport()->width()
                           : r.top() < 0 || r.bottom() >= viewport()->height() - DS::coveredFoot(viewport()))
                scrollToRow(m_current);
        }
    }
    updateRow(m_current);
    QAbstractScrollArea::focusInEvent(e);
    notifyFocus();
}

void DSList::focusOutEvent(QFocusEvent* e)
{
    m_keyboardFocus = false;
    updateRow(m_current);
    QAbstractScrollArea::focusOutEvent(e);
}

void DSList::setScrollTop(int y)
{
    // A glide still running would set its own value at its next frame and undo this one.
    m_wheel->stop();
    axisBar()->setValue(y);
}

void DSList::scrollToRow(int row, ScrollHint hint)
{
    if (row < 0 || row >= count())
        return;
    // Rows reached stop above a notice floating over the list's foot.
    const int h = extent() - (sideways() ? 0 : DS::coveredFoot(viewport()));
    const int top = rowsTop() + m_layout.top(row);
    const int height = m_layout.height(row);
    int y = scrollTop();
    switch (hint) {
    case ScrollHint::top:
        y = top;
        break;
    case ScrollHint::center:
        y = top - (h - height) / 2;
        break;
    case ScrollHint::ensureVisible:
        // A row taller than the view is shown from its top. With a view of 600 at 0, a row at 580
        // that is 50 high ends at 630, so the view moves to 30, just far enough.
        if (top < y || height > h)
            y = top;
        else if (top + height > y + h)
            y = top + height - h;
        break;
    }
    setScrollTop(y);
}

void DSList::wheelEvent(QWheelEvent* e)
{
    // Sideways, a vertical wheel scrolls the page behind; Shift+wheel or a sideways wheel the rows.
    if (sideways() && !(e->modifiers() & Qt::ControlModifier) && !DS::wheelGoesAcross(e)) {
        // Ignoring the event lets the page around the list receive it.
        e->ignore();
        return;
    }
    if ((e->modifiers() & Qt::ControlModifier) || (!sideways() && (e->modifiers() & Qt::ShiftModifier))) {
        QAbstractScrollArea::wheelEvent(e);
        return;
    }
    QScrollBar* bar = axisBar();
    e->accept();
    // Sideways, the wheel's sideways turn, or its turn with Shift, moves the rows across.
    const auto along = [this](const QPoint& d) {
        // The larger of the two turns decides, so a slanted gesture in a sideways list follows its
        // main direction; a list running down reads the vertical turn alone.
        return sideways() && std::abs(d.x()) >= std::abs(d.y()) ? d.x() : d.y();
    };
    // Touchpads send smooth pixel steps of their own; wheel notches glide.
    if (!e->pixelDelta().isNull() || e->phase() != Qt::NoScrollPhase) {
        // Where pixels are missing, eighths of a degree are divided by 8 and the degrees taken as
        // pixels: a turn of 120 moves 15.
        const int dy = e->pixelDelta().isNull() ? along(e->angleDelta()) / 8 : along(e->pixelDelta());
        setScrollTop(bar->value() - dy);
        return;
    }
    const int notch = along(e->angleDelta());
    if (notch == 0)
        return;
    // A notch is 120, so with 3 lines per notch and a single step of 20 it moves 120 * 3 * 20 /
    // 120 = 60 px.
    const int step = notch * QApplication::wheelScrollLines() * bar->singleStep() / 120;
    const bool gliding = m_wheel->state() == QAbstractAnimation::Running;
    const int from = bar->value();
    // During a glide a new notch adds to where that glide was going, not to where it has got to:
    // two quick notches down from 0 end at 120. The motion itself starts from the position shown.
    m_wheelTarget = std::clamp((gliding ? m_wheelTarget : from) - step, bar->minimum(), bar->maximum());
    m_wheel->stop();
    // At either end there is nowhere to go, and no animation is started.
    if (m_wheelTarget == from)
        return;
    m_wheel->setStartValue(from);
    m_wheel->setEndValue(m_wheelTarget);
    m_wheel->setDuration(DS::motion(wheelDuration));
    m_wheel->start();
}

// --- accessibility ----------------------------------------------------------------------------

QAccessibleInterface* DSList::rowAccessible(int row) const
{
    if (!m_delegate || row < 0 || row >= count())
        return nullptr;
    // Interfaces are made when first asked for and kept by row number, so a reader gets the same
    // object for a row until the rows move.
    const auto it = m_rowAccessibles.constFind(row);
    if (it != m_rowAccessibles.constEnd())
        return QAccessible::accessibleInterface(*it);
    auto* iface = new DSListRowAccessible(const_cast<DSList*>(this), row);
    // Registering hands the interface to QAccessible, which finds it again by the id kept here and
    // frees it in dropAccessibleRows().
    m_rowAccessibles.insert(row, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

void DSList::dropAccessibleRows()
{
    for (const QAccessible::Id id : std::as_const(m_rowAccessibles))
        QAccessible::deleteAccessibleInterface(id);
    m_rowAccessibles.clear();
}

// The focus widget stays the list when the current row changes, so Qt reports nothing by itself
// and the row's interface is announced here.
void DSList::notifyFocus()
{
    if (!hasFocus() || m_current < 0)
        return;
    if (QAccessibleInterface* row = rowAccessible(m_current)) {
        QAccessibleEvent focus(row, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

// --- keyboard focus ---------------------------------------------------------------------------

int DSList::rowOfWidget(const QWidget* w) const
{
    // Climbs from the widget to the viewport's direct child above it and looks that up among the
    // bound ones. Header blocks are such children too but are not bound, so they give -1.
    for (const QWidget* a = w; a; a = a->parentWidget()) {
        if (a->parentWidget() == viewport()) {
            for (const Bound& b : m_bound) {
                if (b.widget == a)
                    return b.row;
            }
            return -1;
        }
        if (a == this)
            break;
    }
    return -1;
}

QList<QWidget*> DSList::tabStops(const QList<QWidget*>& inside) const
{
    QList<QWidget*> stops;
    for (QWidget* w : inside) {
        // Controls in rows are reached with the arrow keys, so they are not stops themselves; the
        // whole list is one stop for all its rows.
        if (w == this || rowOfWidget(w) >= 0)
            continue;
        // Idle pooled widgets are hidden; what is left are the header blocks' controls.
        stops.append(w);
    }
    // Added last, after the header blocks' controls that stand above the rows, and left out if no
    // row can be focused.
    if (m_delegate && focusableFrom(0, 1) >= 0 && inside.contains(const_cast<DSList*>(this)))
        stops.append(const_cast<DSList*>(this));
    return stops;
}

QWidget* DSList::stopFor(QWidget* inside) const
{
    // A control inside a row is stood for by the list, the stop that tabStops() gives for it; null
    // means there is no substitute.
    return rowOfWidget(inside) >= 0 ? const_cast<DSList*>(this) : nullptr;
}

void DSList::ensureWidgetVisible(QWidget* w)
{
    if (!w || !isAncestorOf(w))
        return;
    const int row = rowOfWidget(w);
    if (row >= 0) {
        scrollToRow(row);
        return;
    }
    if (w->parentWidget() == this || !viewport()->isAncestorOf(w) || sideways())
        return;
    // A header block's control, in content coordinates.
    const QRect r(w->mapTo(viewport(), QPoint(0, 0)) + QPoint(0, scrollTop()), w->size());
    const int margin = DS::Space::l;
    const int h = extent() - DS::coveredFoot(viewport());
    int y = scrollTop();
    if (r.top() - margin < y)
        y = std::max(0, r.top() - margin);
    else if (r.bottom() + margin >= y + h)
        y = std::min(r.top() - margin, r.bottom() + margin - h + 1);
    if (y != scrollTop())
        setScrollTop(y);
}

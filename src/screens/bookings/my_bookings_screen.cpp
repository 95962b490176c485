/*
 * Shows a client's bookings by keeping one list of them and describing each view as positions in
 * that list. refresh() reads the store again, while renderClock() and showPast() work from what
 * was last read; a changed split or segment goes through apply(), which updates the rows, the next
 * visit's card and the empty state. The list then asks for heights, painting and buttons through
 * the delegate methods, and row contents are made only when needed. Positions are valid only for
 * the read they came from, so m_all, m_ends and m_split have to be replaced together.
 */
#include "screens/bookings/my_bookings_screen.h"

#include "core/app_store.h"
#include "kit/controls/ds_segmented.h"
#include "kit/controls/text_action.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "screens/bookings/bookings_openers.h"
#include "screens/bookings/bookings_texts.h"
#include "screens/client/client_openers.h"

#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

MyBookingsScreen::MyBookingsScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"MyBookingsScreen"_s);
    QVBoxLayout* col = ui::column(this);
    auto* backdrop = new DSBackdrop;
    QVBoxLayout* inner = ui::column(backdrop);
    m_list = new DSList;
    m_list->setObjectName(u"myBookingsList"_s);
    m_list->setBottomPadding(DS::Space::xxl);
    m_list->setOnRefresh([this] { return m_store.sync(); });
    inner->addWidget(m_list);
    col->addWidget(backdrop);

    m_title = new DSText(QString(), T::largeTitle);
    m_title->setObjectName(u"myBookingsTitle"_s);
    m_title->setAccessibleRole(QAccessible::Heading);
    m_list->addHeaderBlock(m_title);
    m_next = new NextVisitCard;
    m_next->setOnTap([this] {
        // The visit is looked up at the tap, so the card opens the one in the current split and
        // not one remembered from construction.
        if (m_split.next)
            openBookingDetail(this, m_store, m_all.at(*m_split.next));
    });
    m_list->addHeaderBlock(m_next);
    m_segments = new DSSegmented(2, [this](int part) { showPast(part == 1); });
    m_segments->setObjectName(u"segments"_s);
    m_segments->part(0)->setObjectName(u"upcomingSegment"_s);
    m_segments->part(1)->setObjectName(u"pastSegment"_s);
    m_list->addHeaderBlock(m_segments);
    m_empty = new QWidget;
    m_empty->setObjectName(u"myBookingsEmpty"_s);
    ui::column(m_empty);
    m_list->addHeaderBlock(m_empty);
    // No rows exist yet, so a list that asks at once gets a count of 0. The refresh() after it
    // uses the widgets made above and therefore comes last.
    m_list->setDelegate(this);
    refresh();
}

MyBookingsScreen::~MyBookingsScreen()
{
    // The list is a child widget and is destroyed by the base class, after this object's rows and
    // cache are gone. Detaching it first keeps it from calling a half-destroyed delegate.
    m_list->setDelegate(nullptr);
}

void MyBookingsScreen::refresh()
{
    namespace t = txt::bookings;
    m_title->setPlain(t::myBookings());
    m_list->setAccessibleName(t::myBookings());
    m_segments->setLabels({t::upcoming(), t::past()});
    m_segments->setSelected(m_showPast ? 1 : 0);
    m_all = m_store.myBookings();
    m_ends.clear();
    m_ends.reserve(m_all.size());
    // One end for each booking, at the same index, as splitBookings() takes the two lists side by
    // side.
    for (const Booking& b : std::as_const(m_all))
        m_ends.append(m_store.endOf(b));
    m_emptyState.reset();
    m_emptyTitle.clear();
    // True tells apply() that bookings may differ even where their positions are the same.
    apply(bookings::splitBookings(m_all, m_ends, m_store.clock().now()), true);
}

void MyBookingsScreen::renderClock()
{
    const QDateTime now = m_store.clock().now();
    const bookings::Split split = bookings::splitBookings(m_all, m_ends, now);
    // With the split unchanged the card can still go out of date, for example when midnight turns
    // tomorrow's visit into today's.
    if (split != m_split)
        apply(split, false);
    else
        renderNext(now);
}

void MyBookingsScreen::showPast(bool past)
{
    if (past == m_showPast)
        return;
    m_showPast = past;
    m_segments->setSelected(past ? 1 : 0);
    apply(m_split, false);
}

void MyBookingsScreen::apply(const bookings::Split& split, bool dataChanged)
{
    m_split = split;
    const QList<qsizetype>& rows = m_showPast ? m_split.past : m_split.upcoming;
    // Cached rows are keyed by position and built for one segment, so a new read or a switch of
    // segment would make them wrong.
    m_rowCache.clear();
    // Compared before m_rows is overwritten, as the old positions are needed here.
    const bool same = bookings::samePositions(rows, m_rows);
    m_rows = rows;
    // Other positions need a full reset. The same positions after a new read only need their
    // contents redrawn, with an inclusive range: three rows are 0 to 2, and an empty list is left
    // out because its range would end at -1.
    if (!same)
        m_list->reset();
    else if (dataChanged && !m_rows.isEmpty())
        m_list->rowsChanged(0, int(m_rows.size()) - 1);
    renderNext(m_store.clock().now());
    renderEmpty();
}

void MyBookingsScreen::renderNext(const QDateTime& now)
{
    m_next->setVisible(m_split.next.has_value());
    if (!m_split.next)
        return;
    const NextVisitCard::Content content = NextVisitCard::of(m_store, m_all.at(*m_split.next), now);
    // Clock updates mostly give the same texts, and then the labels are left alone.
    if (content == m_nextContent)
        return;
    m_nextContent = content;
    m_next->setContent(content);
}

void MyBookingsScreen::renderEmpty()
{
    namespace t = txt::bookings;
    m_emptyShown = m_rows.isEmpty();
    m_empty->setVisible(m_emptyShown);
    // The widget built earlier stays in place while hidden and is used again if the same texts
    // return.
    if (!m_emptyShown)
        return;
    QString icon = u"event_available"_s;
    // An empty upcoming list can still have a next visit on the card above, so the title differs
    // between the two cases.
    QString title = m_split.next ? t::nothingElse() : t::noBookings();
    QString text = t::findMaster();
    if (m_showPast) {
        icon = u"history"_s;
        title = t::noHistory();
        text = t::pastAppear();
    }
    if (!m_emptyState.changed({title, text}))
        return;
    m_emptyTitle = title;
    ui::clearLayout(m_empty->layout());
    auto* empty = new DSEmpty(icon, title, text);
    m_empty->layout()->addWidget(empty);
    // Shows it at once even where m_empty is already visible.
    empty->show();
}

QStringList MyBookingsScreen::rowIds() const
{
    QStringList out;
    for (const qsizetype i : m_rows)
        out.append(m_all.at(i).id);
    return out;
}

QString MyBookingsScreen::nextVisitId() const
{
    return m_split.next ? m_all.at(*m_split.next).id : QString();
}

const Booking& MyBookingsScreen::bookingAt(int row) const
{
    // Two steps, from row to position to booking: with m_rows holding 4 and 2, row 1 is booking 2.
    // The row has to be in range.
    return m_all.at(m_rows.at(row));
}

const MyBookingRow& MyBookingsScreen::rowAt(int row) const
{
    const qsizetype at = m_rows.at(row);
    // The reference returned points into the cache, so it is good only until another row is
    // inserted or the cache is cleared; callers use it at once.
    auto it = m_rowCache.find(at);
    if (it == m_rowCache.end())
        it = m_rowCache.insert(at, MyBookingRow::of(m_store, m_all.at(at), m_showPast));
    return *it;
}

// ---- the rows ----

int MyBookingsScreen::count() const { return int(m_rows.size()); }

// Needs only the booking's flag, so measuring rows doesn't build their contents.
int MyBookingsScreen::rowHeight(int row, int) const { return MyBookingRow::height(bookingAt(row).bookedByPlace); }

void MyBookingsScreen::paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const
{
    rowAt(row).paint(painter, rect, state);
}

QString MyBookingsScreen::accessibleText(int row) const { return rowAt(row).accessible; }

DSListFrame MyBookingsScreen::frame(int) const { return DSListFrame::plain; }

bool MyBookingsScreen::isActivatable(int) const { return true; }

bool MyBookingsScreen::paintsFocusRing(int) const { return true; }

void MyBookingsScreen::activate(int row)
{
    if (row >= 0 && row < m_rows.size())
        openBookingDetail(this, m_store, Booking(bookingAt(row)));
}

QString MyBookingsScreen::rowId(int row) const { return bookingAt(row).id; }

int MyBookingsScreen::widgetKind(int row) const { return rowAt(row).review ? 0 : -1; }

// Makes a bare button; whatever belongs to a row is set in bindWidget(), so a button can be bound
// to another row.
QWidget* MyBookingsScreen::createWidget(int, QWidget* parent)
{
    auto* review = new TextAction(QString(), {}, parent);
    review->setStyle(T::captionBold);
    return review;
}

void MyBookingsScreen::bindWidget(int row, QWidget* widget)
{
    auto* review = static_cast<TextAction*>(widget);
    // The tap keeps the id and not the row, since rows shift after a refresh. The booking is then
    // read anew, and nothing happens if it is gone.
    const QString id = bookingAt(row).id;
    review->setLabel(txt::bookings::review());
    review->setObjectName(u"review_"_s + id);
    review->setAccessibleName(txt::bookings::review());
    review->setOnTap([this, id] {
        if (const std::optional<Booking> b = m_store.bookingById(id))
            showReviewSheet(this, m_store, *b);
    });
}

QRect MyBookingsScreen::widgetRect(int, const QRect& rowRect) const { return MyBookingRow::reviewRect(rowRect); }

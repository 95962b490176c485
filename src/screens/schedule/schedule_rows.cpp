/*
 * Turns the page's day and week views into list rows: heights, painting, spoken texts, ids and
 * activation. A day row holds a kind and an index, and the kind decides which list of the view the
 * index points into, so it is tested before any lookup. Rows are read straight from the page's
 * views, while visit looks are cached by row number until the page drops them. Taps and quick
 * steps leave through the callbacks given at construction.
 */
#include "screens/schedule/schedule_rows.h"

#include "core/app_store.h"
#include "core/values.h"
#include "screens/schedule/schedule_texts.h"

using namespace Qt::StringLiterals;

namespace schedule {

namespace t = txt::schedule;

// ---- the day ----

DayRowsDelegate::DayRowsDelegate(const AppStore& store, const DayView& view, Actions actions)
    : m_store(store), m_view(view), m_actions(std::move(actions))
{
}

int DayRowsDelegate::count() const { return int(m_view.rows.size()); }

int DayRowsDelegate::rowHeight(int row, int width) const
{
    const DayRow& r = m_view.rows.at(row);
    if (r.kind == DayRow::Kind::window)
        return RowGeometry::freeHeight();
    const int lines = metaLineCount(metaPlaces(lookOf(row).text, RowGeometry::contentWidth(width)));
    // Quick steps and the number of meta lines both change the height, so a row whose steps come
    // or go needs measuring again.
    return RowGeometry::bookingHeight(!m_view.actions.at(r.index).isEmpty(), lines);
}

// For visit rows only, as the index is looked up in `bookings`. The reference points into the
// hash, so use it before another look is inserted or dropped.
const BookingRowLook& DayRowsDelegate::lookOf(int row) const
{
    auto look = m_looks.find(row);
    if (look == m_looks.end())
        look = m_looks.insert(row, bookingRowLook(m_store, m_view.bookings.at(m_view.rows.at(row).index),
                                                  m_view.showMaster, m_view.russian));
    return *look;
}

void DayRowsDelegate::paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const
{
    const DayRow& r = m_view.rows.at(row);
    if (r.kind == DayRow::Kind::window) {
        paintFreeRow(painter, rect, m_view.windows.at(r.index), m_store.ownSalon().has_value(), m_view.russian,
                     state);
        return;
    }
    paintBookingRow(painter, rect, lookOf(row), state);
}

QString DayRowsDelegate::accessibleText(int row) const
{
    const DayRow& r = m_view.rows.at(row);
    if (r.kind == DayRow::Kind::window)
        return freeRowSpoken(m_view.windows.at(r.index), m_view.russian);
    return bookingRowOf(m_store, m_view.bookings.at(r.index), m_view.showMaster, m_view.russian).spoken;
}

QString DayRowsDelegate::accessibleDescription(int row) const
{
    return m_view.rows.at(row).kind == DayRow::Kind::window ? t::freeHint(m_view.russian) : t::openHint(m_view.russian);
}

bool DayRowsDelegate::isActivatable(int row) const
{
    if (m_view.rows.at(row).kind == DayRow::Kind::window)
        return m_store.ownSalon().has_value();
    return true;
}

void DayRowsDelegate::activate(int row)
{
    if (row < 0 || row >= count())
        return;
    const DayRow r = m_view.rows.at(row);
    if (r.kind == DayRow::Kind::window) {
        // A copy, so the start handed over by reference stays valid if the action replaces the
        // view's lists.
        const DayWindow w = m_view.windows.at(r.index);
        // A window shared by several masters is booked with the first name; one without names
        // leaves the master open.
        m_actions.book(w.start, w.names.isEmpty() ? std::nullopt : std::optional(w.names.first()));
        return;
    }
    m_actions.open(m_view.bookings.at(r.index).id);
}

QString DayRowsDelegate::rowId(int row) const
{
    const DayRow& r = m_view.rows.at(row);
    // A window is known by its start, so its id stays the same when rows above it come or go.
    if (r.kind == DayRow::Kind::window)
        return u"free|"_s + QString::number(m_view.windows.at(r.index).start.toMSecsSinceEpoch());
    return m_view.bookings.at(r.index).id;
}

int DayRowsDelegate::widgetKind(int row) const
{
    const DayRow& r = m_view.rows.at(row);
    // The kind is tested first because a window's index does not point into `actions`. Visits
    // without quick steps get -1, like windows.
    return r.kind == DayRow::Kind::booking && !m_view.actions.at(r.index).isEmpty() ? 0 : -1;
}

QWidget* DayRowsDelegate::createWidget(int, QWidget* parent)
{
    // The widget is made for no particular row: it passes back the id that bindWidget() gave it.
    return new VisitActions([this](const QString& id, BookingStatus target) { m_actions.step(id, target); }, parent);
}

void DayRowsDelegate::bindWidget(int row, QWidget* widget)
{
    const DayRow& r = m_view.rows.at(row);
    // The cast holds because createWidget() makes nothing but VisitActions.
    static_cast<VisitActions*>(widget)->bind(m_view.bookings.at(r.index).id, m_view.actions.at(r.index),
                                             m_view.russian);
}

QRect DayRowsDelegate::widgetRect(int, const QRect& rowRect) const { return RowGeometry::actionsRect(rowRect); }

// ---- the week ----

WeekRowsDelegate::WeekRowsDelegate(const AppStore& store, const WeekView& view,
                                   std::function<void(const QDate&)> openDay)
    : m_store(store), m_view(view), m_openDay(std::move(openDay))
{
}

int WeekRowsDelegate::rowHeight(int row, int) const { return weekDayHeight(m_view.days.at(row)); }

void WeekRowsDelegate::paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const
{
    paintWeekDay(painter, rect, m_view.days.at(row), m_store, m_view.russian, state);
}

QString WeekRowsDelegate::accessibleText(int row) const { return weekDaySpoken(m_view.days.at(row), m_view.russian); }

void WeekRowsDelegate::activate(int row)
{
    if (row < 0 || row >= count())
        return;
    m_openDay(m_view.days.at(row).date);
}

QString WeekRowsDelegate::rowId(int row) const { return dateKey(m_view.days.at(row).date); }

} // namespace schedule

#pragma once

// What the schedule works out from the store and its own state, as pure functions of their inputs
// (the time included): the day's visits and free windows, requests and visit questions, the day
// list's rows and their quick actions, the week, the staff's present state, the body the page
// shows, the calendar's load key, and the branches' menus.

#include "core/account.h"
#include "core/booking.h"
#include "core/day_calendar.h"
#include "core/salon.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class AppStore;

namespace schedule {

// A window at least this wide shows the wide layout (the masters mode, the page 1500 wide).
inline constexpr int wideWindow = 1000;
inline constexpr int widePageWidth = 1500;
inline constexpr int stripDaysBefore = 7;
inline constexpr int stripDays = 29;

// The screen's own state.
struct State {
    QDateTime day; // a local midnight
    bool week = false;
    bool list = false;
    // The master filter: a master's full name.
    std::optional<QString> master;
    // The day calendar of `windowsFor` (when it is set).
    std::optional<QJsonObject> hours;
    QList<FreeWindow> windows;
    bool closed = false;
    bool loading = false;
};

bool isWide(int windowWidth);
// Wide, and neither the week nor the list chosen.
bool mastersMode(const State& state, bool wide);

// The first word of a name (up to the first blank).
QString firstWord(const QString& name);
// No filter, or the visit's master is the one filtered.
bool ofMaster(const Booking& booking, const std::optional<QString>& master);

// The place's visits by local calendar day, each day's in start order (equal starts in list
// order). Built once for a list; the list is kept (shared), so the index stays valid.
class BookingDays {
public:
    explicit BookingDays(QList<Booking> bookings = {});

    const QList<Booking>& all() const { return m_all; }
    // The day's visits that are not canceled and are the master's when one is given.
    QList<Booking> on(const QDate& day, const std::optional<QString>& master) const;
    int countOn(const QDate& day, const std::optional<QString>& master) const;
    // Every visit of the day, canceled ones too, in start order.
    QList<Booking> allOn(const QDate& day) const;
    // Visits every visit of the days up to `last`, in no particular order.
    void eachUpTo(const QDate& last, const std::function<void(const Booking&)>& visit) const;

private:
    // The day's indices in start order (sorted when the day is first asked for).
    const QList<int>& indicesOn(const QDate& day) const;

    QList<Booking> m_all;
    struct Day {
        QList<int> indices;
        bool sorted = false;
    };
    mutable QHash<qint64, Day> m_days;
};

// The filtered requests: the place's, of the master when one is given, none still in the offline
// queue (those have no id the server knows). `pending` is the store's list (in start order, all
// still ahead).
QList<Booking> requestsOf(const QList<Booking>& pending, const QString& placeId,
                          const std::optional<QString>& master);
// The other branches' requests: place id → their number, for each place of `branches` but the own.
QList<std::pair<Salon, int>> otherBranchRequests(const QList<Booking>& pending, const QList<Salon>& branches,
                                                 const QString& ownId);

// A free window of the day list: windows of equal start and end merged, their masters' full names
// kept in order of appearance.
struct DayWindow {
    QDateTime start;
    QDateTime end;
    QStringList names;

    bool operator==(const DayWindow&) const = default;
};
// The windows of the master (all without a filter), as they came.
QList<FreeWindow> windowsOf(const QList<FreeWindow>& windows, const std::optional<QString>& master);
// The same merged: one entry per (start, end), at the place of its first appearance.
QList<DayWindow> mergedWindows(const QList<FreeWindow>& windows, const std::optional<QString>& master);

// One row of the day list: a visit or a free window (its index into the day's visits or windows).
struct DayRow {
    enum class Kind { booking, window };
    Kind kind = Kind::booking;
    int index = 0;

    bool operator==(const DayRow&) const = default;
};
// By start; at equal starts visits come before windows.
QList<DayRow> dayRows(const QList<Booking>& bookings, const QList<DayWindow>& windows);
// The visits the figures count: neither canceled nor no-show.
QList<Booking> countedBookings(const QList<Booking>& dayBookings);

// The body of the page, the first case that applies.
enum class Body { week, board, rows, dayOff, empty, skeleton };
struct BodyFacts {
    bool week = false;
    bool mastersMode = false;
    bool closed = false;
    bool loading = false;
    bool hasDayBookings = false;
    bool hasRows = false;
};
// `boardBuilt`: whether the masters mode has a board to show; without one the mode shows the
// day's rows as the list does.
Body bodyOf(const BodyFacts& facts, bool boardBuilt);

// Minutes from the shown day's midnight, so that a time after the next midnight keeps counting
// (00:30 the next day is 1470).
int minutesFrom(const QDateTime& day, const QDateTime& t);

// ---- the day calendar ----

// What a calendar load is for: the place, the day and the last synchronisation.
struct CalendarKey {
    QString placeId;
    QDate day;
    // Milliseconds since the epoch of the last successful synchronisation; -1 before the first.
    qint64 sync = -1;

    QString text() const;
    bool operator==(const CalendarKey&) const = default;
};
CalendarKey calendarKey(const QString& placeId, const QDate& day, const std::optional<QDateTime>& lastSync);
// Whether what the schedule shows of a calendar must go while the next one loads: another day or
// another place (a new synchronisation of the same day keeps it until the reply).
bool calendarOutdated(const std::optional<CalendarKey>& shown, const CalendarKey& next);

// ---- requests and visit questions ----

struct Question {
    Booking booking;
    // The arrival question ("has the client come?"), else the finish question.
    bool arrival = true;
};
// A visit that may come to a question (booked, moved or in progress, not in the offline queue),
// with its start and end taken once, in milliseconds since the epoch.
struct QuestionCandidate {
    Booking booking;
    qint64 start = 0;
    qint64 end = 0;
};
// The candidates among the place's visits that start before `until`, by start; worked out once for
// a state of the store (and again once the time passes `until`).
QList<QuestionCandidate> questionCandidates(const AppStore& store, const BookingDays& days, const QDateTime& until);
// The candidates that have a question due at `now`, by start: the store's arrival and finish
// questions (AppStore::asksArrival, asksFinish) over the ends taken beforehand.
QList<Question> questionsOf(const QList<QuestionCandidate>& candidates, const QDateTime& now);

// A client's record at the place, as a request shows it.
struct HistoryLine {
    enum class Tone { accent, green, red };
    QString text;
    Tone tone = Tone::accent;
};
HistoryLine historyLine(const ClientHistory& history, bool russian);

// ---- the day list ----

// The one wording of a visit's state; a visit still in the offline queue is waiting to be sent.
QString statusTitle(const Booking& booking, bool russian);

struct QuickAction {
    enum class Colour { red, blue, green };
    BookingStatus target = BookingStatus::booked;
    Colour colour = Colour::blue;
    bool filled = true;

    bool operator==(const QuickAction&) const = default;
};
// The status steps a visit of today offers from an hour before its start: No-show (10 minutes
// after the start) and Arrived, Finish, Paid. None for a visit of the offline queue.
QList<QuickAction> quickActionsOf(const Booking& booking, const QDateTime& now);

// What a visit's row of the day list shows and says.
struct BookingRowText {
    QString start;
    QString end;
    QString name;
    QString title;
    // The master's first word (only when the row names the master).
    QString master;
    QString minutes;
    // money(price): only with a price above 0 at a known place.
    QString money;
    QString status;
    QString spoken;
};
// `showMaster`: no master filter is set.
BookingRowText bookingRowOf(const AppStore& store, const Booking& booking, bool showMaster, bool russian);

// A free row's visible names: each master's first word, joined by ", ".
QString shortNames(const QStringList& names);
QString freeRowSpoken(const DayWindow& window, bool russian);

// ---- the week ----

QDate mondayOf(const QDate& day);
// The strip's days: a week before today to three weeks after it.
QList<QDate> stripDates(const QDate& today);

// ---- staff now ----

struct StaffNow {
    enum class Kind { toPay, working, free, waiting };
    Worker worker;
    std::optional<Booking> current;
    std::optional<Booking> next;
    Kind kind = Kind::free;
    QString word;
    QString detail;
};
// One entry per member of `staff`, in order, from the day's visits (today's, by start).
QList<StaffNow> staffNowOf(const AppStore& store, const QList<Worker>& staff, const QList<Booking>& today,
                           const QDateTime& now, bool russian);
int busyCount(const QList<StaffNow>& staff);

// ---- branches ----

enum class BranchAction { hide, publish, close, remove, restore };
// The ⋮ menu of a branch: hide or publish; close and delete only for a branch that is not the home place.
QList<BranchAction> branchMenu(const Salon& branch, const std::optional<Salon>& home);
// The branches that may take a closing branch's staff: the home place first, then the others in order.
QList<Salon> closeTargets(const QList<Salon>& branches, const Salon& closing, const std::optional<Salon>& home);
// The network's closed places, for a director whose home place is in a network.
QList<Salon> archiveOf(const QList<Salon>& salons, const std::optional<Account>& account,
                       const std::optional<Salon>& home);

} // namespace schedule

/*
 * Turns lists of visits, free windows and staff into ready-to-show schedule data, with the current
 * time passed in by the caller. A list of visits is first bucketed by local day in BookingDays,
 * and each day is sorted the first time an ordered view of it is needed. Later steps lean on that
 * order: the staff summary takes the first matching visit, and the question list stops at the
 * first visit that has not started. Questions take two steps: questionCandidates makes the costly
 * pass over the store's visits, then questionsOf cheaply filters the result for a given moment.
 * Rows of the day list hold indices, so they are only meaningful beside the lists they were built
 * from.
 */
#include "screens/schedule/schedule_logic.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/values.h"
#include "screens/schedule/schedule_texts.h"

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace schedule {

namespace {

namespace t = txt::schedule;

// The time in local time (the records already are; converting again costs a zone look-up).
QDateTime local(const QDateTime& time)
{
    return time.timeSpec() == Qt::LocalTime ? time : time.toLocalTime();
}

// Stricter than BookingDays::on and countOn, which drop canceled visits only: a no-show is still
// listed there but does not count here.
bool counts(const Booking& b)
{
    return b.status != BookingStatus::canceled && b.status != BookingStatus::noShow;
}

} // namespace

bool isWide(int windowWidth) { return windowWidth >= wideWindow; }

bool mastersMode(const State& state, bool wide) { return wide && !state.week && !state.list; }

// "Anna Maria" gives "Anna"; a name that begins with a blank gives an empty string, because the
// section before the first blank is empty.
QString firstWord(const QString& name) { return name.section(u' ', 0, 0); }

bool ofMaster(const Booking& booking, const std::optional<QString>& master)
{
    // Both sides are optional, so a visit without a master matches only when no filter is set.
    return !master || booking.worker == master;
}

// ---- the visits by day ----

BookingDays::BookingDays(QList<Booking> bookings) : m_all(std::move(bookings))
{
    m_days.reserve(256);
    // Indices are appended in list order, and the stable sort in indicesOn relies on this to keep
    // visits with equal starts in that order.
    for (qsizetype i = 0; i < m_all.size(); ++i)
        m_days[local(m_all.at(i).startAt).date().toJulianDay()].indices.append(int(i));
}

// The first call for a day sorts its indices in place inside the mutable hash, so this const
// method can write. The reference returned points into that hash, which gets no new days after
// construction.
const QList<int>& BookingDays::indicesOn(const QDate& day) const
{
    // A shared empty list lets a day without visits return a reference too, and looking the day up
    // with find avoids adding an empty entry for it.
    static const QList<int> none;
    const auto found = m_days.find(day.toJulianDay());
    if (found == m_days.end())
        return none;
    Day& d = *found;
    if (!d.sorted) {
        // By the time of day, taken once; equal times keep the list's order.
        QList<std::pair<int, int>> keyed;
        keyed.reserve(d.indices.size());
        // The keys need only the time of day, since the visits in one bucket share the same local
        // date.
        for (const int i : std::as_const(d.indices))
            keyed.append({local(m_all.at(i).startAt).time().msecsSinceStartOfDay(), i});
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (qsizetype k = 0; k < keyed.size(); ++k)
            d.indices[k] = keyed.at(k).second;
        d.sorted = true;
    }
    return d.indices;
}

QList<Booking> BookingDays::on(const QDate& day, const std::optional<QString>& master) const
{
    QList<Booking> out;
    for (const int i : indicesOn(day)) {
        const Booking& b = m_all.at(i);
        if (b.status != BookingStatus::canceled && ofMaster(b, master))
            out.append(b);
    }
    return out;
}

// Order does not matter for a number, so this reads the bucket directly and never triggers the
// sort. The condition must stay the same as in on(), or the count and the list will disagree.
int BookingDays::countOn(const QDate& day, const std::optional<QString>& master) const
{
    int n = 0;
    const auto found = m_days.constFind(day.toJulianDay());
    if (found == m_days.constEnd())
        return 0;
    for (const int i : found->indices) {
        const Booking& b = m_all.at(i);
        if (b.status != BookingStatus::canceled && ofMaster(b, master))
            ++n;
    }
    return n;
}

QList<Booking> BookingDays::allOn(const QDate& day) const
{
    QList<Booking> out;
    for (const int i : indicesOn(day))
        out.append(m_all.at(i));
    return out;
}

void BookingDays::eachUpTo(const QDate& last, const std::function<void(const Booking&)>& visit) const
{
    const qint64 key = last.toJulianDay();
    // The hash has no day order, so a later day is skipped rather than ending the loop. The limit
    // is a whole day, inclusive; a caller that needs an exact time must check it itself, as
    // questionCandidates does.
    for (auto it = m_days.cbegin(); it != m_days.cend(); ++it) {
        if (it.key() > key)
            continue;
        for (const int i : it->indices)
            visit(m_all.at(i));
    }
}

// ---- requests ----

QList<Booking> requestsOf(const QList<Booking>& pending, const QString& placeId, const std::optional<QString>& master)
{
    QList<Booking> out;
    for (const Booking& b : pending) {
        if (b.providerId == placeId && ofMaster(b, master) && !isQueuedBookingId(b.id))
            out.append(b);
    }
    return out;
}

QList<std::pair<Salon, int>> otherBranchRequests(const QList<Booking>& pending, const QList<Salon>& branches,
                                                 const QString& ownId)
{
    QList<std::pair<Salon, int>> out;
    for (const Salon& s : branches) {
        if (s.id == ownId)
            continue;
        // One pass over the pending list per branch; branches with no requests are left out, and
        // the rest keep the order of the branch list.
        const int n = int(std::count_if(pending.begin(), pending.end(),
                                        [&](const Booking& b) { return b.providerId == s.id; }));
        if (n > 0)
            out.append({s, n});
    }
    return out;
}

// ---- windows and rows ----

QList<FreeWindow> windowsOf(const QList<FreeWindow>& windows, const std::optional<QString>& master)
{
    if (!master)
        return windows;
    QList<FreeWindow> out;
    for (const FreeWindow& w : windows) {
        // With a filter set, a window that carries no name is dropped.
        if (w.name == master)
            out.append(w);
    }
    return out;
}

QList<DayWindow> mergedWindows(const QList<FreeWindow>& windows, const std::optional<QString>& master)
{
    QList<DayWindow> out;
    for (const FreeWindow& w : windowsOf(windows, master)) {
        // Windows 10:00–11:00 Anna, 12:00–13:00 Anna and 10:00–11:00 Vera give two entries:
        // 10:00–11:00 with Anna and Vera, then 12:00–13:00 with Anna.
        const auto same = std::find_if(out.begin(), out.end(),
                                       [&](const DayWindow& d) { return d.start == w.start && d.end == w.end; });
        DayWindow& into = same != out.end() ? *same : out.emplaceBack(DayWindow{w.start, w.end, {}});
        // A window without a name still makes its entry, only with nothing added to the names.
        if (w.name && !w.name->isEmpty())
            into.names.append(*w.name);
    }
    return out;
}

QList<DayRow> dayRows(const QList<Booking>& bookings, const QList<DayWindow>& windows)
{
    QList<DayRow> rows;
    QList<QDateTime> starts;
    rows.reserve(bookings.size() + windows.size());
    for (qsizetype i = 0; i < bookings.size(); ++i)
        rows.append({DayRow::Kind::booking, int(i)});
    for (qsizetype i = 0; i < windows.size(); ++i)
        rows.append({DayRow::Kind::window, int(i)});
    // Keys from the local calendar fields, taken once: comparing local times converts each to UTC.
    QList<qint64> keys;
    keys.reserve(rows.size());
    for (const DayRow& r : std::as_const(rows)) {
        const QDateTime start =
            local(r.kind == DayRow::Kind::booking ? bookings.at(r.index).startAt : windows.at(r.index).start);
        // Day number times the milliseconds of a day, plus the time of day: 10:30 adds 37800000.
        // Including the date puts a start after midnight behind those of the evening before.
        keys.append(start.date().toJulianDay() * 86400000 + start.time().msecsSinceStartOfDay());
    }
    // Positions are sorted instead of the rows, because the comparison finds each key by the row's
    // original position.
    QList<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort by start: visits were put first, so they stay before windows at equal starts.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys.at(a) < keys.at(b); });
    QList<DayRow> out;
    out.reserve(rows.size());
    for (const int i : std::as_const(order))
        out.append(rows.at(i));
    return out;
}

QList<Booking> countedBookings(const QList<Booking>& dayBookings)
{
    QList<Booking> out;
    for (const Booking& b : dayBookings) {
        if (counts(b))
            out.append(b);
    }
    return out;
}

// The order of the checks decides. The board is tested before loading, so it can stay up during a
// load; a closed day with visits still gets the board or its rows, and only one without visits is
// a day off. The skeleton is left for a load with no rows to show yet.
Body bodyOf(const BodyFacts& f, bool boardBuilt)
{
    if (f.week)
        return Body::week;
    if (boardBuilt && f.mastersMode && (!f.closed || f.hasDayBookings))
        return Body::board;
    if (!f.loading || f.hasRows) {
        if (f.closed && !f.hasDayBookings)
            return Body::dayOff;
        return f.hasRows ? Body::rows : Body::empty;
    }
    return Body::skeleton;
}

int minutesFrom(const QDateTime& day, const QDateTime& t)
{
    const qint64 secs = startOfDay(day).secsTo(t);
    // Rounds down on both sides of midnight: 90 seconds after gives 1, 30 seconds before gives -1
    // and 61 seconds before gives -2. Plain division would turn the 30 seconds before into 0, the
    // same as midnight itself.
    return int(secs >= 0 ? secs / 60 : -((-secs + 59) / 60));
}

// ---- the calendar ----

QString CalendarKey::text() const
{
    return dateKey(day) + u'|' + (sync < 0 ? u"-"_s : QString::number(sync)) + u'|' + placeId;
}

CalendarKey calendarKey(const QString& placeId, const QDate& day, const std::optional<QDateTime>& lastSync)
{
    return CalendarKey{placeId, day, lastSync ? lastSync->toMSecsSinceEpoch() : -1};
}

bool calendarOutdated(const std::optional<CalendarKey>& shown, const CalendarKey& next)
{
    // The synchronisation time is left out on purpose of this comparison, so it is not the same as
    // comparing the keys with !=. With nothing shown yet the answer is true.
    return !shown || shown->day != next.day || shown->placeId != next.placeId;
}

// ---- questions and requests ----

QList<QuestionCandidate> questionCandidates(const AppStore& store, const BookingDays& days, const QDateTime& until)
{
    QList<QuestionCandidate> out;
    const qint64 last = until.toMSecsSinceEpoch();
    // The buckets are local days, so this gathers whole days up to the one holding `until`; the
    // exact limit is applied to each start below, and a start equal to `until` is left out.
    days.eachUpTo(local(until).date(), [&](const Booking& b) {
        if (b.status != BookingStatus::booked && b.status != BookingStatus::moved &&
            b.status != BookingStatus::inProgress)
            return;
        const qint64 start = b.startAt.toMSecsSinceEpoch();
        if (start < last && !isQueuedBookingId(b.id))
            out.append({b, start, store.endOf(b).toMSecsSinceEpoch()});
    });
    // Visits arrive in hash order, day by day, and questionsOf stops at the first future start, so
    // without this sort it would miss due questions.
    std::stable_sort(out.begin(), out.end(),
                     [](const QuestionCandidate& a, const QuestionCandidate& b) { return a.start < b.start; });
    return out;
}

QList<Question> questionsOf(const QList<QuestionCandidate>& candidates, const QDateTime& now)
{
    // A visit booked for 10:00–11:00 gets the arrival question from 10:00 until just before 13:00,
    // then drops out. One in progress gets the finish question from 11:00 with no upper limit.
    constexpr qint64 arrivalGraceMs = 2 * 3600 * 1000;
    const qint64 t = now.toMSecsSinceEpoch();
    QList<Question> out;
    for (const QuestionCandidate& c : candidates) {
        // In start order: none after this one has started yet, so none is asked about.
        if (c.start > t)
            break;
        const Booking& b = c.booking;
        // A postponed question is skipped, not a reason to stop, since later visits may still be
        // due. It returns at the very moment set in askAgainAt.
        if (b.askAgainAt && b.askAgainAt->toMSecsSinceEpoch() > t)
            continue;
        if (b.status == BookingStatus::inProgress) {
            if (c.end <= t)
                out.append({b, false});
        } else if (t < c.end + arrivalGraceMs) {
            out.append({b, true});
        }
    }
    return out;
}

HistoryLine historyLine(const ClientHistory& h, bool russian)
{
    HistoryLine line;
    // Text and tone are chosen separately: a total of 1 with one no-show reads as a new client yet
    // is red. With no no-shows, a total of 0 or 1 keeps the default accent tone.
    line.text = h.total <= 1 ? t::newClient(russian) : t::history(russian, h.total, h.completed, h.noShows);
    if (h.noShows >= 1)
        line.tone = HistoryLine::Tone::red;
    else if (h.total > 1)
        line.tone = HistoryLine::Tone::green;
    return line;
}

// ---- the day list ----

QString statusTitle(const Booking& booking, bool russian)
{
    return isQueuedBookingId(booking.id) ? queuedBookingText(russian) : statusText(booking.status, russian);
}

QList<QuickAction> quickActionsOf(const Booking& b, const QDateTime& now)
{
    // For a visit at 14:00 the actions begin at 13:00 exactly. For one at 00:30 they begin only at
    // midnight, because the day must match as well.
    if (isQueuedBookingId(b.id) || !sameDay(b.startAt, now) || b.startAt.addSecs(-3600) > now)
        return {};
    switch (b.status) {
    case BookingStatus::booked:
    case BookingStatus::moved: {
        QList<QuickAction> out;
        // Strictly later than ten minutes: for a 14:00 visit this is absent at 14:10:00 and
        // present a second later. It goes in first, so it precedes the arrival step.
        if (now > b.startAt.addSecs(10 * 60))
            out.append({BookingStatus::noShow, QuickAction::Colour::red, false});
        out.append({BookingStatus::inProgress, QuickAction::Colour::blue, true});
        return out;
    }
    case BookingStatus::inProgress: return {{BookingStatus::readyForPayment, QuickAction::Colour::blue, true}};
    case BookingStatus::readyForPayment: return {{BookingStatus::completed, QuickAction::Colour::green, true}};
    default: return {};
    }
}

BookingRowText bookingRowOf(const AppStore& store, const Booking& b, bool showMaster, bool russian)
{
    BookingRowText r;
    r.start = timeText(b.startAt);
    r.end = timeText(store.endOf(b));
    r.name = b.clientName;
    r.title = store.titleOf(b);
    const bool namesMaster = showMaster && b.worker && !b.worker->isEmpty();
    if (namesMaster)
        r.master = firstWord(*b.worker);
    r.minutes = t::minutes(russian, store.durationOf(b));
    const qint64 price = store.priceOf(b);
    // Without a known place or a positive price the money stays empty, and the spoken text then
    // skips it instead of leaving a gap between commas.
    if (price > 0 && store.salonById(b.providerId))
        r.money = money(price);
    r.status = statusTitle(b, russian);
    // The spoken line gives the master's full name where the visible row has only the first word,
    // and it leaves out the duration.
    QStringList parts{r.start + u'–' + r.end, r.name, r.title};
    if (namesMaster)
        parts.append(t::masterSpoken(russian, *b.worker));
    if (!r.money.isEmpty())
        parts.append(r.money);
    parts.append(r.status);
    r.spoken = parts.join(u", "_s);
    return r;
}

QString shortNames(const QStringList& names)
{
    // Equal first words are not merged: Anna Petrova and Anna Orlova give "Anna, Anna".
    QStringList words;
    for (const QString& n : names)
        words.append(firstWord(n));
    return words.join(u", "_s);
}

QString freeRowSpoken(const DayWindow& w, bool russian)
{
    QString text = t::freeFromTo(russian, timeText(w.start), timeText(w.end));
    if (!w.names.isEmpty())
        text += u", "_s + shortNames(w.names);
    return text;
}

// ---- the week ----

QDate mondayOf(const QDate& day) { return day.addDays(1 - day.dayOfWeek()); }

QList<QDate> stripDates(const QDate& today)
{
    QList<QDate> out;
    // Index 0 is today minus 7, index 7 is today and index 28 is today plus 21.
    for (int i = 0; i < stripDays; ++i)
        out.append(today.addDays(i - stripDaysBefore));
    return out;
}

// ---- staff now ----

QList<StaffNow> staffNowOf(const AppStore& store, const QList<Worker>& staff, const QList<Booking>& today,
                           const QDateTime& now, bool russian)
{
    // Each member's visits, in start order.
    QHash<QString, QList<int>> byMaster;
    // Visits are tied to staff by the master's name, which must match the worker's name exactly;
    // visits of names not in `staff` are ignored.
    for (qsizetype i = 0; i < today.size(); ++i) {
        if (today.at(i).worker && counts(today.at(i)))
            byMaster[*today.at(i).worker].append(int(i));
    }
    QList<StaffNow> out;
    for (const Worker& w : staff) {
        StaffNow s;
        s.worker = w;
        // The first match wins for both fields, so `today` must come in start order for `next` to
        // be the nearest visit.
        for (const int i : byMaster.value(w.name)) {
            const Booking& b = today.at(i);
            const bool running = b.status == BookingStatus::inProgress || b.status == BookingStatus::readyForPayment;
            const bool ahead = b.status == BookingStatus::booked || b.status == BookingStatus::moved ||
                               b.status == BookingStatus::pendingApproval;
            if (running && !s.current)
                s.current = b;
            // A visit not begun whose end has passed is ignored, while one whose start has passed
            // but not its end is kept; that case becomes waiting below.
            if (ahead && !s.next && store.endOf(b) > now)
                s.next = b;
        }
        // A running visit outranks whatever comes next, though `next` stays filled in the entry.
        if (s.current) {
            const Booking& c = *s.current;
            s.kind = c.status == BookingStatus::readyForPayment ? StaffNow::Kind::toPay : StaffNow::Kind::working;
            s.word = s.kind == StaffNow::Kind::toPay ? t::toPay(russian) : t::working(russian);
            // Never more than the visit's length: a visit run over reads "30 из 30 мин".
            const int length = store.durationOf(c);
            // Counts from the actual start when one is recorded, else from the planned one. A
            // 30-minute visit begun 47 minutes ago shows 30, and a start still ahead shows 0. The
            // inner clamp keeps the upper bound from falling below 0, which std::clamp requires.
            const qint64 elapsed = c.actualStartAt.value_or(c.startAt).secsTo(now) / 60;
            s.detail = t::progress(russian, c.clientName, store.titleOf(c),
                                   int(std::clamp<qint64>(elapsed, 0, std::clamp(length, 0, 999))), length);
        } else if (!s.next) {
            s.kind = StaffNow::Kind::free;
            s.word = t::freeWord(russian);
            s.detail = t::noMoreToday(russian);
        } else if (s.next->startAt > now) {
            s.kind = StaffNow::Kind::free;
            s.word = t::freeWord(russian);
            s.detail = t::nextAt(russian, s.next->clientName, timeText(s.next->startAt));
        } else {
            // The start has passed and the visit is not in progress: with a 10:00–10:30 visit
            // still booked at 10:12, the member is waiting for the client.
            s.kind = StaffNow::Kind::waiting;
            s.word = t::waiting(russian);
            s.detail = t::lateSince(russian, s.next->clientName, timeText(s.next->startAt));
        }
        out.append(s);
    }
    return out;
}

int busyCount(const QList<StaffNow>& staff)
{
    // A member whose client is about to pay counts as busy too, since `current` covers both
    // states.
    return int(std::count_if(staff.begin(), staff.end(), [](const StaffNow& s) { return s.current.has_value(); }));
}

// ---- branches ----

QList<BranchAction> branchMenu(const Salon& branch, const std::optional<Salon>& home)
{
    QList<BranchAction> out{branch.hidden ? BranchAction::publish : BranchAction::hide};
    // With no home place known, every branch gets close and remove. Restore is never part of this
    // menu.
    if (!home || home->id != branch.id)
        out << BranchAction::close << BranchAction::remove;
    return out;
}

QList<Salon> closeTargets(const QList<Salon>& branches, const Salon& closing, const std::optional<Salon>& home)
{
    QList<Salon> out;
    for (const Salon& s : branches) {
        // Checked before the home test, so closing the home place itself does not offer it as a
        // target.
        if (s.id == closing.id)
            continue;
        if (home && s.id == home->id)
            out.prepend(s);
        else
            out.append(s);
    }
    return out;
}

QList<Salon> archiveOf(const QList<Salon>& salons, const std::optional<Account>& account,
                       const std::optional<Salon>& home)
{
    QList<Salon> out;
    // The network check matters beyond the early exit: two places without a network compare equal
    // below, so a home outside any network would otherwise collect unrelated closed places.
    if (!account || account->role != SalonRole::director || !home || !home->networkId)
        return out;
    for (const Salon& s : salons) {
        if (s.networkId == home->networkId && s.closedAt)
            out.append(s);
    }
    return out;
}

} // namespace schedule

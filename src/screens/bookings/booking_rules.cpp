/*
 * Decides what a booking allows, and picks and orders visits, days and slots for the screens.
 * Where the time matters the caller passes it in, so one call works with a single moment
 * throughout. actionsFor() yields the actions in display order, and the functions next to it map
 * an action to its status, style, label and icon. mayActOn() answers the question that
 * ActionInput::mayAct carries. The list functions return positions or filtered copies and leave
 * their input alone.
 */
#include "screens/bookings/booking_rules.h"

#include "core/app_store.h"
#include "core/values.h"
#include "screens/bookings/bookings_texts.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace bookings {

bool isFinished(BookingStatus status)
{
    return status == BookingStatus::completed || status == BookingStatus::canceled || status == BookingStatus::noShow;
}

// For a 10:00 start, 10:10:00 is still too early and a millisecond later is enough.
bool noShowDue(const QDateTime& start, const QDateTime& now)
{
    return now > start.addSecs(noShowAfterSecs);
}

QList<Action> actionsFor(const ActionInput& in)
{
    // Finished and read-only bookings leave first, so a queued one that is also read-only does not
    // even offer its cancel. Client mode ignores mayAct.
    if (isFinished(in.status) || (in.workMode && !in.mayAct))
        return {};
    // Tested before the mode, so client and place get the same short list.
    if (in.queued)
        return {Action::cancel};
    if (!in.workMode) {
        // Once the visit has begun, the client can no longer move it.
        if (in.status == BookingStatus::inProgress || in.status == BookingStatus::readyForPayment)
            return {Action::cancel};
        return {Action::reschedule, Action::cancel};
    }
    switch (in.status) {
    case BookingStatus::pendingApproval:
        return {Action::confirm, Action::moveOrChange, Action::cancel};
    case BookingStatus::booked:
    case BookingStatus::moved:
    case BookingStatus::pendingMove: {
        QList<Action> out{Action::arrived};
        // A 10:00 visit at 10:15 gives arrived, noShow, moveOrChange, cancel; at 10:05 noShow is
        // left out and the rest keep their order.
        if (noShowDue(in.start, in.now))
            out.append(Action::noShow);
        out.append({Action::moveOrChange, Action::cancel});
        return out;
    }
    case BookingStatus::inProgress:
        return {Action::finish, Action::cancel};
    case BookingStatus::readyForPayment:
        return {Action::paid, Action::cancel};
    // The finished states have returned above; any other status without a case gets no buttons.
    default:
        return {};
    }
}

// With no default, a compiler can warn about an action that has no case; the last return serves
// values outside the enum.
std::optional<BookingStatus> statusSetBy(Action action)
{
    switch (action) {
    case Action::confirm: return BookingStatus::booked;
    case Action::arrived: return BookingStatus::inProgress;
    case Action::noShow: return BookingStatus::noShow;
    case Action::finish: return BookingStatus::readyForPayment;
    case Action::paid: return BookingStatus::completed;
    case Action::cancel: return BookingStatus::canceled;
    case Action::moveOrChange:
    case Action::reschedule: return std::nullopt;
    }
    return std::nullopt;
}

// No list from actionsFor() holds more than one of these four, so a booking has at most one
// primary button.
bool isPrimary(Action action)
{
    return action == Action::confirm || action == Action::arrived || action == Action::finish || action == Action::paid;
}

QString actionLabel(Action action)
{
    namespace t = txt::bookings;
    switch (action) {
    case Action::confirm: return t::confirm();
    case Action::arrived: return t::arrived();
    case Action::noShow: return t::noShow();
    case Action::moveOrChange: return t::moveOrChange();
    case Action::finish: return t::finish();
    case Action::paid: return t::paid();
    case Action::reschedule: return t::reschedule();
    case Action::cancel: return t::cancelBooking();
    }
    return {};
}

QString actionIcon(Action action)
{
    switch (action) {
    case Action::confirm:
    case Action::finish: return u"check"_s;
    case Action::arrived: return u"directions_walk"_s;
    case Action::noShow: return u"person_off_outlined"_s;
    case Action::moveOrChange:
    case Action::reschedule: return u"edit_calendar_outlined"_s;
    case Action::paid: return u"payments_outlined"_s;
    case Action::cancel: return u"close"_s;
    }
    return {};
}

bool mayActOn(const AppStore& store, const Booking& booking)
{
    if (!store.workMode())
        return false;
    const QList<Salon> places = store.branches();
    // Comes before the right is checked, so the right counts only for the user's own places.
    if (std::none_of(places.begin(), places.end(), [&](const Salon& s) { return s.id == booking.providerId; }))
        return false;
    if (store.can(u"bookings"_s))
        return true;
    // A master without the right acts on the visits made with him, named or by id.
    const std::optional<Worker> me = store.myWorker();
    // With no worker profile, or no master on the booking, the answer is no.
    return me && booking.worker && (*booking.worker == me->name || *booking.worker == me->id);
}

// ---- my bookings ----

bool samePositions(const QList<qsizetype>& a, const QList<qsizetype>& b)
{
    // The size goes first because this form of std::equal reads as many items from b as a has.
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin());
}

bool Split::operator==(const Split& other) const
{
    return next == other.next && samePositions(upcoming, other.upcoming) && samePositions(past, other.past);
}

// `ends` must be at least as long as `list`. Say it is 12:00 and 0 ended at 11:00, 1 starts at
// 14:00, 2 starts at 13:00 and 3, due at 15:00, is canceled: next is 2, upcoming is [1] and past
// is [3, 0].
Split splitBookings(const QList<Booking>& list, const QList<QDateTime>& ends, const QDateTime& now)
{
    Split out;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // A visit that has begun but not ended still counts as upcoming, so it can be the next
        // one.
        if (!isFinished(list.at(i).status) && ends.at(i) > now)
            out.upcoming.append(i);
        else
            out.past.append(i);
    }
    const auto startOf = [&](qsizetype i) { return list.at(i).startAt; };
    // Stable, so visits with the same start keep the order of the list.
    std::stable_sort(out.upcoming.begin(), out.upcoming.end(),
                     [&](qsizetype a, qsizetype b) { return startOf(a) < startOf(b); });
    std::stable_sort(out.past.begin(), out.past.end(), [&](qsizetype a, qsizetype b) { return startOf(a) > startOf(b); });
    // Only after the sort is the first one the earliest; taking it out keeps it from being listed
    // twice.
    if (!out.upcoming.isEmpty())
        out.next = out.upcoming.takeFirst();
    return out;
}

// ---- the reschedule sheet ----

QDate openingDay(const QDateTime& start, const QDateTime& now)
{
    return start > now ? start.date() : now.date();
}

QList<QDate> stripDays(const QDate& today)
{
    QList<QDate> out;
    out.reserve(stripLength);
    // From 15 January the last entry, i = 29, is 13 February.
    for (int i = 0; i < stripLength; ++i)
        out.append(today.addDays(i));
    return out;
}

QList<Slot> freeSlots(const QHash<QString, SlotsDay>& days, const QDate& day, const std::optional<QString>& worker,
                      const QDateTime& now)
{
    QList<Slot> out;
    const auto it = days.constFind(dateKey(day));
    // A day not in the hash gives the same empty list as a full day, so the caller has to tell the
    // two apart.
    if (it == days.constEnd())
        return out;
    for (const Slot& s : it->slots) {
        if (!s.available || s.startAt <= now)
            continue;
        // With master A chosen, a slot for B alone is skipped, while one for A and B or one with
        // an empty list stays.
        if (worker && !s.workers.isEmpty() && !s.workers.contains(*worker))
            continue;
        out.append(s);
    }
    return out;
}

QList<Worker> eligibleMasters(const AppStore& store, const Salon& salon, const Booking& booking)
{
    const QList<Service> services = store.servicesOf(booking);
    QList<Worker> out;
    for (const Worker& w : store.staffOf(salon)) {
        // Services match by exact title. all_of is true for an empty list, so a booking for which
        // the store returns no services makes the whole staff eligible.
        const bool doesAll = std::all_of(services.begin(), services.end(),
                                         [&](const Service& s) { return w.services.contains(s.title); });
        if (doesAll)
            out.append(w);
    }
    return out;
}

QString moveErrorText(const std::optional<QString>& code)
{
    // A missing code also differs from "offline", so it gives the taken-time text.
    return code == u"offline" ? txt::bookings::noConnection() : txt::bookings::timeTaken();
}

} // namespace bookings

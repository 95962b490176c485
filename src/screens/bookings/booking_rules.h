#pragma once

// The rules behind the booking detail, the reschedule sheet and my bookings: which actions a
// booking offers and what each sets, who may act on a booking as the place, the upcoming and
// past split of the client's visits, and the free times the sheet offers. Pure: the time is an
// argument.

#include "core/booking.h"
#include "core/salon.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class AppStore;

namespace bookings {

// The buttons under a booking's details, in the order they are shown.
enum class Action {
    confirm,      // a request becomes booked
    arrived,      // the visit starts
    noShow,       // the client did not come
    moveOrChange, // the place's reschedule sheet
    finish,       // the work is done: ready for payment
    paid,         // completed
    reschedule,   // the client's reschedule sheet
    cancel,
};

// What decides the list.
struct ActionInput {
    BookingStatus status = BookingStatus::booked;
    bool workMode = false;
    // Work mode: the user may act on the booking as its place (else the page is read-only).
    bool mayAct = false;
    // Still in the offline queue: only its cancel is offered.
    bool queued = false;
    QDateTime start;
    QDateTime now;
};

QList<Action> actionsFor(const ActionInput& in);
// The status an action sets; none for the two that open the reschedule sheet.
std::optional<BookingStatus> statusSetBy(Action action);
// A primary kit button; the others but the cancel (a red text button) are secondary ones.
bool isPrimary(Action action);
QString actionLabel(Action action);
QString actionIcon(Action action);
// "No-show" is offered strictly after the start plus ten minutes.
bool noShowDue(const QDateTime& start, const QDateTime& now);
inline constexpr qint64 noShowAfterSecs = 600;
// States in which a visit is over: no actions.
bool isFinished(BookingStatus status);

// The user may act on the booking as the place: it belongs to one of the user's places, and the
// user has the bookings right or is the booking's own master.
bool mayActOn(const AppStore& store, const Booking& booking);

// ---- my bookings ----

// Positions in the client's list: the next visit, the other upcoming ones earliest first, and
// the past ones latest first.
struct Split {
    std::optional<qsizetype> next;
    QList<qsizetype> upcoming;
    QList<qsizetype> past;

    bool operator==(const Split& other) const;
};
// Equal lists of positions (Qt 6.4 compares two empty lists of numbers through a null pointer).
bool samePositions(const QList<qsizetype>& a, const QList<qsizetype>& b);
// Upcoming: not completed, canceled or a no-show, and ending strictly after now. `ends` holds
// each booking's end (AppStore::endOf) at the same position.
Split splitBookings(const QList<Booking>& list, const QList<QDateTime>& ends, const QDateTime& now);

// ---- the reschedule sheet ----

// The day the sheet opens on: the booking's own day when it starts after now, else today.
QDate openingDay(const QDateTime& start, const QDateTime& now);
// The strip's days: today and the 29 calendar days after it.
QList<QDate> stripDays(const QDate& today);
inline constexpr int stripLength = 30;
// A day's free times: available, starting strictly after now, and free for the master when one is
// chosen (a slot naming no masters suits anyone). In the day's order.
QList<Slot> freeSlots(const QHash<QString, SlotsDay>& days, const QDate& day, const std::optional<QString>& worker,
                      const QDateTime& now);
// The place's staff who do every service of the booking, in the store's order.
QList<Worker> eligibleMasters(const AppStore& store, const Salon& salon, const Booking& booking);
// The sheet's error line after a failed move: no connection, else the taken time.
QString moveErrorText(const std::optional<QString>& code);

} // namespace bookings

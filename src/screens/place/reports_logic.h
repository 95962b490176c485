#pragma once

// The reports' figures over the bookings of one scope: revenue and its change against the period
// before, visits, clients, no-shows, the daily revenue, the masters' ranking and the most booked
// services. Pure functions over one `now`; whole som and whole percentages in integer arithmetic.

#include "core/booking.h"
#include "core/salon.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace reports {

// The periods the switch offers, in days.
inline constexpr int periods[] = {7, 30, 90};
inline constexpr int defaultPeriod = 30;

// part × 100 / whole to the nearest whole number, halves away from zero (whole > 0).
qint64 percent(qint64 part, qint64 whole);

// Which bookings count: those of the given places (every place when none is given), and of a
// user limited to own bookings only the visits with them, named or by id (none without a staff
// record). With all branches asked for and more than one branch, the branches; otherwise the
// branch in use.
struct Scope {
    QStringList places;
    bool limited = false;
    // The user's staff record, when limited.
    std::optional<Worker> limitedTo;
};
Scope scopeOf(const QString& currentPlace, const QStringList& branchIds, bool allBranches, bool limited,
              const std::optional<Worker>& me);

struct MasterRow {
    // None for visits without a master.
    std::optional<QString> name;
    qint64 revenue = 0;
    int visits = 0;
};

struct ServiceRow {
    // The services' titles joined by " + " (empty when none is known).
    QString title;
    int count = 0;
};

struct Figures {
    qint64 revenue = 0;
    qint64 previousRevenue = 0;
    // The change against the period before, in percent; none when that period earned nothing.
    std::optional<qint64> change;
    // Completed bookings of the period.
    int visits = 0;
    qint64 averageCheck = 0;
    // Distinct phones among all the period's bookings ("" is one client too).
    int clients = 0;
    // No-shows among completed and no-show bookings, in percent.
    qint64 noShowPercent = 0;
    // One amount per day, the oldest first and today last.
    QList<qint64> daily;
    // Completed visits by master, highest revenue first (ties in the order they first appear).
    QList<MasterRow> masters;
    // Bookings neither canceled nor no-show by combination of services, most first (ties as above).
    QList<ServiceRow> services;

    qint64 bestDay() const;
};

using PriceOf = std::function<qint64(const Booking&)>;
using TitleOf = std::function<QString(const Booking&)>;

// What the figures read of the bookings, worked out once for a state of the store and then
// counted for any period and scope: each booking's time, calendar day, state and price, and its
// place, client (phone digits), master and services (their joined titles) as numbers.
struct Facts {
    struct Row {
        qint64 at = 0;
        qint64 day = 0;
        BookingStatus status = BookingStatus::booked;
        qint64 price = 0;
        int place = 0;
        int client = 0;
        int master = -1;
        int services = 0;
    };
    QList<Row> rows;
    QStringList places;
    // The masters' names (a row without one has -1), the services' titles and the clients' count.
    QStringList masters;
    QStringList services;
    int clients = 0;
};
// Prices are asked only of completed bookings, titles once per combination of a place's services.
Facts factsOf(const QList<Booking>& bookings, const PriceOf& priceOf, const TitleOf& titleOf);

// The current window is (now − periodDays × 24 h, now]; the previous one the same length before it.
// A booking's day is its calendar day: today is the last entry of `daily`, and a booking that
// started periodDays calendar days back, later in the day than now, counts in the revenue but in
// no day.
Figures aggregate(const Facts& facts, const Scope& scope, int periodDays, const QDateTime& now);
// The same over a list of bookings, every one of them in scope.
Figures aggregate(const QList<Booking>& bookings, int periodDays, const QDateTime& now, const PriceOf& priceOf,
                  const TitleOf& titleOf);

// A day's bar in a chart `full` high: its share of the best day, at least 2.
int barHeight(qint64 amount, qint64 bestDay, int full);

} // namespace reports

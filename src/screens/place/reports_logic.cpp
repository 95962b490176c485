/*
 * Turns bookings into the figures of a report in two steps. factsOf does the part that depends on
 * neither period nor scope: it asks for prices and titles and replaces places, clients, masters
 * and services with small numbers. aggregate then makes one pass over those rows for a given
 * scope, period and moment, using the numbers as indexes into plain vectors. The same Facts can
 * therefore serve many periods and scopes, but must be built again when the bookings, prices or
 * titles change.
 */
#include "screens/place/reports_logic.h"

#include "core/values.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <vector>

namespace reports {

namespace {

constexpr qint64 dayMs = 24LL * 60 * 60 * 1000;
// Wide enough for a percentage of any amount.
__extension__ using Wide = __int128;

// The number of a key, the next one when new (then also added to `names`).
int numberOf(QHash<QString, int>& numbers, const QString& key, QStringList* names)
{
    // Numbers run from 0 without gaps, so a key's number is also its index in `names`; this holds
    // while nothing else appends to that list.
    auto it = numbers.find(key);
    if (it == numbers.end()) {
        it = numbers.insert(key, int(numbers.size()));
        if (names)
            names->append(key);
    }
    return *it;
}

} // namespace

// Rounds to the nearest whole, halves away from zero: 1 of 8 is 12 with remainder 4, and twice 4
// reaches 8, so 13; -1 of 8 gives -13. `whole` must be above zero, which the callers here check
// first.
qint64 percent(qint64 part, qint64 whole)
{
    const Wide n = Wide(part) * 100;
    const Wide d = whole;
    Wide q = n / d;
    const Wide r = n % d;
    if (2 * (r < 0 ? -r : r) >= d)
        q += n < 0 ? -1 : 1;
    return qint64(q);
}

Scope scopeOf(const QString& currentPlace, const QStringList& branchIds, bool allBranches, bool limited,
              const std::optional<Worker>& me)
{
    Scope scope;
    scope.places = allBranches && branchIds.size() > 1 ? branchIds : QStringList{currentPlace};
    scope.limited = limited;
    // A limited user without a record leaves limitedTo empty, and aggregate then keeps no rows.
    if (limited)
        scope.limitedTo = me;
    return scope;
}

qint64 Figures::bestDay() const
{
    qint64 best = 0;
    for (const qint64 amount : daily)
        best = std::max(best, amount);
    // Zero for an empty period, since the search starts from 0.
    return best;
}

Facts factsOf(const QList<Booking>& bookings, const PriceOf& priceOf, const TitleOf& titleOf)
{
    Facts facts;
    facts.rows.reserve(bookings.size());
    QHash<QString, int> places;
    QHash<QString, int> clients;
    clients.reserve(bookings.size());
    QHash<QString, int> masters;
    QHash<QString, int> titles;
    // Per place, its combinations of services by their ids.
    QList<QHash<QStringList, int>> combinations;
    for (const Booking& b : bookings) {
        Facts::Row row;
        row.at = b.startAt.toMSecsSinceEpoch();
        row.day = b.startAt.date().toJulianDay();
        row.status = b.status;
        // Only completed visits are priced, and aggregate reads the price of no other row.
        if (b.status == BookingStatus::completed)
            row.price = priceOf(b);
        const auto place = places.constFind(b.providerId);
        if (place == places.constEnd()) {
            row.place = int(facts.places.size());
            places.insert(b.providerId, row.place);
            facts.places.append(b.providerId);
            // Grows together with the list of places, so that a place's number is also the index
            // of its combinations.
            combinations.append(QHash<QStringList, int>());
        } else {
            row.place = *place;
        }
        // A client is the digits of the phone, so different spacing does not split one person;
        // bookings without a phone share one number.
        row.client = numberOf(clients, digitsOf(b.clientPhone), nullptr);
        if (b.worker && !b.worker->isEmpty())
            row.master = numberOf(masters, *b.worker, &facts.masters);
        // Spares a call of titleOf for a combination already met at this place. The cache is per
        // place because the title is asked for a booking, not for the ids alone.
        QHash<QStringList, int>& mine = combinations[row.place];
        const auto combination = mine.constFind(b.serviceIds);
        if (combination == mine.constEnd()) {
            // Combinations with the same titles are one entry, at this place or another.
            row.services = numberOf(titles, titleOf(b), &facts.services);
            mine.insert(b.serviceIds, row.services);
        } else {
            row.services = *combination;
        }
        facts.rows.append(row);
    }
    facts.clients = int(clients.size());
    return facts;
}

// Both periods exclude their start and include their end, so no booking falls into both. For 7
// days at noon on the 15th, the current one runs from after noon on the 8th, the previous one from
// after noon on the 1st; later bookings are left out.
Figures aggregate(const Facts& facts, const Scope& scope, int periodDays, const QDateTime& now)
{
    Figures f;
    f.daily = QList<qint64>(periodDays, 0);
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 windowStart = nowMs - periodDays * dayMs;
    const qint64 previousStart = windowStart - periodDays * dayMs;
    const qint64 today = now.date().toJulianDay();

    // What the scope keeps, by number.
    std::vector<char> placeIn(size_t(facts.places.size()), char(scope.places.isEmpty() ? 1 : 0));
    // An empty list of places in the scope means every place, which is why the flags then start at
    // 1.
    for (qsizetype p = 0; p < facts.places.size(); ++p)
        if (scope.places.contains(facts.places.at(p)))
            placeIn[size_t(p)] = 1;
    // A limited user without a staff record has no visits of his own.
    std::vector<char> masterIn(size_t(facts.masters.size()), char(scope.limited ? 0 : 1));
    if (scope.limited && scope.limitedTo) {
        // A booking's worker may match the staff record by name or by id.
        for (qsizetype m = 0; m < facts.masters.size(); ++m)
            masterIn[size_t(m)] =
                facts.masters.at(m) == scope.limitedTo->name || facts.masters.at(m) == scope.limitedTo->id;
    }
    std::vector<char> seen(size_t(facts.clients), 0);
    // The groups in the order their first booking comes; -1 until then (the last slot: no master).
    std::vector<int> masterGroup(size_t(facts.masters.size()) + 1, -1);
    std::vector<int> serviceGroup(size_t(facts.services.size()), -1);
    int noShows = 0;
    for (const Facts::Row& r : facts.rows) {
        if (!placeIn[size_t(r.place)] || (scope.limited && (r.master < 0 || !masterIn[size_t(r.master)])))
            continue;
        // The previous period gives only its revenue, for the comparison.
        if (r.at > previousStart && r.at <= windowStart) {
            if (r.status == BookingStatus::completed)
                f.previousRevenue += r.price;
            continue;
        }
        if (r.at <= windowStart || r.at > nowMs)
            continue;
        // Comes before the status is looked at, so a client whose bookings were all canceled or
        // missed still counts.
        if (!seen[size_t(r.client)]) {
            seen[size_t(r.client)] = 1;
            ++f.clients;
        }
        switch (r.status) {
        case BookingStatus::completed: {
            f.revenue += r.price;
            ++f.visits;
            // Calendar days, so a day that lost or gained an hour still counts as one.
            const qint64 index = periodDays - 1 - (today - r.day);
            // For 7 days today is index 6 and yesterday 5. At noon, a visit from the evening 7
            // days ago is still in the period but gets index -1: it counts in the revenue and in
            // no day.
            if (index >= 0 && index < periodDays)
                f.daily[index] += r.price;
            int& group = masterGroup[r.master < 0 ? size_t(facts.masters.size()) : size_t(r.master)];
            if (group < 0) {
                group = int(f.masters.size());
                MasterRow row;
                if (r.master >= 0)
                    row.name = facts.masters.at(r.master);
                f.masters.append(row);
            }
            f.masters[group].revenue += r.price;
            ++f.masters[group].visits;
            break;
        }
        case BookingStatus::noShow:
            ++noShows;
            // Goes on to the next booking, so missed and canceled ones stay out of the services;
            // the other statuses are counted there, completed or not.
            continue;
        case BookingStatus::canceled:
            continue;
        default:
            break;
        }
        int& group = serviceGroup[size_t(r.services)];
        if (group < 0) {
            group = int(f.services.size());
            f.services.append(ServiceRow{facts.services.at(r.services), 0});
        }
        ++f.services[group].count;
    }
    // Left unset without earlier revenue, as there is nothing to divide by. From 120 to 150 it is
    // 30 of 120, so 25.
    if (f.previousRevenue > 0)
        f.change = percent(f.revenue - f.previousRevenue, f.previousRevenue);
    // Canceled bookings are not in the base: 1 missed and 7 completed give 1 of 8, so 13.
    if (f.visits + noShows > 0)
        f.noShowPercent = percent(noShows, f.visits + noShows);
    // Whole division drops the fraction: 1000 over 3 visits is 333.
    if (f.visits > 0)
        f.averageCheck = f.revenue / f.visits;
    // Stable, so equal rows keep the order in which their first booking came.
    std::stable_sort(f.masters.begin(), f.masters.end(),
                     [](const MasterRow& a, const MasterRow& b) { return a.revenue > b.revenue; });
    std::stable_sort(f.services.begin(), f.services.end(),
                     [](const ServiceRow& a, const ServiceRow& b) { return a.count > b.count; });
    return f;
}

Figures aggregate(const QList<Booking>& bookings, int periodDays, const QDateTime& now, const PriceOf& priceOf,
                  const TitleOf& titleOf)
{
    return aggregate(factsOf(bookings, priceOf, titleOf), Scope{}, periodDays, now);
}

int barHeight(qint64 amount, qint64 bestDay, int full)
{
    // A bar is at least 2 high, so a day without revenue still shows; with a best day of 2000 and
    // a full height of 100, 500 gives 25. The divisor is at least 1 for a period without revenue.
    return int(std::max<qint64>(2, amount * full / std::max<qint64>(1, bestDay)));
}

} // namespace reports

/*
 * Works out report figures from a list of bookings, with prices and titles supplied by the
 * caller's callbacks. scopeBookings() chooses the bookings, and aggregate() goes through them
 * once, splitting them into two adjoining periods of equal length. The newer period gives the
 * figures; the older one gives only the revenue to compare with. barHeight() then scales one day's
 * amount against bestDay().
 */
#include "screens/workspace/reports_logic.h"

#include "core/values.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>

namespace reports {

namespace {

constexpr qint64 dayMs = 24LL * 60 * 60 * 1000;
// Wide enough for a percentage of any amount.
__extension__ using Wide = __int128;

// The index of a key's group, made at the end when new.
template <typename Row>
Row& groupOf(QList<Row>& rows, QHash<QString, qsizetype>& index, const QString& key)
{
    // The index holds positions, not pointers, because append() may move the rows. For the same
    // reason the returned reference holds only until the next append.
    auto it = index.find(key);
    if (it == index.end()) {
        it = index.insert(key, rows.size());
        rows.append(Row{});
    }
    return rows[*it];
}

} // namespace

// Rounds to the nearest whole, halves away from zero: 1 of 8 is 100 / 8 = 12 with 4 left, and 2 *
// 4 >= 8 makes it 13; -1 of 8 gives -13. The whole must be above zero, which the callers here test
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

QList<Booking> scopeBookings(const QList<Booking>& all, const QList<Booking>& currentBranch,
                             const QStringList& branchIds, bool allBranches, const std::optional<Worker>& limitedTo)
{
    // With fewer than two branches there is nothing to join, so the current branch's list is
    // returned as it is.
    if (!allBranches || branchIds.size() < 2)
        return currentBranch;
    const QSet<QString> ids(branchIds.begin(), branchIds.end());
    QList<Booking> out;
    for (const Booking& b : all) {
        if (!ids.contains(b.providerId))
            continue;
        // A booking may carry the worker's name or id, so either one matches. A booking without a
        // worker matches neither and is left out.
        if (limitedTo && b.worker != limitedTo->name && b.worker != limitedTo->id)
            continue;
        out.append(b);
    }
    return out;
}

qint64 Figures::bestDay() const
{
    qint64 best = 0;
    for (const qint64 amount : daily)
        best = std::max(best, amount);
    return best;
}

Figures aggregate(const QList<Booking>& scope, int periodDays, const QDateTime& now, const PriceOf& priceOf,
                  const TitleOf& titleOf)
{
    Figures f;
    f.daily = QList<qint64>(periodDays, 0);
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 windowStart = nowMs - periodDays * dayMs;
    const qint64 previousStart = windowStart - periodDays * dayMs;
    const QDate today = now.date();

    QSet<QString> phones;
    int noShows = 0;
    QHash<QString, qsizetype> masterIndex;
    qsizetype unnamed = -1;
    QHash<QString, qsizetype> serviceIndex;
    for (const Booking& b : scope) {
        const qint64 at = b.startAt.toMSecsSinceEpoch();
        // Both periods leave out their first instant and include their last, so a booking exactly
        // at windowStart belongs to the older one and none is counted twice.
        if (at > previousStart && at <= windowStart) {
            if (b.status == BookingStatus::completed)
                f.previousRevenue += priceOf(b);
            continue;
        }
        if (at <= windowStart || at > nowMs)
            continue;
        // Done before the status is looked at, so canceled bookings and no-shows count towards the
        // clients too.
        phones.insert(digitsOf(b.clientPhone));
        switch (b.status) {
        case BookingStatus::completed: {
            const qint64 price = priceOf(b);
            f.revenue += price;
            ++f.visits;
            // Calendar days, so a day that lost or gained an hour still counts as one.
            const qint64 index = periodDays - 1 - b.startAt.date().daysTo(today);
            // A 7-day window can touch eight dates. At 10:00 today, a booking from 18:00 a week
            // ago is inside it, yet its index is 7 - 1 - 7 = -1, so it adds to the revenue but to
            // no bar.
            if (index >= 0 && index < periodDays)
                f.daily[index] += price;
            MasterRow* master = nullptr;
            if (b.worker && !b.worker->isEmpty()) {
                master = &groupOf(f.masters, masterIndex, *b.worker);
                master->name = b.worker;
            } else {
                if (unnamed < 0) {
                    unnamed = f.masters.size();
                    f.masters.append(MasterRow{});
                }
                master = &f.masters[unnamed];
            }
            master->revenue += price;
            ++master->visits;
            break;
        }
        case BookingStatus::noShow:
            ++noShows;
            // This continue moves on to the next booking, so no-shows and canceled bookings never
            // reach the service count below.
            continue;
        case BookingStatus::canceled:
            continue;
        default:
            break;
        }
        const QString title = titleOf(b);
        ServiceRow& service = groupOf(f.services, serviceIndex, title);
        service.title = title;
        ++service.count;
    }
    f.clients = int(phones.size());
    if (f.previousRevenue > 0)
        f.change = percent(f.revenue - f.previousRevenue, f.previousRevenue);
    if (f.visits + noShows > 0)
        f.noShowPercent = percent(noShows, f.visits + noShows);
    if (f.visits > 0)
        f.averageCheck = f.revenue / f.visits;
    // Stable, so masters with equal revenue stay in the order they first appeared.
    std::stable_sort(f.masters.begin(), f.masters.end(),
                     [](const MasterRow& a, const MasterRow& b) { return a.revenue > b.revenue; });
    std::stable_sort(f.services.begin(), f.services.end(),
                     [](const ServiceRow& a, const ServiceRow& b) { return a.count > b.count; });
    return f;
}

int barHeight(qint64 amount, qint64 bestDay, int full)
{
    // An amount of 50 against a best day of 200 and a full height of 80 gives 20. The 2 keeps an
    // empty day visible, and the 1 avoids dividing by zero when no day earned anything.
    return int(std::max<qint64>(2, amount * full / std::max<qint64>(1, bestDay)));
}

} // namespace reports

// The team, the place's services and page, and payroll.

#include "core/app_store.h"

#include "core/app_store_ops.h"
#include "core/sums.h"
#include "core/values.h"

#include <QtCore/QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Carries out the writes on workers, services, salon pages and payroll, and computes the monthly
// pay lines that payouts start from. Each StoreOps coroutine checks the user's rights, remembers
// m_epoch, awaits the API, and touches the store afterwards only if the epoch is still the same.
// Most then reload through sync(); setWorkerRole patches m_workers and notifies instead.
// payrollLines, payoutOf and pay form one chain: lines are built from bookings, terms become an
// amount, and the amount is recorded under the same period key the lines look up. StaffOps and
// PayrollOps only forward to StoreOps.
QJsonValue idOrNull(const std::optional<Salon>& salon)
{
    return salon ? QJsonValue(salon->id) : QJsonValue(QJsonValue::Null);
}

} // namespace

// ---- staff ----

QCoro::Task<std::optional<QString>> StoreOps::addStaff(AppStore& store, QString name, QString phone,
                                                       QStringList services, 
                                                       std::optional<Salon> salon)
{
    if (!store.can(u"team"_s))
        co_return ops::forbidden();
    // Taken before the first suspension. A session change during the await moves m_epoch, and the
    // comparison afterwards then keeps this call from working on the next session's data.
    const quint64 epoch = store.m_epoch;
    // An explicitly given salon wins over the user's own; with neither, providerId goes out as
    // null.
    const std::optional<Salon> place = salon ? salon : store.ownSalon();
    const QJsonObject body{{u"name"_s, name},
                           {u"phone"_s, phone},
                           {u"services"_s, QJsonArray::fromStringList(services)},
                           {u"experience"_s, 0},
                           {u"providerId"_s, idOrNull(place)}};
    ops::Outcome o = co_await ops::attempt(store.m_api->createWorker(body));
    if (o.accepted() && epoch == store.m_epoch)
        co_await store.sync();
    // The answer reflects the createWorker call alone: sync() returns nothing, and syncLoop
    // swallows what a pass throws, so a failed reload does not turn an accepted change into an
    // error.
    co_return o.result(u"error"_s);
}

QCoro::Task<std::optional<QString>> StoreOps::deleteWorker(AppStore& store, QString workerId)
{
    if (!store.can(u"team"_s))
        co_return ops::forbidden();
    const quint64 epoch = store.m_epoch;
    ops::Outcome o = co_await ops::attempt(store.m_api->deleteWorker(workerId));
    if (o.accepted() && epoch == store.m_epoch)
        co_await store.sync();
    co_return o.result(u"error"_s);
}

QCoro::Task<bool> StoreOps::setWorkerRole(AppStore& store, QString workerId, SalonRole role)
{
    if (!store.can(u"team"_s))
        co_return false;
    const quint64 epoch = store.m_epoch;
    try {
        co_await store.m_api->setWorkerRole(workerId, wireName(role));
    } catch (...) {
        co_return false;
    }
    // The server has taken the role, so the answer is still true, but m_workers may now belong to
    // another session and is left alone.
    if (epoch != store.m_epoch)
        co_return true;
    // The non-const loop detaches m_workers from any list sharing its storage, so the next
    // applyRead can't recognise it as the same list by sharing alone.
    for (Worker& w : store.m_workers) {
        if (w.id == workerId)
            w.salonRole = role;
    }
    // No sync runs here, so without this call screens would not learn of the new role.
    store.notify(Change::staff);
    co_return true;
}

QCoro::Task<std::optional<QString>> StoreOps::moveWorker(AppStore& store, QString workerId, QString salonId)
{
    if (!store.can(u"team"_s))
        co_return ops::forbidden();
    const quint64 epoch = store.m_epoch;
    const QJsonObject body{{u"providerId"_s, salonId}};
    ops::Outcome o = co_await ops::attempt(store.m_api->updateWorker(workerId, body));
    if (o.accepted() && epoch == store.m_epoch)
        co_await store.sync();
    co_return o.result(u"error"_s);
}

QCoro::Task<bool> StoreOps::saveWorkerPhotos(AppStore& store, QString workerId, QStringList photos)
{
    // The team's photos, or the user's own works (the profile opens them for every master).
    const auto me = store.myWorker();
    // Without the team right, three things must hold: work mode is on, the user has a worker
    // record, and its id is the one being edited. The test of me comes before its dereference.
    if (!store.can(u"team"_s) && !(store.workMode() && me && me->id == workerId))
        co_return false;
    const quint64 epoch = store.m_epoch;
    const QJsonObject body{{u"photos"_s, QJsonArray::fromStringList(photos)}};
    try {
        co_await store.m_api->updateWorker(workerId, body);
    } catch (...) {
        co_return false;
    }
    if (epoch == store.m_epoch)
        co_await store.sync();
    co_return true;
}

// ---- services of the place ----

QList<Service> AppStore::catalogServicesNotInSalon() const
{
    // Services are matched by exact title, not id: a catalogue entry titled like one already
    // offered is left out even if their ids differ. Without an own salon the set stays empty and
    // the whole industry is returned.
    QSet<QString> offered;
    if (const auto own = ownSalon()) {
        for (const Service& s : own->services)
            offered.insert(s.title);
    }
    const QString industry = workIndustry().id;
    QList<Service> out;
    for (const Service& s : std::as_const(m_services)) {
        if (!offered.contains(s.title) && s.industry->id == industry)
            out.append(s);
    }
    return out;
}

QCoro::Task<bool> StoreOps::setSalonServices(AppStore& store, QList<Service> services)
{
    const auto own = store.ownSalon();
    if (!own || !store.can(u"services"_s))
        co_return false;
    const quint64 epoch = store.m_epoch;
    QStringList ids;
    for (const Service& s : services)
        ids.append(s.id);
    try {
        co_await store.m_api->setSalonServices(own->id, ids);
    } catch (...) {
        co_return false;
    }
    if (epoch == store.m_epoch)
        co_await store.sync();
    co_return true;
}

// Three routes: a draft without an id is created; one with an id is updated directly when the
// place has no network; inside a network the shared record and the place's own price are written
// by two separate calls.
QCoro::Task<bool> StoreOps::saveSalonService(AppStore& store, ServiceDraft service)
{
    if (!store.can(u"services"_s))
        co_return false;
    const quint64 epoch = store.m_epoch;
    const auto own = store.ownSalon();

    QJsonObject fields{{u"title"_s, service.title},
                       {u"duration"_s, service.duration},
                       {u"price"_s, QJsonValue(service.price)}};
    // Inserted after the base fields, so a rental entry under one of their keys would replace that
    // value.
    for (auto it = service.rental.constBegin(); it != service.rental.constEnd(); ++it)
        fields.insert(it.key(), it.value());

    try {
        if (!service.id) {
            QJsonObject body = fields;
            body.insert(u"providerId"_s, idOrNull(own));
            co_await store.m_api->createService(body);
        } else if (!own || !own->networkId) {
            co_await store.m_api->updateService(*service.id, fields);
        } else {
            // A network shares its services: the catalogue keeps its price and the place's own
            // price goes into the place's overrides, beside its other differing prices.
            const auto shared = store.m_catalogue.constFind(*service.id);
            // The shared price is sent back unchanged, so the other places keep theirs. A service
            // absent from the catalogue has no such price, and the draft's is used.
            const qint64 price = shared != store.m_catalogue.constEnd() ? shared->price : service.price;
            QJsonObject body{{u"title"_s, service.title},
                             {u"duration"_s, service.duration},
                             {u"price"_s, QJsonValue(price)}};
            for (auto it = service.rental.constBegin(); it != service.rental.constEnd(); ++it)
                body.insert(it.key(), it.value());
            QJsonObject overrides;
            // The overrides are rebuilt from the place's current prices. With a catalogue price of
            // 1000, a service at 1200 here gets an entry and one at 1000 gets none; a service the
            // catalogue lacks gets one too.
            for (const Service& s : own->services) {
                const auto catalogued = store.m_catalogue.constFind(s.id);
                if (catalogued == store.m_catalogue.constEnd() || catalogued->price != s.price)
                    overrides.insert(s.id, QJsonValue(s.price));
            }
            // Comes after the loop so the draft's price replaces the old one: a service at 1200
            // edited to 1500 is sent as 1500. The entry is written even when it equals the
            // catalogue price.
            overrides.insert(*service.id, QJsonValue(service.price));
            const QString ownId = own->id;
            co_await store.m_api->updateService(*service.id, body);
            // The place's price has not been sent yet, so the answer is false; going on would
            // write to the salon under a different session.
            if (epoch != store.m_epoch)
                co_return false;
            const QJsonObject salonBody{{u"priceOverrides"_s, overrides}};
            co_await store.m_api->updateSalon(ownId, salonBody);
        }
    } catch (...) {
        co_return false;
    }
    if (epoch == store.m_epoch)
        co_await store.sync();
    co_return true;
}

QCoro::Task<bool> StoreOps::saveSalonProfile(AppStore& store, QString placeId, QJsonObject fields)
{
    if (placeId.isEmpty() || !store.can(u"page"_s))
        co_return false;
    // Only one of the user's places, as they are now: an editor opened before a branch was closed
    // or left must not write to it, nor another place in its stead.
    const auto own = store.ownSalon();
    bool mine = own && own->id == placeId;
    for (const Salon& s : store.branches())
        mine = mine || s.id == placeId;
    if (!mine)
        co_return false;
    const quint64 epoch = store.m_epoch;
    try {
        co_await store.m_api->updateSalon(placeId, fields);
    } catch (...) {
        co_return false;
    }
    if (epoch == store.m_epoch)
        co_await store.sync();
    co_return true;
}

// ---- payroll ----

QString AppStore::payrollPeriod(const QDate& month)
{
    // June 2025 gives "2025-06", whatever the day. pay stores this string and payrollLines
    // compares with it, so both must go through here or saved payouts stop matching.
    return QStringLiteral("%1-%2").arg(month.year(), 4, 10, QLatin1Char('0')).arg(month.month(), 2, 10, QLatin1Char('0'));
}

QList<PayrollLine> AppStore::payrollLines(const QDate& month) const
{
    QList<PayrollLine> out;
    const auto own = ownSalon();
    if (!own)
        return out;
    // Without the payroll right a user sees no colleague's pay: only the own line, if any.
    QList<Worker> staff;
    if (limitedToOwnBookings() || !can(u"payroll"_s)) {
        if (const auto me = myWorker())
            staff.append(*me);
    } else {
        staff = salonStaff();
    }
    out.reserve(staff.size());
    // A visit counts for every member whose name or id it names.
    QHash<QString, QList<qsizetype>> byKey;
    // Indexes into out are kept under both name and id. Two members named Anna both get a visit
    // booked for "Anna". The id is skipped when it equals the name, since the same index twice
    // under one key would count each visit double.
    for (qsizetype i = 0; i < staff.size(); ++i) {
        PayrollLine line;
        line.worker = staff.at(i);
        out.append(line);
        byKey[staff.at(i).name].append(i);
        if (staff.at(i).id != staff.at(i).name)
            byKey[staff.at(i).id].append(i);
    }
    // The range is half-open: for June it runs from 1 June 00:00 up to, but not including, 1 July
    // 00:00, so a visit at that midnight counts for July only.
    const QDateTime from(QDate(month.year(), month.month(), 1), QTime(0, 0));
    const QDateTime to = from.addMonths(1);
    for (const Booking& b : salonBookings()) {
        if (b.status != BookingStatus::completed || !b.worker || b.startAt < from || b.startAt >= to)
            continue;
        const auto it = byKey.constFind(*b.worker);
        if (it == byKey.constEnd())
            continue;
        for (const qsizetype i : *it)
            out[i].bookings.append(b);
    }
    // The first saved payout of each member for the place and month.
    const QString period = payrollPeriod(month);
    // Holds pointers into m_payrolls, valid only while that list is unchanged; the matching record
    // is copied into its line below.
    QHash<QString, const Payroll*> saved;
    for (const Payroll& p : std::as_const(m_payrolls)) {
        if (p.workerId && p.providerId == own->id && p.period == period && !saved.contains(*p.workerId))
            saved.insert(*p.workerId, &p);
    }
    for (PayrollLine& line : out) {
        const Worker& w = line.worker;
        // Newest visit first; visits with the same start keep the order salonBookings() gave them.
        std::stable_sort(line.bookings.begin(), line.bookings.end(),
                         [](const Booking& a, const Booking& b) { return a.startAt > b.startAt; });
        for (const Booking& b : std::as_const(line.bookings))
            line.revenue = sums::add(line.revenue, priceOf(b));
        // Uses the worker's saved terms, while payoutOf uses those entered for the payout. With 40
        // percent, a fixed 5000 and revenue of 10000, due is 4000 + 5000 = 9000.
        line.due = sums::add(sums::percentOf(w.payPercent, line.revenue), w.payFixed);
        if (const Payroll* p = saved.value(w.id))
            line.payroll = *p;
    }
    // Must stay last: byKey refers to lines by position, so sorting before the bookings are handed
    // out would give visits to the wrong members.
    std::stable_sort(out.begin(), out.end(), [](const PayrollLine& a, const PayrollLine& b) { return a.revenue > b.revenue; });
    return out;
}

// With revenue 10000, 40 percent, fixed 5000, bonus 1000 and penalty 500: 9000, then 10000, then
// 9500. Clamping happens once at the end, so it acts on the final amount and not on a partial sum.
qint64 AppStore::payoutOf(qint64 revenue, const PayoutInput& input)
{
    qint64 payout = sums::add(input.fixed, sums::percentOf(input.percent, revenue));
    payout = sums::add(payout, input.bonus);
    payout = sums::sub(payout, input.penalty);
    return sums::clampPayout(payout);
}

QCoro::Task<std::optional<QString>> StoreOps::pay(AppStore& store, PayrollLine line, QDate month, PayoutInput input)
{
    if (!store.can(u"payroll"_s))
        co_return ops::forbidden();
    const quint64 epoch = store.m_epoch;
    const auto own = store.ownSalon();
    // Computed before any await from the revenue in the line passed in; visits completed since
    // that line was built are not included.
    const qint64 payout = store.payoutOf(line.revenue, input);

    // New pay terms are saved first; without them no payout is recorded.
    Worker current = line.worker;
    // The line may hold an older copy of the worker, so the terms are compared with the live list;
    // the line's copy serves only if the worker is no longer there.
    for (const Worker& w : std::as_const(store.m_workers)) {
        if (w.id == line.worker.id) {
            current = w;
            break;
        }
    }
    // Unchanged terms skip this call and go straight to recording the payout.
    if (input.percent != current.payPercent || input.fixed != current.payFixed) {
        const QJsonObject terms{{u"payPercent"_s, input.percent}, {u"payFixed"_s, QJsonValue(input.fixed)}};
        ops::Outcome o;
        try {
            co_await store.m_api->updateWorker(line.worker.id, terms);
            o = ops::Outcome::accept();
        } catch (const ApiError& e) {
            o = ops::Outcome::refuse(e);
        } catch (...) {
        }
        if (!o.accepted())
            co_return o.result(u"error"_s);
        // The terms are saved, but the session changed meanwhile: recording the payout now would
        // send it under the new one, so the call stops with nothing recorded.
        if (epoch != store.m_epoch)
            co_return ops::offline();
    }

    // Revenue, terms and corrections are stored beside the resulting payout, so the record still
    // explains its amount after the worker's terms change.
    const QJsonObject body{{u"providerId"_s, idOrNull(own)},
                           {u"workerId"_s, line.worker.id},
                           {u"workerName"_s, line.worker.name},
                           {u"period"_s, store.payrollPeriod(month)},
                           {u"revenue"_s, QJsonValue(line.revenue)},
                           {u"completedBookings"_s, int(line.bookings.size())},
                           {u"percent"_s, input.percent},
                           {u"fixed"_s, QJsonValue(input.fixed)},
                           {u"bonus"_s, QJsonValue(input.bonus)},
                           {u"penalty"_s, QJsonValue(input.penalty)},
                           {u"payout"_s, QJsonValue(payout)},
                           {u"comment"_s, input.comment},
                           {u"createdAt"_s, toUtcIso(store.m_clock->now())}};
    ops::Outcome o = co_await ops::attempt(store.m_api->createPayroll(body));
    // The payout is recorded: a failed synchronisation after it must not invite a second one.
    if (o.accepted() && epoch == store.m_epoch)
        co_await store.sync();
    co_return o.result(u"error"_s);
}

// Deletes only the payout record; terms that pay saved on the worker stay as they are. After the
// reload, payrollLines shows the next saved payout for that member and month, if there is one.
QCoro::Task<bool> StoreOps::cancelPayout(AppStore& store, QString payrollId)
{
    if (!store.can(u"payroll"_s))
        co_return false;
    const quint64 epoch = store.m_epoch;
    try {
        co_await store.m_api->deletePayroll(payrollId);
    } catch (...) {
        co_return false;
    }
    if (epoch == store.m_epoch)
        co_await store.sync();
    co_return true;
}

// ---- the staff facade ----

StaffOps AppStore::staffOps()
{
    // The facade works on this very store, so neither it nor a task started through it may outlive
    // the store.
    return StaffOps(*this);
}

// A plain function, not a coroutine: it moves the arguments into the StoreOps task and returns
// that. The task therefore holds no pointer to the facade, which may be a temporary that dies
// before the task finishes. The other forwards work the same way.
QCoro::Task<std::optional<QString>> StaffOps::addStaff(QString name, QString phone, QStringList services, std::optional<Salon> salon) const
{
    return StoreOps::addStaff(m_store, std::move(name), std::move(phone), std::move(services), std::move(salon));
}

QCoro::Task<std::optional<QString>> StaffOps::deleteWorker(QString workerId) const
{
    return StoreOps::deleteWorker(m_store, std::move(workerId));
}

QCoro::Task<bool> StaffOps::setWorkerRole(QString workerId, SalonRole role) const
{
    return StoreOps::setWorkerRole(m_store, std::move(workerId), role);
}

QCoro::Task<std::optional<QString>> StaffOps::moveWorker(QString workerId, QString salonId) const
{
    return StoreOps::moveWorker(m_store, std::move(workerId), std::move(salonId));
}

QCoro::Task<bool> StaffOps::saveWorkerPhotos(QString workerId, QStringList photos) const
{
    return StoreOps::saveWorkerPhotos(m_store, std::move(workerId), std::move(photos));
}

QCoro::Task<std::optional<QString>> StaffOps::openBranch(QString name) const
{
    return StoreOps::openBranch(m_store, std::move(name));
}

QCoro::Task<std::optional<QString>> StaffOps::closeBranch(Salon salon, Salon moveStaffTo) const
{
    return StoreOps::closeBranch(m_store, std::move(salon), std::move(moveStaffTo));
}

// Hiding, publishing, restoring and deleting share changeBranch and differ only in the
// BranchChange value; they report a CallError instead of a text.
QCoro::Task<std::optional<CallError>> StaffOps::hideBranch(QString branchId) const
{
    return StoreOps::changeBranch(m_store, std::move(branchId), BranchChange::hide);
}

QCoro::Task<std::optional<CallError>> StaffOps::publishBranch(QString branchId) const
{
    return StoreOps::changeBranch(m_store, std::move(branchId), BranchChange::publish);
}

QCoro::Task<std::optional<CallError>> StaffOps::restoreBranch(QString branchId) const
{
    return StoreOps::changeBranch(m_store, std::move(branchId), BranchChange::restore);
}

QCoro::Task<std::optional<CallError>> StaffOps::deleteBranch(QString branchId) const
{
    return StoreOps::changeBranch(m_store, std::move(branchId), BranchChange::remove);
}

// ---- the payroll facade ----

PayrollOps AppStore::payrollOps()
{
    return PayrollOps(*this);
}

// The line travels by value, so the revenue and visit count recorded are those the caller held,
// even if a sync replaces the store's lists meanwhile.
QCoro::Task<std::optional<QString>> PayrollOps::pay(PayrollLine line, QDate month, PayoutInput input) const
{
    return StoreOps::pay(m_store, std::move(line), month, std::move(input));
}

QCoro::Task<bool> PayrollOps::cancelPayout(QString payrollId) const
{
    return StoreOps::cancelPayout(m_store, std::move(payrollId));
}

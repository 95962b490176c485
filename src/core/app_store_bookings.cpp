// Booking views, free times, moves and status changes, and the business's requests and visit
// questions.

#include "core/app_store.h"

#include "core/app_store_ops.h"
#include "core/json_read.h"
#include "core/store_keys.h"
#include "core/values.h"

#include <QtCore/QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The most request ids remembered as seen. markRequestsSeen puts new ids in front and cuts at the
// end, so the ones stored longest go first.
constexpr qsizetype seenLimit = 500;
// The shortest visit durationOf reports, in minutes; endOf and the visit questions inherit it.
constexpr qint64 minimumMinutes = 15;

// Whether a phone's digits, as digitsOf gives them, equal `digits` (itself a digitsOf result),
// without building a string where the digits can be packed: the booking views ask it of every booking.
bool hasDigits(QStringView phone, QStringView digits)
{
    const std::optional<qint64> a = digitsKey(phone);
    const std::optional<qint64> b = digitsKey(digits);
    // Packed keys are compared only when both sides have one. If either cannot be packed, the
    // digits are compared as text.
    if (a && b)
        return *a == *b;
    return digitsOf(phone.toString()) == digits;
}

void earliestFirst(QList<Booking>& list)
{
    // The sort has to be stable: bookings with equal starts keep the store's order, which is how
    // myBookings picks the first part of a visit too.
    std::stable_sort(list.begin(), list.end(), [](const Booking& a, const Booking& b) { return a.startAt < b.startAt; });
}

} // namespace

// ---- views ----

bool AppStore::fresh(const DerivedBookings& derived) const
{
    // A derived list goes stale in two ways: the store's generation moves on, or the clock reaches
    // validUntil. The limit itself is already stale, so a list valid until 10:00 is rebuilt at
    // 10:00 sharp.
    return derived.generation == m_generation && (!derived.validUntil || m_clock->now() < *derived.validUntil);
}

// Gives the client one row per visit: single bookings under his phone, and of a grouped visit only
// its first part. The reference points into the cache and its contents change at the next rebuild,
// so copy the list before doing anything that alters the store.
const QList<Booking>& AppStore::myBookings() const
{
    if (fresh(m_myBookings))
        return m_myBookings.list;
    // Stamped before the early return below, so that an empty result is cached as well.
    m_myBookings.generation = m_generation;
    QList<Booking>& out = m_myBookings.list;
    out.clear();
    const QString mine = digitsOf(m_account ? m_account->phone : QString());
    // Without this, an account with no digits in its phone would match the bookings that have none
    // either.
    if (mine.isEmpty())
        return out;
    // The first part of each visit, as partsOf orders them: the earliest start, and of equal
    // starts the first in store order.
    QHash<QString, const Booking*> firstParts;
    for (const Booking& b : std::as_const(m_bookings)) {
        if (!b.groupId)
            continue;
        // The lookup inserts a null pointer for a group met for the first time, which the next
        // check relies on. The pointers stay good because m_bookings is not changed during this
        // method.
        const Booking*& first = firstParts[*b.groupId];
        if (!first || b.startAt < first->startAt)
            first = &b;
    }
    for (const Booking& b : std::as_const(m_bookings)) {
        if (!hasDigits(b.clientPhone, mine))
            continue;
        // Compared by address, not by id, so both loops must walk the same m_bookings. For parts
        // at 12:00, 10:00 and 10:00 the second one is kept.
        if (b.groupId && firstParts.value(*b.groupId) != &b)
            continue;
        out.append(b);
    }
    return out;
}

// The base for pendingRequests as well: the rights applied here decide which requests a limited
// master gets to see.
const QList<Booking>& AppStore::salonBookings() const
{
    if (fresh(m_salonBookings))
        return m_salonBookings.list;
    m_salonBookings.generation = m_generation;
    QList<Booking>& out = m_salonBookings.list;
    out.clear();
    const auto own = ownSalon();
    if (!own)
        return out;
    // A master without the bookings right sees the visits made with him, named or by id; a user
    // without the right who is no staff member sees none.
    std::optional<Worker> me;
    if (limitedToOwnBookings()) {
        me = myWorker();
        if (!me)
            return out;
    }
    const auto mine = [&](const Booking& b) {
        return b.providerId == own->id && (!me || b.worker == me->name || b.worker == me->id);
    };
    // Every booking of the store is the place's (one place, seen in full): the list is shared.
    if (std::all_of(m_bookings.cbegin(), m_bookings.cend(), mine)) {
        // Also taken when the store holds no bookings, as all_of is true of an empty list.
        out = m_bookings;
        return out;
    }
    for (const Booking& b : std::as_const(m_bookings)) {
        if (mine(b))
            out.append(b);
    }
    return out;
}

// Never returns an empty list, and the parts come earliest first, so callers may take the first
// one as the start of the visit.
QList<Booking> AppStore::partsOf(const Booking& booking) const
{
    if (!booking.groupId)
        return {booking};
    QList<Booking> out;
    for (const Booking& b : std::as_const(m_bookings)) {
        if (b.groupId == booking.groupId)
            out.append(b);
    }
    // The booking passed in may be a copy whose group is no longer in the store; it then stands
    // for the whole visit.
    if (out.isEmpty())
        out.append(booking);
    earliestFirst(out);
    return out;
}

// Returns a copy, so the result survives a sync that replaces m_bookings.
std::optional<Booking> AppStore::bookingById(const QString& id) const
{
    for (const Booking& b : std::as_const(m_bookings)) {
        if (b.id == id)
            return b;
    }
    return std::nullopt;
}

QString AppStore::titleOf(const Booking& booking) const
{
    QStringList titles;
    visitServicesOf(booking, [&titles](const Service& s) { titles.append(s.title); });
    return titles.join(u" + "_s);
}

// Joins the titles of all parts: a part "Cut + Wash" followed by a part "Nails" reads "Cut + Wash
// + Nails".
QString AppStore::visitTitleOf(const Booking& booking) const
{
    QStringList titles;
    for (const Booking& part : partsOf(booking))
        titles.append(titleOf(part));
    return titles.join(u" + "_s);
}

// A visit of one part gives its worker unchanged, possibly nullopt. With several parts only the
// first word of each name is used, without repeats and in order of start: "Ann Lee", "Bob Ray",
// "Ann Lee" give "Ann, Bob". If no part has a worker, the result is an empty string rather than
// nullopt.
std::optional<QString> AppStore::visitMastersOf(const Booking& booking) const
{
    const QList<Booking> parts = partsOf(booking);
    if (parts.size() < 2)
        return booking.worker;
    QStringList words;
    for (const Booking& part : parts) {
        const QString full = part.worker.value_or(QString());
        const QString first = full.section(u' ', 0, 0);
        if (!first.isEmpty() && !words.contains(first))
            words.append(first);
    }
    return words.join(u", "_s);
}

std::optional<Worker> AppStore::workerOf(const Booking& booking) const
{
    if (!booking.worker)
        return std::nullopt;
    return workerNamed(*booking.worker);
}

int AppStore::durationOf(const Booking& booking) const
{
    qint64 minutes = 0;
    visitServicesOf(booking, [&minutes, &booking](const Service& s) {
        // An hourly service lasts as long as was rented, or its minimum when no rental time is
        // set; others have a fixed duration. A rental of 90 minutes with a 30-minute service makes
        // 120.
        minutes += s.hourly ? booking.rentalMinutes.value_or(s.minMinutes) : s.duration;
    });
    // Summed in 64 bits and clamped before the cast, so the int cannot overflow. A total of 10, or
    // a booking with no services, becomes 15.
    return int(std::clamp<qint64>(minutes, minimumMinutes, std::numeric_limits<int>::max()));
}

QDateTime AppStore::endOf(const Booking& booking) const
{
    // Widened before the multiplication, since the longest duration times 60 does not fit an int.
    return booking.startAt.addSecs(qint64(durationOf(booking)) * 60);
}

// The first source that applies wins: the amount actually paid, then the final price of a
// confirmed promo, then the sum over the services.
qint64 AppStore::priceOf(const Booking& booking) const
{
    if (booking.paidAmount)
        return *booking.paidAmount;
    if (booking.promo && booking.promo->value("status"_L1) == u"confirmed"_s) {
        const QJsonValue final = booking.promo->value("finalPrice"_L1);
        // Rounded to a whole amount, so 1250.5 becomes 1251. A final price that is no number is
        // ignored and the services are summed.
        if (final.isDouble())
            return jr::truncateNumber(std::round(final.toDouble()));
    }
    qint64 sum = 0;
    visitServicesOf(booking, [&sum, &booking](const Service& s) { sum += s.priceFor(booking.rentalMinutes); });
    return sum;
}

ClientHistory AppStore::clientHistory(const QString& phone, const QString& salonId) const
{
    const QString digits = digitsOf(phone);
    // Left before the cache is touched: a phone without digits identifies no client.
    if (digits.isEmpty())
        return {};
    // Every client of the place is counted in one pass, kept for the generation: a list of
    // requests asks for many of them at once.
    if (m_histories.generation != m_generation || m_histories.placeId != salonId) {
        m_histories.generation = m_generation;
        m_histories.placeId = salonId;
        m_histories.byKey.clear();
        m_histories.byDigits.clear();
        // The place itself is always counted; the other salons are added only when it is known and
        // belongs to a network, so a client's history spans all its branches.
        QStringList places{salonId};
        if (const auto place = salonById(salonId); place && place->networkId) {
            for (const Salon& s : std::as_const(m_salons)) {
                if (s.networkId == place->networkId && s.id != salonId)
                    places.append(s.id);
            }
        }
        for (const Booking& b : std::as_const(m_bookings)) {
            if (!places.contains(b.providerId))
                continue;
            ClientHistory* h = nullptr;
            // A phone goes into byKey when its digits can be packed and into byDigits otherwise.
            // The lookup at the end chooses the same way; if the two differed, clients would seem
            // to have no history.
            if (const auto key = digitsKey(b.clientPhone))
                h = &m_histories.byKey[*key];
            else if (const QString client = digitsOf(b.clientPhone); !client.isEmpty())
                h = &m_histories.byDigits[client];
            if (!h)
                continue;
            // Counts bookings of every status, while the other counters take only their own: two
            // completed, one canceled and one booked give a total of 4.
            ++h->total;
            switch (b.status) {
            case BookingStatus::completed:
                ++h->completed;
                // Bookings may stand in any order, so the latest start is searched for.
                if (!h->lastVisit || b.startAt > *h->lastVisit)
                    h->lastVisit = b.startAt;
                break;
            case BookingStatus::noShow: ++h->noShows; break;
            case BookingStatus::canceled: ++h->canceled; break;
            default: break;
            }
        }
    }
    // value() gives an empty history for an unknown client and adds nothing to the cache.
    if (const auto key = digitsKey(phone))
        return m_histories.byKey.value(*key);
    return m_histories.byDigits.value(digits);
}

// ---- free times and changes ----

QCoro::Task<std::optional<QList<SlotsDay>>> StoreOps::loadSlots(AppStore& store, Salon salon, QList<Service> services,
                                                                std::optional<int> minutes, bool together)
{
    // The result is all or nothing: a failed request or a single element that is no object gives
    // nullopt, while an empty reply gives an empty list. Callers can thus tell "no days" from
    // "could not load".
    QStringList ids;
    for (const Service& s : services)
        ids.append(s.id);
    try {
        const QJsonArray reply =
            co_await store.m_api->slots(salon.id, ids, store.m_clock->now().date(), minutes, together);
        // Built after the wait, so the days are read with the industries and the time as they are
        // when the reply arrives.
        const ReadContext ctx{store.m_industries, store.m_clock->now()};
        QList<SlotsDay> days;
        for (const QJsonValue& v : reply) {
            if (!v.isObject())
                co_return std::nullopt;
            days.append(SlotsDay::fromJson(v.toObject(), ctx));
        }
        co_return days;
    } catch (...) {
    }
    co_return std::nullopt;
}

// Nothing is changed locally before the server accepts; the new time shows after the sync.
QCoro::Task<RescheduleResult> StoreOps::reschedule(AppStore& store, QString bookingId, QDateTime time,
                                                   std::optional<QString> worker)
{
    const quint64 epoch = store.m_epoch;
    // A move made in work mode takes effect as moved, while one made by a client goes back to
    // waiting for approval.
    const BookingStatus status = store.workMode() ? BookingStatus::moved : BookingStatus::pendingApproval;
    // With no worker given the key is still sent, as an explicit null.
    const QJsonObject body{{u"startAt"_s, toUtcIso(time)},
                           {u"worker"_s, worker ? QJsonValue(*worker) : QJsonValue(QJsonValue::Null)},
                           {u"status"_s, wireName(status)}};
    ops::Outcome o = co_await ops::attempt(store.m_api->updateBooking(bookingId, body));
    if (o.refused())
        co_return RescheduleResult{false, o.code};
    if (!o.accepted())
        co_return RescheduleResult{false, ops::offline()};
    // Under another session the move still counts as a success, but this store has nothing to note
    // or fetch for it.
    if (epoch == store.m_epoch) {
        // Noted before the sync, which may bring this very change back.
        store.noteOwnChange(bookingId, status);
        co_await store.sync();
    }
    co_return RescheduleResult{true, std::nullopt};
}

namespace {

StatusOutcome outcomeOf(StatusOutcome::Kind kind, std::optional<QString> code = std::nullopt)
{
    return StatusOutcome{kind, std::move(code)};
}

} // namespace

// Shows the new status at once, then sends it and settles by the outcome. Accepted ends as done;
// refused for good ends as refused, after a sync. Anything else is put into the offline queue, and
// only when that fails too is the booking set back and notSaved returned.
QCoro::Task<StatusOutcome> StoreOps::setStatus(AppStore& store, QString bookingId, BookingStatus status)
{
    using Kind = StatusOutcome::Kind;
    // A booking still in the offline queue changes there; the server does not know it yet.
    if (isQueuedBookingId(bookingId)) {
        // Changed only when the queue could be written: canceled drops the booking, another
        // status is written into it.
        const bool changed = store.changeQueuedBooking(bookingId, status) && [&] {
            const std::optional<Booking> b = store.bookingById(bookingId);
            return status == BookingStatus::canceled ? !b : b && b->status == status;
        }();
        co_return outcomeOf(changed ? Kind::done : Kind::notSaved);
    }
    const auto it = std::find_if(store.m_bookings.begin(), store.m_bookings.end(),
                                 [&](const Booking& b) { return b.id == bookingId; });
    if (it == store.m_bookings.end())
        co_return outcomeOf(Kind::notSaved);
    const quint64 epoch = store.m_epoch;
    const QDateTime now = store.m_clock->now();
    QJsonObject body{{u"status"_s, wireName(status)}};
    // This reference points into m_bookings and may be used only up to the first co_await: a sync
    // during the wait can replace the list. That is why the rollback at the end searches by id
    // again.
    Booking& booking = *it;
    // Copied before the switch below alters anything, for the rollback.
    const Booking before = booking;
    switch (status) {
    case BookingStatus::inProgress:
        booking.actualStartAt = now;
        body.insert(u"actualStartAt"_s, toUtcIso(now));
        break;
    case BookingStatus::readyForPayment:
        // A visit that was never marked as started gets the present as its start too: closed at
        // 14:00, it begins and ends at 14:00.
        if (!booking.actualStartAt)
            booking.actualStartAt = now;
        booking.actualEndAt = now;
        body.insert(u"actualStartAt"_s, toUtcIso(*booking.actualStartAt));
        body.insert(u"actualEndAt"_s, toUtcIso(now));
        break;
    case BookingStatus::completed:
        // Completion fixes the price. Once paidAmount is set, priceOf returns it, and later
        // changes to the services or the promo no longer move it.
        if (!booking.paidAmount)
            booking.paidAmount = store.priceOf(booking);
        body.insert(u"paidAmount"_s, QJsonValue(*booking.paidAmount));
        // The end recorded at readyForPayment is kept; a visit completed directly sends the
        // present time.
        body.insert(u"actualEndAt"_s, toUtcIso(booking.actualEndAt.value_or(now)));
        break;
    default:
        break;
    }
    booking.status = status;
    store.notify(Change::bookings);

    // The action's id is the request's idempotency key, also when it is queued and sent again.
    const QString actionId = u"status-"_s + QString::number(store.m_clock->uniqueMicros());
    QCoro::Task<ops::Outcome> sending = ops::attempt(store.m_api->updateBooking(bookingId, body, actionId));
    ops::Outcome o = co_await std::move(sending);
    if (epoch != store.m_epoch) {
        // Another session: its state is none of this change's business.
        if (o.accepted())
            co_return outcomeOf(Kind::done);
        // Not queued even when the sending failed, since the action would land in the queue of a
        // session it does not belong to.
        co_return o.refusedForGood() ? outcomeOf(Kind::refused, o.code) : outcomeOf(Kind::notSaved);
    }
    if (o.accepted())
        store.noteOwnChange(bookingId, status);
    if (o.accepted() || o.refusedForGood()) {
        // A refusal: the server's state replaces the local change.
        co_await store.sync();
        co_return o.accepted() ? outcomeOf(Kind::done) : outcomeOf(Kind::refused, o.code);
    }
    // The queued body is the one already sent, so a later attempt reports the times of the user's
    // action and not those of the resend.
    if (store.queueAction(QJsonObject{{u"kind"_s, u"status"_s},
                                      {u"id"_s, actionId},
                                      {u"bookingId"_s, bookingId},
                                      {u"body"_s, body}}))
        co_return outcomeOf(Kind::queued);
    // Neither sent nor queued: the booking shows what it was.
    for (Booking& b : store.m_bookings) {
        if (b.id == bookingId) {
            // Only the four fields this method may have set are restored; whatever else changed
            // during the wait stays.
            b.status = before.status;
            b.actualStartAt = before.actualStartAt;
            b.actualEndAt = before.actualEndAt;
            b.paidAmount = before.paidAmount;
        }
    }
    store.notify(Change::bookings);
    co_return outcomeOf(Kind::notSaved);
}

// ---- requests ----

const QList<Booking>& AppStore::pendingRequests() const
{
    if (fresh(m_pendingRequests))
        return m_pendingRequests.list;
    QList<Booking> source;
    const QList<Salon> all = branches();
    // The network's requests reach a director who may read the bookings.
    if (m_account && m_account->role == SalonRole::director && all.size() > 1 && !limitedToOwnBookings()) {
        QSet<QString> ids;
        for (const Salon& s : all)
            ids.insert(s.id);
        for (const Booking& b : std::as_const(m_bookings)) {
            if (ids.contains(b.providerId))
                source.append(b);
        }
    } else {
        // Others get the requests of the current place, already narrowed by salonBookings for a
        // master without the bookings right.
        source = salonBookings();
    }
    const QDateTime now = m_clock->now();
    QList<Booking> out;
    for (const Booking& b : std::as_const(source)) {
        // A request whose start has passed can no longer be answered in time and drops out, which
        // makes the list depend on the clock.
        if (b.status == BookingStatus::pendingApproval && b.startAt > now)
            out.append(b);
    }
    earliestFirst(out);
    m_pendingRequests.generation = m_generation;
    // By time alone the list first changes when its earliest request starts: with requests at
    // 10:00 and 12:00 it holds until 10:00. An empty list needs no limit, as passing time only
    // removes requests.
    m_pendingRequests.validUntil = out.isEmpty() ? std::nullopt : std::optional(out.first().startAt);
    m_pendingRequests.list = std::move(out);
    return m_pendingRequests.list;
}

std::optional<QDateTime> AppStore::requestsSnoozedUntil() const
{
    if (!m_requestsSnoozedUntil)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*m_requestsSnoozedUntil).toLocalTime();
}

bool AppStore::requestsSnoozed() const
{
    const auto until = requestsSnoozedUntil();
    // A snooze that has run out needs no clearing; the comparison with the clock ends it.
    return until && *until > m_clock->now();
}

// All or nothing: one unseen request among three returns all three, and if each was seen the list
// is empty.
QList<Booking> AppStore::unseenRequests() const
{
    if (!workMode() || requestsSnoozed())
        return {};
    const QList<Booking> pending = pendingRequests();
    for (const Booking& b : pending) {
        if (!m_requestsSeen.contains(b.id))
            return pending;
    }
    return {};
}

void AppStore::markRequestsSeen()
{
    // A copy, because setChosenBranch below may cause the cached list to be rebuilt.
    const QList<Booking> before = pendingRequests();
    if (!before.isEmpty()) {
        const auto own = ownSalon();
        const bool anyOwn = own && std::any_of(before.begin(), before.end(),
                                               [&](const Booking& b) { return b.providerId == own->id; });
        if (!anyOwn) {
            for (const Salon& s : branches()) {
                // When none of the requests is for the current place, the branch of the earliest
                // one is chosen, so the user lands where that request is.
                if (s.id == before.first().providerId) {
                    setChosenBranch(s.id);
                    break;
                }
            }
        }
    }
    const QStringList stored = m_requestsSeen;
    // Asked again, since the choice of branch above can change which requests are visible.
    const QList<Booking> pending = pendingRequests();
    QStringList seen;
    // Walked from the latest start to the earliest, and the new ids go before the stored ones:
    // requests A at 10:00 and B at 12:00 with C already stored give B, A, C.
    for (auto it = pending.crbegin(); it != pending.crend(); ++it) {
        if (!stored.contains(it->id) && !seen.contains(it->id))
            seen.append(it->id);
    }
    seen.append(stored);
    if (seen.size() > seenLimit)
        seen.resize(seenLimit);
    m_requestsSeen = seen;
    // Seeing the requests also ends a snooze, so the value in memory, the preference and the timer
    // are cleared together; a preference left behind would still hold the old time.
    m_requestsSnoozedUntil.reset();
    m_prefs->setTextList(Keys::requestsSeen, seen);
    m_prefs->remove(Keys::requestsSnoozedUntil);
    if (m_snoozeTimer)
        m_snoozeTimer->stop();
    notify(Change::bookings | Change::rights);
}

void AppStore::snoozeRequests(int minutes)
{
    // Widened first, so that a large number of minutes does not overflow int: 15 minutes are
    // 900000 ms.
    const qint64 ms = qint64(minutes) * 60 * 1000;
    m_requestsSnoozedUntil = m_clock->now().toMSecsSinceEpoch() + ms;
    // Forgetting what was seen is what brings the requests back: when the snooze ends, whatever is
    // still pending counts as unseen.
    m_requestsSeen.clear();
    m_prefs->setWhole(Keys::requestsSnoozedUntil, *m_requestsSnoozedUntil);
    m_prefs->remove(Keys::requestsSeen);
    if (!m_snoozeTimer) {
        // Created once and reused, so the timeout is connected a single time and each snooze ends
        // with one notification. The timer only prompts a redraw; whether the snooze is over is
        // decided by the clock.
        m_snoozeTimer = m_clock->createTimer();
        m_snoozeTimer->setSingleShot(true);
        connect(m_snoozeTimer.get(), &ClockTimer::timeout, this, [this] { notify(Change::bookings); });
    }
    m_snoozeTimer->stop();
    // A disposed store starts no timer. A negative number of minutes is raised to a delay of 0.
    if (!m_disposed)
        m_snoozeTimer->start(std::chrono::milliseconds(std::max<qint64>(ms, 0)));
    notify(Change::bookings);
}

// ---- visit questions ----

namespace {

// A booking never postponed is due at once, and a postponed one from the very moment of
// askAgainAt.
bool askIsDue(const Booking& b, const QDateTime& now)
{
    return !b.askAgainAt || *b.askAgainAt <= now;
}

} // namespace

// Asked from the start until two hours after the planned end: a 60-minute visit at 10:00 is asked
// about from 10:00 until just before 13:00.
bool AppStore::asksArrival(const Booking& booking) const
{
    const QDateTime now = m_clock->now();
    return (booking.status == BookingStatus::booked || booking.status == BookingStatus::moved) &&
           booking.startAt <= now && now < endOf(booking).addSecs(2 * 3600) && askIsDue(booking, now);
}

// Unlike the arrival question this has no closing time: a visit in progress stays in question from
// its planned end until its status changes or the question is postponed.
bool AppStore::asksFinish(const Booking& booking) const
{
    const QDateTime now = m_clock->now();
    return booking.status == BookingStatus::inProgress && endOf(booking) <= now && askIsDue(booking, now);
}

// True means the server took the answer, even if the session changed meanwhile and no sync
// follows. Nothing is altered locally.
QCoro::Task<bool> StoreOps::postponeVisitQuestion(AppStore& store, QString bookingId, bool late)
{
    const quint64 epoch = store.m_epoch;
    const QJsonObject body{{u"remind"_s, late ? u"late"_s : u"working"_s}};
    try {
        co_await store.m_api->updateBooking(bookingId, body);
    } catch (...) {
        co_return false;
    }
    if (epoch == store.m_epoch)
        co_await store.sync();
    co_return true;
}

// The reply goes to the caller as it came and is not kept in the store, so no session check is
// needed; any failure gives nullopt.
QCoro::Task<std::optional<QJsonObject>> StoreOps::loadDayCalendar(AppStore& store, QString salonId, QDate day)
{
    try {
        const QJsonObject reply = co_await store.m_api->dayCalendar(salonId, day);
        co_return reply;
    } catch (...) {
    }
    co_return std::nullopt;
}

// ---- promo codes ----

QCoro::Task<PromoQuote> StoreOps::quotePromo(AppStore& store, QString code, QString providerId, qint64 amount)
{
    const QJsonObject body{{u"kind"_s, u"booking"_s},
                           {u"code"_s, code},
                           {u"providerId"_s, providerId},
                           {u"amount"_s, QJsonValue(amount)}};
    PromoQuote quote;
    // The exception is carried out of the handler so that CallError::of can turn it into the error
    // the caller gets.
    std::exception_ptr failure;
    QJsonValue reply;
    try {
        reply = co_await store.m_api->v2("POST", ApiPath(u"/promo/quote"), body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        quote.error = CallError::of(failure);
        co_return quote;
    }
    // toObject() of a reply that is no object gives an empty one, so this line is harmless before
    // the check below.
    const QJsonValue discount = reply.toObject().value("discount"_L1);
    if (!reply.isObject() || !discount.isDouble()) {
        quote.error = CallError::noConnection();
        co_return quote;
    }
    // Only the discount is required; a missing title becomes an empty string.
    quote.title = reply.toObject().value("title"_L1).toString();
    quote.discount = discount.toDouble();
    co_return quote;
}

// Nullopt means the decision was accepted, otherwise the error is returned. The local booking is
// left alone until the sync, and priceOf counts the promo price only once its status reads
// confirmed.
QCoro::Task<std::optional<CallError>> StoreOps::decidePromo(AppStore& store, QString bookingId, bool apply)
{
    const quint64 epoch = store.m_epoch;
    const QJsonObject body{{u"action"_s, apply ? u"confirm"_s : u"decline"_s}};
    std::exception_ptr failure;
    try {
        co_await store.m_api->v2("POST", ApiPath(u"/bookings").id(bookingId).lit(u"promo"), body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return CallError::of(failure);
    // The booking's promo shows the decision once the state comes back.
    if (epoch == store.m_epoch)
        co_await store.sync();
    co_return std::nullopt;
}

// ---- the booking facade ----

BookingOps AppStore::bookingOps()
{
    return BookingOps(*this);
}

QCoro::Task<BookResult> BookingOps::book(BookingOrder order) const
{
    // As in the account facade, the arguments are moved into the task of StoreOps, which is
    // returned without waiting here.
    return StoreOps::book(m_store, std::move(order));
}

QCoro::Task<std::optional<QList<SlotsDay>>> BookingOps::loadSlots(Salon salon, QList<Service> services, std::optional<int> minutes, bool together) const
{
    return StoreOps::loadSlots(m_store, std::move(salon), std::move(services), std::move(minutes), together);
}

QCoro::Task<PromoQuote> BookingOps::quotePromo(QString code, QString providerId, qint64 amount) const
{
    return StoreOps::quotePromo(m_store, std::move(code), std::move(providerId), amount);
}

QCoro::Task<RescheduleResult> BookingOps::reschedule(QString bookingId, QDateTime time, std::optional<QString> worker) const
{
    return StoreOps::reschedule(m_store, std::move(bookingId), std::move(time), std::move(worker));
}

QCoro::Task<StatusOutcome> BookingOps::setStatus(QString bookingId, BookingStatus status) const
{
    return StoreOps::setStatus(m_store, std::move(bookingId), status);
}

QCoro::Task<std::optional<CallError>> BookingOps::decidePromo(QString bookingId, bool apply) const
{
    return StoreOps::decidePromo(m_store, std::move(bookingId), apply);
}

QCoro::Task<bool> BookingOps::postponeVisitQuestion(QString bookingId, bool late) const
{
    return StoreOps::postponeVisitQuestion(m_store, std::move(bookingId), late);
}

QCoro::Task<std::optional<QJsonObject>> BookingOps::loadDayCalendar(QString salonId, QDate day) const
{
    return StoreOps::loadDayCalendar(m_store, std::move(salonId), day);
}

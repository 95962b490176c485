#include "core/app_store.h"

#include "core/app_store_ops.h"
#include "core/format.h"
#include "core/json_read.h"
#include "core/read_context.h"
#include "core/store_keys.h"
#include "core/values.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using namespace Qt::StringLiterals;

QString AppStore::whenText(const QString& isoTime)
{
    const auto t = parseIso(isoTime);
    if (!t)
        return isoTime;
    const QDateTime local = t->toLocalTime();
    return two(local.date().day()) + u'.' + two(local.date().month()) + u' ' + timeText(local);
}

// ---- the stored queues ----

namespace {

QList<QJsonObject> parseQueue(const std::optional<QString>& text)
{
    QList<QJsonObject> out;
    if (!text)
        return out;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    for (const QJsonValue& v : doc.array()) {
        if (v.isObject())
            out.append(v.toObject());
    }
    return out;
}

// The mark of a queued booking whose last attempt may have reached the server unanswered.
constexpr QLatin1StringView unconfirmedKey = "unconfirmed"_L1;

} // namespace

QList<QJsonObject> AppStore::readQueue(QLatin1StringView key) const
{
    return parseQueue(m_prefs->text(key));
}

// One read-modify-write transaction; false when it could not be written (the stored queue then
// stays as it was).
bool AppStore::changeQueue(QLatin1StringView key, const std::function<void(QList<QJsonObject>&)>& change)
{
    return m_prefs->updateText(QString(key), [&](const std::optional<QString>& text) -> std::optional<QString> {
        QList<QJsonObject> list = parseQueue(text);
        change(list);
        QJsonArray array;
        for (const QJsonObject& o : std::as_const(list))
            array.append(o);
        return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    });
}

// Re-reads the stored queue and drops the entry by its identity, so that entries queued while a
// replay runs survive it.
bool AppStore::dropFromQueue(QLatin1StringView key, QLatin1StringView idKey, const QString& id)
{
    return changeQueue(key, [&](QList<QJsonObject>& list) {
        list.removeIf([&](const QJsonObject& o) { return o.value(idKey).toString() == id; });
    });
}

void AppStore::noticeNotSaved()
{
    postNotice(AppNotice(NoticeKind::warning, u"error"_s, tr2(u"Не сохранено"_s, u"Not saved"_s),
                         tr2(u"Не удалось записать на устройство, поэтому это не отправится само. Попробуйте ещё раз."_s,
                             u"It could not be written on this device, so it will not be sent by itself. Please try again."_s)));
}

QList<QJsonObject> AppStore::pendingBookings() const
{
    return readQueue(Keys::pendingBookings);
}

QList<QJsonObject> AppStore::pendingActions() const
{
    return readQueue(Keys::pendingActions);
}

// ---- booking ----

QCoro::Task<BookResult> StoreOps::book(AppStore& store, BookingOrder order)
{
    const quint64 epoch = store.m_epoch;
    QJsonArray serviceIds;
    for (const Service& s : order.services)
        serviceIds.append(s.id);
    const QString startAt = toUtcIso(order.start);
    const QString status = order.bySalon ? u"booked"_s : u"pendingApproval"_s;
    const QJsonValue worker = order.worker ? QJsonValue(*order.worker) : QJsonValue(QJsonValue::Null);

    // The fields the request and the queued entry share.
    QJsonObject booking{{u"together"_s, order.together}};
    if (order.promoCode)
        booking.insert(u"promoCode"_s, *order.promoCode);
    if (order.rentalMinutes)
        booking.insert(u"rentalMinutes"_s, *order.rentalMinutes);
    booking.insert(u"providerId"_s, order.salonId);
    booking.insert(u"serviceIds"_s, serviceIds);
    booking.insert(u"clientName"_s, order.clientName);
    booking.insert(u"clientPhone"_s, order.clientPhone);
    booking.insert(u"startAt"_s, startAt);
    booking.insert(u"worker"_s, worker);
    booking.insert(u"status"_s, status);
    QJsonObject body = booking;
    body.insert(u"plan"_s, true);

    // The local id is the request's idempotency key, also when it is queued and sent again.
    const QString localId = u"offline-"_s + QString::number(store.m_clock->uniqueMicros());
    QCoro::Task<ops::Outcome> sending = ops::attempt(store.m_api->createBooking(body, localId));
    ops::Outcome o = co_await std::move(sending);
    if (o.accepted()) {
        // The booking exists on the server: a failed synchronisation after it changes nothing.
        co_await store.sync();
        co_return BookResult{SubmitResult::confirmed, std::nullopt};
    }
    if (o.refusedForGood())
        co_return BookResult{SubmitResult::rejected, o.code};
    if (epoch != store.m_epoch)
        co_return BookResult{SubmitResult::offline, std::nullopt};

    QJsonObject entry = booking;
    entry.insert(u"localId"_s, localId);
    entry.insert(u"salonName"_s, order.salonName);
    if (o.maybeApplied)
        entry.insert(unconfirmedKey, true);
    if (!store.changeQueue(Keys::pendingBookings, [&](QList<QJsonObject>& queue) { queue.append(entry); })) {
        store.noticeNotSaved();
        co_return BookResult{SubmitResult::rejected, QString(ops::notSavedCode)};
    }
    store.showPendingBookings();
    store.notify(Change::bookings);
    co_return BookResult{SubmitResult::offline, std::nullopt};
}

void AppStore::showPendingBookings()
{
    const QList<QJsonObject> queue = pendingBookings();
    if (queue.isEmpty())
        return;
    stateChanged();
    QSet<QString> ids;
    for (const Booking& b : std::as_const(m_bookings))
        ids.insert(b.id);
    const ReadContext ctx{m_industries, m_clock->now()};
    for (const QJsonObject& e : queue) {
        const QString localId = e.value("localId"_L1).toString();
        if (localId.isEmpty() || ids.contains(localId))
            continue;
        const QJsonArray serviceIds = e.value("serviceIds"_L1).toArray();
        QJsonObject shown{{u"id"_s, localId},
                          {u"providerId"_s, e.value("providerId"_L1)},
                          {u"serviceId"_s, serviceIds.isEmpty() ? QJsonValue() : serviceIds.first()},
                          {u"serviceIds"_s, serviceIds},
                          {u"clientName"_s, e.value("clientName"_L1)},
                          {u"clientPhone"_s, e.value("clientPhone"_L1)},
                          {u"startAt"_s, e.value("startAt"_L1)},
                          {u"status"_s, e.value("status"_L1)},
                          {u"worker"_s, e.value("worker"_L1)},
                          {u"rentalMinutes"_s, e.value("rentalMinutes"_L1)}};
        try {
            m_bookings.append(Booking::fromJson(shown, ctx));
            ids.insert(localId);
        } catch (const JsonShapeError&) {
            // A damaged entry is not shown; its replay decides its fate.
        }
    }
}

bool AppStore::changeQueuedBooking(const QString& localId, BookingStatus status)
{
    bool found = false;
    const bool written = changeQueue(Keys::pendingBookings, [&](QList<QJsonObject>& queue) {
        const auto it = std::find_if(queue.begin(), queue.end(), [&](const QJsonObject& o) {
            return o.value("localId"_L1).toString() == localId;
        });
        if (it == queue.end())
            return;
        found = true;
        if (status == BookingStatus::canceled)
            queue.erase(it);
        else
            it->insert(u"status"_s, wireName(status));
    });
    if (!found)
        return false;
    if (!written) {
        // The queue keeps the booking as it was, and so does the screen.
        noticeNotSaved();
        return true;
    }
    if (status == BookingStatus::canceled) {
        m_bookings.removeIf([&](const Booking& b) { return b.id == localId; });
    } else {
        for (Booking& b : m_bookings) {
            if (b.id == localId)
                b.status = status;
        }
    }
    notify(Change::bookings);
    return true;
}

// ---- the offline actions ----

bool AppStore::queueAction(const QJsonObject& action)
{
    const bool written = changeQueue(Keys::pendingActions, [&](QList<QJsonObject>& queue) {
        if (action.value("kind"_L1).toString() == u"status") {
            const QString bookingId = action.value("bookingId"_L1).toString();
            queue.removeIf([&](const QJsonObject& o) {
                return o.value("kind"_L1).toString() == u"status" && o.value("bookingId"_L1).toString() == bookingId;
            });
        }
        queue.append(action);
    });
    if (!written) {
        noticeNotSaved();
        return false;
    }
    postNotice(AppNotice(NoticeKind::info, u"cloud_off"_s, tr2(u"Нет интернета"_s, u"Offline"_s),
                         tr2(u"Отправится само, когда появится связь."_s, u"It will be sent when the network is back."_s)));
    return true;
}

namespace {

// A booking as the server holds it: one record, or the parts of a visit sharing a group id.
struct HeldVisit {
    QString providerId;
    QDateTime start;
    QString phoneDigits;
    QStringList serviceIds; // sorted
};

QList<HeldVisit> visitsIn(const QList<Booking>& bookings)
{
    QList<HeldVisit> out;
    QHash<QString, qsizetype> groups;
    for (const Booking& b : bookings) {
        if (b.groupId && !b.groupId->isEmpty()) {
            const auto it = groups.constFind(*b.groupId);
            if (it != groups.constEnd()) {
                HeldVisit& v = out[*it];
                v.serviceIds += b.serviceIds;
                if (b.startAt < v.start) {
                    v.start = b.startAt;
                    v.providerId = b.providerId;
                    v.phoneDigits = digitsOf(b.clientPhone);
                }
                continue;
            }
            groups.insert(*b.groupId, out.size());
        }
        out.append(HeldVisit{b.providerId, b.startAt, digitsOf(b.clientPhone), b.serviceIds});
    }
    for (HeldVisit& v : out)
        v.serviceIds.sort();
    return out;
}

// Whether the server holds a queued booking: the same place, start, client phone and services.
bool holds(const QList<HeldVisit>& visits, const QJsonObject& entry)
{
    const auto start = parseIso(entry.value("startAt"_L1).toString());
    if (!start)
        return false;
    const QString providerId = entry.value("providerId"_L1).toString();
    const QString phone = digitsOf(entry.value("clientPhone"_L1).toString());
    QStringList services;
    for (const QJsonValue& v : entry.value("serviceIds"_L1).toArray())
        services.append(v.toString());
    services.sort();
    return std::any_of(visits.begin(), visits.end(), [&](const HeldVisit& v) {
        return v.providerId == providerId && v.start == *start && v.phoneDigits == phone && v.serviceIds == services;
    });
}

} // namespace

QCoro::Task<std::optional<QList<Booking>>> AppStore::serverBookings(quint64 epoch)
{
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await m_api->stateBytes();
    } catch (...) {
    }
    if (!bytes || epoch != m_epoch)
        co_return std::nullopt;
    StateRead read = co_await readOffLoop(*bytes);
    if (read.failed || epoch != m_epoch)
        co_return std::nullopt;
    co_return read.bookings.value_or(QList<Booking>());
}

void AppStore::noticeBookingSent(const QJsonObject& entry)
{
    postNotice(AppNotice(NoticeKind::success, u"cloud_done"_s, tr2(u"Запись отправлена"_s, u"Booking sent"_s),
                         entry.value("salonName"_L1).toString() + u", "_s +
                             whenText(entry.value("startAt"_L1).toString())));
}

QCoro::Task<void> AppStore::sendPending(quint64 epoch)
{
    QList<QJsonObject> queue = pendingBookings();

    // Bookings whose last attempt may have reached the server unanswered: those it holds are
    // confirmed, not sent again. Without the state nothing is sent this pass.
    if (std::any_of(queue.begin(), queue.end(), [](const QJsonObject& e) { return e.value(unconfirmedKey).toBool(); })) {
        const std::optional<QList<Booking>> held = co_await serverBookings(epoch);
        if (!held)
            co_return;
        const QList<HeldVisit> visits = visitsIn(*held);
        for (const QJsonObject& entry : std::as_const(queue)) {
            if (!entry.value(unconfirmedKey).toBool() || !holds(visits, entry))
                continue;
            if (!dropFromQueue(Keys::pendingBookings, "localId"_L1, entry.value("localId"_L1).toString()))
                co_return;
            noticeBookingSent(entry);
        }
        queue = pendingBookings();
    }

    for (const QJsonObject& listed : std::as_const(queue)) {
        const QString localId = listed.value("localId"_L1).toString();
        // Marked before it goes: were the app stopped before the answer, the next start checks
        // the state for it. The entry is taken as stored now (it may have changed, or gone).
        std::optional<QJsonObject> entry;
        const bool marked = changeQueue(Keys::pendingBookings, [&](QList<QJsonObject>& list) {
            for (QJsonObject& e : list) {
                if (e.value("localId"_L1).toString() == localId) {
                    e.insert(unconfirmedKey, true);
                    entry = e;
                    return;
                }
            }
        });
        if (!marked)
            co_return;
        if (!entry)
            continue;
        QJsonObject body = *entry;
        body.remove("localId"_L1);
        body.remove("salonName"_L1);
        body.remove(unconfirmedKey);
        if (body.contains("together"_L1))
            body.insert(u"plan"_s, true);

        QCoro::Task<ops::Outcome> sending = ops::attempt(m_api->createBooking(body, localId));
        ops::Outcome o = co_await std::move(sending);
        if (epoch != m_epoch)
            co_return;
        if (o.accepted()) {
            if (!dropFromQueue(Keys::pendingBookings, "localId"_L1, localId))
                co_return; // still marked: the next pass finds it in the state
            noticeBookingSent(*entry);
        } else if (o.refusedForGood()) {
            if (!dropFromQueue(Keys::pendingBookings, "localId"_L1, localId))
                co_return;
            const QString salonName = entry->value("salonName"_L1).toString();
            const QString when = whenText(entry->value("startAt"_L1).toString());
            const bool taken = !o.code || *o.code == u"slot_busy";
            const QString reason = taken ? tr2(u"Пока не было интернета, это время заняли."_s,
                                               u"The time was taken while you were offline."_s)
                                         : tr2(u"Сервер не принял запись."_s, u"The server did not accept the booking."_s);
            postNotice(AppNotice(NoticeKind::warning, u"event_busy"_s,
                                 tr2(u"Запись не прошла: "_s, u"Booking failed: "_s) + salonName + u", "_s + when,
                                 reason + tr2(u" Выберите другое время."_s, u" Please pick another time."_s)));
        } else {
            // Still offline, or the server could not take it now: this one and the rest wait for
            // the next pass. Known not to have arrived, it loses its mark.
            if (!o.maybeApplied) {
                changeQueue(Keys::pendingBookings, [&](QList<QJsonObject>& list) {
                    for (QJsonObject& e : list) {
                        if (e.value("localId"_L1).toString() == localId)
                            e.remove(unconfirmedKey);
                    }
                });
            }
            co_return;
        }
    }
}

QCoro::Task<void> AppStore::sendActions(quint64 epoch)
{
    const QList<QJsonObject> queue = pendingActions();
    for (const QJsonObject& action : queue) {
        const QString id = action.value("id"_L1).toString();
        const bool isStatus = action.value("kind"_L1).toString() == u"status";
        const QJsonObject body = action.value("body"_L1).toObject();

        QCoro::Task<ops::Outcome> sending =
            ops::attempt(isStatus ? m_api->updateBooking(action.value("bookingId"_L1).toString(), body, id)
                                  : m_api->sendMessage(action.value("salonId"_L1).toString(), body, id));
        ops::Outcome o = co_await std::move(sending);
        if (epoch != m_epoch)
            co_return;
        if (o.accepted()) {
            if (!dropFromQueue(Keys::pendingActions, "id"_L1, id))
                co_return;
            if (isStatus)
                noteOwnChange(action.value("bookingId"_L1).toString(), statusFrom(body.value("status"_L1)));
        } else if (o.refusedForGood()) {
            if (!dropFromQueue(Keys::pendingActions, "id"_L1, id))
                co_return;
            if (isStatus)
                postNotice(AppNotice(NoticeKind::warning, u"event_busy"_s,
                                     tr2(u"Изменение записи не прошло"_s, u"A booking change failed"_s),
                                     tr2(u"Пока не было интернета, запись изменили. Проверьте её."_s,
                                         u"The booking changed while you were offline."_s)));
        } else {
            co_return;
        }
    }
}

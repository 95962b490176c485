#include "core/app_store.h"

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

QList<QJsonObject> AppStore::readQueue(QLatin1StringView key) const
{
    QList<QJsonObject> out;
    const auto text = m_prefs->text(key);
    if (!text)
        return out;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    for (const QJsonValue& v : doc.array()) {
        if (v.isObject())
            out.append(v.toObject());
    }
    return out;
}

void AppStore::writeQueue(QLatin1StringView key, const QList<QJsonObject>& list)
{
    QJsonArray array;
    for (const QJsonObject& o : list)
        array.append(o);
    m_prefs->setText(key, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

// Re-reads the stored queue and drops the entry by its identity, so that entries queued while a
// replay runs survive it.
void AppStore::dropFromQueue(QLatin1StringView key, QLatin1StringView idKey, const QString& id)
{
    QList<QJsonObject> list = readQueue(key);
    list.removeIf([&](const QJsonObject& o) { return o.value(idKey).toString() == id; });
    writeQueue(key, list);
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

QCoro::Task<BookResult> AppStore::book(BookingOrder order)
{
    const quint64 epoch = m_epoch;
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

    bool accepted = false;
    std::optional<ApiError> refusal;
    try {
        co_await m_api->createBooking(body);
        accepted = true;
    } catch (const ApiError& e) {
        refusal = e;
    } catch (...) {
    }
    if (accepted) {
        // The booking exists on the server: a failed synchronisation after it changes nothing.
        co_await sync();
        co_return BookResult{SubmitResult::confirmed, std::nullopt};
    }
    if (refusal)
        co_return BookResult{SubmitResult::rejected, refusal->code};
    if (epoch != m_epoch)
        co_return BookResult{SubmitResult::offline, std::nullopt};

    QJsonObject entry = booking;
    entry.insert(u"localId"_s, u"offline-"_s + QString::number(m_clock->uniqueMicros()));
    entry.insert(u"salonName"_s, order.salonName);
    QList<QJsonObject> queue = pendingBookings();
    queue.append(entry);
    writeQueue(Keys::pendingBookings, queue);
    showPendingBookings();
    notify();
    co_return BookResult{SubmitResult::offline, std::nullopt};
}

void AppStore::showPendingBookings()
{
    const QList<QJsonObject> queue = pendingBookings();
    if (queue.isEmpty())
        return;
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
    QList<QJsonObject> queue = pendingBookings();
    const auto it = std::find_if(queue.begin(), queue.end(), [&](const QJsonObject& o) {
        return o.value("localId"_L1).toString() == localId;
    });
    if (it == queue.end())
        return false;
    if (status == BookingStatus::canceled) {
        queue.erase(it);
        m_bookings.removeIf([&](const Booking& b) { return b.id == localId; });
    } else {
        it->insert(u"status"_s, wireName(status));
        for (Booking& b : m_bookings) {
            if (b.id == localId)
                b.status = status;
        }
    }
    writeQueue(Keys::pendingBookings, queue);
    notify();
    return true;
}

// ---- the offline actions ----

void AppStore::queueAction(const QJsonObject& action)
{
    QList<QJsonObject> queue = pendingActions();
    if (action.value("kind"_L1).toString() == u"status") {
        const QString bookingId = action.value("bookingId"_L1).toString();
        queue.removeIf([&](const QJsonObject& o) {
            return o.value("kind"_L1).toString() == u"status" && o.value("bookingId"_L1).toString() == bookingId;
        });
    }
    queue.append(action);
    writeQueue(Keys::pendingActions, queue);
    postNotice(AppNotice(NoticeKind::info, u"cloud_off"_s, tr2(u"Нет интернета"_s, u"Offline"_s),
                         tr2(u"Отправится само, когда появится связь."_s, u"It will be sent when the network is back."_s)));
}

QCoro::Task<void> AppStore::sendPending(quint64 epoch)
{
    const QList<QJsonObject> queue = pendingBookings();
    for (const QJsonObject& entry : queue) {
        const QString localId = entry.value("localId"_L1).toString();
        const QString salonName = entry.value("salonName"_L1).toString();
        const QString when = whenText(entry.value("startAt"_L1).toString());
        QJsonObject body = entry;
        body.remove("localId"_L1);
        body.remove("salonName"_L1);
        if (body.contains("together"_L1))
            body.insert(u"plan"_s, true);

        bool accepted = false;
        std::optional<ApiError> refusal;
        try {
            co_await m_api->createBooking(body);
            accepted = true;
        } catch (const ApiError& e) {
            refusal = e;
        } catch (...) {
        }
        if (epoch != m_epoch)
            co_return;
        if (accepted) {
            dropFromQueue(Keys::pendingBookings, "localId"_L1, localId);
            postNotice(AppNotice(NoticeKind::success, u"cloud_done"_s, tr2(u"Запись отправлена"_s, u"Booking sent"_s),
                                 salonName + u", "_s + when));
        } else if (refusal) {
            dropFromQueue(Keys::pendingBookings, "localId"_L1, localId);
            const bool taken = !refusal->code || *refusal->code == u"slot_busy";
            const QString reason = taken ? tr2(u"Пока не было интернета, это время заняли."_s,
                                               u"The time was taken while you were offline."_s)
                                         : tr2(u"Сервер не принял запись."_s, u"The server did not accept the booking."_s);
            postNotice(AppNotice(NoticeKind::warning, u"event_busy"_s,
                                 tr2(u"Запись не прошла: "_s, u"Booking failed: "_s) + salonName + u", "_s + when,
                                 reason + tr2(u" Выберите другое время."_s, u" Please pick another time."_s)));
        } else {
            co_return; // still offline: this one and the rest wait for the next pass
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

        bool accepted = false;
        bool refused = false;
        try {
            if (isStatus)
                co_await m_api->updateBooking(action.value("bookingId"_L1).toString(), body);
            else
                co_await m_api->sendMessage(action.value("salonId"_L1).toString(), body);
            accepted = true;
        } catch (const ApiError&) {
            refused = true;
        } catch (...) {
        }
        if (epoch != m_epoch)
            co_return;
        if (accepted) {
            dropFromQueue(Keys::pendingActions, "id"_L1, id);
            if (isStatus)
                noteOwnChange(action.value("bookingId"_L1).toString(), statusFrom(body.value("status"_L1)));
        } else if (refused) {
            dropFromQueue(Keys::pendingActions, "id"_L1, id);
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

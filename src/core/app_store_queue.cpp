#include "core/app_store.h"

#include "core/app_store_ops.h"
#include "core/format.h"
#include "core/json_read.h"
#include "core/read_context.h"
#include "core/store_keys.h"
#include "core/values.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <cstdlib>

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

// The mark of a queued booking or message whose last attempt may have reached the server unanswered.
constexpr QLatin1StringView unconfirmedKey = "unconfirmed"_L1;
// When a queued message's last attempt went (UTC ISO-8601).
constexpr QLatin1StringView sentAtKey = "sentAt"_L1;

// Marks the entry with this id as on its way (its outcome unknown until the answer), with the
// time it goes when given, and gives it as stored now; none when it is gone.
std::optional<QJsonObject> markOnItsWay(QList<QJsonObject>& list, QLatin1StringView idKey, const QString& id,
                                        const std::optional<QString>& sentAt)
{
    for (QJsonObject& e : list) {
        if (e.value(idKey).toString() == id) {
            e.insert(unconfirmedKey, true);
            if (sentAt)
                e.insert(sentAtKey, *sentAt);
            return e;
        }
    }
    return std::nullopt;
}

// The entry is known not to have arrived: it loses its mark.
void unmark(QList<QJsonObject>& list, QLatin1StringView idKey, const QString& id)
{
    for (QJsonObject& e : list) {
        if (e.value(idKey).toString() == id) {
            e.remove(unconfirmedKey);
            e.remove(sentAtKey);
        }
    }
}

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

AppStore::UnsentWork AppStore::unsentWork() const
{
    UnsentWork work;
    work.bookings = pendingBookings().size();
    for (const QJsonObject& a : pendingActions()) {
        if (a.value("kind"_L1).toString() == u"status")
            ++work.changes;
        else
            ++work.messages;
    }
    return work;
}

QString AppStore::unsentWorkText(const UnsentWork& work, bool russian)
{
    QStringList parts;
    const auto part = [&](qsizetype n, const QString& one, const QString& few, const QString& many, const QString& enOne,
                          const QString& enOther) {
        if (n > 0)
            parts << QString::number(n) + u' ' + plural(n, russian, one, few, many, enOne, enOther);
    };
    part(work.bookings, u"запись"_s, u"записи"_s, u"записей"_s, u"booking"_s, u"bookings"_s);
    part(work.changes, u"изменение записи"_s, u"изменения записей"_s, u"изменений записей"_s, u"booking change"_s,
         u"booking changes"_s);
    part(work.messages, u"сообщение"_s, u"сообщения"_s, u"сообщений"_s, u"message"_s, u"messages"_s);
    return parts.join(u", "_s);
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
    // Signed out, queues kept by a forced sign-out wait unseen for their account.
    if (!signedIn())
        return;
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

bool AppStore::queueAction(const QJsonObject& queued, std::optional<QDateTime> mayHaveArrivedAt)
{
    QJsonObject action = queued;
    if (mayHaveArrivedAt && action.value("kind"_L1).toString() == u"message") {
        action.insert(unconfirmedKey, true);
        action.insert(sentAtKey, toUtcIso(*mayHaveArrivedAt));
    }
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
    QString clientName;
    QStringList serviceIds; // sorted, without empty ids
    QSet<QString> workers;  // the masters of its parts
};

// The ids of an order or a visit as one sorted list: an id left empty names no service, so a
// visit without services and an order without them compare equal.
QStringList sortedIds(QStringList ids)
{
    ids.removeAll(QString());
    ids.sort();
    return ids;
}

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
                if (b.worker)
                    v.workers.insert(*b.worker);
                if (b.startAt < v.start) {
                    v.start = b.startAt;
                    v.providerId = b.providerId;
                    v.phoneDigits = digitsOf(b.clientPhone);
                    v.clientName = b.clientName.trimmed();
                }
                continue;
            }
            groups.insert(*b.groupId, out.size());
        }
        HeldVisit v{b.providerId, b.startAt, digitsOf(b.clientPhone), b.clientName.trimmed(), b.serviceIds, {}};
        if (b.worker)
            v.workers.insert(*b.worker);
        out.append(std::move(v));
    }
    for (HeldVisit& v : out)
        v.serviceIds = sortedIds(v.serviceIds);
    return out;
}

// Whether the server holds a queued booking: a visit of the same place, start, client phone and
// name, services and, when the order named one, master. A visit found stands for one entry only,
// and is taken out of `visits`.
bool holds(QList<HeldVisit>& visits, const QJsonObject& entry)
{
    const auto start = parseIso(entry.value("startAt"_L1).toString());
    if (!start)
        return false;
    const QString providerId = entry.value("providerId"_L1).toString();
    const QString phone = digitsOf(entry.value("clientPhone"_L1).toString());
    const QString name = entry.value("clientName"_L1).toString().trimmed();
    const QJsonValue worker = entry.value("worker"_L1);
    QStringList services;
    for (const QJsonValue& v : entry.value("serviceIds"_L1).toArray())
        services.append(v.toString());
    services = sortedIds(services);
    const auto it = std::find_if(visits.begin(), visits.end(), [&](const HeldVisit& v) {
        return v.providerId == providerId && v.start == *start && v.phoneDigits == phone && v.clientName == name &&
               v.serviceIds == services && (!worker.isString() || v.workers.contains(worker.toString()));
    });
    if (it == visits.end())
        return false;
    visits.erase(it);
    return true;
}

// How far a server's clock may be behind the device's for a message to count as the one sent.
constexpr qint64 messageClockSkewSecs = 10 * 60;
// How long before the oldest queued message a message known sent is still remembered: its copy
// on the server may lie in that one's window, whichever way the clocks differ.
constexpr qint64 sentMessageMemorySecs = 3 * messageClockSkewSecs;
constexpr qsizetype sentMessagesKept = 500;

// A text message sent, as the chats show it: who wrote, to which client, what, and when the
// attempt went.
struct SentMessage {
    QString id;
    bool fromClient = false;
    QString phoneDigits;
    QString text;
    std::optional<QDateTime> sentAt;
    // Known to have arrived; else its attempt may or may not have.
    bool known = false;
    bool found = false;

    // A server message that may be its copy: the same sender, client and text, not earlier than
    // the attempt by more than the clocks may differ.
    bool mayBe(const ChatMessage& m) const
    {
        return sentAt && m.text == text && m.fromClient == fromClient && !m.photo &&
               digitsOf(m.clientPhone.value_or(QString())) == phoneDigits &&
               m.time >= sentAt->addSecs(-messageClockSkewSecs);
    }
    qint64 distance(const ChatMessage& m) const { return std::abs(sentAt->msecsTo(m.time)); }
};

SentMessage sentMessage(const QString& id, const QJsonObject& body, const QString& sentAt, bool known)
{
    return {id,
            body.value("senderRole"_L1).toString() == u"client",
            digitsOf(body.value("clientPhone"_L1).toString()),
            body.value("text"_L1).toString(),
            parseIso(sentAt),
            known};
}

// Finds the server's copies of the messages sent to one chat. Every copy stands for one send
// only, so repeated texts are matched by count: a send keeps the copy under its local id; one
// known to have arrived takes the nearest copy in time; every copy left goes to the nearest send
// whose attempt may have arrived. A send without a copy stays not found.
void findCopies(QList<ChatMessage> copies, QList<SentMessage*>& sends)
{
    QHash<QString, SentMessage*> byId;
    for (SentMessage* s : sends)
        byId.insert(s->id, s);
    copies.removeIf([&](const ChatMessage& m) {
        SentMessage* s = byId.value(m.id);
        if (!s || s->found)
            return false;
        s->found = true;
        return true;
    });
    for (SentMessage* s : sends) {
        if (!s->known || s->found)
            continue;
        qsizetype nearest = -1;
        for (qsizetype i = 0; i < copies.size(); ++i) {
            if (s->mayBe(copies.at(i)) && (nearest < 0 || s->distance(copies.at(i)) < s->distance(copies.at(nearest))))
                nearest = i;
        }
        if (nearest >= 0) {
            s->found = true;
            copies.removeAt(nearest);
        }
    }
    for (const ChatMessage& m : std::as_const(copies)) {
        SentMessage* nearest = nullptr;
        for (SentMessage* s : sends) {
            if (!s->known && !s->found && s->mayBe(m) && (!nearest || s->distance(m) < nearest->distance(m)))
                nearest = s;
        }
        if (nearest)
            nearest->found = true;
    }
}

} // namespace

void AppStore::noteMessageSent(const QString& salonId, const QString& id, const QJsonObject& body, const QString& sentAt)
{
    // Kept while a queued message may still be looked for in its window.
    QDateTime oldest = m_clock->now();
    for (const QJsonObject& a : pendingActions()) {
        if (const auto at = parseIso(a.value(sentAtKey).toString()); at && *at < oldest)
            oldest = *at;
    }
    const QDateTime keptFrom = oldest.addSecs(-sentMessageMemorySecs);
    changeQueue(Keys::sentMessages, [&](QList<QJsonObject>& list) {
        list.removeIf([&](const QJsonObject& e) {
            const auto at = parseIso(e.value("at"_L1).toString());
            return !at || *at < keptFrom;
        });
        list.append(QJsonObject{{u"salonId"_s, salonId},
                                {u"id"_s, id},
                                {u"senderRole"_s, body.value("senderRole"_L1)},
                                {u"clientPhone"_s, body.value("clientPhone"_L1)},
                                {u"text"_s, body.value("text"_L1)},
                                {u"at"_s, sentAt}});
        while (list.size() > sentMessagesKept)
            list.removeFirst();
    });
}

QCoro::Task<std::optional<StateRead>> AppStore::serverState(quint64 epoch)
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
    co_return read;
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
        const std::optional<StateRead> held = co_await serverState(epoch);
        if (!held)
            co_return;
        QList<HeldVisit> visits = visitsIn(held->bookings.value_or(QList<Booking>()));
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
            entry = markOnItsWay(list, "localId"_L1, localId, std::nullopt);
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
            if (!o.maybeApplied)
                changeQueue(Keys::pendingBookings, [&](QList<QJsonObject>& list) { unmark(list, "localId"_L1, localId); });
            co_return;
        }
    }
}

namespace {

// A queued message, as against a booking's status change.
bool isMessageAction(const QJsonObject& action)
{
    return action.value("kind"_L1).toString() != u"status";
}

} // namespace

QCoro::Task<bool> StoreOps::settleUnsureMessages(AppStore& store, quint64 epoch, QList<QJsonObject> queue)
{
    const std::optional<StateRead> held = co_await store.serverState(epoch);
    if (!held)
        co_return false;
    QHash<QString, QList<ChatMessage>> chats;
    for (const auto& [placeId, messages] : held->chats.value_or(QList<QPair<QString, QList<ChatMessage>>>()))
        chats.insert(placeId, messages);
    // The messages known to have arrived take their copies first; a queued one is found only
    // among those left, so an earlier "ok" does not pass for a later one that never came.
    QList<SentMessage> sent;
    QList<QString> sentTo;
    for (const QJsonObject& e : store.readQueue(Keys::sentMessages)) {
        sent.append(sentMessage(e.value("id"_L1).toString(), e, e.value("at"_L1).toString(), true));
        sentTo.append(e.value("salonId"_L1).toString());
    }
    QList<QJsonObject> unsure;
    for (const QJsonObject& action : std::as_const(queue)) {
        if (!isMessageAction(action) || !action.value(unconfirmedKey).toBool())
            continue;
        unsure.append(action);
        sent.append(sentMessage(action.value("id"_L1).toString(), action.value("body"_L1).toObject(),
                                action.value(sentAtKey).toString(), false));
        sentTo.append(action.value("salonId"_L1).toString());
    }
    for (auto chat = chats.cbegin(); chat != chats.cend(); ++chat) {
        QList<SentMessage*> here;
        for (qsizetype i = 0; i < sent.size(); ++i) {
            if (sentTo.at(i) == chat.key())
                here.append(&sent[i]);
        }
        if (!here.isEmpty())
            findCopies(chat.value(), here);
    }
    const qsizetype firstUnsure = sent.size() - unsure.size();
    for (qsizetype i = 0; i < unsure.size(); ++i) {
        if (!sent.at(firstUnsure + i).found)
            continue;
        const QJsonObject& action = unsure.at(i);
        const QString id = action.value("id"_L1).toString();
        if (!store.dropFromQueue(Keys::pendingActions, "id"_L1, id))
            co_return false;
        store.noteMessageSent(action.value("salonId"_L1).toString(), id, action.value("body"_L1).toObject(),
                        action.value(sentAtKey).toString());
    }
    co_return true;
}

QCoro::Task<void> AppStore::sendActions(quint64 epoch)
{
    QList<QJsonObject> queue = pendingActions();

    // Messages whose last attempt may have reached the server unanswered: those its chats hold
    // are done, not sent again. Without the state nothing is sent this pass.
    if (std::any_of(queue.begin(), queue.end(),
                    [&](const QJsonObject& a) { return isMessageAction(a) && a.value(unconfirmedKey).toBool(); })) {
        QCoro::Task<bool> settling = StoreOps::settleUnsureMessages(*this, epoch, queue);
        const bool settled = co_await std::move(settling);
        if (!settled)
            co_return;
        queue = pendingActions();
    }

    for (const QJsonObject& listed : std::as_const(queue)) {
        const QString id = listed.value("id"_L1).toString();
        const bool isStatus = !isMessageAction(listed);
        std::optional<QJsonObject> action = listed;
        if (!isStatus) {
            // Marked before it goes, as queued bookings are: were the app stopped before the
            // answer, the next pass looks for it in the chats first.
            action.reset();
            const QString now = toUtcIso(m_clock->now());
            const bool marked = changeQueue(Keys::pendingActions, [&](QList<QJsonObject>& list) {
                action = markOnItsWay(list, "id"_L1, id, now);
            });
            if (!marked)
                co_return;
            if (!action)
                continue;
        }
        const QJsonObject body = action->value("body"_L1).toObject();

        QCoro::Task<ops::Outcome> sending =
            ops::attempt(isStatus ? m_api->updateBooking(action->value("bookingId"_L1).toString(), body, id)
                                  : m_api->sendMessage(action->value("salonId"_L1).toString(), body, id));
        ops::Outcome o = co_await std::move(sending);
        if (epoch != m_epoch)
            co_return;
        if (o.accepted()) {
            if (!dropFromQueue(Keys::pendingActions, "id"_L1, id))
                co_return; // a message stays marked: the next pass finds it in the chats
            if (isStatus)
                noteOwnChange(action->value("bookingId"_L1).toString(), statusFrom(body.value("status"_L1)));
            else
                noteMessageSent(action->value("salonId"_L1).toString(), id, body, action->value(sentAtKey).toString());
        } else if (o.refusedForGood()) {
            if (!dropFromQueue(Keys::pendingActions, "id"_L1, id))
                co_return;
            if (isStatus)
                postNotice(AppNotice(NoticeKind::warning, u"event_busy"_s,
                                     tr2(u"Изменение записи не прошло"_s, u"A booking change failed"_s),
                                     tr2(u"Пока не было интернета, запись изменили. Проверьте её."_s,
                                         u"The booking changed while you were offline."_s)));
        } else {
            // Known not to have arrived, a message loses its mark.
            if (!isStatus && !o.maybeApplied)
                changeQueue(Keys::pendingActions, [&](QList<QJsonObject>& list) { unmark(list, "id"_L1, id); });
            co_return;
        }
    }
}

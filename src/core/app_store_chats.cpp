// Drafts, sending and changing messages, receipts, clearing and hiding conversations.

#include "core/app_store.h"

#include "core/app_store_ops.h"
#include "core/app_store_run.h"
#include "core/store_keys.h"
#include "core/values.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// An absent value is written as an explicit null, so the key stays in the request body.
QJsonValue textOrNull(const std::optional<QString>& s)
{
    return s ? QJsonValue(*s) : QJsonValue(QJsonValue::Null);
}

// Phone and name are the client's in both modes, because they tell which conversation the message
// belongs to; fromClient alone tells which side wrote it.
struct Sender {
    bool fromClient = true;
    std::optional<QString> phone;
    std::optional<QString> name;
};

// Outside work mode the client writes with the account's phone and name; in work mode the place
// writes to the given client, who falls back to the booking's.
Sender senderFor(bool workMode, const std::optional<Account>& account, const ChatPeer& peer)
{
    Sender sender;
    sender.fromClient = !workMode;
    if (sender.fromClient) {
        if (account) {
            sender.phone = account->phone;
            sender.name = account->name;
        }
        return sender;
    }
    // Phone and name fall back separately: a peer with a name but no phone keeps that name and
    // takes the phone from the booking. With neither source the value stays absent.
    sender.phone = peer.phone ? peer.phone : peer.booking ? std::optional<QString>(peer.booking->clientPhone) : std::nullopt;
    sender.name = peer.name ? peer.name : peer.booking ? std::optional<QString>(peer.booking->clientName) : std::nullopt;
    return sender;
}

} // namespace

// ---- drafts and read marks ----

QString AppStore::chatDraft(const QString& chatId) const
{
    // The key joins the account's phone and the chat id, so two accounts on one device keep
    // separate drafts for the same chat. saveChatDraft must build it in the same way, or drafts
    // are not found again.
    const QString key = digitsOf(m_account ? m_account->phone : QString()) + u'|' + chatId;
    const QJsonValue draft = m_chatDrafts.value(key);
    return draft.isString() ? draft.toString() : QString();
}

void AppStore::saveChatDraft(const QString& chatId, const QString& text)
{
    const QString key = digitsOf(m_account ? m_account->phone : QString()) + u'|' + chatId;
    // Blank text deletes the draft; other text is kept untrimmed, so spaces being typed survive.
    if (text.trimmed().isEmpty())
        m_chatDrafts.remove(key);
    else
        m_chatDrafts.insert(key, text);
    // Typing saves on every key: the whole set is written once the typing pauses.
    if (m_disposed) {
        // A disposed store starts no timer, so the draft is written straight away.
        writeChatDrafts();
        return;
    }
    if (!m_draftsTimer) {
        m_draftsTimer = m_clock->createTimer();
        m_draftsTimer->setSingleShot(true);
        connect(m_draftsTimer.get(), &ClockTimer::timeout, this, [this] { writeChatDrafts(); });
    }
    m_draftsTimer->start(std::chrono::milliseconds(draftWriteMs));
}

void AppStore::writeChatDrafts()
{
    // A direct call also cancels the pending timer, which would otherwise write the same drafts
    // again.
    if (m_draftsTimer)
        m_draftsTimer->stop();
    m_prefs->setText(Keys::chatDrafts, QString::fromUtf8(QJsonDocument(m_chatDrafts).toJson(QJsonDocument::Compact)));
}

void AppStore::markRead(const QString& placeId)
{
    // Listeners hear of it when the mark was really there; marking a read chat again is silent.
    if (m_unreadChats.remove(placeId))
        notify(Change::chats);
}

// ---- sending ----

bool AppStore::mayWriteAsPlace(const QString& placeId) const
{
    for (const Salon& s : branches()) {
        if (s.id == placeId)
            return true;
    }
    const auto own = ownSalon();
    return own && own->id == placeId;
}

void AppStore::removeLocalMessage(const QString& placeId, const QString& id)
{
    const auto it = m_chats.find(placeId);
    if (it == m_chats.end())
        return;
    // A chat that loses its last message is removed from the map, so no empty list stays behind.
    // The iterator is invalid after the erase.
    it->removeIf([&](const ChatMessage& m) { return m.id == id; });
    if (it->isEmpty())
        m_chats.erase(it);
}

// The message is shown first and sent afterwards. Acceptance or a final refusal leads to a
// synchronisation, other failures put it in the queue, and if it cannot be queued it is taken off
// the screen again.
QCoro::Task<void> StoreOps::sendMessage(AppStore& store, Salon salon, QString text, ChatPeer peer)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return;
    const Sender sender = senderFor(store.workMode(), store.m_account, peer);
    // Only the user's own places speak as the place.
    if (!sender.fromClient && !store.mayWriteAsPlace(salon.id))
        co_return;
    // Taken before the first wait, so that a session change during the request can be noticed.
    const quint64 epoch = store.m_epoch;

    ChatMessage local;
    // This id is also the handle by which the message is found again if it has to be removed.
    local.id = u"local-"_s + QString::number(store.m_clock->uniqueMicros());
    local.fromClient = sender.fromClient;
    local.clientPhone = sender.phone;
    local.clientName = sender.name;
    local.text = trimmed;
    local.time = store.m_clock->now();
    store.m_chats[salon.id].append(local);
    store.notify(Change::chats);

    const QJsonObject body{{u"senderRole"_s, sender.fromClient ? u"client"_s : u"provider"_s},
                           {u"clientPhone"_s, textOrNull(sender.phone)},
                           {u"clientName"_s, textOrNull(sender.name)},
                           {u"text"_s, trimmed}};
    // The local id is the request's idempotency key, also when it is queued and sent again.
    QCoro::Task<ops::Outcome> sending = ops::attempt(store.m_api->sendMessage(salon.id, body, local.id));
    ops::Outcome o = co_await std::move(sending);
    // Under another session m_chats and the queue are no longer this message's, so nothing is
    // touched or queued.
    if (epoch != store.m_epoch)
        co_return;
    if (o.accepted() || o.refusedForGood()) {
        if (o.accepted())
            store.noteMessageSent(salon.id, local.id, body, toUtcIso(local.time));
        // The server's chat replaces the local message; a refused one disappears with it.
        co_await store.sync();
        co_return;
    }
    // The time goes along when the server may already hold the message, for example when the reply
    // was lost after sending; the queue can then be checked against the server's chats. When the
    // request surely had no effect, none is given. A false result means nothing was queued.
    if (store.queueAction(QJsonObject{{u"kind"_s, u"message"_s}, {u"id"_s, local.id}, {u"salonId"_s, salon.id},
                                      {u"body"_s, body}},
                          o.maybeApplied ? std::optional<QDateTime>(local.time) : std::nullopt))
        co_return;
    store.removeLocalMessage(salon.id, local.id);
    store.notify(Change::chats);
}

// Returns true when the server accepted the photo, even if the session has changed since. Refusals
// and lost connections are not told apart: both give false.
QCoro::Task<bool> StoreOps::sendPhoto(AppStore& store, Salon salon, QString photo, ChatPeer peer,
                                      std::optional<QJsonObject> receipt)
{
    const Sender sender = senderFor(store.workMode(), store.m_account, peer);
    if (!sender.fromClient && !store.mayWriteAsPlace(salon.id))
        co_return false;
    const quint64 epoch = store.m_epoch;
    const QString text = receipt ? store.tr2(u"Чек об оплате"_s, u"Payment receipt"_s) : QString();

    ChatMessage local;
    local.id = u"local-"_s + QString::number(store.m_clock->uniqueMicros());
    local.fromClient = sender.fromClient;
    local.clientPhone = sender.phone;
    local.clientName = sender.name;
    local.text = text;
    local.time = store.m_clock->now();
    local.photo = photo;
    if (receipt) {
        // The pending status goes into the displayed copy, replacing any status given; the request
        // carries the receipt as the caller passed it.
        QJsonObject shown = *receipt;
        shown.insert(u"status"_s, u"pending"_s);
        local.receipt = shown;
    }
    store.m_chats[salon.id].append(local);
    store.notify(Change::chats);

    QJsonObject body{{u"senderRole"_s, sender.fromClient ? u"client"_s : u"provider"_s},
                     {u"clientPhone"_s, textOrNull(sender.phone)},
                     {u"clientName"_s, textOrNull(sender.name)},
                     {u"text"_s, text},
                     {u"photo"_s, photo}};
    if (receipt)
        body.insert(u"receipt"_s, *receipt);
    bool accepted = false;
    try {
        co_await store.m_api->sendMessage(salon.id, body);
        accepted = true;
    } catch (...) {
    }
    // The local message belongs to the earlier session's chats, so it is neither removed nor
    // synchronised here.
    if (epoch != store.m_epoch)
        co_return accepted;
    if (!accepted) {
        // Photos are never queued: the message goes and the screen is told.
        store.removeLocalMessage(salon.id, local.id);
        store.notify(Change::chats);
        co_return false;
    }
    co_await store.sync();
    co_return true;
}

// ---- changing messages and conversations ----

QCoro::Task<std::optional<QString>> StoreOps::changeMessage(AppStore& store, QString chatId, QString messageId,
                                                            MessageChange change)
{
    const quint64 epoch = store.m_epoch;
    // Starts as failed, so an exception other than ApiError ends as "offline".
    ops::Outcome o;
    try {
        // One change is made per call, in this order: new text, removal, pin state. If both text
        // and remove are set, the message is edited and not deleted.
        if (change.text)
            co_await store.m_api->editMessage(chatId, messageId, *change.text);
        else if (change.remove)
            co_await store.m_api->deleteMessage(chatId, messageId);
        else
            co_await store.m_api->pinMessage(chatId, messageId, change.pinned);
        o = ops::Outcome::accept();
    } catch (const ApiError& e) {
        o = ops::Outcome::refuse(e);
    } catch (...) {
    }
    if (!o.accepted() || epoch != store.m_epoch)
        co_return o.result(u"failed"_s);
    // The test repeats the choice made above, so the message leaves the screen at once only if a
    // deletion was really sent.
    if (!change.text && change.remove) {
        store.removeLocalMessage(chatId, messageId);
        store.notify(Change::chats);
    }
    co_await store.sync();
    co_return std::nullopt;
}

QCoro::Task<bool> StoreOps::decideReceipt(AppStore& store, QString chatId, QString messageId, ReceiptDecision decision)
{
    const quint64 epoch = store.m_epoch;
    QJsonObject body{{u"action"_s, decision.accept ? u"accept"_s : u"reject"_s}};
    // Amount and note are sent when given: a rejection without either has a body holding just the
    // action "reject".
    if (decision.amount)
        body.insert(u"amount"_s, QJsonValue(*decision.amount));
    if (!decision.note.isEmpty())
        body.insert(u"note"_s, decision.note);
    try {
        co_await store.m_api->decideReceipt(chatId, messageId, body);
    } catch (...) {
        co_return false;
    }
    if (epoch == store.m_epoch)
        co_await store.sync();
    co_return true;
}

QCoro::Task<std::optional<QString>> StoreOps::deleteConversation(AppStore& store, QString chatId,
                                                                 std::optional<QString> clientPhone)
{
    const quint64 epoch = store.m_epoch;
    const QString digits = digitsOf(clientPhone.value_or(QString()));
    // In work mode a conversation without a phone holds the messages without one: the server is
    // asked for those (an empty client), never for the whole place (no client).
    const bool wholePlace = digits.isEmpty() && !store.workMode();
    // In work mode an absent phone becomes an empty string, while outside it stays absent and
    // clears the whole place. A phone with digits is sent as given in both modes.
    const std::optional<QString> client = wholePlace ? clientPhone : clientPhone.value_or(QString());
    ops::Outcome o = co_await ops::attempt(store.m_api->clearChat(chatId, client));
    if (!o.accepted() || epoch != store.m_epoch)
        co_return o.result(u"failed"_s);
    // Looked up after the wait, because m_chats may have changed during the request and an earlier
    // iterator could be invalid.
    const auto it = store.m_chats.find(chatId);
    if (it != store.m_chats.end()) {
        if (wholePlace) {
            store.m_chats.erase(it);
        } else {
            // Phones are compared by digits, so different spacing or punctuation does not matter.
            // With no digits this matches the messages without a phone.
            it->removeIf([&](const ChatMessage& m) { return digitsOf(m.clientPhone.value_or(QString())) == digits; });
            if (it->isEmpty())
                store.m_chats.erase(it);
        }
    }
    store.notify(Change::chats);
    co_await store.sync();
    co_return std::nullopt;
}

// ---- hidden conversations ----

QCoro::Task<void> StoreOps::hideChat(AppStore& store, QString placeId, std::optional<QString> phone)
{
    store.m_hiddenChats.insert(store.chatKey(placeId, phone), store.m_clock->now());
    store.notify(Change::chats);
    // One PUT at a time: a hide during a PUT asks for one more, which sends the newest map.
    // A run of an earlier session sends nothing more; this session starts its own.
    if (store.m_hiddenChatsRun && store.m_hiddenChatsEpoch == store.m_epoch) {
        store.m_hiddenChatsAgain = true;
        // The future is taken before waiting because the finishing run resets m_hiddenChatsRun.
        const QFuture<void> done = store.m_hiddenChatsRun->done();
        co_await done;
        co_return;
    }
    store.m_hiddenChatsRun = std::make_shared<AppStore::Run>();
    store.m_hiddenChatsEpoch = store.m_epoch;
    store.m_hiddenChatsAgain = false;
    // Must come before putHiddenChats: QCoro tasks start at once, and one that finished without
    // suspending would already have reset the pointer.
    const QFuture<void> done = store.m_hiddenChatsRun->done();
    // The task is not awaited and runs on by itself; its end is reported through the run.
    store.putHiddenChats(store.m_hiddenChatsRun, store.m_epoch);
    co_await done;
}

// The run is held by value, so it outlives its replacement in m_hiddenChatsRun and can still be
// finished.
QCoro::Task<void> AppStore::putHiddenChats(std::shared_ptr<Run> run, quint64 epoch)
{
    do {
        // Cleared before the map is read, so a hide during the PUT sets it again. If A is being
        // sent while B and C are hidden, one further PUT carries A, B and C. Clearing it after the
        // PUT would lose them.
        if (m_hiddenChatsRun == run)
            m_hiddenChatsAgain = false;
        QStringList keys = m_hiddenChats.keys();
        keys.sort();
        QJsonArray items;
        for (const QString& key : std::as_const(keys))
            items.append(QJsonObject{{u"key"_s, key}, {u"at"_s, toUtcIso(m_hiddenChats.value(key))}});
        const QJsonObject body{{u"items"_s, items}};
        try {
            co_await m_api->v2("PUT", ApiPath(u"/me/hidden-chats"), body);
        } catch (...) {
            // The next synchronisation brings the server's list back.
        }
    } while (m_hiddenChatsRun == run && m_hiddenChatsAgain && epoch == m_epoch && !m_disposed);
    // A later session may have put its own run here, which must stay.
    if (m_hiddenChatsRun == run) {
        m_hiddenChatsRun.reset();
        m_hiddenChatsAgain = false;
    }
    // Reached after a failed PUT too, so those waiting in hideChat are released. The pointer is
    // reset first, so a hide that follows starts a new run.
    run->finish();
}

// ---- the chat facade ----

ChatOps AppStore::chatOps()
{
    return ChatOps(*this);
}

// The task starts at once, so the message is already in the chat when this call returns, even if
// the caller does not await it.
QCoro::Task<void> ChatOps::sendMessage(Salon salon, QString text, ChatPeer peer) const
{
    return StoreOps::sendMessage(m_store, std::move(salon), std::move(text), std::move(peer));
}

QCoro::Task<bool> ChatOps::sendPhoto(Salon salon, QString photo, ChatPeer peer, std::optional<QJsonObject> receipt) const
{
    return StoreOps::sendPhoto(m_store, std::move(salon), std::move(photo), std::move(peer), std::move(receipt));
}

QCoro::Task<std::optional<QString>> ChatOps::changeMessage(QString chatId, QString messageId, MessageChange change) const
{
    return StoreOps::changeMessage(m_store, std::move(chatId), std::move(messageId), std::move(change));
}

QCoro::Task<bool> ChatOps::decideReceipt(QString chatId, QString messageId, ReceiptDecision decision) const
{
    return StoreOps::decideReceipt(m_store, std::move(chatId), std::move(messageId), std::move(decision));
}

QCoro::Task<std::optional<QString>> ChatOps::deleteConversation(QString chatId, std::optional<QString> clientPhone) const
{
    return StoreOps::deleteConversation(m_store, std::move(chatId), std::move(clientPhone));
}

// The hide is recorded and announced before this returns; awaiting the task just waits for the
// sending.
QCoro::Task<void> ChatOps::hideChat(QString placeId, std::optional<QString> phone) const
{
    return StoreOps::hideChat(m_store, std::move(placeId), std::move(phone));
}

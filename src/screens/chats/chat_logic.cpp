#include "screens/chats/chat_logic.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/values.h"
#include "screens/chats/chats_texts.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace chats {

namespace {

bool isOver(BookingStatus s)
{
    return s == BookingStatus::canceled || s == BookingStatus::noShow || s == BookingStatus::completed;
}

// Phones repeat across a conversation's messages: each distinct text is reduced once per build.
class DigitsCache {
public:
    const QString& of(const std::optional<QString>& phone)
    {
        static const QString none;
        if (!phone || phone->isEmpty())
            return none;
        auto it = m_digits.constFind(*phone);
        if (it == m_digits.constEnd())
            it = m_digits.insert(*phone, digitsOf(*phone));
        return *it;
    }

private:
    QHash<QString, QString> m_digits;
};

const QDateTime& longAgo()
{
    static const QDateTime t(QDate(2000, 1, 1), QTime(0, 0));
    return t;
}

} // namespace

std::optional<QString> phoneOrNone(const std::optional<QString>& phone)
{
    if (!phone || phone->isEmpty())
        return std::nullopt;
    return phone;
}

bool isLocal(const ChatMessage& m) { return m.id.startsWith("local-"_L1); }

QList<ChatMessage> threadMessages(const QList<ChatMessage>& placeMessages, bool workMode,
                                  const std::optional<QString>& phone)
{
    if (!workMode || !phone)
        return placeMessages;
    const QString wanted = digitsOf(*phone);
    DigitsCache digits;
    QList<ChatMessage> out;
    for (const ChatMessage& m : placeMessages) {
        if (digits.of(m.clientPhone) == wanted)
            out.append(m);
    }
    return out;
}

bool looksLikePhone(const QString& name)
{
    static const QRegularExpression phoneLike(u"^[+\\d\\s()-]{6,}$"_s);
    return phoneLike.match(name).hasMatch();
}

QString clientTitle(const std::optional<QString>& name, const QString& phone, bool russian)
{
    const QString trimmed = name.value_or(QString()).trimmed();
    if (!trimmed.isEmpty() && !looksLikePhone(trimmed))
        return trimmed;
    if (!phone.isEmpty())
        return phoneText(phone);
    return txt::chats::client(russian);
}

// ---- the chats list ----

ThreadSource threadSourceOf(const AppStore& store)
{
    ThreadSource s;
    s.workMode = store.workMode();
    s.bookings = s.workMode ? store.salonBookings() : store.myBookings();
    s.salons = store.salons();
    s.chats = store.chats();
    if (const auto own = store.ownSalon())
        s.ownSalonId = own->id;
    s.unread = store.unreadChats();
    s.hidden = store.hiddenChats();
    return s;
}

const Booking* ThreadList::bookingOf(const Thread& t) const
{
    return t.booking >= 0 ? &source.bookings.at(t.booking) : nullptr;
}

const ChatMessage* ThreadList::lastOf(const Thread& t) const
{
    if (t.last < 0)
        return nullptr;
    const auto it = source.chats.constFind(t.placeId);
    return it == source.chats.constEnd() || t.last >= it->size() ? nullptr : &it->at(t.last);
}

const ThreadBuilder::PlaceGroups& ThreadBuilder::groupsOf(const ThreadSource& source, const QString& placeId)
{
    const auto found = m_groups.constFind(placeId);
    if (found != m_groups.constEnd())
        return *found;
    PlaceGroups groups;
    const QList<ChatMessage> messages = source.chats.value(placeId);
    DigitsCache digits;
    for (int i = 0; i < messages.size(); ++i) {
        const ChatMessage& m = messages.at(i);
        Group& g = groups[source.workMode ? digits.of(m.clientPhone) : QString()];
        if (g.last < 0)
            g.firstPhone = phoneOrNone(m.clientPhone);
        g.last = i;
        if (m.clientName && !m.clientName->isEmpty())
            g.lastName = m.clientName;
    }
    return *m_groups.insert(placeId, std::move(groups));
}

ThreadList ThreadBuilder::build(const ThreadSource& source, const QDateTime& now, const QString& query)
{
    // The grouping holds while the chats are the same lists in the same mode.
    if (!m_chats.isSharedWith(source.chats) || m_workMode != source.workMode) {
        m_chats = source.chats;
        m_workMode = source.workMode;
        m_groups.clear();
    }

    ThreadList out;
    out.source = source;
    const ThreadSource& src = out.source;
    const bool work = src.workMode;
    QHash<QString, int> salonAt;
    salonAt.reserve(src.salons.size());
    for (int i = 0; i < src.salons.size(); ++i)
        salonAt.insert(src.salons.at(i).id, i);

    DigitsCache digits;
    auto keyOf = [&](const QString& placeId, const std::optional<QString>& phone) {
        return work ? placeId + u'|' + digits.of(phone) : placeId;
    };

    // Bookings, earliest first: a later-starting booking of the same key takes the thread.
    QList<int> byStart(src.bookings.size());
    for (int i = 0; i < byStart.size(); ++i)
        byStart[i] = i;
    std::stable_sort(byStart.begin(), byStart.end(),
                     [&](int a, int b) { return src.bookings.at(a).startAt < src.bookings.at(b).startAt; });
    QHash<QString, Thread> threads;
    for (const int i : std::as_const(byStart)) {
        const Booking& b = src.bookings.at(i);
        const auto salon = salonAt.constFind(b.providerId);
        if (salon == salonAt.constEnd())
            continue;
        Thread t;
        t.placeId = b.providerId;
        t.salon = *salon;
        t.booking = i;
        t.clientPhone = phoneOrNone(b.clientPhone);
        t.clientName = b.clientName.isEmpty() ? std::nullopt : std::optional<QString>(b.clientName);
        t.key = keyOf(t.placeId, t.clientPhone);
        threads.insert(t.key, t);
    }

    // Messages: in work mode those of the place the workspace works in.
    for (auto it = src.chats.constBegin(); it != src.chats.constEnd(); ++it) {
        if (work && it.key() != src.ownSalonId)
            continue;
        const auto salon = salonAt.constFind(it.key());
        if (salon == salonAt.constEnd())
            continue;
        const PlaceGroups& groups = groupsOf(src, it.key());
        for (auto g = groups.constBegin(); g != groups.constEnd(); ++g) {
            const QString key = work ? it.key() + u'|' + g.key() : it.key();
            Thread& t = threads[key];
            if (t.key.isEmpty()) {
                t.key = key;
                t.placeId = it.key();
                t.salon = *salon;
            }
            if (!t.clientPhone)
                t.clientPhone = g->firstPhone;
            if (g->lastName)
                t.clientName = g->lastName;
        }
    }

    QList<Thread> kept;
    kept.reserve(threads.size());
    for (Thread& t : threads) {
        // The thread's messages: all of the place's without a phone, else its client's.
        const PlaceGroups* groups = nullptr;
        if (src.chats.contains(t.placeId) && (!work || t.placeId == src.ownSalonId))
            groups = &groupsOf(src, t.placeId);
        if (groups) {
            if (!work || !t.clientPhone) {
                t.last = int(src.chats.value(t.placeId).size()) - 1;
            } else {
                const auto g = groups->constFind(digits.of(t.clientPhone));
                t.last = g == groups->constEnd() ? -1 : g->last;
            }
        }
        const ChatMessage* last = out.lastOf(t);
        const Booking* booking = out.bookingOf(t);
        if (!last && !(booking && booking->startAt > now && !isOver(booking->status)))
            continue;
        const QString hiddenKey = t.placeId + u'|' + (work ? digits.of(t.clientPhone) : QString());
        const auto hidden = src.hidden.constFind(hiddenKey);
        if (hidden != src.hidden.constEnd() && !(last && last->time > *hidden))
            continue;
        t.activity = last ? last->time : booking ? booking->startAt : longAgo();
        t.unread = last && src.unread.contains(t.placeId) && !isMine(*last, work);
        kept.append(std::move(t));
    }
    out.anyBeforeSearch = !kept.isEmpty();

    const QString q = query.trimmed().toLower();
    if (!q.isEmpty()) {
        kept.removeIf([&](const Thread& t) {
            const QString text = out.salonOf(t).name + u' ' + t.clientName.value_or(QString()) + u' '
                                 + t.clientPhone.value_or(QString());
            return !text.toLower().contains(q);
        });
    }
    std::sort(kept.begin(), kept.end(), [](const Thread& a, const Thread& b) {
        if (a.activity != b.activity)
            return a.activity > b.activity;
        return a.key < b.key;
    });
    out.threads = std::move(kept);
    return out;
}

ThreadList buildThreads(const ThreadSource& source, const QDateTime& now, const QString& query)
{
    ThreadBuilder builder;
    return builder.build(source, now, query);
}

QString threadTime(const ThreadList& list, const Thread& t, const QDateTime& now, bool russian)
{
    QDateTime when;
    if (const ChatMessage* last = list.lastOf(t))
        when = last->time;
    else if (const Booking* b = list.bookingOf(t))
        when = b->startAt;
    if (!when.isValid())
        return {};
    return sameDay(when, now) ? timeText(when) : shortDateText(when, russian);
}

bool canHideThread(const ThreadList& list, const Thread& t) { return list.lastOf(t) != nullptr; }

bool canDeleteThread(const ThreadList& list, const Thread& t)
{
    if (!canHideThread(list, t))
        return false;
    return !list.source.workMode || !digitsOf(t.clientPhone.value_or(QString())).isEmpty();
}

QString threadTitle(const ThreadList& list, const Thread& t, bool russian)
{
    if (list.source.workMode)
        return clientTitle(t.clientName, t.clientPhone.value_or(QString()), russian);
    return list.salonOf(t).name;
}

// ---- one conversation ----

std::optional<QString> peerPhone(const std::optional<QString>& clientPhone, const std::optional<Booking>& booking)
{
    if (const auto given = phoneOrNone(clientPhone))
        return given;
    if (booking && !booking->clientPhone.isEmpty())
        return booking->clientPhone;
    return std::nullopt;
}

std::optional<QString> peerName(const QList<ChatMessage>& messages, const std::optional<QString>& phone,
                                const std::optional<QString>& clientName, const std::optional<Booking>& booking)
{
    if (phone) {
        for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
            if (it->clientName && !it->clientName->isEmpty())
                return it->clientName;
        }
    }
    if (clientName && !clientName->isEmpty())
        return clientName;
    if (booking && !booking->clientName.isEmpty())
        return booking->clientName;
    return std::nullopt;
}

QString draftKey(const QString& placeId, const std::optional<QString>& phone)
{
    return placeId + u'|' + digitsOf(phone.value_or(QString()));
}

int pinnedIndex(const QList<ChatMessage>& messages)
{
    for (int i = int(messages.size()) - 1; i >= 0; --i) {
        if (messages.at(i).pinnedAt)
            return i;
    }
    return -1;
}

int lastFromClient(const QList<ChatMessage>& messages)
{
    for (int i = int(messages.size()) - 1; i >= 0; --i) {
        if (messages.at(i).fromClient)
            return i;
    }
    return -1;
}

bool canChange(const ChatMessage& m, bool workMode, const QDateTime& now)
{
    if (!isMine(m, workMode) || m.receipt || isLocal(m))
        return false;
    return m.time.secsTo(now) < changeWindowSecs;
}

QList<ConversationItem> conversationItems(const QList<ChatMessage>& messages)
{
    QList<ConversationItem> out;
    out.reserve(messages.size() + messages.size() / 8 + 1);
    QDate day;
    for (int i = 0; i < messages.size(); ++i) {
        const QDate d = messages.at(i).time.date();
        if (i == 0 || d != day)
            out.append({ConversationItem::Kind::day, i});
        day = d;
        out.append({ConversationItem::Kind::message, i});
    }
    return out;
}

// ---- payment receipts ----

QList<Booking> offeredVisits(const QList<Booking>& bookings, const QString& placeId,
                             const std::optional<QString>& accountPhone, const QDateTime& now)
{
    const QString mine = digitsOf(accountPhone.value_or(QString()));
    const QDateTime from = now.addSecs(-visitLateSecs);
    QList<Booking> out;
    for (const Booking& b : bookings) {
        if (b.providerId == placeId && b.startAt > from && digitsOf(b.clientPhone) == mine && !isOver(b.status))
            out.append(b);
    }
    std::stable_sort(out.begin(), out.end(), [](const Booking& a, const Booking& b) { return a.startAt < b.startAt; });
    return out;
}

std::optional<qint64> parseReceiptAmount(const QString& text)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    bool any = false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            continue;
        const int digit = c.unicode() - u'0';
        if (value > (max - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
        any = true;
    }
    return any ? std::optional<qint64>(value) : std::nullopt;
}

QString receiptStatus(const QJsonObject& receipt)
{
    const QJsonValue s = receipt.value("status"_L1);
    return s.isString() ? s.toString() : u"pending"_s;
}

bool canDecide(const ChatMessage& m, bool workMode)
{
    if (!workMode || !m.receipt || !m.fromClient || isLocal(m))
        return false;
    const QJsonValue s = m.receipt->value("status"_L1);
    return s.isString() && s.toString() == u"pending"_s;
}

std::optional<QDateTime> receiptVisitAt(const QJsonObject& receipt, const QList<Booking>& bookings)
{
    const QJsonValue id = receipt.value("bookingId"_L1);
    const QString wanted = id.isString() ? id.toString() : QString();
    for (const Booking& b : bookings) {
        if (b.id == wanted)
            return b.startAt;
    }
    return std::nullopt;
}

QString receiptPillText(const QString& status, bool russian)
{
    if (status == u"accepted"_s)
        return txt::chats::accepted(russian);
    if (status == u"rejected"_s)
        return txt::chats::rejected(russian);
    return txt::chats::waiting(russian);
}

QString receiptHeadText(const ChatMessage& m, bool russian)
{
    QString text = txt::chats::receipt(russian);
    if (const auto amount = m.receiptAmount())
        text += u" · "_s + QString::number(*amount) + u" сом"_s;
    return text;
}

QString acceptPrefill(const ChatMessage& m)
{
    const auto amount = m.receiptAmount();
    return amount ? QString::number(*amount) : QString();
}

std::optional<qint64> acceptAmount(const QString& typed)
{
    const auto amount = parseReceiptAmount(typed);
    if (!amount || *amount < 1)
        return std::nullopt;
    return amount;
}

} // namespace chats

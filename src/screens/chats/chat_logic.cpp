/*
 * Turns the store's bookings, salons and chats into the rows of the chats list, and answers the
 * small questions one conversation and its payment receipts ask. ThreadBuilder makes the list in a
 * fixed order: it settles which message grouping can be reused, adds threads from bookings, then
 * from messages, drops those not to be shown, filters by the search and sorts. Threads hold
 * indices rather than copies, so they are only meaningful beside the source stored in the same
 * ThreadList. Conversations are matched by phone digits, packed into a number where possible and
 * compared as text otherwise. The functions after the list code keep no state and work only from
 * their arguments.
 */
#include "screens/chats/chat_logic.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/json_read.h"
#include "core/values.h"

#include <QtCore/QCoreApplication>
#include "screens/chats/chats_texts.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace chats {

namespace {

// The statuses that end a booking. Such a booking neither keeps an otherwise empty thread in the
// list (threadKept) nor is offered for a receipt (offeredVisits).
bool isOver(BookingStatus s)
{
    return s == BookingStatus::canceled || s == BookingStatus::noShow || s == BookingStatus::completed;
}

// The phone's digits packed by digitsKey; none (the slow way, by digitsOf) without a key.
std::optional<quint64> packedDigits(QStringView phone)
{
    const std::optional<qint64> key = digitsKey(phone);
    return key ? std::optional<quint64>(quint64(*key)) : std::nullopt;
}

// Frees what the value holds on the thread pool (its data is shared and never written).
template <typename T>
void dropOffLoop(T&& value)
{
    // Without an application object nothing is moved from, and the value dies with its owner on
    // the calling thread. The inner move makes the data die inside the task's body, not whenever
    // the closure itself is destroyed.
    if (QCoreApplication::instance())
        (void)QtConcurrent::run([held = std::forward<T>(value)]() mutable { T gone = std::move(held); });
}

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
    // The client's app has one conversation per place, so the phone is ignored here.
    if (!workMode)
        return placeMessages;
    // Without a phone: the messages without one, never another client's.
    const QString given = phone.value_or(QString());
    // The wanted phone is packed once, before the loop; its digits are made as text only if it
    // does not pack.
    const std::optional<quint64> wanted = packedDigits(given);
    const QString wantedText = wanted ? QString() : digitsOf(given);
    QList<ChatMessage> out;
    for (const ChatMessage& m : placeMessages) {
        const QStringView their = m.clientPhone ? QStringView(*m.clientPhone) : QStringView();
        const std::optional<quint64> key = packedDigits(their);
        // A packed number is compared only with packed numbers, and text only with phones that do
        // not pack either. This rests on digitsKey giving the same answer for phones with the same
        // digits.
        if (wanted ? key == wanted : !key && digitsOf(their.toString()) == wantedText)
            out.append(m);
    }
    return out;
}

bool looksLikePhone(const QString& name)
{
    // Built once and kept. The hyphen stands last in the set so that it is read literally, not as
    // a range. "+996 555" matches with its eight characters, "12345" is one too short, and "Anna
    // 555" fails on the letters.
    static const QRegularExpression phoneLike(u"^[+\\d\\s()-]{6,}$"_s);
    return phoneLike.match(name).hasMatch();
}

QString clientTitle(const std::optional<QString>& name, const QString& phone, bool russian)
{
    const QString trimmed = name.value_or(QString()).trimmed();
    // A name that is really a number falls through, so that the phone is shown in its formatted
    // form instead of as somebody typed it.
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
    // ThreadBuilder recognises unchanged chats by isSharedWith, so this has to stay a shared copy
    // of the map; rebuilding it here would make each build group the messages again.
    s.chats = store.chats();
    if (const auto own = store.ownSalon())
        s.ownSalonId = own->id;
    s.unread = store.unreadChats();
    s.hidden = store.hiddenChats();
    return s;
}

const Booking* ThreadList::bookingOf(const Thread& t) const
{
    // The pointer leads into this list's source and lasts no longer than that. A thread of another
    // ThreadList must not be passed, as its index would refer to other bookings.
    return t.booking >= 0 ? &source.bookings.at(t.booking) : nullptr;
}

const ChatMessage* ThreadList::lastOf(const Thread& t) const
{
    if (t.last < 0)
        return nullptr;
    const auto it = source.chats.constFind(t.placeId);
    // The place may have no chat in the source, and the index is checked against the list's
    // length, so a miss gives null rather than a failed access.
    return it == source.chats.constEnd() || t.last >= it->size() ? nullptr : &it->at(t.last);
}

namespace {

// Whether `later` begins with the messages of `earlier`. A message keeps its client for good, so
// the ids tell (edits change only what grouping does not read).
bool growsFrom(const QList<ChatMessage>& later, const QList<ChatMessage>& earlier)
{
    if (later.size() < earlier.size())
        return false;
    // Walking from the end finds a removal early: with earlier a, b, c and later a, c, d the first
    // comparison, c against d, already differs. An empty earlier list counts as a beginning of any
    // list.
    for (qsizetype i = earlier.size() - 1; i >= 0; --i) {
        if (later.at(i).id != earlier.at(i).id)
            return false;
    }
    return true;
}

} // namespace

// Groups a place's messages on first request and keeps the result in m_groups. The returned
// reference points into that hash, and a later call for another place may insert and move its
// entries, so callers use it only until they ask for the next place.
const ThreadBuilder::PlaceGroups& ThreadBuilder::groupsOf(const ThreadSource& source, const QString& placeId)
{
    const auto found = m_groups.constFind(placeId);
    if (found != m_groups.constEnd())
        return *found;
    const QList<ChatMessage> messages = source.chats.value(placeId);
    // A list that only grew (new messages at its end) is grouped on from the last grouping.
    PlaceGroups out;
    qsizetype from = 0;
    // The old grouping is moved out, not copied. That is fine because the result goes into
    // m_groups, which answers later requests for this place. With 100 messages grouped before and
    // 103 now, the loop starts at 100.
    if (auto earlier = m_previous.find(placeId); earlier != m_previous.end() && growsFrom(messages, earlier->messages)) {
        out = std::move(*earlier);
        from = out.messages.size();
    }
    out.messages = messages;
    for (qsizetype i = from; i < messages.size(); ++i) {
        const ChatMessage& m = messages.at(i);
        // Outside work mode each message gets the empty phone, which puts the whole place in one
        // group.
        const QStringView phone = source.workMode && m.clientPhone ? QStringView(*m.clientPhone) : QStringView();
        const std::optional<quint64> packed = packedDigits(phone);
        int index = -1;
        if (packed) {
            const auto known = out.byPacked.constFind(*packed);
            if (known != out.byPacked.constEnd())
                index = *known;
        }
        // A packed number not seen yet is still looked up by its digits, which decide whether a
        // group exists. Its index is then stored under the number too, so the client's next
        // message skips the text.
        if (index < 0) {
            const QString digits = digitsOf(phone.toString());
            const auto known = out.byDigits.constFind(digits);
            if (known != out.byDigits.constEnd()) {
                index = *known;
            } else {
                out.groups.append({digits, int(i), int(i), -1});
                index = int(out.groups.size()) - 1;
                out.byDigits.insert(digits, index);
            }
            if (packed)
                out.byPacked.insert(*packed, index);
        }
        Group& g = out.groups[index];
        g.last = int(i);
        // Only a message with a name moves this on, so a later nameless message does not lose the
        // name.
        if (m.clientName && !m.clientName->isEmpty())
            g.lastNamed = int(i);
    }
    return *m_groups.insert(placeId, std::move(out));
}

// The threads by place, then by the phone's digits (one per place outside work mode). The digits
// are packed in a number where they fit, so that no text is made or hashed for them.
class ThreadBuilder::Index {
public:
    struct PlaceThreads {
        int salon = -1;
        // Both hashes hold the thread's position plus one. The 0 that operator[] puts in a new
        // entry therefore means that no thread has been made yet.
        QHash<quint64, int> byPacked;
        QHash<QString, int> byDigits;
    };

    Index(const QList<Salon>& salons, bool workMode) : m_work(workMode)
    {
        m_salonAt.reserve(salons.size());
        // If an id occurs twice, insert replaces the value and the later salon is the one used.
        for (int i = 0; i < salons.size(); ++i)
            m_salonAt.insert(salons.at(i).id, i);
    }

    // The threads of a place; none for a place not in the list.
    PlaceThreads* placeThreads(const QString& placeId)
    {
        // Repeated requests for the same place skip the hash. The kept pointer leads into
        // m_places, where an insertion can move entries, but each insertion below is followed by
        // setting the pointer anew.
        if (m_lastThreads && placeId == m_lastPlace)
            return m_lastThreads;
        auto it = m_places.find(placeId);
        if (it == m_places.end()) {
            const auto salon = m_salonAt.constFind(placeId);
            if (salon == m_salonAt.constEnd())
                return nullptr;
            it = m_places.insert(placeId, PlaceThreads{*salon, {}, {}});
        }
        m_lastPlace = placeId;
        m_lastThreads = &*it;
        return m_lastThreads;
    }

    // The place's thread of the phone, made on first use.
    Thread& threadIn(PlaceThreads& pt, const QString& placeId, QStringView phone)
    {
        // Outside work mode the constant 0 stands in for the phone, so all bookings and messages
        // of a place meet in one thread.
        const std::optional<quint64> packed = m_work ? packedDigits(phone) : std::optional<quint64>(0);
        int* at = nullptr;
        QString digits;
        if (packed) {
            at = &pt.byPacked[*packed];
        } else {
            digits = digitsOf(phone.toString());
            at = &pt.byDigits[digits];
        }
        if (*at == 0) {
            // The text is made only now that a new key needs it; in the other branch above it
            // already exists. Place "s1" with digits "555" gets the key "s1|555".
            if (packed && m_work)
                digits = digitsOf(phone.toString());
            Thread t;
            t.key = m_work ? placeId + u'|' + digits : placeId;
            t.placeId = placeId;
            t.salon = pt.salon;
            threads.append(std::move(t));
            *at = int(threads.size());
        }
        // The reference points into a growing list and is good only until the next call that
        // appends a thread.
        return threads[*at - 1];
    }

    QList<Thread> threads;

private:
    bool m_work;
    QHash<QString, int> m_salonAt;
    QHash<QString, PlaceThreads> m_places;
    QString m_lastPlace;
    PlaceThreads* m_lastThreads = nullptr;
};

bool threadKept(const Thread& t, const ChatMessage* last, const Booking* booking, qint64 nowMs,
                const QHash<QString, QDateTime>& hidden, bool workMode)
{
    // A thread without messages needs a booking strictly after now; one starting at this very
    // millisecond no longer keeps it.
    if (!last && !(booking && booking->startAt.toMSecsSinceEpoch() > nowMs && !isOver(booking->status)))
        return false;
    if (hidden.isEmpty())
        return true;
    // The chat key: the thread's key in work mode (its phone's digits), the place and "|" outside.
    const auto at = hidden.constFind(workMode ? t.key : t.key + u'|');
    // A message with exactly the time of the hiding does not bring the thread back, and neither
    // does a booking alone, since a last message is required.
    return at == hidden.constEnd() || (last && last->time > *at);
}

bool threadMatches(const Thread& t, const QString& placeName, const QString& query)
{
    const QString text =
        placeName + u' ' + t.clientName.value_or(QString()) + u' ' + t.clientPhone.value_or(QString());
    // The query has to arrive in lower case, as build passes it. The fields are searched as one
    // text, so a query may run from the end of the place's name into the client's.
    return text.toLower().contains(query);
}

void ThreadBuilder::holdGroupsFor(const ThreadSource& source)
{
    // The grouping holds while the chats are the same lists in the same mode.
    if (m_chats.isSharedWith(source.chats) && m_workMode == source.workMode)
        return;
    // The older grouping is let go before the current one takes its place, so at most one earlier
    // generation is kept.
    dropOffLoop(std::exchange(m_previous, QHash<QString, PlaceGroups>()));
    // After a change of mode the groups were formed by another rule and cannot be carried on, so
    // they are dropped and everything is grouped afresh.
    if (m_workMode == source.workMode)
        m_previous = std::move(m_groups);
    // Keeping a reference to the chats is what makes the shared-data test reliable: while it is
    // held, a writer elsewhere detaches to its own copy instead of changing this data in place.
    dropOffLoop(std::exchange(m_chats, source.chats));
    m_workMode = source.workMode;
    m_groups.clear();
}

void ThreadBuilder::addBookingThreads(Index& index, const ThreadSource& src)
{
    // Earliest first: a later-starting booking of the same key takes the thread.
    std::vector<std::pair<qint64, int>> byStart;
    byStart.reserve(size_t(src.bookings.size()));
    for (int i = 0; i < src.bookings.size(); ++i)
        byStart.emplace_back(src.bookings.at(i).startAt.toMSecsSinceEpoch(), i);
    // The sort is stable, so of two bookings with the same start the one later in the source takes
    // the thread.
    std::stable_sort(byStart.begin(), byStart.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [start, i] : byStart) {
        const Booking& b = src.bookings.at(i);
        Index::PlaceThreads* pt = index.placeThreads(b.providerId);
        if (!pt)
            continue;
        Thread& t = index.threadIn(*pt, b.providerId, b.clientPhone);
        // Booking, phone and name are replaced together. With visits at 10:00 and 12:00 under one
        // phone the thread ends up with those of 12:00, and an empty name there clears the name
        // from 10:00.
        t.booking = i;
        t.clientPhone = phoneOrNone(b.clientPhone);
        t.clientName = b.clientName.isEmpty() ? std::nullopt : std::optional<QString>(b.clientName);
    }
}

// Runs after addBookingThreads and relies on it: a phone set by a booking is kept, while a name
// found in the messages replaces the booking's.
void ThreadBuilder::addMessageThreads(Index& index, const ThreadSource& src)
{
    // In work mode those of the place the workspace works in.
    for (auto it = src.chats.constBegin(); it != src.chats.constEnd(); ++it) {
        // With no own place set, the comparison holds for each key and no messages are added in
        // work mode.
        if (src.workMode && it.key() != src.ownSalonId)
            continue;
        Index::PlaceThreads* pt = index.placeThreads(it.key());
        if (!pt)
            continue;
        const QList<ChatMessage>& messages = it.value();
        const QList<Group>& groups = groupsOf(src, it.key()).groups;
        for (int gi = 0; gi < groups.size(); ++gi) {
            const Group& g = groups.at(gi);
            Thread& t = index.threadIn(*pt, it.key(), g.digits);
            t.group = gi;
            // Filled from the group's first message only when no booking gave a phone.
            if (!t.clientPhone)
                t.clientPhone = phoneOrNone(messages.at(g.first).clientPhone);
            if (g.lastNamed >= 0)
                t.clientName = messages.at(g.lastNamed).clientName;
        }
    }
}

// Completes each thread with its last message, activity and unread mark, and returns sort pairs
// for those to be shown. The dropped ones stay in `threads`, so that the indices in the pairs
// remain right.
std::vector<std::pair<qint64, int>> ThreadBuilder::keptThreads(QList<Thread>& threads, const ThreadList& out,
                                                                const QDateTime& now)
{
    const ThreadSource& src = out.source;
    const bool work = src.workMode;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    static const qint64 longAgoMs = longAgo().toMSecsSinceEpoch();
    std::vector<std::pair<qint64, int>> order;
    order.reserve(size_t(threads.size()));
    QString shownPlace;
    const QList<ChatMessage>* placeMessages = nullptr;
    const PlaceGroups* placeGroups = nullptr;
    bool placeUnread = false;
    for (int i = 0; i < threads.size(); ++i) {
        Thread& t = threads[i];
        // A place that turns up again further on is simply looked up again; the grouping stands in
        // m_groups by then, so this costs little.
        if (i == 0 || t.placeId != shownPlace) {
            // The threads of one place come together: its messages and groups are looked up once.
            shownPlace = t.placeId;
            const auto chat = src.chats.constFind(t.placeId);
            // In work mode, threads from bookings at a place other than the own one get no
            // messages.
            const bool shown = chat != src.chats.constEnd() && (!work || t.placeId == src.ownSalonId);
            placeMessages = shown ? &*chat : nullptr;
            placeGroups = shown ? &groupsOf(src, t.placeId) : nullptr;
            placeUnread = src.unread.contains(t.placeId);
        }
        if (placeMessages) {
            // The thread's messages: all of the place's outside work mode, else its client's (a
            // thread without a phone holds the messages without one).
            if (!work)
                t.last = int(placeMessages->size()) - 1;
            else if (t.group >= 0)
                t.last = placeGroups->groups.at(t.group).last;
        }
        const ChatMessage* last = placeMessages && t.last >= 0 ? &placeMessages->at(t.last) : nullptr;
        const Booking* booking = out.bookingOf(t);
        if (!threadKept(t, last, booking, nowMs, src.hidden, work))
            continue;
        t.activity = last ? last->time : booking ? booking->startAt : longAgo();
        // The unread mark is kept per place, not per client. In work mode it therefore shows on
        // each of the place's threads whose last message came from the client, and not on those
        // the place answered last.
        t.unread = last && placeUnread && !isMine(*last, work);
        order.emplace_back(last      ? last->time.toMSecsSinceEpoch()
                           : booking ? booking->startAt.toMSecsSinceEpoch()
                                     : longAgoMs,
                           i);
    }
    return order;
}

ThreadList ThreadBuilder::build(const ThreadSource& source, const QDateTime& now, const QString& query)
{
    holdGroupsFor(source);
    ThreadList out;
    // The indices are made against this copy, which travels with the result, so later changes in
    // the store cannot shift what they point at.
    out.source = source;
    Index index(out.source.salons, out.source.workMode);
    addBookingThreads(index, out.source);
    addMessageThreads(index, out.source);
    QList<Thread>& threads = index.threads;
    std::vector<std::pair<qint64, int>> order = keptThreads(threads, out, now);
    // Taken before the search is applied, so that a search without hits does not count as an empty
    // list.
    out.anyBeforeSearch = !order.empty();

    const QString q = query.trimmed().toLower();
    if (!q.isEmpty()) {
        std::erase_if(order, [&](const std::pair<qint64, int>& o) {
            const Thread& t = threads.at(o.second);
            return !threadMatches(t, out.salonOf(t).name, q);
        });
    }
    // Newest activity first, equal times by key.
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        // Whole milliseconds are compared, which is cheaper than comparing dates. The key settles
        // ties, so rows of equal time keep their order from one build to the next.
        if (a.first != b.first)
            return a.first > b.first;
        return threads.at(a.second).key < threads.at(b.second).key;
    });
    out.threads.reserve(qsizetype(order.size()));
    // Each index occurs once in `order`, and the filter and sort that read the threads are done,
    // so they can be moved out.
    for (const auto& o : order)
        out.threads.append(std::move(threads[o.second]));
    return out;
}

void releaseOffLoop(ThreadList&& list) { dropOffLoop(std::move(list)); }

ThreadList buildThreads(const ThreadSource& source, const QDateTime& now, const QString& query)
{
    // A fresh builder has no grouping to reuse and walks all the messages; for repeated builds a
    // kept ThreadBuilder spares that.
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
    // With neither a message nor a booking the date was never set and is invalid.
    if (!when.isValid())
        return {};
    return sameDay(when, now) ? timeText(when) : shortDateText(when, russian);
}

bool canHideThread(const ThreadList& list, const Thread& t) { return list.lastOf(t) != nullptr; }

QString threadTitle(const ThreadList& list, const Thread& t, bool russian)
{
    if (list.source.workMode)
        return clientTitle(t.clientName, t.clientPhone.value_or(QString()), russian);
    // The salon index is good for any thread of the list, because Index makes none for a place
    // missing from the salons.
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
        // The messages are not checked against the phone, so the caller has to pass those of this
        // conversation only; otherwise another client's name could be taken.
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
    // Without a phone the key ends in a bare "|", the same form threadKept looks up for hidden
    // chats outside work mode.
    return placeId + u'|' + digitsOf(phone.value_or(QString()));
}

int pinnedIndex(const QList<ChatMessage>& messages)
{
    // The last by position in the list; the times of pinning are not compared.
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
    // secsTo drops the fraction: at 299.9 seconds it gives 299 and the message may still be
    // changed, at 300 it may not. A message dated ahead of `now` gives a negative number and
    // passes.
    return m.time.secsTo(now) < changeWindowSecs;
}

QList<ConversationItem> conversationItems(const QList<ChatMessage>& messages)
{
    QList<ConversationItem> out;
    // Room for one label per eight messages: 80 messages reserve 91 rows. More labels than that
    // only cost a reallocation.
    out.reserve(messages.size() + messages.size() / 8 + 1);
    QDate day;
    for (int i = 0; i < messages.size(); ++i) {
        const QDate d = messages.at(i).time.date();
        // The first row gets a label even if its date is invalid and so equals the unset `day`.
        // Two messages on Monday and one on Tuesday give day 0, message 0, message 1, day 2,
        // message 2.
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
    // A missing account phone gives the same digits as an empty one, so it matches the bookings
    // stored without a phone.
    const QString mine = digitsOf(accountPhone.value_or(QString()));
    const QDateTime from = now.addSecs(-visitLateSecs);
    QList<Booking> out;
    for (const Booking& b : bookings) {
        // At 15:00 the limit is 13:00: a visit that began at 13:01 is offered, one at exactly
        // 13:00 is not.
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
        // Spaces, currency words, signs and decimal points all vanish: "1 500 сом" gives 1500 and
        // "12.50" gives 1250. Only the digits 0 to 9 count, not those of other scripts.
        if (c < u'0' || c > u'9')
            continue;
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, since signed overflow is undefined. At 922337203685477580 a
        // further 7 still fits and gives the largest value, while an 8 lowers the limit by one and
        // is refused.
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
    // Stricter than receiptStatus: a receipt without a status text reads as pending there and
    // shows the waiting pill, but offers no decision here, where the word itself must be present.
    const QJsonValue s = m.receipt->value("status"_L1);
    return s.isString() && s.toString() == u"pending"_s;
}

std::optional<QDateTime> receiptVisitAt(const QJsonObject& receipt, const QList<Booking>& bookings)
{
    const QString wanted = jr::idText(receipt, "bookingId"_L1);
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
    // Any status other than the two above, unknown ones included, is shown as waiting.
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
    // The parser gives no negative numbers, so the lower limit only turns away zero.
    if (!amount || *amount < 1)
        return std::nullopt;
    return amount;
}

} // namespace chats

#pragma once

// The rules of the chat screens, without widgets: which conversations the chats list shows and in
// what order, the messages of one conversation, its title and peer, who may change a message, and
// the payment receipts (which visits a receipt may name, its amount and state, who decides it).
// Everything takes `now` and the language as arguments.

#include "core/booking.h"
#include "core/chat_message.h"
#include "core/salon.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>
#include <utility>
#include <vector>

class AppStore;

namespace chats {

// A phone as a record stores it; an empty text counts as none.
std::optional<QString> phoneOrNone(const std::optional<QString>& phone);

// A message is the viewer's own when it comes from the viewer's side: the client outside work
// mode, the place in work mode.
inline bool isMine(const ChatMessage& m, bool workMode) { return m.fromClient != workMode; }
// Made on this device and not yet returned by the server: it offers no actions.
bool isLocal(const ChatMessage& m);

// The messages of one conversation of a place: all of them outside work mode, else those whose
// phone has the same digits (a missing phone, and a message without one, count as "").
QList<ChatMessage> threadMessages(const QList<ChatMessage>& placeMessages, bool workMode,
                                  const std::optional<QString>& phone);
// Six or more characters, all of them "+", digits, blanks, parentheses or hyphens.
bool looksLikePhone(const QString& name);
// The client as a conversation names them: the trimmed name unless it is blank or looks like a
// phone, else the formatted phone, else "Клиент" / "Client".
QString clientTitle(const std::optional<QString>& name, const QString& phone, bool russian);

// ---- the chats list ----

// What the list is built from: the store's lists of one moment (shared, not copied).
struct ThreadSource {
    bool workMode = false;
    // The place's bookings in work mode, the user's own outside it.
    QList<Booking> bookings;
    QList<Salon> salons;
    QMap<QString, QList<ChatMessage>> chats;
    // The place the workspace works in (work mode).
    std::optional<QString> ownSalonId;
    QSet<QString> unread;
    QHash<QString, QDateTime> hidden;
};
ThreadSource threadSourceOf(const AppStore& store);

// One conversation of the list. Indices point into the ThreadList's source.
struct Thread {
    // The place's id outside work mode; in work mode the place's id, "|" and the phone's digits.
    QString key;
    QString placeId;
    int salon = -1;
    // The booking of this key that starts last; -1 for none.
    int booking = -1;
    std::optional<QString> clientPhone;
    std::optional<QString> clientName;
    // The last message of the conversation in the place's list; -1 for none.
    int last = -1;
    // The conversation's group among the place's messages; -1 for none.
    int group = -1;
    QDateTime activity;
    bool unread = false;
};

struct ThreadList {
    ThreadSource source;
    QList<Thread> threads;
    // Whether any conversation is left before the search (the search field shows then).
    bool anyBeforeSearch = false;

    const Salon& salonOf(const Thread& t) const { return source.salons.at(t.salon); }
    const Booking* bookingOf(const Thread& t) const;
    const ChatMessage* lastOf(const Thread& t) const;
};

// Lets go of a list on another thread: the last reference to tens of thousands of messages is
// freed there, not on the event loop.
void releaseOffLoop(ThreadList&& list);

// Builds the list: the threads of the bookings, then of the messages; drops threads without
// messages unless their booking is ahead and not over, and hidden ones without a newer message;
// keeps those matching the search; newest activity first, equal times by key.
ThreadList buildThreads(const ThreadSource& source, const QDateTime& now, const QString& query);

// The same, reusing the grouping of the messages while the chats are the same lists: a search or
// a read mark does not walk the messages again.
class ThreadBuilder {
public:
    ThreadList build(const ThreadSource& source, const QDateTime& now, const QString& query);

    // A place's messages by conversation: by the client phone's digits in work mode, all in one
    // outside it. Message indices point into the place's list.
    struct Group {
        QString digits;
        int last = -1;
        // The first message (whose phone stands for the conversation's when no booking gives one).
        int first = -1;
        // The last message that names the client; -1 for none.
        int lastNamed = -1;
    };
    struct PlaceGroups {
        // The messages grouped so far (a later list that begins with them is grouped on from there).
        QList<ChatMessage> messages;
        QList<Group> groups;
        // A group's index by its digits, and by the digits packed in a number (see chat_logic.cpp).
        QHash<QString, int> byDigits;
        QHash<quint64, int> byPacked;
    };

private:
    class Index;

    // Forgets the grouping unless the chats are the same lists in the same mode.
    void holdGroupsFor(const ThreadSource& source);
    const PlaceGroups& groupsOf(const ThreadSource& source, const QString& placeId);
    // The threads of the bookings (of the places in the list), then those of the messages.
    static void addBookingThreads(Index& index, const ThreadSource& src);
    void addMessageThreads(Index& index, const ThreadSource& src);
    // The threads the list keeps, each with its last message, activity and mark, as (activity in
    // ms, index) pairs.
    std::vector<std::pair<qint64, int>> keptThreads(QList<Thread>& threads, const ThreadList& out,
                                                    const QDateTime& now);

    QMap<QString, QList<ChatMessage>> m_chats;
    bool m_workMode = false;
    QHash<QString, PlaceGroups> m_groups;
    // The groups of the chats before the last change, to be carried on where a list only grew.
    QHash<QString, PlaceGroups> m_previous;
};

// Whether the list keeps a thread with its last message and booking (either may be missing): one
// with a message, or whose booking is ahead (after `nowMs`) and not over; a hidden one (by its chat
// key) only with a message newer than the hiding.
bool threadKept(const Thread& t, const ChatMessage* last, const Booking* booking, qint64 nowMs,
                const QHash<QString, QDateTime>& hidden, bool workMode);
// Whether a thread matches a search (`query` trimmed and in lower case): the place's name, the
// client's name or the phone as stored.
bool threadMatches(const Thread& t, const QString& placeName, const QString& query);

// The time shown at the end of a row: the last message's, else the booking's start; the clock on
// today's date, else the short date; empty with neither.
QString threadTime(const ThreadList& list, const Thread& t, const QDateTime& now, bool russian);
// Whether the row may be hidden or deleted: it has a last message.
bool canHideThread(const ThreadList& list, const Thread& t);
// The row's title: the client in work mode, the place outside it.
QString threadTitle(const ThreadList& list, const Thread& t, bool russian);

// ---- one conversation ----

// The peer of a conversation: the client's phone the screen was opened with, else the booking's.
std::optional<QString> peerPhone(const std::optional<QString>& clientPhone, const std::optional<Booking>& booking);
// The client's name: with a peer phone, the name of the last message that carries one; else the
// name the screen was opened with, else the booking's.
std::optional<QString> peerName(const QList<ChatMessage>& messages, const std::optional<QString>& peerPhone,
                                const std::optional<QString>& clientName, const std::optional<Booking>& booking);
// The drafts key: the place's id, "|" and the peer phone's digits.
QString draftKey(const QString& placeId, const std::optional<QString>& peerPhone);
// The last message with a pin; -1 for none.
int pinnedIndex(const QList<ChatMessage>& messages);
// The last message from the client (the work-mode safety menu's target); -1 for none.
int lastFromClient(const QList<ChatMessage>& messages);
// Own, not a receipt, not local, and less than 300 whole seconds old.
bool canChange(const ChatMessage& m, bool workMode, const QDateTime& now);
inline constexpr qint64 changeWindowSecs = 300;

// A row of the conversation: a day label, or a message.
struct ConversationItem {
    enum class Kind { day, message };
    Kind kind = Kind::message;
    // The message's index in the conversation (day labels: the first message of the day).
    int message = -1;
};
// The messages in order, with a day label before the first one and before each on another day.
QList<ConversationItem> conversationItems(const QList<ChatMessage>& messages);

// ---- payment receipts ----

// The visits a receipt may be for: this place's, under the account's phone, started less than two
// hours ago or later, not over; earliest first.
QList<Booking> offeredVisits(const QList<Booking>& bookings, const QString& placeId,
                             const std::optional<QString>& accountPhone, const QDateTime& now);
inline constexpr qint64 visitLateSecs = 7200;
// Every character that is not a digit is dropped and the rest read as a whole number; none when
// no digit is left or it does not fit a signed 64-bit number.
std::optional<qint64> parseReceiptAmount(const QString& text);
// The receipt's "status" when it is a text, else "pending".
QString receiptStatus(const QJsonObject& receipt);
// Staff decide a pending receipt a client sent and the server holds.
bool canDecide(const ChatMessage& m, bool workMode);
// The start of the booking the receipt names, when the store holds it.
std::optional<QDateTime> receiptVisitAt(const QJsonObject& receipt, const QList<Booking>& bookings);
// The state's words on the pill.
QString receiptPillText(const QString& status, bool russian);
// The head's first line: "Чек об оплате", then " · 1500 сом" with an amount.
QString receiptHeadText(const ChatMessage& m, bool russian);
// The amount the accept dialog starts with.
QString acceptPrefill(const ChatMessage& m);
// The amount to accept; none (the screen says "Укажите сумму предоплаты.") below 1 or unreadable.
std::optional<qint64> acceptAmount(const QString& typed);

} // namespace chats

#pragma once

// Reads a state reply into record lists. Pure: it touches no store, so it can run on a worker
// thread. Lists are read in the reply's fixed order; when one fails, it and the ones after it
// stay unset and `failed` is true, so the caller replaces exactly the lists read before it.

#include "core/booking.h"
#include "core/chat_message.h"
#include "core/industry.h"
#include "core/json_view.h"
#include "core/payroll.h"
#include "core/review.h"
#include "core/salon.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>

#include <atomic>
#include <optional>

// What a read from bytes made of each record, with the record's fingerprint (0 when the record
// depended on the moment of reading). The next read takes over every record whose JSON has not
// changed instead of reading it again, so a periodic pass over a mostly unchanged state shares
// the texts of the records it replaces and allocates little.
template <typename T>
struct ReadMemo {
    QList<T> records;
    QList<quint64> prints;
};

struct StateMemo {
    // Services and places are taken over only when read against the same industries, places
    // only against the same services (0: never).
    quint64 industriesPrint = 0;
    quint64 cataloguePrint = 0;
    ReadMemo<Service> services;
    QHash<QString, Service> catalogue; // of those services
    ReadMemo<Salon> salons;
    ReadMemo<Worker> workers;
    ReadMemo<Booking> bookings;
    ReadMemo<Review> reviews;
    ReadMemo<Payroll> payrolls;
    QList<QPair<QString, ReadMemo<ChatMessage>>> chats; // by place, in the reply's order
    // The reply these lists were read from whole, and the industries known then: the same bytes
    // read against the same industries give these lists again. 0 when a record depended on the
    // moment of reading or the read failed part way.
    quint64 bytesPrint = 0;
    quint64 knownPrint = 0;
    QList<Industry> industries; // as read from that reply
};

struct StateRead {
    // Set only when the reply holds a non-empty list.
    std::optional<QList<Industry>> industries;
    std::optional<QList<Service>> services;
    QHash<QString, Service> catalogue;
    std::optional<QList<Salon>> salons;
    std::optional<QList<Worker>> workers;
    std::optional<QList<Booking>> bookings;
    std::optional<QList<Review>> reviews;
    std::optional<QList<Payroll>> payrolls;
    // Place id and its messages as read, before any filtering or sorting.
    std::optional<QList<QPair<QString, QList<ChatMessage>>>> chats;
    bool failed = false;
    // A digest of the reply's bytes (0 for a read of a tree).
    quint64 bytesPrint = 0;
    // The chats as the store keeps them, worked out on the store's worker after the read (the
    // reader leaves this unset): by place with empty lists dropped, the newest message id of every
    // place, and the places whose newest message is new and from the other side.
    struct Chats {
        QMap<QString, QList<ChatMessage>> byPlace;
        QHash<QString, QString> lastIds;
        QSet<QString> unread;
        // The newest ids these were worked out from; they hold only while the store's are these.
        QHash<QString, QString> basedOn;
    };
    std::optional<Chats> preparedChats;
    // For the next read: the lists read now, and the previous memo's for the lists not read.
    StateMemo memo;
};

// The node storages of reads from bytes, kept from one read to the next so that a read takes no
// fresh pages: one for a list element at a time, one each for the services and places, which are
// read whole. `bookings` is the storage of a replaced booking list, emptied, which the next read
// fills in place of a fresh one.
struct StateNodes {
    jv::Document::Nodes elements;
    jv::Document::Nodes services;
    jv::Document::Nodes places;
    QList<Booking> bookings;
};

// `known` is the industries list in force before this reply.
StateRead readState(const QJsonObject& state, const Industries& known, const QDateTime& now);

// The same from the reply's bytes; a body that is not a JSON object fails before any list.
// `previous` is the memo of the last read; its records are taken over where the JSON is the same.
// The reply is walked a member and a list element at a time, never parsed whole. `nodes`, when
// given, is the parse's storage, kept from one read to the next. Once `stop` is set, the read
// ends at its next record and fails, with no list read and the previous memo.
StateRead readStateBytes(const QByteArray& bytes, const Industries& known, const QDateTime& now,
                         const StateMemo& previous = {}, StateNodes* nodes = nullptr,
                         const std::atomic<bool>* stop = nullptr);

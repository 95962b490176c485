#pragma once

// Reads a state reply into record lists. Pure: it touches no store, so it can run on a worker
// thread. Lists are read in the reply's fixed order; when one fails, it and the ones after it
// stay unset and `failed` is true, so the caller replaces exactly the lists read before it.

#include "core/booking.h"
#include "core/chat_message.h"
#include "core/industry.h"
#include "core/payroll.h"
#include "core/review.h"
#include "core/salon.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>

#include <optional>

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
};

// `known` is the industries list in force before this reply.
StateRead readState(const QJsonObject& state, const Industries& known, const QDateTime& now);

// The same from the reply's bytes; a body that is not a JSON object fails before any list.
StateRead readStateBytes(const QByteArray& bytes, const Industries& known, const QDateTime& now);

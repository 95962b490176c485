#pragma once

// The client base, worked out from the place's bookings: there is no client record on the
// server. Bookings with the same phone digits (or, without digits, the same name as stored) are
// one client; the figures come from that client's bookings. Pure functions over one `now`.

#include "core/booking.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace clients {

struct SalonClient {
    // The grouping key: the phone's digits, else the name exactly as stored.
    QString key;
    // Name and phone of the newest booking (a future one included).
    QString name;
    QString phone;
    // The client's bookings as indexes into the list grouped, newest start first, every status.
    QList<qsizetype> rows;
    // Completed bookings, no-shows, and what the completed ones cost.
    int visits = 0;
    int noShows = 0;
    qint64 spent = 0;
    // The latest start of any booking, future ones included.
    QDateTime lastVisit;
    qint64 lastVisitMs = 0;
    // The earliest start after now of a booking that is not canceled, a no-show or completed.
    std::optional<QDateTime> nextVisit;
    // What the search compares: the name in lower case and the phone's digits.
    QString nameLower;
    QString digits;
};

using PriceOf = std::function<qint64(const Booking&)>;

// The clients of the bookings, in the order their keys first appear.
QList<SalonClient> groupClients(const QList<Booking>& bookings, const QDateTime& now, const PriceOf& priceOf);
// A client's bookings, newest first, out of the list that was grouped.
QList<Booking> historyOf(const SalonClient& client, const QList<Booking>& grouped);
// The earliest next visit of any client: the grouping's figures hold until then.
std::optional<QDateTime> earliestNextVisit(const QList<SalonClient>& clients);

// Whether more than four completed visits earn the client the award mark.
inline bool isRegular(const SalonClient& client) { return client.visits > 4; }

enum class ClientOrder { recent, frequent, topSpend };

// Every client by index in the order asked: latest visit, most visits or most spent first; ties
// keep the grouping's order.
QList<qsizetype> sortedClients(const QList<SalonClient>& clients, ClientOrder order);
// Of the clients in `order`, those a search keeps, in that order: the text trimmed and in lower
// case is found in the name, or its digits (digitsOf) in the phone's digits; a blank text keeps
// everyone.
QList<qsizetype> searchClients(const QList<SalonClient>& clients, const QList<qsizetype>& order, const QString& search);
// Both at once.
QList<qsizetype> shownClients(const QList<SalonClient>& clients, const QString& search, ClientOrder order);

} // namespace clients

/*
 * Turns bookings into a list of clients, then sorts and searches that list. groupClients() makes
 * one client per phone number, or per name where the phone has no digits, and stores the positions
 * of the client's bookings rather than copies. Sorting and searching likewise return positions in
 * the client list. Such positions mean something only with the list they were made from, so
 * historyOf() must be given the same bookings, in the same order, that were grouped.
 */
#include "screens/workspace/salon_clients.h"

#include "core/values.h"

#include <QtCore/QHash>

#include <algorithm>

namespace clients {

QList<SalonClient> groupClients(const QList<Booking>& bookings, const QDateTime& now, const PriceOf& priceOf)
{
    // Phone digits and stored names are keys of their own kinds: a name made of digits is not a phone.
    QHash<QString, qsizetype> byDigits;
    QHash<QString, qsizetype> byName;
    byDigits.reserve(bookings.size());
    QList<SalonClient> out;
    // Runs parallel to out: members[n] collects the booking positions of out[n], so the two must
    // grow together.
    QList<QList<qsizetype>> members;
    for (qsizetype i = 0; i < bookings.size(); ++i) {
        const Booking& b = bookings.at(i);
        QString digits = digitsOf(b.clientPhone);
        QHash<QString, qsizetype>& index = digits.isEmpty() ? byName : byDigits;
        const QString& key = digits.isEmpty() ? b.clientName : digits;
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, out.size());
            SalonClient c;
            // The key is copied before digits is moved from, because key may be a reference to
            // digits itself.
            c.key = key;
            c.digits = std::move(digits);
            out.append(std::move(c));
            members.append(QList<qsizetype>());
        }
        members[*it].append(i);
    }
    for (qsizetype c = 0; c < out.size(); ++c) {
        SalonClient& client = out[c];
        QList<qsizetype>& mine = members[c];
        // Newest first; bookings that start together keep the list's order.
        std::stable_sort(mine.begin(), mine.end(),
                         [&](qsizetype a, qsizetype b) { return bookings.at(a).startAt > bookings.at(b).startAt; });
        for (const qsizetype i : std::as_const(mine)) {
            const Booking& b = bookings.at(i);
            switch (b.status) {
            case BookingStatus::completed:
                ++client.visits;
                client.spent += priceOf(b);
                break;
            case BookingStatus::noShow:
                ++client.noShows;
                break;
            case BookingStatus::canceled:
                break;
            default:
                // Of the bookings still to come, the earliest start wins, whatever order they are
                // met in.
                if (b.startAt > now && (!client.nextVisit || b.startAt < *client.nextVisit))
                    client.nextVisit = b.startAt;
                break;
            }
        }
        // There is always a first one, since a client is created only for a booking that is then
        // added to it. Name and phone come from this booking, so an older spelling gives way to
        // the latest.
        const Booking& newest = bookings.at(mine.first());
        client.name = newest.clientName;
        client.phone = newest.clientPhone;
        client.lastVisit = newest.startAt;
        client.lastVisitMs = newest.startAt.toMSecsSinceEpoch();
        client.nameLower = client.name.toLower();
        // Moved out last, because the newest booking was read through mine above.
        client.rows = std::move(mine);
    }
    return out;
}

QList<Booking> historyOf(const SalonClient& client, const QList<Booking>& grouped)
{
    QList<Booking> out;
    out.reserve(client.rows.size());
    for (const qsizetype i : client.rows)
        out.append(grouped.at(i));
    return out;
}

// Gives nullopt when no client has a visit ahead.
std::optional<QDateTime> earliestNextVisit(const QList<SalonClient>& clients)
{
    std::optional<QDateTime> out;
    for (const SalonClient& c : clients) {
        if (c.nextVisit && (!out || *c.nextVisit < *out))
            out = c.nextVisit;
    }
    return out;
}

QList<qsizetype> sortedClients(const QList<SalonClient>& clients, ClientOrder order)
{
    QList<qsizetype> out(clients.size());
    for (qsizetype i = 0; i < clients.size(); ++i)
        out[i] = i;
    // Sorts positions by the chosen figure, highest first. Clients with equal figures keep their
    // order in the list.
    const auto by = [&](auto figure) {
        std::stable_sort(out.begin(), out.end(),
                         [&](qsizetype a, qsizetype b) { return figure(clients.at(a)) > figure(clients.at(b)); });
    };
    switch (order) {
    case ClientOrder::recent:
        by([](const SalonClient& c) { return c.lastVisitMs; });
        break;
    case ClientOrder::frequent:
        by([](const SalonClient& c) { return c.visits; });
        break;
    case ClientOrder::topSpend:
        by([](const SalonClient& c) { return c.spent; });
        break;
    }
    return out;
}

QList<qsizetype> searchClients(const QList<SalonClient>& clients, const QList<qsizetype>& order, const QString& search)
{
    const QString query = search.trimmed().toLower();
    if (query.isEmpty())
        return order;
    // A query typed with separators can still match a phone, since both sides are reduced to
    // digits.
    const QString queryDigits = digitsOf(query);
    QList<qsizetype> out;
    for (const qsizetype i : order) {
        const SalonClient& c = clients.at(i);
        // The test for empty digits matters: any string contains the empty one, so a query of
        // letters alone would otherwise match every client.
        if (c.nameLower.contains(query) || (!queryDigits.isEmpty() && c.digits.contains(queryDigits)))
            out.append(i);
    }
    return out;
}

QList<qsizetype> shownClients(const QList<SalonClient>& clients, const QString& search, ClientOrder order)
{
    // The search keeps the order it is given, so sorting first is enough and the matches need no
    // second sort.
    return searchClients(clients, sortedClients(clients, order), search);
}

} // namespace clients

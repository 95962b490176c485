/*
 * Groups a flat list of bookings into clients, then orders and searches those clients by index.
 * groupClients() numbers the client of each booking through ownersOf(), gathers every client's
 * bookings into one run, sorts the run newest first and lets tally() fill in the figures. Results
 * are positions and not copies: a client's rows point into the bookings that were grouped, and the
 * sorted and searched lists point into the list of clients. They hold only as long as those lists
 * stay unchanged.
 */
#include "screens/place/salon_clients.h"

#include "core/values.h"

#include <QtCore/QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace clients {

namespace {

// QString::toLower, without its general tables for the letters of most names (Latin and Russian).
QString lowerOf(const QString& text)
{
    QString out(text.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Every range handled here maps one unit to one unit, so the length stays the same: U+0410
        // becomes U+0430, and U+0401 becomes U+0451. The first character outside them drops the
        // partial result and lowers the whole text with Qt.
        if (u < 0x80)
            *to++ = u >= u'A' && u <= u'Z' ? char16_t(u + 0x20) : u;
        else if (u >= 0x410 && u < 0x430)
            *to++ = char16_t(u + 0x20);
        else if (u >= 0x400 && u < 0x410)
            *to++ = char16_t(u + 0x50);
        else if (u >= 0x430 && u < 0x460)
            *to++ = u;
        else
            return text.toLower();
    }
    return out;
}

} // namespace

namespace {

// Each booking's client, numbered in the order the clients first appear (`out` gets one entry
// per client, with its key and digits). Phone digits and stored names are keys of their own
// kinds: a name made of digits is not a phone. Digits that pack into a number are looked up as
// that number.
std::vector<int> ownersOf(const QList<Booking>& bookings, QList<SalonClient>& out)
{
    const qsizetype n = bookings.size();
    QHash<qint64, int> byKey;
    QHash<QString, int> byDigits;
    QHash<QString, int> byName;
    byKey.reserve(n);
    std::vector<int> owner(static_cast<size_t>(n));
    // Returns the number stored for the key. For a new key, out.size() is read before the append
    // and is therefore the position the new client will take; `make` runs only then, so the key
    // and digits come from the client's first booking.
    const auto client = [&out](auto& index, const auto& key, const auto& make) {
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, int(out.size()));
            SalonClient c;
            make(c);
            out.append(std::move(c));
        }
        return *it;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const Booking& b = bookings.at(i);
        int c = 0;
        // The phone decides first, so one number under two names is one client. The name counts
        // only when the phone has no digits; it is compared exactly, and bookings with neither
        // phone nor name all fall to one client.
        if (const std::optional<qint64> key = digitsKey(b.clientPhone)) {
            c = client(byKey, *key, [&b](SalonClient& made) {
                made.digits = digitsOf(b.clientPhone);
                made.key = made.digits;
            });
        } else if (QString digits = digitsOf(b.clientPhone); !digits.isEmpty()) {
            c = client(byDigits, digits, [&digits](SalonClient& made) {
                made.key = digits;
                made.digits = digits;
            });
        } else {
            c = client(byName, b.clientName, [&b](SalonClient& made) { made.key = b.clientName; });
        }
        owner[size_t(i)] = c;
    }
    return owner;
}

// One client's visits, no-shows, spending and next visit from its bookings, newest first.
void tally(SalonClient& client, const QList<Booking>& bookings, std::vector<qsizetype>::const_iterator first,
           std::vector<qsizetype>::const_iterator last, const std::vector<qint64>& at, qint64 nowMs,
           const PriceOf& priceOf)
{
    std::optional<qsizetype> next;
    for (auto i = first; i < last; ++i) {
        const Booking& b = bookings.at(*i);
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
        // Any other status can be the next visit if it starts strictly after now. The earliest
        // start wins, and among equal starts the one met first stays.
        default:
            if (at[size_t(*i)] > nowMs && (!next || at[size_t(*i)] < at[size_t(*next)]))
                next = *i;
            break;
        }
    }
    if (next)
        client.nextVisit = bookings.at(*next).startAt;
    // The run must not be empty. That holds because ownersOf() creates a client only for a
    // booking. Name, phone and last visit come from the newest booking whatever its status, so
    // that start may lie in the future.
    const Booking& newest = bookings.at(*first);
    client.name = newest.clientName;
    client.phone = newest.clientPhone;
    client.lastVisit = newest.startAt;
    client.lastVisitMs = newest.startAt.toMSecsSinceEpoch();
    client.nameLower = lowerOf(client.name);
    client.rows = QList<qsizetype>(first, last);
}

} // namespace

QList<SalonClient> groupClients(const QList<Booking>& bookings, const QDateTime& now, const PriceOf& priceOf)
{
    const qsizetype n = bookings.size();
    QList<SalonClient> out;
    const std::vector<int> owner = ownersOf(bookings, out);
    // The bookings client by client, each client's in the list's order (a counting sort).
    std::vector<qsizetype> from(size_t(out.size()) + 1, 0);
    // Counts are stored one place further on, so that the running sum turns them into starts.
    // Owners {0, 1, 0, 2} give {0, 2, 1, 1} and then {0, 2, 3, 4}: client 0 has the run [0, 2),
    // and `order` becomes {0, 2, 1, 3}.
    for (const int c : owner)
        ++from[size_t(c) + 1];
    for (size_t c = 1; c < from.size(); ++c)
        from[c] += from[c - 1];
    std::vector<qsizetype> order(static_cast<size_t>(n));
    {
        // The write positions move forward, so they are a copy; `from` is needed unchanged below
        // for the bounds of each run.
        std::vector<qsizetype> next(from.begin(), from.end() - 1);
        for (qsizetype i = 0; i < n; ++i)
            order[size_t(next[size_t(owner[size_t(i)])]++)] = i;
    }
    // Starts as instants, an invalid one before every other (as QDateTime orders them).
    std::vector<qint64> at(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QDateTime& t = bookings.at(i).startAt;
        at[size_t(i)] = t.isValid() ? t.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    }
    // With an invalid `now`, every booking with a valid start counts as still to come.
    const qint64 nowMs = now.isValid() ? now.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    const auto newer = [&at](qsizetype a, qsizetype b) { return at[size_t(a)] > at[size_t(b)]; };
    for (qsizetype c = 0; c < out.size(); ++c) {
        const auto first = order.begin() + from[size_t(c)];
        const auto last = order.begin() + from[size_t(c) + 1];
        // Newest first; bookings that start together keep the list's order.
        if (last - first <= 16) {
            // An insertion sort for short runs. `newer` is strict, so equal starts are not moved
            // past each other and the result matches the stable sort used for longer runs.
            for (auto i = first + 1; i < last; ++i) {
                const qsizetype v = *i;
                auto j = i;
                for (; j > first && newer(v, *(j - 1)); --j)
                    *j = *(j - 1);
                *j = v;
            }
        } else {
            std::stable_sort(first, last, newer);
        }
        tally(out[c], bookings, first, last, at, nowMs, priceOf);
    }
    return out;
}

// `grouped` must be the same list that groupClients() was given, in the same order; the result is
// newest first like the rows.
QList<Booking> historyOf(const SalonClient& client, const QList<Booking>& grouped)
{
    QList<Booking> out;
    out.reserve(client.rows.size());
    for (const qsizetype i : client.rows)
        out.append(grouped.at(i));
    return out;
}

// Gives nothing when no client has a visit ahead.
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
    // Sorts by the figure, highest first. The sort is stable, so clients with equal figures keep
    // the order of `clients`: visits of {2, 5, 2} give {1, 0, 2}.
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
    // A blank search keeps everyone, in the order given.
    if (query.isEmpty())
        return order;
    // A query without digits must skip the comparison of phones, because every string contains the
    // empty one and all clients would match.
    const QString queryDigits = digitsOf(query);
    QList<qsizetype> out;
    for (const qsizetype i : order) {
        const SalonClient& c = clients.at(i);
        if (c.nameLower.contains(query) || (!queryDigits.isEmpty() && c.digits.contains(queryDigits)))
            out.append(i);
    }
    return out;
}

// Sorting comes first and the search only leaves entries out, so the matches stay in the chosen
// order.
QList<qsizetype> shownClients(const QList<SalonClient>& clients, const QString& search, ClientOrder order)
{
    return searchClients(clients, sortedClients(clients, order), search);
}

} // namespace clients

// The demo server's calls for the place editor, geocoding, the client base and reports.

#include "tools/demo_server.h"
#include "tools/demo_place_history.h"
#include "tools/demo_server_parts.h"

#include <QtCore/QUrlQuery>

#include <cmath>

using namespace demo;

namespace {

// Addresses around the demo's places, as a Nominatim service names them.
struct KnownAddress {
    // Both are in degrees; metresBetween compares them in metres, and replies print them with
    // seven decimals.
    double lat;
    double lon;
    const char16_t* road;
    const char16_t* house;
    const char16_t* district;
};

// The order matters to a search, which stops at the first entry that matches.
const KnownAddress knownAddresses[] = {
    {42.8765, 74.6037, u"улица Киевская", u"95", u"Первомайский район"},
    {42.8748, 74.6120, u"проспект Чуй", u"155", u"Первомайский район"},
    {42.8822, 74.6170, u"бульвар Эркиндик", u"35", u"Первомайский район"},
    {42.8770, 74.5880, u"проспект Чуй", u"120", u"Ленинский район"},
    {42.8702, 74.5960, u"улица Токтогула", u"89", u"Ленинский район"},
    {42.8300, 74.6200, u"улица Асанбай", u"32", u"Октябрьский район"},
};

// How far from a known address a point still takes its name.
constexpr double nearMetres = 600;

// Haversine distance on a sphere, with degrees turned into radians first. A step of 0.01 degrees
// of latitude comes to about 1113 m, so nearMetres spans roughly 0.0054 degrees north or south.
double metresBetween(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double radius = 6378137.0;
    constexpr double rad = 3.14159265358979323846 / 180.0;
    const double dLat = (lat2 - lat1) * rad;
    const double dLon = (lon2 - lon1) * rad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift a slightly above 1, where asin would give NaN; the cap prevents that.
    return 2 * radius * std::asin(std::sqrt(std::min(1.0, a)));
}

// Coordinates go out as strings, not JSON numbers. The display name puts the house first, as in
// "95, улица Киевская, город Бишкек, Кыргызстан".
QJsonObject reverseReply(const KnownAddress& a)
{
    const QString road = QString::fromUtf16(a.road);
    const QString house = QString::fromUtf16(a.house);
    return QJsonObject{
        {u"lat"_s, QString::number(a.lat, 'f', 7)},
        {u"lon"_s, QString::number(a.lon, 'f', 7)},
        {u"display_name"_s, house + u", "_s + road + u", город Бишкек, Кыргызстан"_s},
        {u"address"_s, QJsonObject{{u"road"_s, road},
                                   {u"house_number"_s, house},
                                   {u"city_district"_s, QString::fromUtf16(a.district)},
                                   {u"city"_s, u"город Бишкек"_s},
                                   {u"country"_s, u"Кыргызстан"_s}}}};
}

std::optional<double> coordinate(const QUrlQuery& query, const QString& key)
{
    bool ok = false;
    const double v = query.queryItemValue(key, QUrl::FullyDecoded).toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// Lower case, with the street words the app shortens written out, so "ул. Киевская" finds it too.
QString searchable(QString text)
{
    // Lower case has to come first, because the replacements are case sensitive: "Ул. Киевская,
    // 95" becomes "ул. киевская, 95" and then "улица киевская, 95".
    text = text.toLower();
    for (const auto& [shortWord, word] : {std::pair{u"ул."_s, u"улица"_s}, std::pair{u"пр."_s, u"проспект"_s},
                                          std::pair{u"бул."_s, u"бульвар"_s}})
        text.replace(shortWord, word);
    return text;
}

} // namespace

// Answers the reverse and search calls; nullopt tells the caller that the call is neither.
std::optional<FakeReply> DemoServer::geocodingRoute(const Call& call)
{
    const QUrlQuery query(QString::fromUtf8(call.request.rawTarget.mid(call.request.rawTarget.indexOf('?') + 1)));
    if (call.is("GET", {"reverse"})) {
        const auto lat = coordinate(query, u"lat"_s);
        const auto lon = coordinate(query, u"lon"_s);
        if (!lat || !lon)
            return ok(QJsonObject{{u"error"_s, u"Unable to geocode"_s}});
        const KnownAddress* nearest = nullptr;
        // Starting from the limit makes one comparison do two jobs: a point farther than 600 m
        // from each address leaves nearest null, and one at exactly 600 m still matches.
        double best = nearMetres;
        for (const KnownAddress& a : knownAddresses) {
            const double d = metresBetween(*lat, *lon, a.lat, a.lon);
            if (d <= best) {
                best = d;
                nearest = &a;
            }
        }
        // Finding nothing is still an ok reply, with the failure told in its error field.
        return ok(nearest ? reverseReply(*nearest) : QJsonObject{{u"error"_s, u"Unable to geocode"_s}});
    }
    if (call.is("GET", {"search"})) {
        const QString text = searchable(query.queryItemValue(u"q"_s, QUrl::FullyDecoded));
        QJsonArray found;
        for (const KnownAddress& a : knownAddresses) {
            // Lowered like the query text, so the two compare without regard to case; section then
            // drops the first word, leaving "киевская" from "улица киевская".
            const QString road = QString::fromUtf16(a.road).toLower();
            // The street's own name (its type word aside) and the house number both in the text.
            const QString name = road.section(u' ', 1);
            if (!name.isEmpty() && text.contains(name) && text.contains(QString::fromUtf16(a.house))) {
                found.append(QJsonObject{{u"lat"_s, QString::number(a.lat, 'f', 7)},
                                         {u"lon"_s, QString::number(a.lon, 'f', 7)},
                                         {u"display_name"_s, reverseReply(a).value("display_name"_L1)}});
                // A search gives one address at most, though the reply is still an array.
                break;
            }
        }
        return ok(found);
    }
    return std::nullopt;
}

std::optional<FakeReply> DemoServer::placeRoute(const Call& call)
{
    (void)call;
    return std::nullopt;
}

// Needs m_services filled beforehand, since a service id not found there is left out of the
// history.
void DemoServer::seedPlace()
{
    const QDateTime now = m_now();
    QList<demo::HistoryService> services;
    for (const char* id : {"s-haircut", "s-mens", "s-color", "s-manicure", "s-pedicure", "s-brows"}) {
        const int i = indexOf(m_services, QString::fromLatin1(id));
        if (i >= 0)
            services.append({QString::fromLatin1(id), m_services.at(i).value("duration"_L1).toInt(),
                             m_services.at(i).value("price"_L1).toInt()});
    }
    const QStringList masters{u"Айгерим Токтогулова"_s, u"Бермет Асанова"_s, u"Нуриза Сыдыкова"_s};
    // Each visit on its day, inside the hours, with a master who does its services and is free.
    for (QJsonObject b : demo::placeHistory(QString::fromLatin1(salonId), now, services, masters)) {
        // The local day counts: at UTC+6 a visit at 02:00 still carries the previous date in UTC.
        const QDate day = parseIso(b.value("startAt"_L1).toString())->toLocalTime().date();
        // For a visit dated today the window ends at now instead of midnight, so history does not
        // run into the future. A visit that placeSeeded cannot place is dropped.
        if (placeSeeded(b, day.startOfDay(), std::min(day.endOfDay(), now)))
            m_bookings.append(b);
    }
}

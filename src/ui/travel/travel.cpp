/*
 * Works out how long a drive takes, where the device is and whether a visit will be missed.
 * carTravel() goes through CarRouter::shared() to travel(), which measures the straight distance,
 * asks the routing server through ask() and readRoute(), and turns to fallbackEstimate() when no
 * usable route comes back. Each ask() waits on its own RouteWait, listed in m_inFlight so that the
 * router's destructor can end it. Code that resumes after a wait tests QPointers before touching
 * the router or the geolocator again. warnIfLate() takes a finished estimate and keeps the ids of
 * warned bookings in a static set.
 */
#include "ui/travel/travel.h"

#include "core/api.h"
#include "core/app_store.h"
#include "core/booking.h"
#include "core/format.h"
#include "core/reply_deadline.h"
#include "core/salon.h"
#include "kit/map/outside_request.h"
#include "ui/map/map_settings.h"
#include "ui/platform/platform.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <QtCore/QtMath>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <qcoro/qcorosignal.h>

#include <cmath>

using namespace Qt::StringLiterals;

// ---- the estimate ----

namespace {

// A figure kept where rounding it to a whole number is defined: NaN as 0, at most `limit` either way.
double bounded(double value, double limit)
{
    // NaN fails both comparisons inside std::clamp and would come out unchanged, so it needs its
    // own test; an infinity ends at the limit.
    return std::isnan(value) ? 0 : std::clamp(value, -limit, limit);
}

// Far beyond any drive, and well within what the whole-number conversions hold.
constexpr double longestSeconds = 1e9;
constexpr double longestMetres = 1e12;

} // namespace

QString TravelEstimate::distanceText(bool ru) const
{
    // QString::number ignores the user's locale, so the decimal mark is a point in Russian too:
    // 12340 m gives "12.3 км".
    const double m = bounded(metres, longestMetres);
    if (m >= 1000)
        return QString::number(m / 1000, 'f', 1) + (ru ? u" км"_s : u" km"_s);
    return QString::number(std::llround(m)) + (ru ? u" м"_s : u" m"_s);
}

qint64 TravelEstimate::wholeSeconds() const
{
    return std::llround(bounded(seconds, longestSeconds));
}

int TravelEstimate::minutes() const
{
    // Rounds up, so 60 s is 1 minute and 61 s is 2; the outer max turns 0 s into 1. The clamp at
    // 1e9 s leaves at most 16,666,667 minutes, which fits an int.
    return std::max(1, int(std::ceil(bounded(seconds, longestSeconds) / 60)));
}

namespace Travel {

double haversineMetres(const GeoPoint& a, const GeoPoint& b)
{
    const double lat1 = qDegreesToRadians(a.latitude);
    const double lat2 = qDegreesToRadians(b.latitude);
    const double dLat = lat2 - lat1;
    // The difference needs no wrapping at the 180° meridian: 359° is halved to 179.5°, whose
    // squared sine equals that of 0.5°.
    const double dLon = qDegreesToRadians(b.longitude - a.longitude);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift h slightly above 1 for points on opposite sides of the globe; the max
    // keeps the square root from becoming NaN.
    return 2 * earthRadius * std::atan2(std::sqrt(h), std::sqrt(std::max(0.0, 1 - h)));
}

TravelEstimate fallbackEstimate(double straightMetres)
{
    const double road = straightMetres * roadFactor;
    // For 20 km straight the road is 27 km: the first 10 km take 1200 s and the other 17 km about
    // 874 s, so 2074 s in all, shown as 35 minutes. A road under 10 km leaves the second term at
    // 0.
    const double seconds = std::min(road, townMetres) / townSpeed + std::max(road - townMetres, 0.0) / roadSpeed;
    return TravelEstimate{seconds, road, false, false};
}

QString plainNumber(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<QUrl> routeUrl(const QString& base, const GeoPoint& from, const GeoPoint& to)
{
    const QUrl b(base.trimmed(), QUrl::StrictMode);
    if (!Api::isAcceptableBase(b))
        return std::nullopt;
    // A NaN or an infinity would otherwise be written into the path as text.
    for (const double v : {from.latitude, from.longitude, to.latitude, to.longitude})
        if (!std::isfinite(v))
            return std::nullopt;
    // The base may carry a path of its own. Its trailing slashes go, so that "/osrm/" continues as
    // "/osrm/route/v1/..." without a double slash.
    QString path = b.path(QUrl::FullyEncoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    // Longitude comes first here, the reverse of the argument order of carTravel().
    path += u"/route/v1/driving/"_s + plainNumber(from.longitude) + u',' + plainNumber(from.latitude) + u';'
            + plainNumber(to.longitude) + u',' + plainNumber(to.latitude);
    // Only the scheme, host, port and path are carried over, so user info, a query or a fragment
    // in the base does not reach the request.
    QUrl url;
    url.setScheme(b.scheme());
    url.setHost(b.host());
    url.setPort(b.port());
    // The path is already percent-encoded; the default DecodedMode would encode its percent signs
    // a second time.
    url.setPath(path, QUrl::TolerantMode);
    url.setQuery(u"overview=false"_s);
    return url;
}

std::optional<TravelEstimate> readRoute(int status, const QByteArray& body, double straightMetres)
{
    if (status != 200 || body.size() > maxReplyBytes || !body.isValidUtf8())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject reply = doc.object();
    // A reply without "code" is accepted; one that is present must be exactly "Ok".
    const QJsonValue code = reply.value("code"_L1);
    if (!code.isUndefined() && code != QJsonValue(u"Ok"_s))
        return std::nullopt;
    const QJsonValue routes = reply.value("routes"_L1);
    if (!routes.isArray() || routes.toArray().isEmpty() || !routes.toArray().at(0).isObject())
        return std::nullopt;
    const QJsonObject route = routes.toArray().at(0).toObject();
    const QJsonValue duration = route.value("duration"_L1);
    const QJsonValue distance = route.value("distance"_L1);
    if (!duration.isDouble() || !distance.isDouble())
        return std::nullopt;
    const double seconds = duration.toDouble();
    const double metres = distance.toDouble();
    // Beyond a week or 10,000 km it is not a drive to a visit: no route.
    if (!std::isfinite(seconds) || !std::isfinite(metres) || seconds < 0 || metres < 0 || seconds > maxRouteSeconds ||
        metres > maxRouteMetres)
        return std::nullopt;
    // Nothing to drive between two places apart: the router put both ends on one spot.
    if ((seconds == 0 || metres == 0) && straightMetres >= samePointMetres)
        return std::nullopt;
    return TravelEstimate{seconds, metres, true, false};
}

} // namespace Travel

// ---- the router ----

// Stands for one ask's wait, so that a router going away can end it.
class RouteWait : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    // Raised by the reply's finished signal or by the router's destructor, whichever ends the
    // wait.
    void over();
};

namespace {
// A QPointer, so deleting an installed router without calling install(nullptr) makes shared() go
// back to the built-in one.
QPointer<CarRouter>& installedRouter()
{
    static QPointer<CarRouter> router;
    return router;
}
} // namespace

CarRouter::CarRouter(Clock& clock, const QString& baseUrl, QObject* parent)
    : QObject(parent), m_clock(clock), m_baseUrl(baseUrl), m_client(new QNetworkAccessManager(this))
{
    m_client->setCookieJar(new NoCookieJar(m_client));
    m_client->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

CarRouter::~CarRouter()
{
    // Whoever waits for an answer gets the fallback now rather than never.
    const QList<QNetworkReply*> waiting = m_inFlight.keys();
    // The loop runs over a copy of the keys, so an entry may leave m_inFlight meanwhile; its
    // lookup then yields null and is skipped.
    for (QNetworkReply* reply : waiting) {
        RouteWait* wait = m_inFlight.value(reply);
        if (!wait)
            continue;
        // One end of the wait: the abort's own "finished" no longer reaches it.
        QObject::disconnect(reply, nullptr, wait, nullptr);
        reply->abort();
        Q_EMIT wait->over();
    }
}

CarRouter& CarRouter::shared()
{
    if (CarRouter* r = installedRouter())
        return *r;
    static QPointer<CarRouter> builtIn;
    if (!builtIn) {
        builtIn = new CarRouter(Clock::system());
        // As a child of the application the router is destroyed with it, while the static QPointer
        // turns null. Without an application it stays unparented.
        if (auto* app = QCoreApplication::instance())
            builtIn->setParent(app);
    }
    return *builtIn;
}

void CarRouter::install(CarRouter* router)
{
    installedRouter() = router;
}

QString CarRouter::baseUrl() const
{
    return m_baseUrl.isEmpty() ? MapSettings::current().routingBase : m_baseUrl;
}

QCoro::Task<TravelEstimate> CarRouter::travel(GeoPoint from, GeoPoint to)
{
    const double straight = Travel::haversineMetres(from, to);
    // Written as a negation so that a NaN distance, which fails every comparison, also ends here
    // and no request is made.
    if (!(straight <= Travel::tooFarMetres))
        co_return TravelEstimate{0, straight, false, true};
    try {
        // Without a usable URL nothing is asked and the fallback below answers; an exception or an
        // empty route leads there as well.
        if (const std::optional<QUrl> url = Travel::routeUrl(baseUrl(), from, to)) {
            const std::optional<TravelEstimate> route = co_await ask(*url, straight);
            if (route)
                co_return *route;
        }
    } catch (...) {
    }
    co_return Travel::fallbackEstimate(straight);
}

QCoro::Task<std::optional<TravelEstimate>> CarRouter::ask(QUrl url, double straightMetres)
{
    // The routing host gets the User-Agent and nothing else.
    QNetworkRequest request = outsideRequest(url, Geocoder::userAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QPointer<CarRouter> self(this);
    QNetworkReply* raw = m_client->get(request);
    // The reply goes with the router's client when the router goes first.
    const QPointer<QNetworkReply> alive(raw);
    // Runs on every way out of the coroutine, early returns included. The QPointer covers a reply
    // that was already deleted along with the client.
    const auto cleanup = qScopeGuard([alive] {
        if (alive)
            alive->deleteLater();
    });
    const auto wait = std::make_unique<RouteWait>();
    connect(raw, &QNetworkReply::finished, wait.get(), &RouteWait::over);
    m_inFlight.insert(raw, wait.get());
    // The announced total can end an oversized download early; the received count covers a server
    // that announces none or a wrong one. abort() makes the reply finish, which ends the wait
    // below.
    connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64 total) {
        if (received > Travel::maxReplyBytes || total > Travel::maxReplyBytes)
            raw->abort();
    });
    // The limit covers the whole answer, body included.
    ReplyDeadline deadline(m_clock, raw, Travel::routeLimit);
    // A signal that has already been emitted would never wake the coroutine, so a finished reply
    // skips the wait.
    if (!raw->isFinished())
        co_await qCoro(wait.get(), &RouteWait::over);
    deadline.stop();
    // Must come before m_inFlight and raw are used, as both may have gone during the wait.
    if (!self || !alive)
        co_return std::nullopt;
    m_inFlight.remove(raw);
    if (deadline.expired() || raw->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Reads one byte past the limit, so that readRoute() sees an oversized body as too large and
    // not as a cut one of allowed size.
    co_return Travel::readRoute(status, raw->read(Travel::maxReplyBytes + 1), straightMetres);
}

QCoro::Task<TravelEstimate> carTravel(double fromLatitude, double fromLongitude, double toLatitude, double toLongitude)
{
    const GeoPoint from{fromLatitude, fromLongitude};
    const GeoPoint to{toLatitude, toLongitude};
    try {
        const TravelEstimate e = co_await CarRouter::shared().travel(from, to);
        co_return e;
    } catch (...) {
        co_return Travel::fallbackEstimate(Travel::haversineMetres(from, to));
    }
}

// ---- the position ----

QCoro::Task<std::optional<GeoPoint>> currentPosition()
{
    try {
        QPointer<Geolocator> geo(Platform::geolocator());
        if (!geo)
            co_return std::nullopt;
        LocationPermission permission = co_await geo->checkPermission();
        if (!geo)
            co_return std::nullopt;
        // Only denied leads to a request; deniedForever falls through to the refusal below, which
        // also tests the answer to the request.
        if (permission == LocationPermission::denied) {
            permission = co_await geo->requestPermission();
            if (!geo)
                co_return std::nullopt;
        }
        if (permission == LocationPermission::denied || permission == LocationPermission::deniedForever)
            co_return std::nullopt;
        const std::optional<GeoPoint> now = co_await geo->currentPosition(Travel::positionLimit);
        if (now)
            co_return now;
        if (!geo)
            co_return std::nullopt;
        // The last known position is used only after the fresh one came back empty.
        co_return geo->lastKnownPosition();
    } catch (...) {
        co_return std::nullopt;
    }
}

// ---- upcoming visits and the warning ----

bool isUpcomingVisit(const Booking& booking, const QDateTime& now)
{
    switch (booking.status) {
    case BookingStatus::pendingApproval:
    case BookingStatus::booked:
    case BookingStatus::moved:
    case BookingStatus::pendingMove:
        break;
    default:
        return false;
    }
    // At 12:00, visits starting from 11:51 to 23:59 count, while 11:50 and midnight do not.
    return booking.startAt > now.addSecs(-10 * 60) && booking.startAt < now.addSecs(12 * 3600);
}

bool arrivesLate(const QDateTime& now, const QDateTime& start, const TravelEstimate& estimate)
{
    // Arriving exactly on time is not late: with 30 minutes left, 1800 s passes and 1801 s is
    // late.
    return now.addSecs(estimate.wholeSeconds()) > start;
}

QString lateWarningText(const QDateTime& now, const QDateTime& start, const QString& placeName,
                        const TravelEstimate& estimate, bool ru)
{
    const QString n = QString::number(estimate.minutes());
    if (ru)
        return u"Сейчас "_s + timeText(now) + u", до «"_s + placeName + u"» "_s
               + (estimate.exact ? QString() : u"примерно "_s) + u"~"_s + n + u" мин на машине, запись в "_s
               + timeText(start) + u". Предупредите салон."_s;
    return u"It is "_s + timeText(now) + u"; ~"_s + n + u" min to "_s + placeName + u", booked for "_s + timeText(start)
           + u"."_s;
}

bool warnIfLate(AppStore& store, const Booking& booking, const Salon& place, const TravelEstimate& estimate)
{
    // The bookings warned about during this run, by whoever found them late first.
    static QSet<QString> warned;
    // The clock is read again here because finding the position and the route takes time.
    const QDateTime now = store.clock().now();
    // A too-far estimate carries 0 s, which says nothing about arrival, so it is turned away
    // before the times are compared.
    if (estimate.tooFar || warned.contains(booking.id) || !isUpcomingVisit(booking, now))
        return false;
    if (!arrivesLate(now, booking.startAt, estimate))
        return false;
    // Recorded before posting, so a call for the same booking set off by the notice finds it here.
    // A booking found on time is not recorded and can still be warned about later.
    warned.insert(booking.id);
    const bool ru = store.isRussian();
    store.postNotice(AppNotice(NoticeKind::warning, u"directions_car_outlined"_s,
                               ru ? u"Вы можете опоздать"_s : u"You may be late"_s,
                               lateWarningText(now, booking.startAt, place.name, estimate, ru)));
    return true;
}

#include "travel.moc"

#pragma once

// Drive estimates by car from the device to a place, the device position, and the late-arrival
// warning. The routing server speaks the OSRM protocol; without an answer in time the estimate
// comes from the straight distance.

#include "core/clock.h"
#include "core/geocoder.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class AppStore;
class QNetworkAccessManager;
class QNetworkReply;
struct Booking;
struct Salon;

struct TravelEstimate {
    // The drive time (0 when too far).
    double seconds = 0;
    // The road distance: the router's, else the straight distance × 1.35 (the straight distance
    // itself when too far).
    double metres = 0;
    // The figures came from the routing server.
    bool exact = false;
    // The straight distance is above 300 km: no drive time.
    bool tooFar = false;

    bool operator==(const TravelEstimate&) const = default;

    // "12.3 км" from 1 000 m on, else "850 м" (whole metres, halves away from zero).
    QString distanceText(bool isRussian) const;
    // The seconds to the nearest whole second, halves away from zero.
    qint64 wholeSeconds() const;
    // The minutes shown: the seconds / 60 raised to a whole number, at least 1.
    // The conversions hold any figure: NaN counts as 0 and huge ones are clamped first.
    int minutes() const;
};

namespace Travel {
inline constexpr double earthRadius = 6378137.0;
inline constexpr double tooFarMetres = 300000;
inline constexpr double roadFactor = 1.35;
inline constexpr double townMetres = 10000;
inline constexpr double townSpeed = 30000.0 / 3600.0;  // m/s
inline constexpr double roadSpeed = 70000.0 / 3600.0;  // m/s
inline constexpr std::chrono::milliseconds routeLimit{5000};
inline constexpr std::chrono::milliseconds positionLimit{10000};
// A route answer larger than this is not a route.
inline constexpr qint64 maxReplyBytes = 1024 * 1024;
// A route longer than a week or 10,000 km is not a route.
inline constexpr double maxRouteSeconds = 7 * 24 * 3600;
inline constexpr double maxRouteMetres = 10000000;

// The great-circle distance in metres (haversine, sphere of radius 6,378,137 m).
double haversineMetres(const GeoPoint& a, const GeoPoint& b);
// The estimate from the straight distance: the road is 1.35 times longer, its first 10 km at
// 30 km/h and the rest at 70 km/h.
TravelEstimate fallbackEstimate(double straightMetres);
// A number in its shortest plain decimal form that reads back as the same value (74.6122,
// 0.00001), never in exponent form.
QString plainNumber(double value);
// GET <base>/route/v1/driving/<fromLon>,<fromLat>;<toLon>,<toLat>?overview=false, keeping a path
// of the base; none for a base that is not https (plain http only on a loopback host).
std::optional<QUrl> routeUrl(const QString& base, const GeoPoint& from, const GeoPoint& to);
// Points closer than this are one point: a route of no length between them is no surprise.
inline constexpr double samePointMetres = 1;

// The route of an answer: status 200 and a JSON object whose "routes" list has a first route with
// numeric "duration" and "distance" ("code", when present, "Ok") within the longest route, and
// neither of them 0 between points `straightMetres` apart that are not one point. None for
// anything else.
std::optional<TravelEstimate> readRoute(int status, const QByteArray& body, double straightMetres);
} // namespace Travel

// Asks the routing server; one per run is enough (CarRouter::shared()). Going away, it ends what
// it was asked with the fallback.
class CarRouter : public QObject {
    Q_OBJECT
public:
    // An empty base reads MapSettings::current() at each ask.
    explicit CarRouter(Clock& clock, const QString& baseUrl = {}, QObject* parent = nullptr);
    ~CarRouter() override;

    // The router carTravel() uses: the one installed, else one on the system clock.
    static CarRouter& shared();
    // Not owned; nullptr goes back to the built-in one.
    static void install(CarRouter* router);

    void setBaseUrl(const QString& url) { m_baseUrl = url; }
    QString baseUrl() const;

    // Never fails: too far without asking, else the server's route within 5 s, else the fallback.
    QCoro::Task<TravelEstimate> travel(GeoPoint from, GeoPoint to);

private:
    QCoro::Task<std::optional<TravelEstimate>> ask(QUrl url, double straightMetres);

    Clock& m_clock;
    QString m_baseUrl;
    QNetworkAccessManager* m_client;
    QHash<QNetworkReply*, class RouteWait*> m_inFlight;
};

// The drive from one point to another through the run's router; never fails.
QCoro::Task<TravelEstimate> carTravel(double fromLatitude, double fromLongitude, double toLatitude,
                                      double toLongitude);

// The device position through the platform's geolocator, or none (no geolocator, permission
// refused, nothing within 10 s and no last known position, any error). Asks for the permission
// once when it is denied but not for good.
QCoro::Task<std::optional<GeoPoint>> currentPosition();

// A visit that still counts: pending, booked or moved, starting after now − 10 min and before
// now + 12 h (both strictly).
bool isUpcomingVisit(const Booking& booking, const QDateTime& now);

// Whether arriving now + the drive misses the start.
bool arrivesLate(const QDateTime& now, const QDateTime& start, const TravelEstimate& estimate);

// The warning's text (times as timeText).
QString lateWarningText(const QDateTime& now, const QDateTime& start, const QString& placeName,
                        const TravelEstimate& estimate, bool isRussian);

// Posts "Вы можете опоздать" / "You may be late" when the drive misses the start of an upcoming
// visit; at most once per booking per run, whoever asks. True when it posted.
bool warnIfLate(AppStore& store, const Booking& booking, const Salon& place, const TravelEstimate& estimate);

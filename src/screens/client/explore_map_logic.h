#pragma once

// The rules of the explore map, without widgets: where the camera starts and where "my location"
// takes it, how places close on screen are grouped, the nearby strip, distances and their texts,
// the zoom buttons, the device marker and the notices per state of location access.

#include "core/geocoder.h"
#include "ui/platform/platform.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <map>
#include <optional>

namespace explore {

inline constexpr GeoPoint defaultCenter{42.8746, 74.5698};
inline constexpr double startZoom = 12;
inline constexpr double minZoom = 3;
inline constexpr double maxZoom = 19;
// From this whole zoom on every place has its own marker.
inline constexpr int ungroupedZoom = 16;
// Grouping cells, in world pixels at the whole zoom.
inline constexpr double cellPixels = 56;
inline constexpr double nearbyMeters = 50000;
inline constexpr qsizetype nearbyCount = 10;
// A nearby tile's tap glides here.
inline constexpr double placeZoom = 16;
inline constexpr int glideMs = 320;
inline constexpr double earthRadius = 6378137.0;

// The great-circle distance in metres (haversine on a sphere of radius 6,378,137 m).
double metersBetween(const GeoPoint& a, const GeoPoint& b);

// Web Mercator: the world is 256 × 2^zoom pixels wide; x grows east from the antimeridian, y south
// from the top edge. The sine of the latitude is held within ±0.9999.
double worldSize(double zoom);
QPointF worldPixel(const GeoPoint& point, double zoom);

// The zoom the grouping uses: the whole part of the camera's.
int wholeZoom(double zoom);

// Places that share a cell, or each place alone from zoom 16 on; groups in the order of their
// first place, each at the mean of its places' latitudes and longitudes.
struct Group {
    QList<qsizetype> places;
    GeoPoint center;
};
QList<Group> groupsOf(const QList<GeoPoint>& places, int zoom);

// The groups of groupsOf, each whole zoom worked out once (on first asking) and filed by cell, so
// that finding those in a view costs what the view holds rather than a pass over every place.
class GroupIndex {
public:
    GroupIndex() = default;
    explicit GroupIndex(const QList<GeoPoint>& places);

    // Every group at the zoom, as groupsOf(places, zoom) gives them.
    const QList<Group>& groups(int zoom) const;
    // The groups whose centre lies in the rectangle of world pixels at the zoom, or in one of its
    // copies a world width to either side; as indexes into groups(zoom), ascending.
    QList<qsizetype> groupsIn(int zoom, const QRectF& world) const;

private:
    struct Level {
        QList<Group> groups;
        // Each group's centre in world pixels at zoom 0.
        QList<QPointF> centres;
        // Groups by the cell of their first place at min(zoom, ungroupedZoom).
        QHash<quint64, QList<qsizetype>> cells;
    };
    const Level& level(int zoom) const;

    // Each place in world pixels at zoom 0.
    QList<QPointF> m_unit;
    QList<GeoPoint> m_places;
    mutable std::map<int, Level> m_levels;
};
// A group's tap glides closer, never past 19.
double groupTapZoom(double cameraZoom);

struct Camera {
    GeoPoint center;
    double zoom = startZoom;

    bool operator==(const Camera&) const = default;
};

// At the first place, else at the default centre; zoom 12.
Camera startCamera(const QList<GeoPoint>& places);
// Frames the point with its third-nearest place (the farthest with fewer; 3000 m with none):
// c = that distance × 1.3 within 1500…40000, zoom = 15 − log2(c / 1500) within 8…16.
Camera focusOn(const GeoPoint& point, const QList<GeoPoint>& places);

// The zoom buttons head from the zoom a running button glide is heading for, else from the
// camera's, within 3…19.
double zoomTarget(std::optional<double> headingFor, double cameraZoom, int step);

// The glide's curve and the camera at its curved progress t.
double easeOutCubic(double t);
Camera cameraBetween(const Camera& from, const Camera& to, double t);

// The ten nearest places within 50,000 m of the device, nearest first.
struct Near {
    qsizetype place = 0;
    double meters = 0;
};
QList<Near> nearbyOf(const std::optional<GeoPoint>& me, const QList<GeoPoint>& places);
// "12.3 км" from 1000 m on, else the whole metres (halves away from zero): "850 м". The unit is
// chosen on the exact distance.
QString distanceText(double meters, bool ru);

// The device marker turns into an arrow along the heading while moving faster than 1 m/s.
std::optional<double> headingOf(std::optional<double> speed, std::optional<double> heading);

enum class MapNotice { servicesOff, denied, deniedForever, noFix, empty };

// What the notice card's button opens.
enum class NoticeAction { none, appSettings, locationSettings };

struct NoticeCard {
    QString text;
    NoticeAction action = NoticeAction::none;
    QString actionLabel;
};
NoticeCard noticeCard(MapNotice notice, bool ru);

// The location check: the service off, then the permission (asked once when denied); a failure
// on the way reads as no fix. None when the position may be asked for.
bool asksPermission(LocationPermission checked);
std::optional<MapNotice> obstacleOf(bool serviceOn, LocationPermission answer, bool failed = false);
// The location button is crossed out for every obstacle but a missing fix.
bool blocksLocation(const std::optional<MapNotice>& obstacle);
// What "my location" shows without a position.
MapNotice noticeWithoutPosition(const std::optional<MapNotice>& obstacle);
// The card shown when the map opens: only "empty", for an empty list.
std::optional<MapNotice> openingNotice(qsizetype places);
// Back in the app without a position, a refused or switched-off location is asked again.
bool retriesOnResume(const std::optional<MapNotice>& notice, bool hasPosition);

} // namespace explore

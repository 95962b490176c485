#pragma once

// Web-Mercator geometry of the tile map: world pixels at a zoom, 256-px tiles, the camera and the
// tiles a view of a given size shows. Pure functions; the map view and its tests share them.

#include "base/geo_point.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QSizeF>

#include <array>

namespace WebMercator {

inline constexpr int tileSize = 256;
// Tiles exist for these levels; deeper zooms scale the deepest ones.
inline constexpr int minTileZoom = 0;
inline constexpr int maxTileZoom = 19;
// The latitude where the square world ends (atan(sinh(pi)) in degrees).
inline constexpr double maxLatitude = 85.05112877980659;

// The world's width and height in pixels at a zoom: 256 × 2^zoom.
double worldSize(double zoom);
// World pixel of a point at a zoom (x east from the antimeridian, y south from the top edge).
// Latitudes beyond the square world are clamped to its edge.
QPointF project(const GeoPoint& point, double zoom);
// The point at a world pixel; x wraps around the world, y is clamped to it.
GeoPoint unproject(const QPointF& pixel, double zoom);
// Longitude into [-180, 180), latitude into the square world.
GeoPoint normalized(const GeoPoint& point);

// The tile level drawn for a camera zoom: the nearest whole level within 0..19.
int tileZoomFor(double zoom);

} // namespace WebMercator

struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;

    bool operator==(const TileKey&) const = default;
    // Whether the tile exists on a server (x and y inside the level).
    bool isValid() const;
    // The same tile with x wrapped into the level (the world repeats east and west).
    TileKey wrapped() const;
    // The tile `levels` up that covers this one (levels >= 0).
    TileKey ancestor(int levels) const;
};

inline size_t qHash(const TileKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.z, k.x, k.y);
}

struct MapCamera {
    GeoPoint center;
    double zoom = 0;
    // Degrees the map is turned clockwise on screen (0: north up).
    double rotation = 0;

    bool operator==(const MapCamera&) const = default;
};

namespace WebMercator {

// The tiles at the camera's tile level that a view of the given size shows, nearest to the centre
// first. Tiles only touching the view's edge or lying outside a turned view are not included; x
// is not wrapped (the caller wraps for the request and keeps x for the position). Rows beyond the
// world are left out.
QList<TileKey> visibleTiles(const MapCamera& camera, const QSizeF& viewSize);

// The view pixel of a world pixel (at the camera's zoom) and back, for a view of the given size.
QPointF viewPosition(const MapCamera& camera, const QSizeF& viewSize, const QPointF& worldPixel);
QPointF worldPosition(const MapCamera& camera, const QSizeF& viewSize, const QPointF& viewPixel);

// The camera that keeps the point under view pixel `anchor` in place while the zoom becomes
// `zoom` (a wheel step or a pinch around the fingers).
MapCamera zoomedAround(const MapCamera& camera, const QSizeF& viewSize, const QPointF& anchor, double zoom);
// The camera turned by `degrees` (clockwise) about view pixel `anchor`, which stays in place.
MapCamera rotatedAround(const MapCamera& camera, const QSizeF& viewSize, const QPointF& anchor, double degrees);
// The camera moved so that the map under the view follows a drag by `delta` view pixels.
MapCamera dragged(const MapCamera& camera, const QPointF& delta);

} // namespace WebMercator

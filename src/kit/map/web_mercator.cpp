/*
 * Converts between geographic points, world pixels and view pixels, and builds tile lists and
 * camera moves on top of that. View pixels are turned back by the camera's rotation around the
 * view's middle to give world pixels, which unproject() makes into a point. World pixels grow with
 * the zoom, so two positions may be combined only at the same zoom. The camera moves share one
 * scheme: find the world pixel that must end up at a view position, subtract the turned-back
 * offset, and unproject the result as the new centre.
 */
#include "kit/map/web_mercator.h"

#include <QtCore/QRectF>
#include <QtCore/QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Slack against rounding, so that a tile whose edge merely meets the view's edge does not count as
// visible.
constexpr double edgeEpsilon = 1e-6;

// Turns a vector clockwise on screen (y points down) by `degrees`.
QPointF turned(const QPointF& v, double degrees)
{
    // With y pointing down, 90 degrees turns (1, 0) into (0, 1): right becomes down.
    if (degrees == 0)
        return v;
    const double r = qDegreesToRadians(degrees);
    const double c = std::cos(r);
    const double s = std::sin(r);
    return {v.x() * c - v.y() * s, v.x() * s + v.y() * c};
}

double wrapLongitude(double lon)
{
    // fmod keeps the sign of its input, hence the correction below: 190 gives 10 and then -170,
    // while -190 gives -10, 350 and then 170. 180 itself becomes -180.
    double l = std::fmod(lon + 180.0, 360.0);
    if (l < 0)
        l += 360.0;
    return l - 180.0;
}

// Whether the projections of two convex shapes on an axis overlap by more than a touch.
bool overlapOn(const QPointF& axis, const std::array<QPointF, 4>& a, const std::array<QPointF, 4>& b)
{
    // The axis need not have unit length, as both shapes' ranges are stretched by the same factor.
    const auto range = [&axis](const std::array<QPointF, 4>& pts) {
        double lo = 1e300, hi = -1e300;
        for (const QPointF& p : pts) {
            const double d = p.x() * axis.x() + p.y() * axis.y();
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        return std::pair{lo, hi};
    };
    const auto [alo, ahi] = range(a);
    const auto [blo, bhi] = range(b);
    return ahi > blo + edgeEpsilon && bhi > alo + edgeEpsilon;
}

} // namespace

namespace WebMercator {

double worldSize(double zoom)
{
    return tileSize * std::exp2(zoom);
}

QPointF project(const GeoPoint& point, double zoom)
{
    const double w = worldSize(zoom);
    // The clamp also keeps the sine away from 1 and -1, where the logarithm below has no finite
    // value.
    const double lat = std::clamp(point.latitude, -maxLatitude, maxLatitude);
    const double s = std::sin(qDegreesToRadians(lat));
    // Longitude is not wrapped: 190 degrees at zoom 0 gives about 263, beyond the world's 256
    // pixels. The equator gives a y of half the world size.
    const double x = (point.longitude + 180.0) / 360.0 * w;
    const double y = (0.5 - std::log((1 + s) / (1 - s)) / (4 * M_PI)) * w;
    return {x, y};
}

GeoPoint unproject(const QPointF& pixel, double zoom)
{
    const double w = worldSize(zoom);
    const double y = std::clamp(pixel.y(), 0.0, w);
    const double lon = wrapLongitude(pixel.x() / w * 360.0 - 180.0);
    const double lat = qRadiansToDegrees(std::atan(std::sinh(M_PI * (1 - 2 * y / w))));
    // The second clamp catches rounding at the top and bottom edges, where the formula yields the
    // limit itself.
    return {std::clamp(lat, -maxLatitude, maxLatitude), lon};
}

GeoPoint normalized(const GeoPoint& point)
{
    return {std::clamp(point.latitude, -maxLatitude, maxLatitude), wrapLongitude(point.longitude)};
}

int tileZoomFor(double zoom)
{
    // Halves round up here: 12.4 gives level 12, 12.5 gives 13, and 20.7 is held at 19.
    return std::clamp(int(std::lround(zoom)), minTileZoom, maxTileZoom);
}

QPointF viewPosition(const MapCamera& camera, const QSizeF& viewSize, const QPointF& worldPixel)
{
    const QPointF centre = project(camera.center, camera.zoom);
    const QPointF half(viewSize.width() / 2, viewSize.height() / 2);
    return half + turned(worldPixel - centre, camera.rotation);
}

QPointF worldPosition(const MapCamera& camera, const QSizeF& viewSize, const QPointF& viewPixel)
{
    const QPointF centre = project(camera.center, camera.zoom);
    const QPointF half(viewSize.width() / 2, viewSize.height() / 2);
    // Exact reverse of viewPosition(): the offset from the view's middle is turned by the opposite
    // angle before the centre is added.
    return centre + turned(viewPixel - half, -camera.rotation);
}

QList<TileKey> visibleTiles(const MapCamera& camera, const QSizeF& viewSize)
{
    QList<TileKey> out;
    if (viewSize.width() <= 0 || viewSize.height() <= 0)
        return out;
    const int tz = tileZoomFor(camera.zoom);
    // At zoom 12.4 level 12 is drawn with sides of about 338 pixels; at 12.5 level 13 is drawn
    // with sides of about 181.
    const double side = tileSize * std::exp2(camera.zoom - tz); // a tile's size in world pixels
    const std::array<QPointF, 4> view{
        worldPosition(camera, viewSize, {0, 0}), worldPosition(camera, viewSize, {viewSize.width(), 0}),
        worldPosition(camera, viewSize, {viewSize.width(), viewSize.height()}),
        worldPosition(camera, viewSize, {0, viewSize.height()})};
    // The box around the four corners; for a turned view it is larger than the view itself.
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const QPointF& p : view) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    const int rows = 1 << tz;
    const int x0 = int(std::floor(minX / side));
    // Rounding up and subtracting one leaves out a column that starts just at the edge: with sides
    // of 256 and maxX at 512 the last column is 1.
    const int x1 = int(std::ceil(maxX / side)) - 1;
    // Rows are cut to the world, while columns may be negative or past the last one, as the world
    // repeats sideways.
    const int y0 = std::max(0, int(std::floor(minY / side)));
    const int y1 = std::min(rows - 1, int(std::ceil(maxY / side)) - 1);
    const bool turnedView = std::fmod(camera.rotation, 360.0) != 0;
    const QPointF edgeA = view[1] - view[0];
    const QPointF edgeB = view[3] - view[0];
    const QPointF centre = project(camera.center, camera.zoom);
    struct Candidate {
        TileKey key;
        double distance;
    };
    QList<Candidate> found;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const QRectF r(x * side, y * side, side, side);
            if (!(r.right() > minX + edgeEpsilon && r.left() < maxX - edgeEpsilon && r.bottom() > minY + edgeEpsilon
                  && r.top() < maxY - edgeEpsilon))
                continue;
            // The box test has covered the tile's own two directions. The normals of the view's
            // edges are the other two that can separate two rectangles, and they drop tiles in the
            // corners of the box.
            if (turnedView) {
                const std::array<QPointF, 4> square{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
                if (!overlapOn(QPointF(-edgeA.y(), edgeA.x()), square, view)
                    || !overlapOn(QPointF(-edgeB.y(), edgeB.x()), square, view))
                    continue;
            }
            // The squared distance sorts the same way as the distance and saves the root.
            const QPointF d = r.center() - centre;
            found.append({TileKey{tz, x, y}, d.x() * d.x() + d.y() * d.y()});
        }
    }
    // Stable, so tiles equally far from the centre keep their row by row order.
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    out.reserve(found.size());
    for (const Candidate& c : found)
        out.append(c.key);
    return out;
}

MapCamera zoomedAround(const MapCamera& camera, const QSizeF& viewSize, const QPointF& anchor, double zoom)
{
    const QPointF half(viewSize.width() / 2, viewSize.height() / 2);
    // World pixels double with each level. With the centre at (1000, 1000) and an anchor 200
    // pixels to its right, one level more puts the anchor at (2400, 2000) and the new centre at
    // (2200, 2000).
    const QPointF anchorWorld = worldPosition(camera, viewSize, anchor) * std::exp2(zoom - camera.zoom);
    const QPointF centreWorld = anchorWorld - turned(anchor - half, -camera.rotation);
    MapCamera out = camera;
    out.zoom = zoom;
    out.center = unproject(centreWorld, zoom);
    return out;
}

MapCamera rotatedAround(const MapCamera& camera, const QSizeF& viewSize, const QPointF& anchor, double degrees)
{
    const QPointF half(viewSize.width() / 2, viewSize.height() / 2);
    const QPointF anchorWorld = worldPosition(camera, viewSize, anchor);
    MapCamera out = camera;
    // Kept in [0, 360): 350 plus 20 gives 10, and 10 minus 30 gives -20, then 340.
    out.rotation = std::fmod(camera.rotation + degrees, 360.0);
    if (out.rotation < 0)
        out.rotation += 360.0;
    // The offset is turned back by the new rotation, since that is the one the anchor will be
    // drawn with.
    out.center = unproject(anchorWorld - turned(anchor - half, -out.rotation), camera.zoom);
    return out;
}

MapCamera dragged(const MapCamera& camera, const QPointF& delta)
{
    // The centre moves against the drag: with north up, dragging 50 pixels right moves it 50
    // pixels west.
    const QPointF centreWorld = project(camera.center, camera.zoom) - turned(delta, -camera.rotation);
    MapCamera out = camera;
    out.center = unproject(centreWorld, camera.zoom);
    return out;
}

} // namespace WebMercator

bool TileKey::isValid() const
{
    // Checked before the shift below, which needs a level that fits an int.
    if (z < WebMercator::minTileZoom || z > WebMercator::maxTileZoom)
        return false;
    const int n = 1 << z;
    return x >= 0 && x < n && y >= 0 && y < n;
}

TileKey TileKey::wrapped() const
{
    // Levels whose column count would not fit an int come back unchanged.
    if (z < 0 || z > 30)
        return *this;
    const int n = 1 << z;
    // The remainder takes the sign of x, so column -1 of level 3 gives -1 and then 7, while 8
    // gives 0.
    int wx = x % n;
    if (wx < 0)
        wx += n;
    return {z, wx, y};
}

TileKey TileKey::ancestor(int levels) const
{
    if (levels <= 0)
        return *this;
    // Going further up than level 0 stops there.
    levels = std::min(levels, z);
    // Floor division, so tiles west of the world's copy keep their column.
    const auto down = [levels](int v) { return v >= 0 ? v >> levels : -((-v + (1 << levels) - 1) >> levels); };
    // One level up, column 5 becomes 2 and column -3 becomes -2; plain division would give -1.
    return {z - levels, down(x), down(y)};
}

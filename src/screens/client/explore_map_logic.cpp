/*
 * Turns geographic points into what a map view needs: square world pixels, groups of nearby
 * places, camera positions, a nearby list and notices about location. Distances, projection,
 * camera and notice rules are plain functions of their arguments. GroupIndex is the part with
 * state: it projects the places once at zoom 0, works out a zoom's groups the first time they are
 * asked for, and keeps them in m_levels, so even its const calls may write. Positions in a group
 * refer to the list of places it was made from, so that order must not change while the groups are
 * in use.
 */
#include "screens/client/explore_map_logic.h"

#include "screens/client/explore_texts.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace explore {

double metersBetween(const GeoPoint& a, const GeoPoint& b)
{
    constexpr double rad = std::numbers::pi / 180.0;
    const double dLat = (b.latitude - a.latitude) * rad;
    const double dLon = (b.longitude - a.longitude) * rad;
    // Haversine form. The squared sine of half the longitude difference needs no wrapping at the
    // 180th meridian: 359 degrees apart gives the same value as 1 degree.
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(a.latitude * rad) * std::cos(b.latitude * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * earthRadius * std::atan2(std::sqrt(h), std::sqrt(1 - h));
}

double worldSize(double zoom)
{
    // 256 pixels at zoom 0, doubled by each level: 512 at zoom 1, 1024 at zoom 2. Fractional zooms
    // work too.
    return 256.0 * std::exp2(zoom);
}

QPointF worldPixel(const GeoPoint& point, double zoom)
{
    const double w = worldSize(zoom);
    // The clamp keeps the logarithm below finite at the poles, where the sine reaches 1 or -1.
    const double s = std::clamp(std::sin(point.latitude * std::numbers::pi / 180.0), -0.9999, 0.9999);
    const double x = ((point.longitude + 180.0) / 360.0) * w;
    // Web Mercator, with y growing southwards: latitude 0, longitude 0 at zoom 0 lands on (128,
    // 128).
    const double y = (0.5 - std::log((1 + s) / (1 - s)) / (4 * std::numbers::pi)) * w;
    return {x, y};
}

int wholeZoom(double zoom)
{
    // Rounds down, not towards zero: 13.9 gives 13.
    return int(std::floor(zoom));
}

namespace {

// Averages degrees, not pixels. The group must not be empty, since its size is the divisor.
GeoPoint meanOf(const QList<qsizetype>& group, const QList<GeoPoint>& places)
{
    double lat = 0;
    double lon = 0;
    for (const qsizetype i : group) {
        lat += places.at(i).latitude;
        lon += places.at(i).longitude;
    }
    return {lat / double(group.size()), lon / double(group.size())};
}

} // namespace

// Each place lands in exactly one group. Groups stand in the order of their first place, and the
// places within a group in ascending order.
QList<Group> groupsOf(const QList<GeoPoint>& places, int zoom)
{
    QList<Group> out;
    if (zoom >= ungroupedZoom) {
        out.reserve(places.size());
        for (qsizetype i = 0; i < places.size(); ++i)
            out.append(Group{{i}, places.at(i)});
        return out;
    }
    QHash<std::pair<qint64, qint64>, qsizetype> cells;
    cells.reserve(places.size());
    for (qsizetype i = 0; i < places.size(); ++i) {
        const QPointF p = worldPixel(places.at(i), zoom);
        const std::pair<qint64, qint64> cell{qint64(std::trunc(p.x() / cellPixels)),
                                             qint64(std::trunc(p.y() / cellPixels))};
        auto it = cells.find(cell);
        if (it == cells.end()) {
            // The cell remembers the index its group is about to get, so this must come before the
            // append.
            it = cells.insert(cell, out.size());
            out.append(Group{});
        }
        out[*it].places.append(i);
    }
    for (Group& g : out)
        g.center = meanOf(g.places, places);
    return out;
}

namespace {

quint64 cellKey(qint64 x, qint64 y)
{
    // Packs the column into the high half and the row into the low half: (1, 2) becomes
    // 4294967298. Going through 32 bits keeps a negative row's sign bits out of the column.
    return (quint64(quint32(x)) << 32) | quint32(y);
}

} // namespace

GroupIndex::GroupIndex(const QList<GeoPoint>& places) : m_places(places)
{
    m_unit.reserve(places.size());
    for (const GeoPoint& p : places)
        m_unit.append(worldPixel(p, 0));
}

// Works out a zoom's groups, their centres at zoom 0 and the cells leading to them, or returns
// those already kept. The reference points into m_levels, so it must not outlive the index.
const GroupIndex::Level& GroupIndex::level(int zoom) const
{
    // From the ungrouped zoom on every zoom has the same groups.
    const int filed = std::min(zoom, ungroupedZoom);
    auto found = m_levels.find(filed);
    if (found != m_levels.end())
        return found->second;
    Level& l = m_levels[filed];
    const qsizetype n = m_unit.size();
    // Scaling by a power of two is exact: these are the world pixels groupsOf works out.
    const auto cellOf = [&](const QPointF& unit) {
        return cellKey(qint64(std::trunc(unit.x() * std::exp2(filed) / cellPixels)),
                       qint64(std::trunc(unit.y() * std::exp2(filed) / cellPixels)));
    };
    if (filed >= ungroupedZoom) {
        l.groups.reserve(n);
        // Group i is place i here, so the projected places already are the centres.
        l.centres = m_unit;
        for (qsizetype i = 0; i < n; ++i) {
            l.groups.append(Group{{i}, m_places.at(i)});
            // One cell can hold several groups here, unlike below, where each filled cell names
            // exactly one.
            l.cells[cellOf(m_unit.at(i))].append(i);
        }
        return l;
    }
    l.cells.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        QList<qsizetype>& cell = l.cells[cellOf(m_unit.at(i))];
        if (cell.isEmpty()) {
            cell.append(l.groups.size());
            l.groups.append(Group{});
        }
        l.groups[cell.first()].places.append(i);
    }
    l.centres.reserve(l.groups.size());
    for (Group& g : l.groups) {
        g.center = meanOf(g.places, m_places);
        // Projects the mean of the degrees so that the centre matches the group's own point; the
        // mean of the pixels would differ, as Mercator is not linear in latitude.
        l.centres.append(worldPixel(g.center, 0));
    }
    return l;
}

const QList<Group>& GroupIndex::groups(int zoom) const
{
    return level(zoom).groups;
}

// Takes a rectangle in world pixels of the given zoom and returns ascending indexes into
// groups(zoom). Only a group's centre counts: one centred outside is left out even if some of its
// places lie inside.
QList<qsizetype> GroupIndex::groupsIn(int zoom, const QRectF& world) const
{
    QList<qsizetype> out;
    const Level& l = level(zoom);
    if (l.groups.isEmpty() || world.isEmpty())
        return out;
    const double size = worldSize(zoom);
    const double toPixels = std::exp2(zoom);
    // Past the ungrouped zoom the cells stay those of that zoom: two levels beyond it, pixels
    // shrink by 4 before the division into cells.
    const int filed = std::min(zoom, ungroupedZoom);
    // World pixels at the zoom to cells at the filed zoom.
    const double toCells = std::exp2(filed - zoom) / cellPixels;
    const qint64 across = qint64(std::ceil(worldSize(filed) / cellPixels));
    // A view may run over the 180th meridian. With a world of 1024, a view from x -100 to 200
    // finds 0 to 200 unshifted, and 924 to 1024 when moved by one world.
    for (const double shift : {0.0, -size, size}) {
        const QRectF r = world.translated(shift, 0).intersected(QRectF(0, 0, size, size));
        if (r.isEmpty())
            continue;
        // A cell more each way: a group's mean point may round a hair past its cell.
        const auto cellRange = [&](double from, double to) {
            return std::pair{std::clamp(qint64(std::floor(from * toCells)) - 1, qint64(0), across - 1),
                             std::clamp(qint64(std::floor(to * toCells)) + 1, qint64(0), across - 1)};
        };
        const auto [x0, x1] = cellRange(r.left(), r.right());
        const auto [y0, y1] = cellRange(r.top(), r.bottom());
        const auto take = [&](qsizetype g) {
            const QPointF c = l.centres.at(g) * toPixels;
            if (r.contains(c))
                out.append(g);
        };
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > qint64(l.cells.size())) {
            // A view wider than the places are spread: every group is a candidate.
            for (qsizetype g = 0; g < l.groups.size(); ++g)
                take(g);
            continue;
        }
        for (qint64 y = y0; y <= y1; ++y) {
            for (qint64 x = x0; x <= x1; ++x) {
                const auto cell = l.cells.constFind(cellKey(x, y));
                if (cell == l.cells.cend())
                    continue;
                for (const qsizetype g : cell.value())
                    take(g);
            }
        }
    }
    // Cells are not visited in index order, and a view wider than the world meets the same group
    // under two shifts, hence the sort and the removal of duplicates.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

double groupTapZoom(double cameraZoom)
{
    return std::min(cameraZoom + 2, maxZoom);
}

Camera startCamera(const QList<GeoPoint>& places)
{
    return {places.isEmpty() ? defaultCenter : places.first(), startZoom};
}

Camera focusOn(const GeoPoint& point, const QList<GeoPoint>& places)
{
    QList<double> d;
    d.reserve(places.size());
    for (const GeoPoint& p : places)
        d.append(metersBetween(point, p));
    std::sort(d.begin(), d.end());
    // The third nearest place sets the frame, or the farthest when there are fewer than three;
    // 3000 stands in when there are none.
    const double frame = d.isEmpty() ? 3000.0 : d.size() >= 3 ? d.at(2) : d.last();
    const double c = std::clamp(frame * 1.3, 1500.0, 40000.0);
    // Each doubling of the frame costs one zoom level. A third place at 2000 m gives 2600 and zoom
    // 14.2; the limits on c keep the result between about 10.3 and 15.
    return {point, std::clamp(15.0 - std::log2(c / 1500.0), 8.0, 16.0)};
}

double zoomTarget(std::optional<double> headingFor, double cameraZoom, int step)
{
    // Steps add to the zoom being headed for when there is one: at 12.4 on the way to 13, a step
    // of 1 gives 14, not 13.4.
    return std::clamp(headingFor.value_or(cameraZoom) + step, minZoom, maxZoom);
}

double easeOutCubic(double t)
{
    // Fast at first, slow at the end: t of 0.5 gives 0.875. Values outside 0 to 1 count as the
    // nearer end.
    const double u = 1 - std::clamp(t, 0.0, 1.0);
    return 1 - u * u * u;
}

Camera cameraBetween(const Camera& from, const Camera& to, double t)
{
    // t is used as given, so it should already lie within 0 to 1, as easeOutCubic's result does.
    auto at = [t](double a, double b) { return a + (b - a) * t; };
    return {{at(from.center.latitude, to.center.latitude), at(from.center.longitude, to.center.longitude)},
            at(from.zoom, to.zoom)};
}

QList<Near> nearbyOf(const std::optional<GeoPoint>& me, const QList<GeoPoint>& places)
{
    QList<Near> out;
    if (!me)
        return out;
    for (qsizetype i = 0; i < places.size(); ++i) {
        const double m = metersBetween(*me, places.at(i));
        if (m <= nearbyMeters)
            out.append({i, m});
    }
    // Equal distances keep the order of the places. Sorting comes before the cut, so that the
    // nearest ones survive it.
    std::stable_sort(out.begin(), out.end(), [](const Near& a, const Near& b) { return a.meters < b.meters; });
    if (out.size() > nearbyCount)
        out.resize(nearbyCount);
    return out;
}

QString distanceText(double meters, bool ru)
{
    // 1540 gives "1.5 km" and 340.6 gives "341 m". The decimal sign is a point in Russian as well.
    if (meters >= 1000)
        return QString::number(meters / 1000, 'f', 1) + (ru ? u" км"_s : u" km"_s);
    return QString::number(qint64(std::round(meters))) + (ru ? u" м"_s : u" m"_s);
}

std::optional<double> headingOf(std::optional<double> speed, std::optional<double> heading)
{
    // A heading counts only in motion, at a speed above 1; a missing or negative heading gives
    // none.
    if (speed && *speed > 1 && heading && *heading >= 0)
        return heading;
    return std::nullopt;
}

NoticeCard noticeCard(MapNotice notice, bool ru)
{
    using namespace txt::explore;
    switch (notice) {
    case MapNotice::servicesOff:
        return {servicesOff(ru), NoticeAction::locationSettings, openSettings(ru)};
    case MapNotice::denied:
        return {noAccess(ru), NoticeAction::none, {}};
    case MapNotice::deniedForever:
        // Same text as for a plain denial, but here with a button that leads to the app's
        // settings.
        return {noAccess(ru), NoticeAction::appSettings, openSettings(ru)};
    case MapNotice::noFix:
        return {noFix(ru), NoticeAction::none, {}};
    case MapNotice::empty:
        break;
    }
    return {emptyMap(ru), NoticeAction::none, {}};
}

bool asksPermission(LocationPermission checked)
{
    // Neither a permanent denial nor an unknown state leads to a request.
    return checked == LocationPermission::denied;
}

std::optional<MapNotice> obstacleOf(bool serviceOn, LocationPermission answer, bool failed)
{
    // The order decides which obstacle is told when several hold: a failure hides a switched-off
    // service, which in turn hides a denied permission.
    if (failed)
        return MapNotice::noFix;
    if (!serviceOn)
        return MapNotice::servicesOff;
    switch (answer) {
    case LocationPermission::deniedForever:
        return MapNotice::deniedForever;
    case LocationPermission::denied:
        return MapNotice::denied;
    case LocationPermission::granted:
    case LocationPermission::unknown:
        break;
    }
    return std::nullopt;
}

bool blocksLocation(const std::optional<MapNotice>& obstacle)
{
    // A missing fix is an obstacle to report, yet not one that blocks.
    return obstacle && *obstacle != MapNotice::noFix;
}

MapNotice noticeWithoutPosition(const std::optional<MapNotice>& obstacle)
{
    return obstacle.value_or(MapNotice::noFix);
}

std::optional<MapNotice> openingNotice(qsizetype places)
{
    return places == 0 ? std::optional<MapNotice>(MapNotice::empty) : std::nullopt;
}

bool retriesOnResume(const std::optional<MapNotice>& notice, bool hasPosition)
{
    // Only notices about permission or the location service lead to a retry, and only while no
    // position is known; a missing fix or an empty map does not.
    return !hasPosition && notice
        && (*notice == MapNotice::denied || *notice == MapNotice::deniedForever || *notice == MapNotice::servicesOff);
}

} // namespace explore

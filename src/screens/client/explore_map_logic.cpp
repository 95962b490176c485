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
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(a.latitude * rad) * std::cos(b.latitude * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * earthRadius * std::atan2(std::sqrt(h), std::sqrt(1 - h));
}

double worldSize(double zoom)
{
    return 256.0 * std::exp2(zoom);
}

QPointF worldPixel(const GeoPoint& point, double zoom)
{
    const double w = worldSize(zoom);
    const double s = std::clamp(std::sin(point.latitude * std::numbers::pi / 180.0), -0.9999, 0.9999);
    const double x = ((point.longitude + 180.0) / 360.0) * w;
    const double y = (0.5 - std::log((1 + s) / (1 - s)) / (4 * std::numbers::pi)) * w;
    return {x, y};
}

int wholeZoom(double zoom)
{
    return int(std::floor(zoom));
}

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
            it = cells.insert(cell, out.size());
            out.append(Group{});
        }
        out[*it].places.append(i);
    }
    for (Group& g : out) {
        double lat = 0;
        double lon = 0;
        for (const qsizetype i : std::as_const(g.places)) {
            lat += places.at(i).latitude;
            lon += places.at(i).longitude;
        }
        g.center = {lat / double(g.places.size()), lon / double(g.places.size())};
    }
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
    const double frame = d.isEmpty() ? 3000.0 : d.size() >= 3 ? d.at(2) : d.last();
    const double c = std::clamp(frame * 1.3, 1500.0, 40000.0);
    return {point, std::clamp(15.0 - std::log2(c / 1500.0), 8.0, 16.0)};
}

double zoomTarget(std::optional<double> headingFor, double cameraZoom, int step)
{
    return std::clamp(headingFor.value_or(cameraZoom) + step, minZoom, maxZoom);
}

double easeOutCubic(double t)
{
    const double u = 1 - std::clamp(t, 0.0, 1.0);
    return 1 - u * u * u;
}

Camera cameraBetween(const Camera& from, const Camera& to, double t)
{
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
    std::stable_sort(out.begin(), out.end(), [](const Near& a, const Near& b) { return a.meters < b.meters; });
    if (out.size() > nearbyCount)
        out.resize(nearbyCount);
    return out;
}

QString distanceText(double meters, bool ru)
{
    if (meters >= 1000)
        return QString::number(meters / 1000, 'f', 1) + (ru ? u" км"_s : u" km"_s);
    return QString::number(qint64(std::round(meters))) + (ru ? u" м"_s : u" m"_s);
}

std::optional<double> headingOf(std::optional<double> speed, std::optional<double> heading)
{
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
    return checked == LocationPermission::denied;
}

std::optional<MapNotice> obstacleOf(bool serviceOn, LocationPermission answer, bool failed)
{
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
    return !hasPosition && notice
        && (*notice == MapNotice::denied || *notice == MapNotice::deniedForever || *notice == MapNotice::servicesOff);
}

} // namespace explore

/*
 * Sets up a small map once, in the constructor: height, corners, camera and a single marker whose
 * pin widget TileMapView builds and places.
 */
#include "kit/map/place_map.h"

#include "kit/ds.h"

#include <QtGui/QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

MapPin::MapPin(int size, QWidget* parent) : QWidget(parent), m_size(size)
{
    // A drag that starts on the pin reaches the map beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(size, size);
}

void MapPin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    DS::paintIcon(p, QRectF(rect()), u"location_on"_s, DS::palette().accent);
}

PlaceMap::PlaceMap(double latitude, double longitude, double height, QWidget* parent, TileSource* source)
    : TileMapView(parent, source), m_point{latitude, longitude}
{
    setObjectName(u"placeMap"_s);
    setFixedHeight(int(std::lround(height)));
    setCornerRadius(radius);
    setCamera(MapCamera{m_point, zoom, 0});
    MapMarker pin;
    pin.id = u"place"_s;
    pin.point = m_point;
    // Made without a parent; TileMapView adopts it when it lays out the markers.
    pin.build = [] { return new MapPin(pinSize); };
    setMarkers({pin});
}

#pragma once

// A place on a small map: centred on the place at zoom 16 with one accent pin, rounded corners and
// the attribution. The user may drag, zoom and turn it; it never moves by itself. A caller whose
// point changes makes a new map for the new point.

#include "kit/map/tile_map_view.h"

// The accent location pin (40 px in a 40 × 40 box), drawn at a point; it takes no mouse.
class MapPin : public QWidget {
    Q_OBJECT
public:
    explicit MapPin(int size = 40, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_size;
};

class PlaceMap : public TileMapView {
    Q_OBJECT
public:
    static constexpr double zoom = 16;
    static constexpr qreal radius = 16;
    static constexpr int pinSize = 40;

    // Heights: 180 on the place page, 170 in the place editor.
    PlaceMap(double latitude, double longitude, double height, QWidget* parent = nullptr, TileSource* source = nullptr);

    double latitude() const { return m_point.latitude; }
    double longitude() const { return m_point.longitude; }

private:
    GeoPoint m_point;
};

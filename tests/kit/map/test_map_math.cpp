// Web-Mercator geometry of the tile map: points and world pixels, tiles in view, and the camera
// moves of the gestures.

#include "kit/map/web_mercator.h"

#include <QtTest/QTest>

#include <cmath>

namespace {

// The tolerance is absolute, not relative, so eps is in the unit of the values compared: degrees
// or pixels. A NaN on either side gives false.
bool near(double a, double b, double eps = 1e-6)
{
    return std::abs(a - b) <= eps;
}

// Equal keys collapse in the set, so comparing its size with the list's shows whether a tile was
// returned twice.
QSet<TileKey> keySet(const QList<TileKey>& list)
{
    return QSet<TileKey>(list.cbegin(), list.cend());
}

} // namespace

class TestMapMath : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void projection_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // At zoom 0 the world is 256 px wide, so its middle is at 128, 128. Y grows downwards from
        // the north edge.
        QTest::addRow("origin at zoom 0") << 0.0 << 0.0 << 0.0 << 128.0 << 128.0;
        QTest::addRow("north-west corner") << WebMercator::maxLatitude << -180.0 << 3.0 << 0.0 << 0.0;
        QTest::addRow("south-east corner") << -WebMercator::maxLatitude << 180.0 << 1.0 << 512.0 << 512.0;
        QTest::addRow("beyond the pole is the edge") << 89.9 << 0.0 << 0.0 << 128.0 << 0.0;
        // The expected values are tile coordinates times 256: (74.6122 + 180) / 360 * 65536 =
        // 46350.7365, a point in column 46350.
        QTest::addRow("Bishkek at 16") << 42.8746 << 74.6122 << 16.0 << 46350.736497777776 * 256
                                       << 24112.338857658386 * 256;
        QTest::addRow("Sydney at 10") << -33.8688 << 151.2093 << 10.0 << 942.1064533333333 * 256
                                      << 614.4944654937868 * 256;
        // Zoom is continuous: the world is 256 * 2^0.5, about 362 px wide, and the origin lies at
        // half of that.
        QTest::addRow("half zoom") << 0.0 << 0.0 << 0.5 << 128 * std::sqrt(2.0) << 128 * std::sqrt(2.0);
    }
    // Projects a point and takes it back. The longitude check adds 540 so that a difference of 0
    // gives 180 after fmod, as does one of 360 or -360, well away from where fmod jumps.
    void projection()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(double, zoom);
        QFETCH(double, x);
        QFETCH(double, y);
        const QPointF p = WebMercator::project({lat, lon}, zoom);
        QVERIFY2(near(p.x(), x, 1e-3) && near(p.y(), y, 1e-3),
                 qPrintable(QStringLiteral("%1, %2").arg(p.x(), 0, 'f', 4).arg(p.y(), 0, 'f', 4)));
        const GeoPoint back = WebMercator::unproject(p, zoom);
        // A latitude beyond the edge cannot come back: 89.9 returns as maxLatitude, so the input
        // is clamped before comparing.
        QVERIFY(near(back.latitude, std::clamp(lat, -WebMercator::maxLatitude, WebMercator::maxLatitude), 1e-9));
        // 180 and -180 are one meridian.
        QVERIFY(near(std::fmod(back.longitude - lon + 540, 360), 180, 1e-9));
    }

    void unprojectWrapsAndClamps()
    {
        // The world is 1024 px wide at zoom 2. X = 1280 lies a quarter turn past the east edge:
        // 1.25 * 360 - 180 = 270, which wraps to -90.
        const double w = WebMercator::worldSize(2);
        const GeoPoint east = WebMercator::unproject({w * 1.25, w / 2}, 2);
        QVERIFY(near(east.longitude, -90));
        // X wraps but y does not: -0.25 * 360 - 180 = -270 becomes 90, while y = -50, above the
        // north edge, is held at the highest latitude.
        const GeoPoint west = WebMercator::unproject({-w * 0.25, -50}, 2);
        QVERIFY(near(west.longitude, 90));
        QVERIFY(near(west.latitude, WebMercator::maxLatitude));
        QCOMPARE(WebMercator::normalized({0, 190}).longitude, -170.0);
    }

    // The expected level is the zoom rounded to the nearest whole number, then held within 0 to
    // 19.
    void tileZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("tiles");
        QTest::addRow("whole") << 16.0 << 16;
        QTest::addRow("below half") << 16.49 << 16;
        QTest::addRow("half rounds up") << 16.5 << 17;
        QTest::addRow("deepest level") << 19.4 << 19;
        QTest::addRow("over-zoom keeps 19") << 23.0 << 19;
        QTest::addRow("never below 0") << -1.0 << 0;
    }
    void tileZoom()
    {
        QFETCH(double, zoom);
        QFETCH(int, tiles);
        QCOMPARE(WebMercator::tileZoomFor(zoom), tiles);
    }

    void visibleTiles_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        // Centred on the corner where four tiles meet, and in the middle of one.
        const GeoPoint corner = WebMercator::unproject({46350.0 * 256, 24112.0 * 256}, 16);
        // Half a tile further on both axes, so the view's middle is at 0.5 in tile units. The
        // counts below follow from that.
        const GeoPoint middle = WebMercator::unproject({46350.5 * 256, 24112.5 * 256}, 16);
        QTest::addRow("whole world at 0") << 0.0 << 0.0 << 0.0 << QSizeF(256, 256) << 1 << 1 << 1;
        QTest::addRow("four tiles at 1") << 0.0 << 0.0 << 1.0 << QSizeF(256, 256) << 4 << 2 << 2;
        // The view reaches from y = -744 to 1256, but level 1 has just rows 0 and 1.
        QTest::addRow("rows beyond the world left out") << 0.0 << 0.0 << 1.0 << QSizeF(256, 2000) << 4 << 2 << 2;
        // 640 px to each side are 2.5 tiles, so 3 columns per side; 410 px are 1.6 tiles, so 2
        // rows per side.
        QTest::addRow("1280x820 on a corner") << corner.latitude << corner.longitude << 16.0 << QSizeF(1280, 820)
                                              << 24 << 6 << 4;
        // Columns span 0.5 - 2.5 = -2 to 3, exactly 5; rows span about -1.1 to 2.1 and so touch 5.
        QTest::addRow("1280x820 in a middle") << middle.latitude << middle.longitude << 16.0 << QSizeF(1280, 820)
                                              << 25 << 5 << 5;
        QTest::addRow("place map 420x180") << middle.latitude << middle.longitude << 16.0 << QSizeF(420, 180) << 3
                                           << 3 << 1;
        // The view's edges fall on the tile's edges. Neighbours that merely touch the view do not
        // count.
        QTest::addRow("one tile exactly") << middle.latitude << middle.longitude << 16.0 << QSizeF(256, 256) << 1 << 1
                                          << 1;
        // 16.5 draws level-17 tiles of 181 px; the centre is a level-17 corner.
        QTest::addRow("between levels") << middle.latitude << middle.longitude << 16.5 << QSizeF(1280, 820) << 48 << 8
                                        << 6;
        // At 21 the level-19 tiles are 1024 px.
        QTest::addRow("over-zoom") << middle.latitude << middle.longitude << 21.0 << QSizeF(1280, 820) << 4 << 2 << 2;
        QTest::addRow("empty view") << 0.0 << 0.0 << 5.0 << QSizeF(0, 0) << 0 << 0 << 0;
    }
    void visibleTiles()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(double, zoom);
        QFETCH(QSizeF, size);
        QFETCH(int, count);
        QFETCH(int, columns);
        QFETCH(int, rows);
        const MapCamera camera{{lat, lon}, zoom, 0};
        const QList<TileKey> tiles = WebMercator::visibleTiles(camera, size);
        QCOMPARE(tiles.size(), count);
        QCOMPARE(keySet(tiles).size(), count);
        QSet<int> xs, ys;
        for (const TileKey& k : tiles) {
            QCOMPARE(k.z, WebMercator::tileZoomFor(zoom));
            xs.insert(k.x);
            ys.insert(k.y);
        }
        // Together with the count of distinct keys this shows a full rectangle without gaps, for
        // example 6 * 4 = 24.
        QCOMPARE(xs.size(), columns);
        QCOMPARE(ys.size(), rows);
        // Projected at the whole tile level, not at the camera's zoom, so that dividing by 256
        // gives tile coordinates.
        const QPointF c = WebMercator::project(camera.center, WebMercator::tileZoomFor(zoom));
        // On an edge, rounding decides which neighbour holds the centre, so the order is not
        // checked there. Testing x is enough because in these rows x and y lie on an edge
        // together.
        const bool onAnEdge = near(c.x() / 256, std::round(c.x() / 256), 1e-6);
        if (!tiles.isEmpty() && !onAnEdge) {
            // Nearest first: the first tile holds the centre.
            QCOMPARE(int(std::floor(c.x() / 256)), tiles.first().x);
            QCOMPARE(int(std::floor(c.y() / 256)), tiles.first().y);
        }
    }

    void turnedViewSkipsTheBoxCorners()
    {
        const GeoPoint middle = WebMercator::unproject({46350.5 * 256, 24112.5 * 256}, 16);
        const QSizeF size(1280, 820);
        const QList<TileKey> straight = WebMercator::visibleTiles({middle, 16, 0}, size);
        const QList<TileKey> turned = WebMercator::visibleTiles({middle, 16, 45}, size);
        QVERIFY(!turned.isEmpty());
        // The turned view's bounding box is about 1484 px square, yet tiles in its corners are left out.
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const TileKey& k : turned) {
            minX = std::min(minX, double(k.x));
            maxX = std::max(maxX, double(k.x));
            minY = std::min(minY, double(k.y));
            maxY = std::max(maxY, double(k.y));
        }
        QVERIFY(turned.size() < (maxX - minX + 1) * (maxY - minY + 1));
        QVERIFY(!keySet(turned).contains(TileKey{16, int(minX), int(minY)}));
        // Slanted edges cross more tiles than level ones, so the turned view needs more than the
        // 25 tiles of the straight one.
        QVERIFY(turned.size() > straight.size());
        // Every tile returned has a part inside the view.
        const MapCamera camera{middle, 16, 45};
        for (const TileKey& k : turned) {
            bool inside = false;
            // The samples start inside the tile and go in steps of 12.8 px, so a tile that just
            // touches the view with its border does not pass.
            for (double fx = 0.05; fx < 1 && !inside; fx += 0.05)
                for (double fy = 0.05; fy < 1 && !inside; fy += 0.05) {
                    const QPointF v = WebMercator::viewPosition(camera, size, {(k.x + fx) * 256, (k.y + fy) * 256});
                    inside = v.x() > 0 && v.x() < size.width() && v.y() > 0 && v.y() < size.height();
                }
            QVERIFY2(inside, qPrintable(QStringLiteral("%1/%2").arg(k.x).arg(k.y)));
        }
    }

    void viewAndWorldPositions()
    {
        const QSizeF size(400, 300);
        for (const double rotation : {0.0, 30.0, 270.0}) {
            const MapCamera camera{{42.87, 74.6}, 15.3, rotation};
            // The view turns about the camera's centre, so that point stays at 200, 150 whatever
            // the rotation.
            const QPointF centre = WebMercator::project(camera.center, camera.zoom);
            const QPointF v = WebMercator::viewPosition(camera, size, centre);
            QVERIFY(near(v.x(), 200) && near(v.y(), 150));
            // A point off the centre moves with the rotation, so the way there and back shows that
            // the two functions turn in opposite directions.
            const QPointF w = WebMercator::worldPosition(camera, size, {17, 260});
            const QPointF back = WebMercator::viewPosition(camera, size, w);
            QVERIFY(near(back.x(), 17) && near(back.y(), 260));
        }
        // Turned 90° clockwise: north points right, so a point north of the centre shows to the right.
        const MapCamera turned{{0, 0}, 2, 90};
        // At zoom 2 latitude 10 lies about 28.6 px above the equator, so it shows near x = 228.6
        // with its height unchanged.
        const QPointF north = WebMercator::viewPosition(turned, size, WebMercator::project({10, 0}, 2));
        QVERIFY(north.x() > 200 && near(north.y(), 150, 1e-6));
    }

    void gestureMoves_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::addRow("north up") << 0.0;
        QTest::addRow("turned") << 37.0;
    }
    void gestureMoves()
    {
        QFETCH(double, rotation);
        const QSizeF size(640, 480);
        const MapCamera camera{{42.8746, 74.6122}, 14.2, rotation};
        const QPointF anchor(120, 400);
        // World pixels depend on the zoom, so a position is unprojected with the zoom of its own
        // camera. Only as degrees can points of two cameras be compared.
        const auto geoAt = [&size](const MapCamera& c, const QPointF& v) {
            return WebMercator::unproject(WebMercator::worldPosition(c, size, v), c.zoom);
        };
        const GeoPoint under = geoAt(camera, anchor);
        const MapCamera zoomed = WebMercator::zoomedAround(camera, size, anchor, 16.7);
        QCOMPARE(zoomed.zoom, 16.7);
        QVERIFY(near(geoAt(zoomed, anchor).latitude, under.latitude, 1e-9));
        QVERIFY(near(geoAt(zoomed, anchor).longitude, under.longitude, 1e-9));
        // The last argument is a change, not a target, and the result stays within one positive
        // turn: 0 - 50 gives 310 and 37 - 50 gives 347.
        const MapCamera spun = WebMercator::rotatedAround(camera, size, anchor, -50);
        QVERIFY(near(spun.rotation, std::fmod(rotation - 50 + 360, 360)));
        QVERIFY(near(geoAt(spun, anchor).latitude, under.latitude, 1e-9));
        QVERIFY(near(geoAt(spun, anchor).longitude, under.longitude, 1e-9));
        // A drag carries the map with the pointer.
        const MapCamera moved = WebMercator::dragged(camera, {35, -20});
        // The drag is in view pixels also when the map is turned: the point first seen at 120, 400
        // must now be at 155, 380.
        const GeoPoint after = geoAt(moved, anchor + QPointF(35, -20));
        QVERIFY(near(after.latitude, under.latitude, 1e-9) && near(after.longitude, under.longitude, 1e-9));
    }

    void tileKeys()
    {
        // The braces hold z, x, y. Level 3 has columns and rows 0 to 7.
        QVERIFY(TileKey({3, 7, 7}).isValid());
        QVERIFY(!TileKey({3, 8, 0}).isValid());
        QVERIFY(!TileKey({3, 0, -1}).isValid());
        QVERIFY(!TileKey({20, 0, 0}).isValid());
        // Columns wrap modulo the level's width: at level 3, -1 becomes 7 and 17 becomes 17 - 2 *
        // 8 = 1. The row stays as it is.
        QCOMPARE(TileKey({3, -1, 2}).wrapped(), TileKey({3, 7, 2}));
        QCOMPARE(TileKey({3, 17, 2}).wrapped(), TileKey({3, 1, 2}));
        QCOMPARE(TileKey({16, 46350, 24112}).ancestor(2), TileKey({14, 11587, 6028}));
        // Halving rounds down, so column -1 stays -1, still west of the world. Truncation would
        // give 0, a tile in another place.
        QCOMPARE(TileKey({2, -1, 3}).ancestor(1), TileKey({1, -1, 1}));
        // Going up stops at level 0, even when asked for more levels than there are.
        QCOMPARE(TileKey({2, 3, 3}).ancestor(5), TileKey({0, 0, 0}));
    }
};

// Runs without an application object, since plain geometry needs neither an event loop nor a
// window.
QTEST_APPLESS_MAIN(TestMapMath)
#include "test_map_math.moc"

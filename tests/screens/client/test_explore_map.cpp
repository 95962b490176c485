/*
 * Checks the explore map's logic without a window: sphere distances, world pixels, grouping,
 * camera moves, nearby places, headings, and the texts and notices shown. The file-local helpers
 * turn wanted pixels or metres into coordinates, the slots pass those to the logic functions, and
 * the results are compared with fixed expectations or, for the group index, with a full recompute.
 * Table-driven slots read their rows from a companion slot ending in _data. The slots share no
 * state beyond the constant origin, so each can run alone.
 */
#include "screens/client/explore_map_logic.h"

#include "screens/client/explore_texts.h"

#include <QtTest/QTest>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;
using namespace explore;

namespace {

// The distance tests measure from here. northBy keeps this longitude, so the distance of a place
// it makes depends on its latitude alone.
const GeoPoint origin{42.8746, 74.5698};

// The point at world pixel (x, y) of the zoom: the inverse of worldPixel.
GeoPoint atPixel(double x, double y, double zoom)
{
    const double w = worldSize(zoom);
    // k is twice the inverse hyperbolic tangent of the latitude's sine, so tanh(k / 2) gives the
    // sine back. At y = w / 2 both k and the latitude are 0; a smaller y gives a positive k,
    // because pixel y grows southwards.
    const double k = 4 * std::numbers::pi * (0.5 - y / w);
    return {std::asin(std::tanh(k / 2)) * 180 / std::numbers::pi, x / w * 360 - 180};
}

// The farthest point due north of the origin whose computed distance is at most `meters` (within
// a nanometre of it); the next representable latitude is farther.
GeoPoint northBy(double meters)
{
    // Along a meridian the angle is arc length over radius, so this first guess is right up to
    // rounding. Rounding can land it on either side of `meters`, hence a walk down and then a walk
    // up.
    GeoPoint p{origin.latitude + meters / earthRadius * 180 / std::numbers::pi, origin.longitude};
    while (metersBetween(origin, p) > meters)
        p.latitude = std::nextafter(p.latitude, -90.0);
    // The condition does the stepping: it moves next one double north, then measures it, and p
    // follows only while the limit holds. A distance equal to `meters` is still accepted. nearby
    // relies on p being the last latitude in range.
    for (GeoPoint next = p; next.latitude = std::nextafter(next.latitude, 90.0), metersBetween(origin, next) <= meters;)
        p = next;
    return p;
}

// For a result of northBy this is the first point over the limit, less than a nanometre farther,
// so it tests an inclusive edge as tightly as doubles allow.
GeoPoint justPast(const GeoPoint& p)
{
    return {std::nextafter(p.latitude, 90.0), p.longitude};
}

// Keeps the order and the duplicates of `meters`, so an index into the result is also an index
// into the argument; nearby states its expected places that way.
QList<GeoPoint> northAt(std::initializer_list<double> meters)
{
    QList<GeoPoint> out;
    for (const double m : meters)
        out.append(northBy(m));
    return out;
}

} // namespace

// Qt Test runs each private slot as a test and pairs a slot with its _data slot by name, so the
// two must be renamed together. QFETCH finds a column by its name and type, which must match
// addColumn exactly.
class TestExploreMap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void haversineOnTheMapsSphere()
    {
        // One degree along the equator on a sphere of 6,378,137 m (not the mean earth radius).
        QCOMPARE(metersBetween({0, 0}, {0, 1}), 6378137.0 * std::numbers::pi / 180);
        // With an expected value of 0 the fuzzy comparison of doubles leaves no tolerance, so
        // identical points must give exactly 0.
        QCOMPARE(metersBetween(origin, origin), 0.0);
        QVERIFY(std::abs(metersBetween({0, 0}, {1, 1}) - metersBetween({1, 1}, {0, 0})) < 1e-9);
        // Half the world around.
        QVERIFY(std::abs(metersBetween({0, 0}, {0, 180}) - 6378137.0 * std::numbers::pi) < 1e-6);
    }

    void worldPixels()
    {
        // The world is 256 pixels wide at zoom 0 and doubles with each zoom, so the point at 0, 0
        // falls in the middle, at 128.
        QCOMPARE(worldPixel({0, 0}, 0), QPointF(128, 128));
        QCOMPARE(worldPixel({0, -180}, 1), QPointF(0, 256));
        // The eastern edge is the full width, 256 * 4 = 1024, and is not wrapped round to 0.
        QCOMPARE(worldPixel({0, 180}, 2).x(), 1024.0);
        // Latitudes past the sine's limit stay at its edge.
        QCOMPARE(worldPixel({90, 0}, 3).y(), worldPixel({89.9, 0}, 3).y());
        // A round trip checks atPixel against worldPixel, since the grouping tests place their
        // points with it.
        const GeoPoint back = atPixel(300.5, 123.25, 4);
        QVERIFY(std::abs(worldPixel(back, 4).x() - 300.5) < 1e-9);
        QVERIFY(std::abs(worldPixel(back, 4).y() - 123.25) < 1e-9);
    }

    void grouping_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QList<QPointF>>("pixels"); // world pixels at whole zoom 15
        // Group sizes in the order the groups are returned, so a row checks the order as well as
        // the split.
        QTest::addColumn<QList<int>>("sizes");
        const double c = 56 * 300000; // a cell border in both directions
        const QList<QPointF> sameCell{{c + 10, c + 10}, {c + 40, c + 50}};
        QTest::addRow("one cell at 15.9") << 15.9 << sameCell << QList<int>{2};
        QTest::addRow("each alone at 16.0") << 16.0 << sameCell << QList<int>{1, 1};
        QTest::addRow("10 px apart across a border stay apart")
            << 15.0 << QList<QPointF>{{c - 5, c + 10}, {c + 5, c + 10}} << QList<int>{1, 1};
        // By x the places fall in columns A, B, A, B and then the one left of A. Ordering by first
        // appearance gives 2, 2, 1; ordering by column would give 1, 2, 2.
        QTest::addRow("first-seen order")
            << 15.0 << QList<QPointF>{{c + 1, c + 1}, {c + 60, c + 1}, {c + 2, c + 2}, {c + 61, c + 2}, {c - 1, c + 1}}
            << QList<int>{2, 2, 1};
    }

    void grouping()
    {
        QFETCH(double, zoom);
        QFETCH(QList<QPointF>, pixels);
        QFETCH(QList<int>, sizes);
        QList<GeoPoint> places;
        // Placed at zoom 15; the world pixel at 15.9 would differ, but grouping uses the whole zoom.
        for (const QPointF& p : pixels)
            places.append(atPixel(p.x(), p.y(), 15));
        // wholeZoom turns 15.9 into 15, where the pair shares a cell, while 16.0 stays 16, where
        // places are no longer grouped.
        const QList<Group> groups = groupsOf(places, wholeZoom(zoom));
        QList<int> got;
        for (const Group& g : groups)
            got.append(int(g.places.size()));
        QCOMPARE(got, sizes);
    }

    void groupOrderAndMeanPoint()
    {
        const double c = 56 * 300000;
        const QList<GeoPoint> places{atPixel(c + 1, c + 1, 15), atPixel(c + 60, c + 1, 15), atPixel(c + 20, c + 30, 15)};
        const QList<Group> groups = groupsOf(places, 15);
        QCOMPARE(groups.size(), 2);
        // Members are indices into the input list in ascending order, even when another group's
        // place, here 1, lies between them.
        QCOMPARE(groups.at(0).places, (QList<qsizetype>{0, 2}));
        QCOMPARE(groups.at(1).places, QList<qsizetype>{1});
        // The centre is the mean of the members' degrees, not the middle of their cell, so it
        // moves with the places.
        QCOMPARE(groups.at(0).center.latitude, (places.at(0).latitude + places.at(2).latitude) / 2);
        QCOMPARE(groups.at(0).center.longitude, (places.at(0).longitude + places.at(2).longitude) / 2);
        QCOMPARE(groups.at(1).center, places.at(1));
        QVERIFY(groupsOf({}, 12).isEmpty());
        // A tap on a group zooms in by 2, stopping at 19: 17.5 would otherwise reach 19.5.
        QCOMPARE(groupTapZoom(12.4), 14.4);
        QCOMPARE(groupTapZoom(17.5), 19.0);
        QCOMPARE(txt::explore::placesHere(2, true), u"Мест здесь: 2. Приблизить"_s);
        QCOMPARE(txt::explore::placesHere(2, false), u"2 places here. Zoom in"_s);
        QCOMPARE(txt::explore::placesHere(1, false), u"1 place here. Zoom in"_s);
    }

    // The index groups as a full recompute does, and finds in a view exactly the groups of the full
    // recompute whose centre is in it (or in its copy a world away), at every zoom and pan.
    void indexMatchesAFullRecompute_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPointF>("at"); // latitude, longitude
        QTest::addColumn<QSizeF>("view");
        const QSizeF window(1280, 820);
        QTest::addRow("3, the whole cloud") << 3 << QPointF(origin.latitude, origin.longitude) << window;
        // The world is 2048 pixels wide at zoom 3, so a 5000 pixel view can show several copies of
        // one group, which must still be listed once.
        QTest::addRow("3, larger than the world") << 3 << QPointF(origin.latitude, origin.longitude) << QSizeF(5000, 5000);
        QTest::addRow("8, centred") << 8 << QPointF(origin.latitude, origin.longitude) << window;
        QTest::addRow("12, centred") << 12 << QPointF(origin.latitude, origin.longitude) << window;
        QTest::addRow("12, panned to the edge") << 12 << QPointF(origin.latitude + 0.2, origin.longitude - 0.2) << window;
        QTest::addRow("15, centred") << 15 << QPointF(origin.latitude, origin.longitude) << window;
        QTest::addRow("15, a narrow view") << 15 << QPointF(origin.latitude + 0.01, origin.longitude) << QSizeF(60, 900);
        QTest::addRow("16, ungrouped") << 16 << QPointF(origin.latitude, origin.longitude) << window;
        QTest::addRow("19, deep") << 19 << QPointF(origin.latitude + 0.001, origin.longitude + 0.001) << window;
        // Longitude 180 is the right edge of the world, so half of the view lies beyond it and
        // finds its places near x = 0 through the copy a world away.
        QTest::addRow("10, across the antimeridian") << 10 << QPointF(0, 180) << window;
        QTest::addRow("17, across the antimeridian") << 17 << QPointF(0.0005, -179.9995) << window;
        QTest::addRow("12, where nothing is") << 12 << QPointF(-40, 20) << window;
    }

    void indexMatchesAFullRecompute()
    {
        QFETCH(int, zoom);
        QFETCH(QPointF, at);
        QFETCH(QSizeF, view);
        const GeoPoint centre{at.x(), at.y()};
        // A cloud around the origin, denser in its middle, with twins, and a few places on both
        // sides of the antimeridian.
        QList<GeoPoint> places;
        // The fixed seed makes the cloud the same on each run, so a failing row can be repeated.
        quint32 seed = 12345;
        const auto next = [&seed] {
            // The unsigned arithmetic wraps modulo 2^32 by design. The top 24 bits, scaled and
            // shifted, give values from -0.5 up to but not including 0.5.
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 8) / double(1 << 24) - 0.5;
        };
        for (int i = 0; i < 3000; ++i) {
            const double spread = i % 3 == 0 ? 0.02 : 0.5;
            // Values in braces are evaluated left to right, so the latitude takes the first draw
            // and the longitude the second with any compiler. A spread of 0.02 reaches at most
            // 0.01 degrees from the origin.
            places.append({origin.latitude + next() * spread, origin.longitude + next() * spread});
        }
        places.append(places.at(7));
        places.append(places.at(7));
        for (int i = 0; i < 40; ++i)
            places.append({next() * 0.002, (i % 2 ? 179.999 : -179.999) + next() * 0.001});

        const GroupIndex index(places);
        const QList<Group> full = groupsOf(places, zoom);
        // Held by reference on purpose: the list is read again after the groupsIn calls, and its
        // address is compared at the end.
        const QList<Group>& indexed = index.groups(zoom);
        QCOMPARE(indexed.size(), full.size());
        // Groups are compared position by position, so the index must also return them in the
        // order of the full recompute; the indices from groupsIn have meaning only then.
        for (qsizetype g = 0; g < full.size(); ++g) {
            QCOMPARE(indexed.at(g).places, full.at(g).places);
            QCOMPARE(indexed.at(g).center, full.at(g).center);
        }
        const QPointF c = worldPixel(centre, zoom);
        const QRectF rect(c - QPointF(view.width() / 2, view.height() / 2), view);
        const double w = worldSize(zoom);
        QList<qsizetype> expected;
        for (qsizetype g = 0; g < full.size(); ++g) {
            const QPointF p = worldPixel(full.at(g).center, zoom);
            // Group centres lie within one world width, while the view may stick out on either
            // side. Moving the view by -w or w tests the copies, and joining the tests with ||
            // adds a group once at most, in ascending order.
            if (rect.contains(p) || rect.translated(-w, 0).contains(p) || rect.translated(w, 0).contains(p))
                expected.append(g);
        }
        QCOMPARE(index.groupsIn(zoom, rect), expected);
        // Asked again, from the zoom's kept cells.
        QCOMPARE(index.groupsIn(zoom, rect), expected);
        // Comparing addresses shows that the zoom's list is kept and handed out again, not rebuilt
        // as an equal copy.
        QCOMPARE(&index.groups(zoom), &indexed);
    }

    void focus_data()
    {
        QTest::addColumn<QList<double>>("meters");
        QTest::addColumn<double>("zoom");
        // The expected zoom is 15 - log2(c / 1500), where c is 1.3 times the deciding distance:
        // 1.3 * 3000 = 3900.
        const double mid = 15 - std::log2(3900.0 / 1500);     // 13.62
        // 1.3 * 100000 would be 130000, so c is held at its upper limit of 40000.
        const double far = 15 - std::log2(40000.0 / 1500);    // 10.26
        QTest::addRow("no place: 3000 m") << QList<double>{} << mid;
        QTest::addRow("one place far away: the upper limit") << QList<double>{100000} << far;
        QTest::addRow("two places: the farthest") << QList<double>{800, 3000} << mid;
        // Sorted, the third distance is 1100, and 1.3 * 1100 = 1430 is below the lower limit of
        // 1500, so c becomes 1500 and the logarithm 0.
        QTest::addRow("three places: the third, near: zoom 15") << QList<double>{100, 1100, 300} << 15.0;
        QTest::addRow("ten places: the third nearest")
            << QList<double>{9000, 50, 70000, 3000, 40000, 100, 5000, 60000, 20000, 80000} << mid;
        QTest::addRow("the lower limit of c at 1,154 m") << QList<double>{1, 2, 1500 / 1.3} << 15.0;
    }

    void focus()
    {
        QFETCH(QList<double>, meters);
        QFETCH(double, zoom);
        QList<GeoPoint> places;
        for (const double m : meters)
            places.append(northBy(m));
        const Camera cam = focusOn(origin, places);
        // The camera stays on the user's own position; the places affect the zoom alone.
        QCOMPARE(cam.center, origin);
        QVERIFY2(std::abs(cam.zoom - zoom) < 1e-9, qPrintable(QString::number(cam.zoom, 'f', 6)));
    }

    void startAndZoomButtons()
    {
        QCOMPARE(startCamera({}), (Camera{defaultCenter, 12}));
        // With places given, the camera starts at the first one in the list.
        QCOMPARE(startCamera(northAt({10, 20})).center, northBy(10));
        // Without a glide under way the step starts from the current zoom, 12.3. With one it
        // starts from the glide's target, so 14.0 leads to 15.0, not 13.3.
        QCOMPARE(zoomTarget(std::nullopt, 12.3, 1), 13.3);
        // Taps during a button glide add up.
        QCOMPARE(zoomTarget(14.0, 12.3, 1), 15.0);
        QCOMPARE(zoomTarget(18.5, 12.3, 1), 19.0);
        // 3.4 - 1 = 2.4 is held at the lowest zoom, 3.
        QCOMPARE(zoomTarget(std::nullopt, 3.4, -1), 3.0);
        QCOMPARE(easeOutCubic(0), 0.0);
        // 1 - (1 - 0.5)^3 = 0.875, so most of the movement happens in the first half.
        QCOMPARE(easeOutCubic(0.5), 0.875);
        QCOMPARE(easeOutCubic(1), 1.0);
        // The fraction is applied linearly: 0.5 gives zoom 13, where easing inside would give 10 +
        // 6 * 0.875 = 15.25. A caller wanting easing has to pass an eased fraction.
        const Camera mid = cameraBetween({{40, 70}, 10}, {{42, 74}, 16}, 0.5);
        QCOMPARE(mid, (Camera{{41, 72}, 13}));
    }

    void nearby()
    {
        // Without an own position there is nothing to measure from, so even a place 10 m from the
        // origin is left out.
        QVERIFY(nearbyOf(std::nullopt, northAt({10})).isEmpty());
        // The edge is inclusive: 50,000 m (to the last representable latitude) is in, a nanometre
        // more is not, and neither is 50,001 m.
        const GeoPoint edge = northBy(50000);
        // Guards the helper itself: if northBy stopped well short of the limit, the edge check
        // below would prove little.
        QVERIFY(50000 - metersBetween(origin, edge) < 1e-6);
        QVERIFY(metersBetween(origin, justPast(edge)) > 50000);
        const QList<Near> near = nearbyOf(origin, {northBy(50001), justPast(edge), edge});
        QCOMPARE(near.size(), 1);
        // `place` is the index in the list passed in, not the rank among the results.
        QCOMPARE(near.at(0).place, qsizetype(2));

        // 14 within range: the ten nearest, nearest first; equal distances in list order.
        const QList<GeoPoint> places =
            northAt({900, 100, 60000, 5000, 200, 100, 7000, 300, 8000, 400, 9000, 500, 600, 700, 49000});
        QList<qsizetype> order;
        for (const Near& n : nearbyOf(origin, places))
            order.append(n.place);
        // Places 1 and 5 are both at 100 m and keep their list order. Place 2 is out of range, and
        // 7000, 8000, 9000 and 49000 m fall behind the tenth, 5000 m.
        QCOMPARE(order, (QList<qsizetype>{1, 5, 4, 7, 9, 11, 12, 13, 0, 3}));
    }

    void distanceTexts_data()
    {
        QTest::addColumn<double>("meters");
        // Plain literals streamed into a QString column are read as UTF-8, so this file has to
        // stay in that encoding.
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        QTest::addRow("zero") << 0.0 << "0 м" << "0 m";
        QTest::addRow("999.4") << 999.4 << "999 м" << "999 m";
        // The unit is chosen before rounding: 999.6 is under 1000, so it stays in metres and reads
        // 1000 m, while exactly 1000 reads 1.0 km.
        QTest::addRow("999.6 rounds to whole metres") << 999.6 << "1000 м" << "1000 m";
        QTest::addRow("a half rounds up") << 850.5 << "851 м" << "851 m";
        QTest::addRow("1000 m") << 1000.0 << "1.0 км" << "1.0 km";
        QTest::addRow("12.34 km") << 12340.0 << "12.3 км" << "12.3 km";
        QTest::addRow("50 km") << 50000.0 << "50.0 км" << "50.0 km";
    }

    void distanceTexts()
    {
        QFETCH(double, meters);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        QCOMPARE(distanceText(meters, true), ru);
        QCOMPARE(distanceText(meters, false), en);
    }

    void heading_data()
    {
        QTest::addColumn<double>("speed"); // -1: none
        // Absence needs a value other than -1 here, because a heading of -1 is itself a tested
        // input.
        QTest::addColumn<double>("heading"); // -100: none
        QTest::addColumn<double>("shown"); // -1: the dot
        QTest::addRow("slow: the dot") << 0.5 << 90.0 << -1.0;
        // The limit is exclusive: the speed must be above 1 m/s before an arrow replaces the dot.
        QTest::addRow("exactly 1 m/s: the dot") << 1.0 << 90.0 << -1.0;
        QTest::addRow("moving east: the arrow points right") << 3.0 << 90.0 << 90.0;
        QTest::addRow("heading -1: the dot") << 3.0 << -1.0 << -1.0;
        QTest::addRow("heading 0 is north") << 3.0 << 0.0 << 0.0;
        QTest::addRow("no speed") << -1.0 << 90.0 << -1.0;
        QTest::addRow("no heading") << 3.0 << -100.0 << -1.0;
    }

    void heading()
    {
        QFETCH(double, speed);
        QFETCH(double, heading);
        QFETCH(double, shown);
        const auto got = headingOf(speed < 0 ? std::nullopt : std::optional(speed),
                                   heading == -100 ? std::nullopt : std::optional(heading));
        QCOMPARE(got.value_or(-1), shown);
    }

    void notices_data()
    {
        QTest::addColumn<bool>("serviceOn");
        QTest::addColumn<int>("answer"); // a LocationPermission
        QTest::addColumn<bool>("failed");
        // What obstacleOf returns. The text and action columns describe the card shown when there
        // is no position, so they are filled even where this is -1.
        QTest::addColumn<int>("notice"); // -1: none
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("action"); // a NoticeAction
        const int none = int(LocationPermission::granted);
        const int denied = int(LocationPermission::denied);
        const int forever = int(LocationPermission::deniedForever);
        const int unknown = int(LocationPermission::unknown);
        const int noAction = int(NoticeAction::none);
        // The permission is granted in this row, so the switched-off service alone must cause the
        // notice.
        QTest::addRow("services off") << false << none << false << int(MapNotice::servicesOff) << true
                                      << "Location is off on this device. The map and search work without it."
                                      << int(NoticeAction::locationSettings);
        QTest::addRow("denied") << true << denied << false << int(MapNotice::denied) << true
                                << "No access to location. The map and search work without it."
                                << noAction;
        // Text and blocking match the plain denial; only the action differs, leading to the app's
        // settings.
        QTest::addRow("denied for good") << true << forever << false
                                         << int(MapNotice::deniedForever) << true
                                         << "No access to location. The map and search work without it."
                                         << int(NoticeAction::appSettings);
        QTest::addRow("a failure on the way: no fix, not blocked")
            << true << none << true << int(MapNotice::noFix) << false << "Couldn't find your location. Try again."
            << noAction;
        QTest::addRow("granted: no obstacle, no fix without a position")
            << true << none << false << -1 << false << "Couldn't find your location. Try again."
            << noAction;
        QTest::addRow("undetermined counts as granted")
            << true << unknown << false << -1 << false << "Couldn't find your location. Try again."
            << noAction;
    }

    void notices()
    {
        QFETCH(bool, serviceOn);
        QFETCH(int, answer);
        QFETCH(bool, failed);
        QFETCH(int, notice);
        QFETCH(bool, blocked);
        QFETCH(QString, text);
        QFETCH(int, action);
        const std::optional<MapNotice> n = obstacleOf(serviceOn, LocationPermission(answer), failed);
        QCOMPARE(n ? int(*n) : -1, notice);
        QCOMPARE(blocksLocation(n), blocked);
        // "My location" without a position shows the obstacle, or that there is no fix.
        const NoticeCard card = noticeCard(noticeWithoutPosition(n), false);
        QCOMPARE(card.text, text);
        QCOMPARE(int(card.action), action);
        // A label must be present exactly when there is an action, so a card has neither a button
        // without text nor text without a button.
        QCOMPARE(card.actionLabel.isEmpty(), action == int(NoticeAction::none));
    }

    void noticeRules()
    {
        QVERIFY(asksPermission(LocationPermission::denied));
        QVERIFY(!asksPermission(LocationPermission::deniedForever));
        QVERIFY(!asksPermission(LocationPermission::granted));
        // The argument is the number of places: none gives the empty notice, and a single one is
        // enough to drop it.
        QCOMPARE(openingNotice(0), std::optional(MapNotice::empty));
        QVERIFY(!openingNotice(1));
        const NoticeCard empty = noticeCard(MapNotice::empty, true);
        QCOMPARE(empty.text, u"По этим условиям на карте пока никого нет."_s);
        QCOMPARE(empty.action, NoticeAction::none);
        QCOMPARE(noticeCard(MapNotice::servicesOff, true).actionLabel, u"Открыть настройки"_s);
        QCOMPARE(noticeCard(MapNotice::denied, true).text,
                 u"Нет доступа к геолокации. Карта и поиск работают и без неё."_s);
        QCOMPARE(noticeCard(MapNotice::noFix, true).text, u"Не удалось определить местоположение. Попробуйте ещё раз."_s);
        QCOMPARE(noticeCard(MapNotice::servicesOff, true).text,
                 u"Геолокация на устройстве выключена. Карта и поиск работают и без неё."_s);
        // The three notices that block location are tried again on resume while the second
        // argument is false; with true, even a denial is not.
        for (const MapNotice n : {MapNotice::denied, MapNotice::deniedForever, MapNotice::servicesOff})
            QVERIFY(retriesOnResume(n, false));
        QVERIFY(!retriesOnResume(MapNotice::denied, true));
        QVERIFY(!retriesOnResume(MapNotice::noFix, false));
        QVERIFY(!retriesOnResume(MapNotice::empty, false));
        QVERIFY(!retriesOnResume(std::nullopt, false));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestExploreMap)
#include "test_explore_map.moc"

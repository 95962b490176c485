// Travel estimates and late-arrival warnings: the distance and fallback rules, the routing server
// (a fake OSRM server on 127.0.0.1 and a manual clock), the device position, upcoming visits, the
// warning, the watcher and the travel card.

#include "core/format.h"
#include "core/store_fixture.h"
#include "kit/ds_text.h"
#include "support/fake_platform.h"
#include "support/ui_test_util.h"
#include "ui/map/map_settings.h"
#include "ui/shell/ulvo_app.h"
#include "ui/travel/late_watcher.h"
#include "ui/travel/travel.h"
#include "ui/travel/travel_card.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Both parameters are taken by value, so they live in the coroutine's frame until the task
// finishes, even if the caller has let go of its own handle by then.
template <class T>
QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out)
{
    out->emplace(co_await std::move(task));
}

// Starts a task and hands back where its value lands once it is done.
template <class T>
std::shared_ptr<std::optional<T>> started(QCoro::Task<T>&& task)
{
    // The optional tells "not done yet" from "done", so a test can first check that it is empty
    // and later wait for it to fill.
    auto out = std::make_shared<std::optional<T>>();
    // The Task returned by keep() is dropped; the coroutine goes on without it and fills `out`
    // when the awaited task completes.
    keep(std::move(task), out);
    return out;
}

// Duration is in seconds and distance in metres. Seventeen significant digits bring a double back
// unchanged, so tests can compare figures such as 1234.5 for equality.
QByteArray route(double duration, double distance)
{
    return QByteArray(R"({"code":"Ok","routes":[{"duration":)") + QByteArray::number(duration, 'g', 17) + R"(,"distance":)"
           + QByteArray::number(distance, 'g', 17) + R"(,"legs":[]}],"waypoints":[]})";
}

// The provider id is that of place(). The default id suits tests that expect no warning; one that
// expects a warning needs an id not used before in the run, such as one from freshId().
Booking bookingAt(const QDateTime& start, BookingStatus status = BookingStatus::booked, const QString& id = u"b"_s)
{
    Booking b;
    b.id = id;
    b.providerId = u"p1"_s;
    b.startAt = start;
    b.status = status;
    return b;
}

// Same id and coordinates as p1 in Fixture::stateJson, so a card built from this and a watcher
// reading the store ask for the same destination. It lies roughly 0.7 km from the position set in
// init().
Salon place()
{
    Salon s;
    s.id = u"p1"_s;
    s.name = u"Айсулуу"_s;
    s.latitude = 42.8765;
    s.longitude = 74.6037;
    return s;
}

// A unique booking id per use: the warned set lives for the whole run.
QString freshId()
{
    static int n = 0;
    return u"visit-"_s + QString::number(++n);
}

// The start of most visits here. Tests build "now" on the same date, so a row such as 09:36 is 24
// minutes before it.
const QDateTime ten(QDate(2025, 3, 5), QTime(10, 0));

} // namespace

class TestTravel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpKit(&m_haptics); }
    // Map settings and the geolocator are process-wide and tests overwrite them, so each test
    // starts again from default settings, a granted permission and a current fix with no last
    // known one.
    void init()
    {
        resetKit(m_haptics);
        MapSettings::use(MapSettings::defaults());
        m_geo.enabled = true;
        m_geo.permission = LocationPermission::granted;
        m_geo.answer = LocationPermission::granted;
        m_geo.position = GeoPoint{42.8746, 74.6122};
        m_geo.last.reset();
        m_geo.requests = 0;
        Platform::setGeolocator(&m_geo);
    }
    // An installed router lives in a test's own scope, so the global pointer must not be left
    // behind for the next test.
    void cleanup()
    {
        Platform::setGeolocator(nullptr);
        CarRouter::install(nullptr);
    }

    // ---- pure rules ----

    void haversine_data()
    {
        QTest::addColumn<GeoPoint>("a");
        QTest::addColumn<GeoPoint>("b");
        QTest::addColumn<double>("metres");
        QTest::addRow("same point") << GeoPoint{42.87, 74.61} << GeoPoint{42.87, 74.61} << 0.0;
        QTest::addRow("a degree of the equator") << GeoPoint{0, 0} << GeoPoint{0, 1} << 6378137.0 * M_PI / 180;
        QTest::addRow("a degree of a meridian") << GeoPoint{10, 5} << GeoPoint{11, 5} << 6378137.0 * M_PI / 180;
        QTest::addRow("half the world") << GeoPoint{0, 0} << GeoPoint{0, 180} << 6378137.0 * M_PI;
        // The longitudes differ by 359 as numbers but by one degree on the ground, and the short
        // way is the one that counts.
        QTest::addRow("across the antimeridian") << GeoPoint{0, 179.5} << GeoPoint{0, -179.5} << 6378137.0 * M_PI / 180;
    }
    void haversine()
    {
        QFETCH(GeoPoint, a);
        QFETCH(GeoPoint, b);
        QFETCH(double, metres);
        // Checked in both directions, since the distance must not depend on which point comes
        // first. The tolerance is a millionth of a metre.
        QVERIFY(std::abs(Travel::haversineMetres(a, b) - metres) < 1e-6);
        QVERIFY(std::abs(Travel::haversineMetres(b, a) - metres) < 1e-6);
    }

    // The road is taken as 1.35 times the straight line, its first 10 km at 30 km/h and the rest
    // at 70 km/h. For 20 km that is 27000 m: 1200 s for the first 10000 m and about 874.3 s for
    // the other 17000 m, so 2074.3 s, shown as 35 minutes.
    void fallback_data()
    {
        QTest::addColumn<double>("straight");
        QTest::addColumn<double>("road");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("minutes");
        QTest::addRow("5 km") << 5000.0 << 6750.0 << 810.0 << 14;
        QTest::addRow("20 km") << 20000.0 << 27000.0 << 1200 + 17000 / (70000.0 / 3600) << 35;
        // The point where the speed changes. Nothing is left for the faster part, so the time is
        // exactly the 1200 s of the slow one.
        QTest::addRow("10 km of road exactly") << 10000 / 1.35 << 10000.0 << 1200.0 << 20;
        // No distance takes no time, yet the minutes shown never drop below 1.
        QTest::addRow("nothing") << 0.0 << 0.0 << 0.0 << 1;
        QTest::addRow("300 km") << 300000.0 << 405000.0 << 1200 + 395000 / (70000.0 / 3600) << 359;
    }
    void fallback()
    {
        QFETCH(double, straight);
        QFETCH(double, road);
        QFETCH(double, seconds);
        QFETCH(int, minutes);
        const TravelEstimate e = Travel::fallbackEstimate(straight);
        QVERIFY(std::abs(e.metres - road) < 1e-6);
        QVERIFY2(std::abs(e.seconds - seconds) < 1e-6, qPrintable(QString::number(e.seconds, 'f', 4)));
        QCOMPARE(e.minutes(), minutes);
        // Not exact is what later puts the "примерно" into the Russian texts.
        QVERIFY(!e.exact && !e.tooFar);
    }

    // Two roundings of one figure: minutes go up to the next whole one and are at least 1, while
    // seconds go to the nearest. So 60.4 s shows as 2 minutes but counts as 60 whole seconds.
    void minutesShown_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<qint64>("whole");
        QTest::addRow("30 s is still a minute") << 30.0 << 1 << qint64(30);
        QTest::addRow("exactly a minute") << 60.0 << 1 << qint64(60);
        QTest::addRow("just over") << 60.4 << 2 << qint64(60);
        QTest::addRow("half a second rounds away") << 1499.5 << 25 << qint64(1500);
        QTest::addRow("13.5 minutes") << 810.0 << 14 << qint64(810);
        // Figures no route has are clamped before the whole-number conversions.
        QTest::addRow("huge") << 1e308 << 16666667 << qint64(1000000000);
        QTest::addRow("infinite") << qInf() << 16666667 << qint64(1000000000);
        QTest::addRow("not a number") << qQNaN() << 1 << qint64(0);
    }
    void minutesShown()
    {
        QFETCH(double, seconds);
        QFETCH(int, minutes);
        QFETCH(qint64, whole);
        // The fields in order are seconds, metres, exact and tooFar.
        const TravelEstimate e{seconds, 0, true, false};
        QCOMPARE(e.minutes(), minutes);
        QCOMPARE(e.wholeSeconds(), whole);
    }

    // The unit is chosen from the unrounded distance: 999.6 is below 1000, so it stays in metres
    // and then rounds to "1000 м", while 1000.0 is already "1.0 км".
    void distanceText_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        QTest::addRow("999.4") << 999.4 << u"999 м"_s << u"999 m"_s;
        QTest::addRow("999.6 stays in metres") << 999.6 << u"1000 м"_s << u"1000 m"_s;
        QTest::addRow("1000") << 1000.0 << u"1.0 км"_s << u"1.0 km"_s;
        QTest::addRow("12.3 km") << 12345.0 << u"12.3 км"_s << u"12.3 km"_s;
        QTest::addRow("half a metre rounds away") << 0.5 << u"1 м"_s << u"1 m"_s;
        QTest::addRow("850") << 850.0 << u"850 м"_s << u"850 m"_s;
        QTest::addRow("not a number") << qQNaN() << u"0 м"_s << u"0 m"_s;
        // Clamped to 1000000000000 m, which makes the 1000000000.0 km expected here.
        QTest::addRow("huge") << 1e308 << u"1000000000.0 км"_s << u"1000000000.0 km"_s;
    }
    void distanceText()
    {
        QFETCH(double, metres);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        const TravelEstimate e{0, metres, false, false};
        QCOMPARE(e.distanceText(true), ru);
        QCOMPARE(e.distanceText(false), en);
    }

    // These texts go into the route URL as coordinates: the shortest digits that still give the
    // same double, and never an exponent, however small the value.
    void plainNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("shortest") << 74.6122 << u"74.6122"_s;
        QTest::addRow("whole") << 42.0 << u"42"_s;
        QTest::addRow("tiny, never exponent") << 0.00001 << u"0.00001"_s;
        QTest::addRow("tiny negative") << -0.0000001 << u"-0.0000001"_s;
        QTest::addRow("many digits") << 42.874612345678 << u"42.874612345678"_s;
    }
    void plainNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Travel::plainNumber(value), text);
        // Reading the expected text back must give the very same double, so a row cannot ask for a
        // text that loses digits.
        QCOMPARE(text.toDouble(), value);
    }

    // An empty url column stands for "no URL". Plain http is accepted for the loopback address but
    // not for another host; https is accepted, and a trailing slash of its path is dropped before
    // the route path is added.
    void routeUrls_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        // Longitude comes before latitude in the path, the reverse of GeoPoint: {42.8746, 74.6122}
        // becomes 74.6122,42.8746. The 0.00001 would break the path if it were written with an
        // exponent.
        const QString path = u"/route/v1/driving/74.6122,42.8746;0.00001,-33.8688?overview=false"_s;
        QTest::addRow("loopback http") << u"http://127.0.0.1:5000"_s << u"http://127.0.0.1:5000"_s + path;
        QTest::addRow("https with a path") << u"https://route.example/osrm/"_s
                                           << u"https://route.example/osrm"_s + path;
        QTest::addRow("plain http elsewhere") << u"http://route.example"_s << QString();
        QTest::addRow("another scheme") << u"file:///etc"_s << QString();
        QTest::addRow("empty") << QString() << QString();
    }
    void routeUrls()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        const std::optional<QUrl> made = Travel::routeUrl(base, {42.8746, 74.6122}, {-33.8688, 0.00001});
        // Fully encoded, so the comparison is with the text as it would be sent.
        QCOMPARE(made ? made->toString(QUrl::FullyEncoded) : QString(), url);
    }

    // The route column says whether readRoute() yields an estimate at all. A refused reply gives
    // an empty optional, and the router then uses its own estimate instead.
    void routeReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("route");
        // How far apart the two points lie: 2.8 km unless the row says otherwise.
        QTest::addColumn<double>("apart");
        const double apart = 2800;
        QTest::addRow("a route") << 200 << route(1500, 8200) << true << apart;
        QTest::addRow("whole numbers") << 200 << QByteArray(R"({"code":"Ok","routes":[{"duration":60,"distance":700}]})")
                                       << true << apart;
        // A missing code is accepted, but a code other than Ok refuses the reply even when it
        // lists a usable route, as the NoRoute row shows.
        QTest::addRow("without a code") << 200 << QByteArray(R"({"routes":[{"duration":1,"distance":2}]})") << true << apart;
        QTest::addRow("another status") << 500 << route(1500, 8200) << false << apart;
        QTest::addRow("no route code") << 200 << QByteArray(R"({"code":"NoRoute","routes":[{"duration":1,"distance":2}]})")
                                       << false << apart;
        QTest::addRow("not an object") << 200 << QByteArray(R"([{"duration":1,"distance":2}])") << false << apart;
        QTest::addRow("null") << 200 << QByteArray("null") << false << apart;
        QTest::addRow("not JSON") << 200 << QByteArray("<html>busy</html>") << false << apart;
        QTest::addRow("no routes") << 200 << QByteArray(R"({"code":"Ok","routes":[]})") << false << apart;
        QTest::addRow("routes not a list") << 200 << QByteArray(R"({"code":"Ok","routes":{"duration":1}})") << false << apart;
        QTest::addRow("duration as text") << 200 << QByteArray(R"({"code":"Ok","routes":[{"duration":"60","distance":2}]})")
                                          << false << apart;
        QTest::addRow("distance missing") << 200 << QByteArray(R"({"code":"Ok","routes":[{"duration":60}]})") << false << apart;
        QTest::addRow("distance null") << 200 << QByteArray(R"({"code":"Ok","routes":[{"duration":60,"distance":null}]})")
                                       << false << apart;
        QTest::addRow("negative duration") << 200 << QByteArray(R"({"code":"Ok","routes":[{"duration":-5,"distance":2}]})")
                                           << false << apart;
        // Implausible figures are no route, so the estimate falls back and the late warning still counts.
        QTest::addRow("a week") << 200 << route(7 * 24 * 3600, 8200) << true << apart;
        QTest::addRow("over a week") << 200 << route(7 * 24 * 3600 + 1, 8200) << false << apart;
        QTest::addRow("10,000 km") << 200 << route(1500, 10000000) << true << apart;
        QTest::addRow("over 10,000 km") << 200 << route(1500, 10000001) << false << apart;
        // A zero route between places apart is none; at one point it is the answer.
        QTest::addRow("0 m and 0 s, 2.8 km apart") << 200 << route(0, 0) << false << apart;
        QTest::addRow("0 m and 0 s at one point") << 200 << route(0, 0) << true << 0.0;
        // Valid JSON with finite numbers, so it is the plausibility limits and not the parser that
        // turn it down.
        QTest::addRow("1e308") << 200 << QByteArray(R"({"code":"Ok","routes":[{"duration":1e308,"distance":1e308}]})")
                               << false << apart;
    }
    void routeReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // From here on `route` is the expected flag and hides the helper function of the same
        // name.
        QFETCH(bool, route);
        QFETCH(double, apart);
        const std::optional<TravelEstimate> e = Travel::readRoute(status, body, apart);
        QCOMPARE(e.has_value(), route);
        // A route that was read is exact by definition and never too far, since distance is judged
        // before a server is asked.
        if (e)
            QVERIFY(e->exact && !e->tooFar);
    }

    // The window is open at both ends: a visit counts from just under 10 minutes after its start
    // back to just under 12 hours before it. So -540 s is in and -600 s is out, 43199 s is in and
    // 43200 s is out.
    void upcoming_data()
    {
        QTest::addColumn<qint64>("offset"); // seconds from now
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("upcoming");
        const int booked = int(BookingStatus::booked);
        QTest::addRow("started 9 minutes ago") << qint64(-9 * 60) << booked << true;
        QTest::addRow("started 10 minutes ago") << qint64(-10 * 60) << booked << false;
        QTest::addRow("started 11 minutes ago") << qint64(-11 * 60) << booked << false;
        QTest::addRow("in 12 hours exactly") << qint64(12 * 3600) << booked << false;
        QTest::addRow("a second before 12 hours") << qint64(12 * 3600 - 1) << booked << true;
        // Time alone is not enough. These rows share one offset of an hour, well inside the
        // window, so the status decides by itself: waiting or moved visits count; begun, finished,
        // canceled and missed ones do not.
        QTest::addRow("pending approval") << qint64(3600) << int(BookingStatus::pendingApproval) << true;
        QTest::addRow("pending move") << qint64(3600) << int(BookingStatus::pendingMove) << true;
        QTest::addRow("moved") << qint64(3600) << int(BookingStatus::moved) << true;
        QTest::addRow("in progress") << qint64(3600) << int(BookingStatus::inProgress) << false;
        QTest::addRow("completed") << qint64(3600) << int(BookingStatus::completed) << false;
        QTest::addRow("canceled") << qint64(3600) << int(BookingStatus::canceled) << false;
        QTest::addRow("no-show") << qint64(3600) << int(BookingStatus::noShow) << false;
    }
    void upcoming()
    {
        QFETCH(qint64, offset);
        QFETCH(int, status);
        QFETCH(bool, upcoming);
        QCOMPARE(isUpcomingVisit(bookingAt(ten.addSecs(offset), BookingStatus(status)), ten), upcoming);
    }

    // The drive takes 25 minutes and the visit is at 10:00. The advice adds 5 minutes in hand, so
    // leaving by 09:30 is the calm answer; from 09:30 to 09:35 it is "leave now", and at 09:36
    // arrival would be 10:01, which is late.
    void advice_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QTime>("leaveBy");
        QTest::addRow("09:20: leave by 09:30") << QTime(9, 20) << int(TravelAdvice::leaveBy) << QTime(9, 30);
        QTest::addRow("09:30: leave now") << QTime(9, 30) << int(TravelAdvice::leaveNow) << QTime();
        QTest::addRow("09:31: leave now") << QTime(9, 31) << int(TravelAdvice::leaveNow) << QTime();
        QTest::addRow("09:35: just in time") << QTime(9, 35) << int(TravelAdvice::leaveNow) << QTime();
        QTest::addRow("09:36: late") << QTime(9, 36) << int(TravelAdvice::late) << QTime();
    }
    void advice()
    {
        QFETCH(QTime, now);
        QFETCH(int, kind);
        QFETCH(QTime, leaveBy);
        const TravelEstimate drive{25 * 60, 9000, true, false};
        const TravelAdvice a = travelAdvice(QDateTime(ten.date(), now), ten, drive);
        QCOMPARE(int(a.kind), kind);
        // A row without a time skips this check, as leaveTime matters for the leaveBy kind only.
        if (leaveBy.isValid())
            QCOMPARE(a.leaveTime, QDateTime(ten.date(), leaveBy));
    }

    // The word "примерно" marks an estimate that did not come from the router, and it appears in
    // Russian only: the English row is an estimate too and has no such word.
    void warningText_data()
    {
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("text");
        QTest::addRow("ru, estimated") << false << true
                                       << u"Сейчас 09:36, до «Айсулуу» примерно ~25 мин на машине, запись в 10:00. Предупредите салон."_s;
        QTest::addRow("ru, exact") << true << true
                                   << u"Сейчас 09:36, до «Айсулуу» ~25 мин на машине, запись в 10:00. Предупредите салон."_s;
        QTest::addRow("en") << false << false << u"It is 09:36; ~25 min to Айсулуу, booked for 10:00."_s;
    }
    void warningText()
    {
        QFETCH(bool, exact);
        QFETCH(bool, russian);
        QFETCH(QString, text);
        // 24 and a half minutes, so the "~25" in the texts also proves that the minutes are
        // rounded up.
        const TravelEstimate drive{24 * 60 + 30, 9000, exact, false};
        QCOMPARE(lateWarningText(QDateTime(ten.date(), QTime(9, 36)), ten, u"Айсулуу"_s, drive, russian), text);
    }

    // ---- the routing server ----

    void routerAsksTheServer()
    {
        FakeServer osrm;
        QVERIFY(osrm.start());
        // Fractions of a second and of a metre must come through unrounded; rounding is left to
        // the texts.
        osrm.setFallback(FakeReply::raw(200, route(1234.5, 8765.4), "application/json"));
        ManualClock clock;
        CarRouter router(clock, osrm.baseUrl());
        const TravelEstimate e = testutil::await(router.travel({42.8746, 74.6122}, {42.8765, 74.6037}));
        QCOMPARE(e, (TravelEstimate{1234.5, 8765.4, true, false}));
        QCOMPARE(osrm.count(), 1);
        const RecordedRequest& r = osrm.last();
        QCOMPARE(r.method, QByteArray("GET"));
        // The starting point comes first and the destination after the semicolon, each with
        // longitude before latitude.
        QCOMPARE(r.rawTarget, QByteArray("/route/v1/driving/74.6122,42.8746;74.6037,42.8765?overview=false"));
        QCOMPARE(r.header("user-agent"), QByteArray("Ulvo/1.0 (jor.kestravon)"));
        // The routing server gets the coordinates without the account's token or cookies.
        QVERIFY(!r.hasHeader("authorization"));
        QVERIFY(!r.hasHeader("cookie"));
    }

    // Each row fails at a different stage: the connection, the status, the shape of the JSON, the
    // type of a field.
    void routerFallsBack_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addRow("not an object") << u"array"_s;
        QTest::addRow("an error status") << u"500"_s;
        QTest::addRow("no connection") << u"drop"_s;
        QTest::addRow("duration not a number") << u"text"_s;
    }
    void routerFallsBack()
    {
        QFETCH(QString, reply);
        FakeServer osrm;
        QVERIFY(osrm.start());
        if (reply == u"array")
            osrm.setFallback(FakeReply::raw(200, "[1,2]", "application/json"));
        else if (reply == u"500")
            osrm.setFallback(FakeReply::raw(500, route(10, 10), "application/json"));
        else if (reply == u"drop")
            osrm.setFallback(FakeReply::dropConnection());
        else
            osrm.setFallback(FakeReply::raw(200, R"({"code":"Ok","routes":[{"duration":"x","distance":5}]})",
                                            "application/json"));
        ManualClock clock;
        CarRouter router(clock, osrm.baseUrl());
        const GeoPoint from{42.8746, 74.6122};
        const GeoPoint to{42.8765, 74.6037};
        const TravelEstimate e = testutil::await(router.travel(from, to));
        // The caller sees no error in any of these cases, just the estimate from the straight-line
        // distance, equal in every field to one computed directly.
        QCOMPARE(e, Travel::fallbackEstimate(Travel::haversineMetres(from, to)));
        // A lower bound only, which leaves room for a repeated request after a dropped connection.
        QVERIFY(osrm.count() >= 1);
    }

    void routerGivesUpAfterFiveSeconds()
    {
        FakeServer osrm;
        QVERIFY(osrm.start());
        // A held reply never arrives by itself, so only the manual clock can end this wait.
        osrm.setFallback(FakeReply::raw(200, route(100, 200), "application/json").held());
        ManualClock clock;
        CarRouter router(clock, osrm.baseUrl());
        const GeoPoint from{42.8746, 74.6122};
        const GeoPoint to{42.8765, 74.6037};
        auto result = started(router.travel(from, to));
        // The request has to reach the server before the clock moves, so that the limit is tested
        // on a request really under way.
        QTRY_COMPARE(osrm.heldCount(), 1);
        // 4999 ms is still within the limit and the one millisecond added below makes 5000. Events
        // are processed in between so that a timeout fired too early would show.
        clock.advance(4999);
        QCoreApplication::processEvents();
        QVERIFY(!result->has_value());
        clock.advance(1);
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, Travel::fallbackEstimate(Travel::haversineMetres(from, to)));
        // A body that trickles past the limit is cut off too.
        osrm.setFallback(FakeReply::raw(200, route(100, 200), "application/json").trickle(4, 50));
        auto slow = started(router.travel(from, to));
        // The count includes the first, held request, so 2 means the slow one has arrived.
        QTRY_COMPARE(osrm.count(), 2);
        clock.advance(5000);
        QTRY_VERIFY(slow->has_value());
        QVERIFY(!(*slow)->exact);
    }

    // The clock never moves here, so the five-second limit plays no part: destroying the router
    // must itself finish the waiting task with the fallback. Otherwise the coroutine that awaits
    // it would stay suspended for good.
    void aRouterGoingAwayEndsItsAsks()
    {
        FakeServer osrm;
        QVERIFY(osrm.start());
        osrm.setFallback(FakeReply::raw(200, route(100, 200), "application/json").held());
        ManualClock clock;
        auto router = std::make_unique<CarRouter>(clock, osrm.baseUrl());
        const GeoPoint from{42.8746, 74.6122};
        const GeoPoint to{42.8765, 74.6037};
        auto result = started(router->travel(from, to));
        QTRY_COMPARE(osrm.heldCount(), 1);
        router.reset();
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, Travel::fallbackEstimate(Travel::haversineMetres(from, to)));
    }

    void tooFarAsksNothing()
    {
        FakeServer osrm;
        QVERIFY(osrm.start());
        osrm.setFallback(FakeReply::raw(200, route(100, 200), "application/json"));
        ManualClock clock;
        CarRouter router(clock, osrm.baseUrl());
        // A point 300 km east along the equator, and one a metre further.
        double lon = 300000.0 / 6378137.0 * 180 / M_PI;
        // Rounding can leave the computed distance a hair above 300000, which would already count
        // as too far. Each step takes the next smaller double until the distance is at the limit
        // or just under it.
        while (Travel::haversineMetres({0, 0}, {0, lon}) > 300000)
            lon = std::nextafter(lon, 0.0);
        // Confirms that the steps above did not move the point noticeably away from the limit.
        QVERIFY(std::abs(Travel::haversineMetres({0, 0}, {0, lon}) - 300000) < 1e-6);
        const TravelEstimate atEdge = testutil::await(router.travel({0, 0}, {0, lon}));
        QVERIFY(atEdge.exact);
        QCOMPARE(osrm.count(), 1);
        const double further = 300001.0 / 6378137.0 * 180 / M_PI;
        const TravelEstimate far = testutil::await(router.travel({0, 0}, {0, further}));
        // One metre past the limit is enough. The distance is still filled in, because the card
        // shows it, while the time stays 0 and must not be read as a short drive.
        QVERIFY(far.tooFar && !far.exact);
        QCOMPARE(far.seconds, 0.0);
        QVERIFY(std::abs(far.metres - 300001) < 1e-6);
        // Still the one request from the point at the edge: nothing was sent for the further one.
        QCOMPARE(osrm.count(), 1);
    }

    void carTravelUsesTheSettings()
    {
        FakeServer osrm;
        QVERIFY(osrm.start());
        osrm.setFallback(FakeReply::raw(200, route(77, 88), "application/json"));
        MapSettings s = MapSettings::defaults();
        s.routingBase = osrm.baseUrl();
        MapSettings::use(s);
        ManualClock clock;
        // Built without a base of its own, so it takes the base from MapSettings, and does so at
        // each ask: the change further down applies to this same router.
        CarRouter router(clock);
        // carTravel() is given no router, so it relies on the one installed here.
        CarRouter::install(&router);
        const TravelEstimate e = testutil::await(carTravel(42.8746, 74.6122, 42.8765, 74.6037));
        QCOMPARE(e, (TravelEstimate{77, 88, true, false}));
        // A base that is not allowed sends nothing and falls back.
        s.routingBase = u"http://route.example"_s;
        MapSettings::use(s);
        const TravelEstimate f = testutil::await(carTravel(42.8746, 74.6122, 42.8765, 74.6037));
        QVERIFY(!f.exact);
        // The count has not grown, so the refused base was dropped before anything was sent.
        QCOMPARE(osrm.count(), 1);
    }

    // ---- the position ----

    void position_data()
    {
        QTest::addColumn<int>("permission");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("last");
        QTest::addColumn<QString>("result"); // "now", "last" or "none"
        QTest::addColumn<int>("requests");
        const int granted = int(LocationPermission::granted);
        const int denied = int(LocationPermission::denied);
        const int forever = int(LocationPermission::deniedForever);
        QTest::addRow("granted") << granted << granted << true << true << u"now"_s << 0;
        QTest::addRow("asked once, then granted") << denied << granted << true << false << u"now"_s << 1;
        QTest::addRow("asked once, refused") << denied << denied << true << true << u"none"_s << 1;
        // The answer would be granted if the question were asked, so the 0 requests and the
        // missing position both show that it was not.
        QTest::addRow("refused for good: not asked") << forever << granted << true << true << u"none"_s << 0;
        QTest::addRow("no fix: the last known") << granted << granted << false << true << u"last"_s << 0;
        QTest::addRow("no fix and none known") << granted << granted << false << false << u"none"_s << 0;
        // Unknown is not treated as a refusal: the position is read straight away, without a
        // question.
        QTest::addRow("unknown permission still tries") << int(LocationPermission::unknown) << granted << true << false
                                                        << u"now"_s << 0;
    }
    void position()
    {
        QFETCH(int, permission);
        QFETCH(int, answer);
        QFETCH(bool, current);
        QFETCH(bool, last);
        QFETCH(QString, result);
        QFETCH(int, requests);
        // Two points that cannot be mixed up, so the result shows which source it came from.
        const GeoPoint now{1, 2};
        const GeoPoint known{3, 4};
        m_geo.permission = LocationPermission(permission);
        m_geo.answer = LocationPermission(answer);
        m_geo.position = current ? std::optional(now) : std::nullopt;
        m_geo.last = last ? std::optional(known) : std::nullopt;
        const std::optional<GeoPoint> got = testutil::await(currentPosition());
        const std::optional<GeoPoint> want =
            result == u"now" ? std::optional(now) : result == u"last" ? std::optional(known) : std::nullopt;
        QCOMPARE(got, want);
        QCOMPARE(m_geo.requests, requests);
    }

    void noGeolocatorNoPosition()
    {
        // Undoes what init() installed; the lookup must then end with no position instead of
        // reaching through a null pointer.
        Platform::setGeolocator(nullptr);
        QVERIFY(!testutil::await(currentPosition()));
    }

    // ---- the warning ----

    void warnsOnceWhenLate_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("tooFar");
        QTest::addColumn<bool>("warned");
        QTest::addRow("arrives late") << QTime(9, 36) << 25.0 * 60 << false << true;
        QTest::addRow("arrives right at the start") << QTime(9, 35) << 25.0 * 60 << false << false;
        QTest::addRow("half a second late rounds up") << QTime(9, 35) << 25.0 * 60 + 0.5 << false << true;
        // The clock is the same as in the first row, which warns. A tooFar estimate has no usable
        // time, so it must not be compared with the start.
        QTest::addRow("too far") << QTime(9, 36) << 0.0 << true << false;
        // Arrival at 10:12 would be late, but 11 minutes after the start the visit no longer
        // counts as upcoming.
        QTest::addRow("no longer upcoming") << QTime(10, 11) << 60.0 << false << false;
    }
    void warnsOnceWhenLate()
    {
        QFETCH(QTime, now);
        QFETCH(double, seconds);
        QFETCH(bool, tooFar);
        QFETCH(bool, warned);
        StoreFixture f;
        QVERIFY(f.load());
        // warnIfLate() is given no time, so "now" comes from the store's clock and has to be set
        // before the call.
        f.clock.set(QDateTime(ten.date(), now));
        const Booking b = bookingAt(ten, BookingStatus::booked, freshId());
        const TravelEstimate e{seconds, 9000, false, tooFar};
        QCOMPARE(warnIfLate(*f.store, b, place(), e), warned);
        QCOMPARE(f.store->notices().size(), warned ? 1 : 0);
        if (warned) {
            const AppNotice n = f.store->notices().first();
            QCOMPARE(n.kind(), NoticeKind::warning);
            QCOMPARE(n.icon(), u"directions_car_outlined"_s);
            // The icon is passed by name as text, so a misspelt one would compile; this checks
            // that the icon set knows it.
            QVERIFY(DS::hasIcon(n.icon()));
            QCOMPARE(n.title(), u"Вы можете опоздать"_s);
            QVERIFY(n.text().startsWith(u"Сейчас "_s + timeText(QDateTime(ten.date(), now))));
        }
        // Never twice for one booking in a run.
        QVERIFY(!warnIfLate(*f.store, b, place(), e));
        QCOMPARE(f.store->notices().size(), warned ? 1 : 0);
    }

    void warningInEnglish()
    {
        StoreFixture f;
        QVERIFY(f.load());
        // The language of the notice follows the store. Twenty minutes from 09:50 is 10:10, ten
        // minutes late.
        f.store->setLanguage(false);
        f.clock.set(QDateTime(ten.date(), QTime(9, 50)));
        QVERIFY(warnIfLate(*f.store, bookingAt(ten, BookingStatus::booked, freshId()), place(),
                           TravelEstimate{20 * 60, 9000, true, false}));
        QCOMPARE(f.store->notices().first().title(), u"You may be late"_s);
        QCOMPARE(f.store->notices().first().text(), u"It is 09:50; ~20 min to Айсулуу, booked for 10:00."_s);
    }

    // ---- the watcher ----

    void watcherChecksTheEarliestVisitOnStart()
    {
        Fixture s;
        QVERIFY(s.load(R"({"phone":"0700000001","name":"Клиент"})"));
        LateWatcher watcher(*s.f.store);
        watcher.start();
        // The check waits for the position and then for the routing server, so the notice comes
        // some time after start() returns.
        QTRY_COMPARE(s.f.store->notices().size(), 1);
        // The earliest visit within three hours: 10:20, 25 minutes away at 10:00.
        QVERIFY(s.f.store->notices().first().text().contains(u"запись в 10:20"_s));
        QCOMPARE(s.osrm.count(), 1);
        QVERIFY(s.osrm.last().rawTarget.startsWith("/route/v1/driving/74.6122,42.8746;74.6037,42.8765"));
        // Later store changes do not check again; the 300 s timer does (the warned visit stays quiet).
        s.f.sync();
        // Waiting for the store to be idle lets the sync finish, so a check it had set off would
        // have had its chance to show.
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(s.osrm.count(), 1);
        // The clock is now at 10:05 and the 10:20 visit is still upcoming, so the server is asked
        // once more.
        s.f.clock.advance(300000);
        QTRY_COMPARE(s.osrm.count(), 2);
        QTRY_VERIFY(s.f.store->isIdle());
        // The first notice has timed out meanwhile, and no second one came.
        QVERIFY(s.f.store->notices().isEmpty());
        // After stop() a whole further period passes without a request.
        watcher.stop();
        s.f.clock.advance(300000);
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(s.osrm.count(), 2);
    }

    void watcherIdlesInWorkMode()
    {
        Fixture s;
        QVERIFY(s.load(R"({"phone":"0700000001","name":"Клиент","salonRole":"director","providerId":"p1"})",
                       R"({"salonRole":"director","providerId":"p1"})"));
        QVERIFY(s.f.store->workMode());
        LateWatcher watcher(*s.f.store);
        watcher.start();
        // The timer runs in work mode too; it is the check itself that is skipped. The watcher can
        // therefore stay started across a change of mode.
        QVERIFY(watcher.isRunning());
        s.f.clock.advance(300000);
        s.f.clock.advance(300000);
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(watcher.checksRun(), 0);
        QCOMPARE(s.osrm.count(), 0);
        QVERIFY(s.f.store->notices().isEmpty());
    }

    void signingInOnTheClientSideChecksAtOnce()
    {
        Fixture s;
        QVERIFY(s.load(nullptr));
        LateWatcher watcher(*s.f.store);
        watcher.start();
        // With nobody signed in there are no visits to check, so start() counts nothing.
        QCOMPARE(watcher.checksRun(), 0);
        s.f.me = testutil::obj("{}");
        s.f.signIn(R"({"phone":"0700000001","name":"Клиент"})");
        // Compared without waiting: the check begins within the sign-in itself, not at the next
        // period.
        QCOMPARE(watcher.checksRun(), 1);
        // Store changes while on the client side do not check again; the next period does.
        s.f.sync();
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(watcher.checksRun(), 1);
        s.f.clock.advance(300000);
        QCOMPARE(watcher.checksRun(), 2);
        QTRY_COMPARE(s.osrm.count(), 1);
        QTRY_COMPARE(s.f.store->notices().size(), 1);
        // Signing out and in again is entering once more.
        s.f.store->signOut();
        s.f.signIn(R"({"phone":"0700000001","name":"Клиент"})");
        // The count goes up at once, with no need for the clock to reach the next period.
        QCOMPARE(watcher.checksRun(), 3);
    }

    void watcherSkipsWithoutAPositionOrAPlace()
    {
        Fixture s;
        QVERIFY(s.load(R"({"phone":"0700000001","name":"Клиент"})"));
        m_geo.permission = LocationPermission::deniedForever;
        LateWatcher watcher(*s.f.store);
        watcher.start();
        // The check is still counted; it ends once no position is to be had, before a route is
        // asked for.
        QTRY_COMPARE(watcher.checksRun(), 1);
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(s.osrm.count(), 0);
        QVERIFY(s.f.store->notices().isEmpty());
    }

    // The tab shell starts a watcher after its first frame and it goes with the shell. On the
    // desktop the shell shows only in work mode, where the watcher's checks do nothing.
    void theTabShellStartsAWatcherAfterItsFirstFrame()
    {
        Fixture s;
        QVERIFY(s.load(R"({"phone":"0700000001","name":"Клиент","salonRole":"director","providerId":"p1"})",
                       R"({"salonRole":"director","providerId":"p1"})"));
        ShellScreens screens;
        // A function the shell calls to attach something to itself; this is how the watcher gets
        // in without the test creating one.
        screens.shellCompanion = &LateWatcher::startInShell;
        UlvoApp app(*s.f.store, screens);
        app.resize(1280, 820);
        app.show();
        QCOMPARE(app.rootScreen(), RootScreen::tabs);
        // Looked for before any events are processed. The watcher must not exist yet, so that it
        // does not hold up the first frame.
        QVERIFY(!app.root()->findChild<LateWatcher*>());
        QTRY_VERIFY(app.root()->findChild<LateWatcher*>());
        // Turns null when the watcher is deleted, which is how the end of the test sees it go.
        QPointer<LateWatcher> watcher = app.root()->findChild<LateWatcher*>();
        QVERIFY(watcher->isRunning());
        s.f.clock.advance(LateWatcher::interval.count());
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(watcher->checksRun(), 0);
        QCOMPARE(s.osrm.count(), 0);
        // Signing out takes the shell away, and its watcher with it.
        s.f.store->signOut();
        // The old root can stay alive while the change to the login screen is animated, so the
        // animation is brought to its end first.
        app.finishAnimations();
        QTRY_VERIFY(!watcher);
        QCOMPARE(app.rootKey(), u"login"_s);
    }

    // ---- the card ----

    void cardShowsTheDrive_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("advice");
        QTest::addRow("in time") << QTime(9, 20) << true << u"8.2 км · на машине ~25 мин"_s
                                 << u"Чтобы успеть, выезжайте до 09:30."_s;
        QTest::addRow("leave now") << QTime(9, 31) << false << u"8.2 km · by car ~25 min"_s
                                   << u"Leave now to be on time."_s;
        QTest::addRow("late") << QTime(9, 36) << true << u"8.2 км · на машине ~25 мин"_s
                              << u"Сейчас 09:36. Дорога займёт ~25 мин — возможно, вы не успеете к 10:00. Предупредите салон или перенесите запись."_s;
        QTest::addRow("late, en") << QTime(9, 36) << false << u"8.2 km · by car ~25 min"_s
                                  << u"It is 09:36; the drive takes ~25 min — you may be late. Let the salon know or reschedule."_s;
    }
    void cardShowsTheDrive()
    {
        QFETCH(QTime, now);
        QFETCH(bool, russian);
        QFETCH(QString, line);
        QFETCH(QString, advice);
        Fixture s;
        QVERIFY(s.load(nullptr));
        s.f.clock.set(QDateTime(ten.date(), now));
        // Set on the global flag itself and not through the store, so the card has to be created
        // after it.
        isRussian = russian;
        s.osrm.setFallback(FakeReply::raw(200, route(1500, 8200), "application/json"));
        TravelToSalonCard card(*s.f.store, bookingAt(ten, BookingStatus::booked, freshId()), place());
        card.resize(400, 200);
        // Constructing the card asks for nothing; loading starts when it is shown.
        QVERIFY(!card.isLoaded());
        card.show();
        QVERIFY(card.showsProgress());
        QTRY_VERIFY(card.isLoaded());
        QVERIFY(!card.showsProgress());
        QCOMPARE(card.firstLine(), line);
        QCOMPARE(card.adviceLine(), advice);
        // The card warns too, once.
        QCOMPARE(s.f.store->notices().size(), advice.contains(u"09:36"_s) ? 1 : 0);
        // The advice follows the clock on refresh; the card does not load again.
        s.f.clock.set(QDateTime(ten.date(), QTime(9, 40)));
        card.refresh();
        QVERIFY(card.adviceLine().contains(u"09:40"_s));
        QCOMPARE(s.osrm.count(), 1);
    }

    void cardWithoutLocation()
    {
        Fixture s;
        QVERIFY(s.load(nullptr));
        // Refused now and refused when asked, so asking the user does not help either.
        m_geo.permission = LocationPermission::denied;
        m_geo.answer = LocationPermission::denied;
        TravelToSalonCard card(*s.f.store, bookingAt(ten.addSecs(3600)), place());
        card.show();
        QTRY_VERIFY(card.noLocation());
        QCOMPARE(card.firstLine(), u"Разрешите доступ к геопозиции, чтобы посчитать время в пути."_s);
        QVERIFY(card.adviceLine().isEmpty());
        // Without a starting point there is no route to ask for.
        QCOMPARE(s.osrm.count(), 0);
    }

    void cardFarAway()
    {
        Fixture s;
        QVERIFY(s.load(nullptr));
        isRussian = false;
        // Far beyond the 300 km limit, so the router answers by itself and the server sees no
        // request.
        m_geo.position = GeoPoint{55.75, 37.62};
        TravelToSalonCard card(*s.f.store, bookingAt(ten.addSecs(3600)), place());
        card.show();
        QTRY_VERIFY(card.isLoaded());
        QVERIFY(card.estimate()->tooFar);
        // Only the words around the distance are checked; the figure between them is left open.
        QVERIFY(card.firstLine().startsWith(u"You are far from the salon ("_s));
        QVERIFY(card.firstLine().endsWith(u" km), so no travel time."_s));
        QCOMPARE(s.osrm.count(), 0);
    }

    void cardSaysAboutWhenTheRouterIsSlow()
    {
        Fixture s;
        QVERIFY(s.load(nullptr));
        s.osrm.setFallback(FakeReply::raw(200, route(1500, 8200), "application/json").held());
        TravelToSalonCard card(*s.f.store, bookingAt(ten.addSecs(3600)), place());
        card.show();
        // The card's request has to be waiting at the server before the clock passes the
        // five-second limit.
        QTRY_COMPARE(s.osrm.heldCount(), 1);
        s.f.clock.advance(5000);
        QTRY_VERIFY(card.isLoaded());
        QVERIFY(!card.estimate()->exact);
        // The server's figures never arrived, so the text has to mark the time as approximate.
        QVERIFY(card.firstLine().contains(u"на машине примерно ~"_s));
    }

    void cardAndWatcherWarnOnce()
    {
        Fixture s;
        QVERIFY(s.load(R"({"phone":"0700000001","name":"Клиент"})"));
        // The fixture adds a run number to its ids, so the visit is found by prefix. It is
        // returned by value and does not depend on the list it was found in.
        const std::optional<Booking> soon = [&]() -> std::optional<Booking> {
            for (const Booking& b : s.f.store->myBookings())
                if (b.id.startsWith(u"soon-"_s))
                    return b;
            return std::nullopt;
        }();
        QVERIFY(soon);
        TravelToSalonCard card(*s.f.store, *soon, place());
        card.show();
        QTRY_VERIFY(card.isLoaded());
        // At 10:00 a drive of 25 minutes ends at 10:25, after the 10:20 start, so the card has
        // already warned.
        QCOMPARE(s.f.store->notices().size(), 1);
        LateWatcher watcher(*s.f.store);
        watcher.start();
        QTRY_COMPARE(watcher.checksRun(), 1);
        // The second request comes from the watcher. It did look at the visit, so its silence
        // comes from the id being recorded as warned and not from a skipped check.
        QTRY_COMPARE(s.osrm.count(), 2);
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(s.f.store->notices().size(), 1);
    }

private:
    // A store with a client's visits, a fake routing server 25 minutes away, and the router on the
    // store's manual clock.
    struct Fixture {
        // Times are in UTC and the tests read them six hours ahead, so 04:20Z is the 10:20 visit.
        // Both "gone" and "other" start earlier but must be passed over, one canceled and one
        // under another phone number. "later" is listed first, so taking the first entry instead
        // of the earliest would fail.
        static constexpr const char* stateJson = R"({
          "providers": [{"id": "p1", "name": "Айсулуу", "latitude": 42.8765, "longitude": 74.6037}],
          "bookings": [
            {"id": "later", "providerId": "p1", "clientPhone": "0700000001", "serviceIds": [], "startAt": "2025-03-05T06:30:00Z"},
            {"id": "soon", "providerId": "p1", "clientPhone": "0700000001", "serviceIds": [], "startAt": "2025-03-05T04:20:00Z"},
            {"id": "gone", "providerId": "p1", "clientPhone": "0700000001", "serviceIds": [], "startAt": "2025-03-05T04:10:00Z", "status": "canceled"},
            {"id": "other", "providerId": "p1", "clientPhone": "0700000009", "serviceIds": [], "startAt": "2025-03-05T04:05:00Z"}
          ]})";

        // The visits get ids of their own per fixture: a warning is given once per id for the run.
        static QJsonObject state()
        {
            static int run = 0;
            ++run;
            QByteArray text(stateJson);
            // The quotes are part of the search, so only a whole JSON string is replaced: on the
            // third run "soon" becomes "soon-3".
            for (const char* id : {"later", "soon", "gone", "other"}) {
                const QByteArray quoted = QByteArray("\"") + id + "\"";
                text.replace(quoted, QByteArray("\"") + id + "-" + QByteArray::number(run) + "\"");
            }
            return testutil::obj(text);
        }

        StoreFixture f;
        FakeServer osrm;
        // Declared last and so destroyed first, while the clock in `f` that it was built on still
        // exists.
        std::unique_ptr<CarRouter> router;

        // user: the signed-in account, or nullptr to stay signed out.
        bool load(const char* user, const char* me = "{}")
        {
            // The server has to be listening before its base URL is read for the router below.
            if (!osrm.start() || !f.load())
                return false;
            osrm.setFallback(FakeReply::raw(200, route(1500, 8200), "application/json"));
            router = std::make_unique<CarRouter>(f.clock, osrm.baseUrl());
            CarRouter::install(router.get());
            // Set before the sign-in, because tests look for these visits in the store straight
            // after load().
            f.state = state();
            if (user) {
                f.me = testutil::obj(me);
                f.signIn(user);
            }
            return true;
        }
        ~Fixture()
        {
            // New asks are cut off first. The wait then lets those under way finish while the
            // store, server and router still exist, since members are destroyed only after this
            // body. It gives up after 3 seconds, and the store may be null if load() failed early.
            CarRouter::install(nullptr);
            if (f.store)
                (void)QTest::qWaitFor([this] { return f.store->isIdle(); }, 3000);
        }
    };

    RecordingHaptics m_haptics;
    // Installed by address before each test, so it has to outlive them all; init() rewrites its
    // fields each time.
    FakeGeolocator m_geo;
};

QTEST_MAIN(TestTravel)
#include "test_travel.moc"

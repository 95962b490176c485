/*
 * Tests the client map screen inside a navigator: location access, camera framing, marker
 * grouping, the strip of nearby places, the live position, zooming, opening and closing. A test
 * sets up the fake geolocator first, then opens the screen on a list of places, then taps, moves
 * the fake device or changes the application state and reads the screen back. Before each test or
 * data row init() installs a fresh fake and reduced motion, which cleanup() takes away. Reduced
 * motion makes camera moves finish at once, so many checks read the camera straight after a tap,
 * while results that come through the event loop are awaited with QTRY macros.
 */
#include "screens/client/map_screen.h"

#include "kit/controls/ds_button.h"
#include "kit/ds_text.h"
#include "kit/map/tile_map_view.h"
#include "kit/map/tile_source.h"
#include "screens/client/client_screens.h"
#include "screens/client/explore_screen.h"
#include "screens/client/explore_texts.h"
#include "screens/client/salon_screen.h"
#include "screens/screen_fixture.h"
#include "support/fake_platform.h"
#include "ui/refresh_on.h"
#include "ui/shell/ulvo_app.h"

#include <QtGui/QAccessible>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;
using explore::MapNotice;

namespace {

// Origin of the test geography. Points made by north() share its longitude, so the distance
// between two of them is simply the difference of their arguments.
const GeoPoint centre{42.8746, 74.5698};

// An empty name falls back to one built from the id, so spot("a", ...) is labelled "Место a"; the
// marker and tile labels expected below rely on that.
Salon spot(const QString& id, const GeoPoint& at, const QString& name = {})
{
    Salon s;
    s.id = id;
    s.name = name.isEmpty() ? u"Место "_s + id : name;
    s.category = u"Ногти"_s;
    s.latitude = at.latitude;
    s.longitude = at.longitude;
    return s;
}

// A point `meters` north of the centre.
GeoPoint north(double meters)
{
    // Arc length over radius gives radians, then degrees: 500 m comes to about 0.0045 degrees of
    // latitude. Longitude stays as it is, so no correction for latitude is needed.
    return {centre.latitude + meters / explore::earthRadius * 180 / std::numbers::pi, centre.longitude};
}

// Equal up to the rounding of the map's longitude wrap.
bool near(const GeoPoint& a, const GeoPoint& b)
{
    // The tolerance of 1e-9 degrees is about a tenth of a millimetre on the ground, far below the
    // 6 m that part the closest test places.
    return std::abs(a.latitude - b.latitude) < 1e-9 && std::abs(a.longitude - b.longitude) < 1e-9;
}

// Keeps the map's own order, which the tests compare too. An id "p1" stands for the place at index
// 1 of the list given to the screen, "g0x2" for the pair of places 0 and 1.
QStringList markerIds(const MapScreen& screen)
{
    QStringList ids;
    for (const MapMarker& m : screen.map()->markers())
        ids << m.id;
    return ids;
}

// Gives an empty string when the marker has no widget or the widget is not pressable, so a missing
// marker fails a label comparison instead of crashing.
QString markerLabel(const MapScreen& screen, const QString& id)
{
    auto* w = qobject_cast<DSPressable*>(screen.map()->markerWidget(id));
    return w ? w->accessibleText() : QString();
}

// Emits the signal by hand, so connected listeners react before this returns. The value of
// QGuiApplication::applicationState() does not change, so only code that follows the signal can
// notice.
void setAppState(Qt::ApplicationState state)
{
    Q_EMIT qApp->applicationStateChanged(state);
}

} // namespace

// Test columns carry these types inside QVariant. The macro has to stand at global scope, which is
// why it comes after the anonymous namespace and not in it.
Q_DECLARE_METATYPE(LocationPermission)
Q_DECLARE_METATYPE(std::optional<MapNotice>)

class TestMapScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGeolocator> m_fake;
    // The object behind this reference is replaced by init() before every test function and data
    // row, so its settings and counters start afresh. Do not keep the reference from one test to
    // the next.
    FakeGeolocator& m_geo() { return *m_fake; }
    // A template that is never asked: tiles stay blank and nothing leaves the machine.
    TileSource m_tiles{u"http://tiles.invalid/{z}/{x}/{y}.png"_s};

    // Returns null when the state does not load or the map is not ready within the default wait of
    // qWaitFor. QVERIFY cannot be used here because it returns without a value, so each caller
    // checks the pointer itself. Set up the fake before calling: the screen looks for the device
    // on its own, without a tap.
    MapScreen* open(ScreenFrame& s, const QList<Salon>& salons, QSize size = QSize(420, 820))
    {
        if (!s.load())
            return nullptr;
        // The tile source is a member of the test class, so it outlives the frame and the screen,
        // which live only as long as one test function.
        auto* screen = s.show(new MapScreen(*s.f.store, salons, nullptr, &m_tiles), size);
        if (!QTest::qWaitFor([screen] { return screen->map()->isReady(); }))
            return nullptr;
        // Lets events already queued by showing the screen run before the test starts to look at
        // it.
        QCoreApplication::processEvents();
        return screen;
    }

    // An empty string means that the card is missing or hidden, so one comparison covers both the
    // text and the visibility.
    static QString noticeText(ScreenFrame& s)
    {
        auto* card = s.find<QWidget>(u"mapNotice"_s);
        // isVisibleTo() asks whether the card would show if the navigator did, so the answer does
        // not depend on the state of the window itself.
        if (!card || !card->isVisibleTo(s.nav.get()))
            return {};
        return s.find<DSText>(u"mapNoticeText"_s)->plain();
    }

    // A notice without a settings link may lack the button or just hide it; both count as not
    // shown.
    static bool actionShown(ScreenFrame& s)
    {
        QWidget* a = s.find<QWidget>(u"mapNoticeAction"_s);
        return a && a->isVisibleTo(s.nav.get());
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so rows cannot affect one
    // another through the fake.
    void init()
    {
        m_fake = std::make_unique<FakeGeolocator>();
        Platform::setGeolocator(m_fake.get());
        DS::setReduceMotion(true);
        // Set again each time because a test that switches the language may stop at a failed check
        // before it restores this global.
        isRussian = true;
    }

    // Runs after a failed test as well. The platform must let go of the fake here, since the next
    // init() destroys it and the pointer would dangle until the new one is installed.
    void cleanup()
    {
        Platform::setGeolocator(nullptr);
        DS::setReduceMotion(std::nullopt);
        // A test that fails while the application is "inactive" would otherwise leave that state
        // behind for listeners.
        setAppState(Qt::ApplicationActive);
    }

    // What the map shows for each state of location access: nothing at start but the crossed-out
    // button, then the notice once "My location" is tapped, with the settings link where there is one.
    void noticesPerLocationState_data()
    {
        // "permission" is the state before the screen opens and "answer" what the user replies
        // when asked. "requests" counts the prompts over two attempts: the one made on opening and
        // the one made by the tap.
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<LocationPermission>("permission");
        QTest::addColumn<LocationPermission>("answer");
        QTest::addColumn<bool>("hasPosition");
        QTest::addColumn<bool>("settingsPages");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<std::optional<MapNotice>>("notice");
        QTest::addColumn<bool>("action");
        QTest::addColumn<int>("requests");

        using P = LocationPermission;
        const std::optional<MapNotice> none;
        // Permission is granted here, yet the switched-off service decides the notice, and no
        // prompt is made.
        QTest::addRow("location off") << false << P::granted << P::granted << true << true << true
                                      << std::optional(MapNotice::servicesOff) << true << 0;
        // Same state, but the platform has no settings pages to open, so the notice comes without
        // its link.
        QTest::addRow("location off, no settings pages") << false << P::granted << P::granted << true << false << true
                                                         << std::optional(MapNotice::servicesOff) << false << 0;
        // A plain refusal can be asked about again, so opening and tapping prompt once each: 2
        // requests. There is no settings link, because the next tap can still ask.
        QTest::addRow("refused when asked") << true << P::denied << P::denied << true << true << true
                                            << std::optional(MapNotice::denied) << false << 2;
        // A permanent refusal is not asked about again, hence 0 requests; the settings page is the
        // way out.
        QTest::addRow("refused for good") << true << P::deniedForever << P::deniedForever << true << true << true
                                          << std::optional(MapNotice::deniedForever) << true << 0;
        // The prompt on opening is answered with a grant, so the tap finds access in place and the
        // count stays at 1.
        QTest::addRow("granted when asked") << true << P::denied << P::granted << true << true << false << none << false
                                            << 1;
        // Access is fine but the device yields no position. The button is therefore not crossed
        // out, although a notice still appears.
        QTest::addRow("no fix") << true << P::granted << P::granted << false << true << false
                                << std::optional(MapNotice::noFix) << false << 0;
    }

    void noticesPerLocationState()
    {
        QFETCH(bool, enabled);
        QFETCH(LocationPermission, permission);
        QFETCH(LocationPermission, answer);
        QFETCH(bool, hasPosition);
        QFETCH(bool, settingsPages);
        QFETCH(bool, blocked);
        QFETCH(std::optional<MapNotice>, notice);
        QFETCH(bool, action);
        QFETCH(int, requests);
        m_geo().enabled = enabled;
        m_geo().permission = permission;
        m_geo().answer = answer;
        m_geo().settingsPages = settingsPages;
        // Left unset in the "no fix" row, which is what makes locating fail there.
        if (hasPosition)
            m_geo().position = north(500);

        ScreenFrame s;
        MapScreen* screen = open(s, {spot(u"a"_s, centre)});
        QVERIFY(screen);
        // Awaited, because the attempt made on opening may end only after open() has returned.
        QTRY_COMPARE(screen->isLocationBlocked(), blocked);
        // Nothing is said until the user asks.
        QCOMPARE(screen->notice(), std::nullopt);
        QCOMPARE(noticeText(s), QString());

        QVERIFY(s.tap(u"myLocation"_s));
        // Locating goes through the event loop, so the notice and the position are final only once
        // it has ended.
        QTRY_VERIFY(!screen->isLocating());
        QCOMPARE(screen->isLocationBlocked(), blocked);
        QCOMPARE(screen->notice(), notice);
        QCOMPARE(noticeText(s), notice ? explore::noticeCard(*notice, true).text : QString());
        QCOMPARE(actionShown(s), action);
        // The position is known exactly when there is no notice. In the rows with location off the
        // fake has a position, and the screen must still not get it.
        QCOMPARE(screen->me().has_value(), !notice);
        QCOMPARE(m_geo().requests, requests);
        if (action) {
            QVERIFY(s.tap(u"mapNoticeAction"_s));
            // Each notice opens its own page: a permanent refusal the app's settings, a
            // switched-off service the location settings. The other counter must stay at 0.
            QCOMPARE(m_geo().appSettingsOpened, *notice == MapNotice::deniedForever ? 1 : 0);
            QCOMPARE(m_geo().locationSettingsOpened, *notice == MapNotice::servicesOff ? 1 : 0);
        }
    }

    void emptyListSaysSoFromTheStart_data()
    {
        QTest::addColumn<bool>("located");
        QTest::addRow("without location") << false;
        QTest::addRow("located") << true;
    }

    void emptyListSaysSoFromTheStart()
    {
        QFETCH(bool, located);
        // Without location the camera has only the default centre to show; with it the device
        // takes over. The notice about the empty list is the same in both rows.
        m_geo().enabled = located;
        m_geo().position = north(100);
        ScreenFrame s;
        MapScreen* screen = open(s, {});
        QVERIFY(screen);
        QTRY_COMPARE(screen->me().has_value(), located);
        QCOMPARE(screen->notice(), std::optional(MapNotice::empty));
        QCOMPARE(noticeText(s), txt::explore::emptyMap(true));
        QCOMPARE(actionShown(s), false);
        // From the default centre to the device, framed as with places 3 km away.
        QVERIFY(near(screen->map()->camera().center, located ? north(100) : explore::defaultCenter));
        // 3900 is 1.3 times 3000 m. Zoom 15 goes with 1500 m and each doubling takes one level
        // off: 3900 / 1500 = 2.6, log2 of that is about 1.38, so the zoom is about 13.62.
        const double zoom = located ? 15 - std::log2(3900.0 / 1500) : 12.0;
        QVERIFY(std::abs(screen->map()->camera().zoom - zoom) < 1e-9);
    }

    void cameraStartsAtTheFirstPlaceAndFramesTheDevice()
    {
        // The device is 800 m south of the first place, so the check on the centre can tell the
        // two starting points apart.
        m_geo().position = centre;
        ScreenFrame s;
        const QList<Salon> salons{spot(u"a"_s, north(800)), spot(u"b"_s, north(3000))};
        MapScreen* screen = open(s, salons);
        QVERIFY(screen);
        // Started at the first place, then framed around the device with its nearest places.
        QTRY_VERIFY(screen->me().has_value());
        const MapCamera c = screen->map()->camera();
        QVERIFY(near(c.center, centre));
        // The farther place really is 3000 m from the device here, which gives the same 13.62 as
        // the empty list gets from its assumed distance.
        QVERIFY(std::abs(c.zoom - (15 - std::log2(3900.0 / 1500))) < 1e-6);
        QVERIFY(screen->isFollowing());
    }

    void cameraStaysAtTheFirstPlaceWithoutLocation()
    {
        m_geo().enabled = false;
        ScreenFrame s;
        const QList<Salon> salons{spot(u"a"_s, north(800)), spot(u"b"_s, north(3000))};
        MapScreen* screen = open(s, salons);
        QVERIFY(screen);
        // Waiting for the blocked state makes sure the attempt to locate is over; before that an
        // unmoved camera would prove nothing.
        QTRY_VERIFY(screen->isLocationBlocked());
        QVERIFY(near(screen->map()->camera().center, north(800)));
        QCOMPARE(screen->map()->camera().zoom, 12.0);
        QVERIFY(!screen->isFollowing());
    }

    // Two places a few metres apart share a cell below zoom 16 and part from 16 on; the group sits
    // at their mean point and tells its size. The place 30 km away has a marker only while it is
    // near the view.
    void markersGroupBelowZoom16_data()
    {
        // The rows stand on both sides of the border: 15.9 still groups as whole zoom 15, 16.0 no
        // longer groups.
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QStringList>("ids");
        QTest::addRow("10") << 10.0 << QStringList{u"g0x2"_s, u"p2"_s};
        QTest::addRow("12") << 12.0 << QStringList{u"g0x2"_s};
        QTest::addRow("15.9") << 15.9 << QStringList{u"g0x2"_s};
        QTest::addRow("16.0") << 16.0 << QStringList{u"p0"_s, u"p1"_s};
        QTest::addRow("18.5") << 18.5 << QStringList{u"p0"_s, u"p1"_s};
    }

    void markersGroupBelowZoom16()
    {
        QFETCH(double, zoom);
        QFETCH(QStringList, ids);
        m_geo().enabled = false;
        ScreenFrame s;
        const GeoPoint a = north(0);
        const GeoPoint b = north(6);
        // Index 2 in the list. It belongs to no group with the near pair and shows up as "p2" in
        // the row for zoom 10 only.
        const GeoPoint far = north(30000);
        MapScreen* screen = open(s, {spot(u"a"_s, a), spot(u"b"_s, b), spot(u"c"_s, far)});
        QVERIFY(screen);
        // A cell border must not fall between the two near places at these zooms.
        for (int z = 10; z < 16; ++z)
            QCOMPARE(explore::groupsOf({a, b}, z).size(), 1);
        screen->map()->jumpTo(a, zoom);
        // Grouping uses the zoom rounded down, so 15.9 gives 15 and 18.5 gives 18.
        QCOMPARE(screen->groupingZoom(), int(std::floor(zoom)));
        QCOMPARE(markerIds(*screen), ids);
        // The group's id comes first in the rows where the pair is merged, which picks the checks
        // for a group or for single places.
        if (ids.first() == u"g0x2") {
            const MapMarker& group = screen->map()->markers().first();
            QCOMPARE(group.point, (GeoPoint{(a.latitude + b.latitude) / 2, (a.longitude + b.longitude) / 2}));
            QCOMPARE(markerLabel(*screen, u"g0x2"_s), u"Мест здесь: 2. Приблизить"_s);
        } else {
            QCOMPARE(markerLabel(*screen, u"p0"_s), u"Место a"_s);
        }
    }

    // A pan within a whole zoom brings the markers of the places it comes near and drops those it
    // leaves; a marker still near keeps its widget.
    void markersFollowThePan()
    {
        m_geo().enabled = false;
        ScreenFrame s;
        MapScreen* screen = open(s, {spot(u"a"_s, north(0)), spot(u"b"_s, north(300)), spot(u"c"_s, north(30000))});
        QVERIFY(screen);
        screen->map()->jumpTo(north(0), 16.5);
        QCOMPARE(markerIds(*screen), (QStringList{u"p0"_s, u"p1"_s}));
        // A guarded pointer turns null if the widget is deleted, so a rebuilt marker that happens
        // to get the same address cannot pass for the old one.
        const QPointer<QWidget> b = screen->map()->markerWidget(u"p1"_s);
        QVERIFY(b);
        screen->map()->jumpTo(north(300), 16.5);
        QCOMPARE(screen->map()->markerWidget(u"p1"_s), b.data());
        screen->map()->jumpTo(north(30000), 16.5);
        QCOMPARE(markerIds(*screen), QStringList{u"p2"_s});
        QCOMPARE(markerLabel(*screen, u"p2"_s), u"Место c"_s);
        // All three groups are still held though one marker is shown: panning filters the markers
        // and does not regroup the places.
        QCOMPARE(screen->groups().size(), 3);
    }

    // Markers are rebuilt only when the whole zoom changes.
    void markersKeptWithinAWholeZoom()
    {
        m_geo().enabled = false;
        ScreenFrame s;
        MapScreen* screen = open(s, {spot(u"a"_s, north(0)), spot(u"b"_s, north(6))});
        QVERIFY(screen);
        screen->map()->jumpTo(north(0), 14.1);
        const QPointer<QWidget> group = screen->map()->markerWidget(u"g0x2"_s);
        QVERIFY(group);
        // Both 14.1 and 14.8 round down to 14, so the group's widget must survive this move. The
        // next jump, to 16.2, crosses into another whole zoom and splits it.
        screen->map()->jumpTo(north(3), 14.8);
        QCOMPARE(screen->map()->markerWidget(u"g0x2"_s), group.data());
        screen->map()->jumpTo(north(3), 16.2);
        QVERIFY(!screen->map()->markerWidget(u"g0x2"_s));
        QVERIFY(screen->map()->markerWidget(u"p0"_s));
        QVERIFY(screen->map()->markerWidget(u"p1"_s));
    }

    void tappingAGroupZoomsIn_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("expected");
        // A tap adds two levels to the exact zoom, fraction included: 15.9 becomes 17.9, not 18.
        QTest::addRow("from 12") << 12.0 << 14.0;
        QTest::addRow("from 15.9") << 15.9 << 17.9;
    }

    void tappingAGroupZoomsIn()
    {
        QFETCH(double, zoom);
        QFETCH(double, expected);
        m_geo().enabled = false;
        ScreenFrame s;
        const GeoPoint a = north(0);
        const GeoPoint b = north(6);
        MapScreen* screen = open(s, {spot(u"a"_s, a), spot(u"b"_s, b)});
        QVERIFY(screen);
        // Starts 500 m off the pair, so the check on the centre fails unless the tap also moves
        // the camera.
        screen->map()->jumpTo(north(500), zoom);
        auto* group = qobject_cast<DSPressable*>(screen->map()->markerWidget(u"g0x2"_s));
        QVERIFY(group);
        group->activate();
        const MapCamera c = screen->map()->camera();
        QVERIFY(std::abs(c.zoom - expected) < 1e-9);
        QVERIFY(std::abs(c.center.latitude - (a.latitude + b.latitude) / 2) < 1e-9);
        // Tapping a group only moves the camera; no page is pushed.
        QCOMPARE(s.nav->depth(), 0);
    }

    void tappingAPlaceOpensItsPage()
    {
        m_geo().enabled = false;
        ScreenFrame s;
        MapScreen* screen = open(s, {spot(u"a"_s, north(0)), spot(u"b"_s, north(6), u"<b>Лак</b>"_s)});
        QVERIFY(screen);
        // At zoom 17 the two places, 6 m apart, have markers of their own, so the second can be
        // tapped by itself.
        screen->map()->jumpTo(north(3), 17);
        auto* marker = qobject_cast<DSPressable*>(screen->map()->markerWidget(u"p1"_s));
        QVERIFY(marker);
        marker->activate();
        auto* page = qobject_cast<SalonScreen*>(s.nav->top());
        QVERIFY(page);
        QCOMPARE(page->salonId(), u"b"_s);
    }

    // The strip lists the ten nearest within reach; tiles exist for what is in view only and are
    // rebound as the strip scrolls.
    void nearbyStripRecyclesItsTiles()
    {
        m_geo().position = centre;
        QList<Salon> salons;
        // Place i lies 14 - i km north, so the list runs from farthest to nearest. Index 13 is at
        // 1 km and index 4 at 10 km, the first and last of the ten nearest.
        for (int i = 0; i < 14; ++i)
            salons << spot(u"n"_s + QString::number(i), north(1000.0 * (14 - i)));
        salons << spot(u"far"_s, north(50001));
        ScreenFrame s;
        MapScreen* screen = open(s, salons);
        QVERIFY(screen);
        QTRY_VERIFY(screen->me().has_value());
        QCOMPARE(screen->nearby().size(), 10);
        QCOMPARE(screen->nearby().first().place, 13);
        QCOMPARE(screen->nearby().last().place, 4);
        auto* strip = s.find<QAbstractScrollArea>(u"nearbyStrip"_s);
        QVERIFY(strip && strip->isVisibleTo(s.nav.get()));
        // Counts only the tiles in use and sorts them by position, since a tile rebound to another
        // place keeps its spot among the viewport's children.
        auto tiles = [strip] {
            QList<DSPressable*> shown;
            for (auto* t : strip->viewport()->findChildren<DSPressable*>(u"nearbyTile"_s, Qt::FindDirectChildrenOnly))
                if (t->isVisibleTo(strip))
                    shown << t;
            // Left to right.
            std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
            return shown;
        };
        // Includes hidden tiles, so the equal count after scrolling to the end shows that existing
        // tiles were reused and none was added.
        const qsizetype made = strip->viewport()->findChildren<DSPressable*>(u"nearbyTile"_s).size();
        QVERIFY(made <= 3);
        QCOMPARE(tiles().first()->accessibleText(), u"Место n13, 1.0 км"_s);
        strip->horizontalScrollBar()->setValue(strip->horizontalScrollBar()->maximum());
        QCOMPARE(strip->viewport()->findChildren<DSPressable*>(u"nearbyTile"_s).size(), made);
        QCOMPARE(tiles().last()->accessibleText(), u"Место n4, 10.0 км"_s);

        // Tab reaches the strip's tiles; the arrows step along it.
        strip->horizontalScrollBar()->setValue(0);
        // Key focus needs an active window; without one QApplication::focusWidget() stays null.
        s.nav->window()->activateWindow();
        QWidget* focused = nullptr;
        // The limit ends the search if focus never gets to the strip; the check after the loop
        // then reports it.
        for (int i = 0; i < 40; ++i) {
            QWidget* now = QApplication::focusWidget();
            QTest::keyClick(now ? now : s.nav.get(), Qt::Key_Tab);
            focused = QApplication::focusWidget();
            if (focused && focused->objectName() == u"nearbyTile"_s)
                break;
        }
        QVERIFY(focused && focused->objectName() == u"nearbyTile"_s);
        QCOMPARE(static_cast<DSPressable*>(focused)->accessibleText(), u"Место n13, 1.0 км"_s);
        QTest::keyClick(focused, Qt::Key_Right);
        QCOMPARE(static_cast<DSPressable*>(QApplication::focusWidget())->accessibleText(), u"Место n12, 2.0 км"_s);
        // End brings the last one in; Tab away and back returns to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QCOMPARE(static_cast<DSPressable*>(QApplication::focusWidget())->accessibleText(), u"Место n4, 10.0 км"_s);
        // Tiles are direct children of the viewport, so their geometry is in its coordinates. The
        // focused tile must be scrolled fully into view, not just partly.
        QVERIFY(strip->viewport()->rect().contains(QApplication::focusWidget()->geometry()));
        // One Tab leaves the strip whichever tile has focus, so the strip is a single stop in the
        // tab order and the arrows do the moving inside it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget()->objectName() != u"nearbyTile"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(static_cast<DSPressable*>(QApplication::focusWidget())->accessibleText(), u"Место n4, 10.0 км"_s);

        // A tile's tap glides to the place and opens its page.
        tiles().last()->activate();
        // The camera is read at once, with no wait, because reduced motion turns the glide into a
        // jump.
        QVERIFY(near(screen->map()->camera().center, north(10000)));
        QCOMPARE(screen->map()->camera().zoom, 16.0);
        auto* page = qobject_cast<SalonScreen*>(s.nav->top());
        QVERIFY(page);
        QCOMPARE(page->salonId(), u"n4"_s);
    }

    void nearbyStripHiddenWithoutPosition()
    {
        m_geo().enabled = false;
        ScreenFrame s;
        MapScreen* screen = open(s, {spot(u"a"_s, centre)});
        QVERIFY(screen);
        QTRY_VERIFY(screen->isLocationBlocked());
        QVERIFY(!s.find<QWidget>(u"nearby"_s)->isVisibleTo(s.nav.get()));
    }

    // The stream moves the device marker: a dot, or an arrow while moving faster than 1 m/s.
    void streamMovesTheDeviceMarker_data()
    {
        QTest::addColumn<std::optional<double>>("speed");
        QTest::addColumn<std::optional<double>>("heading");
        QTest::addColumn<std::optional<double>>("arrow");
        // At 0.5 m/s the heading is ignored even though it is valid. In the last row the speed is
        // enough but -1 is no direction, so the marker stays a dot there too.
        QTest::addRow("walking slowly") << std::optional(0.5) << std::optional(90.0) << std::optional<double>();
        QTest::addRow("driving east") << std::optional(3.0) << std::optional(90.0) << std::optional(90.0);
        QTest::addRow("no heading") << std::optional(3.0) << std::optional(-1.0) << std::optional<double>();
    }

    void streamMovesTheDeviceMarker()
    {
        QFETCH(std::optional<double>, speed);
        QFETCH(std::optional<double>, heading);
        QFETCH(std::optional<double>, arrow);
        m_geo().position = centre;
        ScreenFrame s;
        MapScreen* screen = open(s, {spot(u"a"_s, north(800))});
        QVERIFY(screen);
        // A move sent before the screen listens would be lost.
        QTRY_VERIFY(screen->isFollowing());
        QVERIFY(m_geo().updating);
        m_geo().move(north(300), speed, heading);
        QCOMPARE(screen->me(), std::optional(north(300)));
        QCOMPARE(screen->heading(), arrow);
        // The device marker comes after those of the places in the map's list.
        QCOMPARE(markerIds(*screen).last(), MapScreen::youMarkerId);
        QCOMPARE(screen->map()->markers().last().point, north(300));
        // The camera stays where it was; only the marker and the strip follow.
        QVERIFY(near(screen->map()->camera().center, centre));
        // Distances are measured again from the new position: about 500 m now, down from 800 m.
        QCOMPARE(screen->nearby().first().meters, explore::metersBetween(north(300), north(800)));
    }

    void streamStopsWhileTheAppIsInactive()
    {
        m_geo().position = centre;
        ScreenFrame s;
        MapScreen* screen = open(s, {spot(u"a"_s, north(800))});
        QVERIFY(screen);
        QTRY_VERIFY(screen->isFollowing());
        setAppState(Qt::ApplicationInactive);
        QVERIFY(!screen->isFollowing());
        QVERIFY(!m_geo().updating);
        // Sent while nobody listens, so the position from before must remain. The same move is
        // taken once the application is active again.
        m_geo().move(north(300));
        QCOMPARE(screen->me(), std::optional(centre));
        setAppState(Qt::ApplicationActive);
        QVERIFY(screen->isFollowing());
        QVERIFY(m_geo().updating);
        m_geo().move(north(300));
        QCOMPARE(screen->me(), std::optional(north(300)));
    }

    void streamStopsWithTheScreen()
    {
        // The inner block destroys the frame and its screen while the fake lives on, so the fake
        // can be checked for a subscription left behind.
        m_geo().position = centre;
        {
            ScreenFrame s;
            MapScreen* screen = open(s, {spot(u"a"_s, north(800))});
            QVERIFY(screen);
            QTRY_VERIFY(m_geo().updating);
        }
        QVERIFY(!m_geo().updating);
        // Nobody listens any more.
        m_geo().move(north(300));
    }

    // Refused for good, the user goes to the settings page; back in the app the map asks again.
    void comingBackRetriesARefusal()
    {
        m_geo().permission = LocationPermission::deniedForever;
        m_geo().settingsPages = true;
        m_geo().position = centre;
        ScreenFrame s;
        MapScreen* screen = open(s, {spot(u"a"_s, north(800))});
        QVERIFY(screen);
        QVERIFY(s.tap(u"myLocation"_s));
        QTRY_COMPARE(screen->notice(), std::optional(MapNotice::deniedForever));
        QVERIFY(s.tap(u"mapNoticeAction"_s));
        setAppState(Qt::ApplicationInactive);
        // Changed while the application is inactive, as a visit to the settings page would do it.
        // No tap follows; the return alone must start the new attempt.
        m_geo().permission = LocationPermission::granted;
        setAppState(Qt::ApplicationActive);
        QTRY_VERIFY(screen->me().has_value());
        QCOMPARE(screen->notice(), std::nullopt);
        QVERIFY(!screen->isLocationBlocked());
        QVERIFY(screen->isFollowing());
    }

    // The zoom buttons head on from where a running glide is going, so quick taps add up; under
    // reduced motion each tap is a jump. Limits hold at 3 and 19.
    void zoomButtons_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::addColumn<double>("start");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<double>("expected");
        // With motion on, the second tap lands while the first glide runs. It must aim at 13 + 1 =
        // 14; counting from the camera's momentary zoom would stop short.
        QTest::addRow("two quick taps in") << false << 12.0 << QStringList{u"zoomIn"_s, u"zoomIn"_s} << 14.0;
        QTest::addRow("in then out") << false << 12.0 << QStringList{u"zoomIn"_s, u"zoomOut"_s} << 12.0;
        QTest::addRow("jumps, reduced") << true << 12.0 << QStringList{u"zoomIn"_s, u"zoomIn"_s} << 14.0;
        // The first tap goes from 18.5 to the limit 19 and the second has no room left. The next
        // row does the same downwards, from 3.5 to 3.
        QTest::addRow("at the top") << true << 18.5 << QStringList{u"zoomIn"_s, u"zoomIn"_s} << 19.0;
        QTest::addRow("at the bottom") << false << 3.5 << QStringList{u"zoomOut"_s, u"zoomOut"_s} << 3.0;
    }

    void zoomButtons()
    {
        QFETCH(bool, reduce);
        QFETCH(double, start);
        QFETCH(QStringList, taps);
        QFETCH(double, expected);
        m_geo().enabled = false;
        // Replaces the value set by init(), before the screen exists.
        DS::setReduceMotion(reduce);
        ScreenFrame s;
        MapScreen* screen = open(s, {spot(u"a"_s, centre)});
        QVERIFY(screen);
        screen->map()->jumpTo(centre, start);
        for (const QString& t : taps)
            QVERIFY(s.tap(t));
        if (reduce)
            QCOMPARE(screen->map()->isGliding(), false);
        QTRY_VERIFY(!screen->map()->isGliding());
        QVERIFY(std::abs(screen->map()->camera().zoom - expected) < 1e-9);
        QVERIFY(near(screen->map()->camera().center, centre));
        // A later tap starts from the camera again.
        QVERIFY(s.tap(u"zoomOut"_s));
        QTRY_VERIFY(!screen->map()->isGliding());
        // One level below the result, but not under the limit: 14 gives 13, while 3 stays at 3.
        QVERIFY(std::abs(screen->map()->camera().zoom - std::max(3.0, expected - 1)) < 1e-9);
    }

    void closeButtonLeavesTheMap()
    {
        m_geo().enabled = false;
        ScreenFrame s;
        QVERIFY(s.load());
        s.nav->setHome(new QWidget);
        s.nav->resize(420, 820);
        s.nav->show();
        // Goes through push() rather than open(), so the map lies on top of a home page and there
        // is something to go back to.
        QPointer<MapScreen> page = MapScreen::push(*s.f.store, s.nav.get(), {spot(u"a"_s, centre)});
        QVERIFY(page);
        QCOMPARE(s.nav->top(), page.data());
        QVERIFY(s.tap(u"closeMap"_s));
        // The guarded pointer turns null only when the page is really deleted, which may come
        // after the tap has returned.
        QTRY_VERIFY(!page);
        QCOMPARE(s.nav->depth(), 0);
    }

    // The pushed map follows the page subscriptions: it renders on a change of language, never
    // on a pass that changed nothing.
    void pushedMapRendersOnLanguageOnly()
    {
        m_geo().enabled = false;
        ScreenFrame s;
        QVERIFY(s.load());
        s.f.signIn();
        s.nav->setHome(new QWidget);
        s.nav->resize(420, 820);
        s.nav->show();
        MapScreen* page = MapScreen::push(*s.f.store, s.nav.get(), {spot(u"a"_s, centre)});
        QVERIFY(page);
        // The count must start after the opening animation, or renders that belong to the opening
        // would be added to it.
        QTRY_VERIFY(page->isVisible() && !s.nav->isAnimating());
        const quint64 before = ui::refreshRenders();
        // A pass with no change in the data must leave the number of renders as it was.
        s.f.sync();
        QCOMPARE(ui::refreshRenders(), before);
        // The count is read right after setLanguage(), so the render happens within that call and
        // the global has to hold the new language before it.
        isRussian = false;
        s.f.store->setLanguage(false);
        QCOMPARE(ui::refreshRenders(), before + 1);
        QCOMPARE(page->findChild<DSIconButton*>(u"zoomIn"_s)->accessibleText(), txt::explore::zoomIn(false));
        isRussian = true;
    }

    // The explore list's map buttons appear once the client screens are wired, and open the map of
    // the results shown.
    void exploreOpensTheMapOfItsResults()
    {
        m_geo().enabled = false;
        ScreenFrame s;
        // "p2" has no coordinates but is still among the results, and the map must be handed both
        // places in the order of the list.
        s.f.state = testutil::obj(R"({"services":[{"id":"s1","title":"Маникюр","price":1000}],
          "providers":[{"id":"p1","name":"Лак","city":"Бишкек","serviceIds":["s1"],"latitude":42.87,"longitude":74.6},
                       {"id":"p2","name":"Дент","city":"Ош","serviceIds":["s1"]}]})");
        QVERIFY(s.f.load());
        s.f.signIn();
        ShellScreens screens;
        // Wires the map opener before the explore screen is built, so that screen has its map
        // button.
        addClientScreens(screens);
        UlvoApp app(*s.f.store, screens);
        app.resize(420, 820);
        app.show();
        auto* explore = new ExploreScreen(*s.f.store);
        app.navigator()->push(explore);
        QTRY_VERIFY(explore->isVisible());
        QTRY_COMPARE(explore->resultIds().size(), 2);
        auto* button = explore->findChild<DSIconButton*>(u"mapButton"_s);
        QVERIFY(button && button->isVisibleTo(explore));
        button->activate();
        auto* map = qobject_cast<MapScreen*>(app.navigator()->top());
        QVERIFY(map);
        QStringList ids;
        for (const Salon& salon : map->salons())
            ids << salon.id;
        QCOMPARE(ids, explore->resultIds());
        // The covered list is hidden from screen readers until the map closes.
        const auto readAsShown = [](QWidget* w) { return !QAccessible::queryAccessibleInterface(w)->state().invisible; };
        QVERIFY(!readAsShown(explore));
        QVERIFY(!readAsShown(explore->list()));
        QVERIFY(readAsShown(map));
        QVERIFY(app.navigator()->maybePop());
        // Awaited, since the list may be uncovered only some time after the pop was accepted.
        QTRY_VERIFY(readAsShown(explore->list()));
        // The opener is static and would outlive this test; an empty one leaves explore screens
        // made later unwired.
        ExploreScreen::setMapOpener({});
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same translation unit.
QTEST_MAIN(TestMapScreen)
#include "test_map_screen.moc"

// The explore map against a GeoClue2 service: a stand-in (geoclue_stand_in.py) on a private bus
// given as the system bus, reached through the built geolocation library and Qt's geoclue2
// position plug-in. The map opens, the position marker arrives and follows the device, the process
// lives through the map's uses of the position, and the client names the installed desktop entry.

#include "kit/map/tile_map_view.h"
#include "kit/map/tile_source.h"
#include "lazy_plugins.h"
#include "screens/client/map_screen.h"
#include "screens/screen_fixture.h"
#include "support/stand_in_bus.h"
#include "ui/platform/platform.h"

#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const GeoPoint placeAt{42.8746, 74.5698};

// Where the service puts the device in the n-th case, and where it moves it then (about 1 km
// north): no case can be passed by a position an earlier one left behind.
GeoPoint deviceAt(int n)
{
    return {42.8800 + 0.02 * n, 74.6000};
}
GeoPoint movedTo(int n)
{
    return {42.8890 + 0.02 * n, 74.6000};
}

bool near(const std::optional<GeoPoint>& a, const GeoPoint& b)
{
    return a && std::abs(a->latitude - b.latitude) < 1e-6 && std::abs(a->longitude - b.longitude) < 1e-6;
}

Salon place()
{
    Salon s;
    s.id = u"a"_s;
    s.name = u"Место"_s;
    s.category = u"Ногти"_s;
    s.latitude = placeAt.latitude;
    s.longitude = placeAt.longitude;
    return s;
}

} // namespace

class TestGeoClueMap : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_case = 0;
    StandInBus m_standIn;
    std::unique_ptr<LazyGeolocator> m_geo;
    TileSource m_tiles{u"http://tiles.invalid/{z}/{x}/{y}.png"_s};

    // What the service was asked, one call a line.
    QStringList said() { return m_standIn.said(); }

    // Moves the device; every started client hears of it.
    bool move(const GeoPoint& to)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.GeoClue2"_s,
                                                           u"/org/freedesktop/GeoClue2/Manager"_s,
                                                           u"org.ulvo.StandIn"_s, u"Move"_s);
        call << to.latitude << to.longitude;
        return QDBusConnection::systemBus().call(call).type() == QDBusMessage::ReplyMessage;
    }

    MapScreen* open(ScreenFrame& s)
    {
        auto* screen = s.show(new MapScreen(*s.f.store, {place()}, nullptr, &m_tiles));
        if (!QTest::qWaitFor([screen] { return screen->map()->isReady(); }))
            return nullptr;
        return screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Qt Positioning hides the GeoClue2 plug-in from test programs (it is not marked testable).
        qunsetenv("QT_QTESTLIB_RUNNING");
        // The plug-in keeps the last position under the data folder: a fresh one per run.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(u"data"_s)));
        const QString failed = m_standIn.start(m_dir.path(), "DBUS_SYSTEM_BUS_ADDRESS", QStringLiteral(ULVO_GEOCLUE_STAND_IN),
                                               {QString::number(deviceAt(0).latitude, 'f', 6),
                                                QString::number(deviceAt(0).longitude, 'f', 6)});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        m_geo = std::make_unique<LazyGeolocator>(QStringLiteral(ULVO_PLUGIN_DIR) + u"/geolocation.so"_s);
        Platform::setGeolocator(m_geo.get());
        DS::setReduceMotion(true);
        isRussian = true;
    }

    void cleanupTestCase()
    {
        Platform::setGeolocator(nullptr);
        m_geo.reset();
        m_standIn.stop();
    }

    // Each way the map uses the position, each followed by a move of the device that the marker
    // must follow: the one-shot answer at start and the stream straight after it, the app paused and
    // resumed (the stream stopped and started again), "My location" while following, and the map
    // closed and opened again at once.
    void markerArrivesAndFollows_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("opened") << u""_s;
        QTest::newRow("paused and resumed") << u"pause"_s;
        QTest::newRow("my location while following") << u"locate"_s;
        QTest::newRow("closed and opened again") << u"reopen"_s;
    }
    void markerArrivesAndFollows()
    {
        QFETCH(QString, then);
        const int n = ++m_case;
        QVERIFY(move(deviceAt(n)));
        ScreenFrame first;
        QVERIFY(first.load());
        MapScreen* screen = open(first);
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(near(screen->me(), deviceAt(n)), 15000);
        QVERIFY(screen->map()->markerWidget(MapScreen::youMarkerId));
        QTRY_VERIFY(screen->isFollowing());

        ScreenFrame second;
        if (then == u"pause"_s) {
            Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
            Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        } else if (then == u"locate"_s) {
            QVERIFY(first.tap(u"myLocation"_s));
            QTRY_VERIFY_WITH_TIMEOUT(!screen->isLocating(), 15000);
            QVERIFY(near(screen->me(), deviceAt(n)));
        } else if (then == u"reopen"_s) {
            first.nav.reset();
            QVERIFY(second.load());
            screen = open(second);
            QVERIFY(screen);
            QTRY_VERIFY_WITH_TIMEOUT(near(screen->me(), deviceAt(n)), 15000);
        }
        QVERIFY(screen->isFollowing());
        QVERIFY(move(movedTo(n)));
        QTRY_VERIFY_WITH_TIMEOUT(near(screen->me(), movedTo(n)), 15000);
        QVERIFY(screen->map()->markerWidget(MapScreen::youMarkerId));
    }

    // The client is named by the installed desktop entry (ulvo.desktop), never by the app's name.
    void clientNamesTheDesktopEntry()
    {
        const QStringList calls = said();
        QVERIFY(calls.contains(u"set DesktopId ulvo"_s));
        for (const QString& call : calls)
            QVERIFY2(!call.startsWith(u"set DesktopId "_s) || call == u"set DesktopId ulvo"_s, qPrintable(call));
    }
};

QTEST_MAIN(TestGeoClueMap)
#include "test_geoclue_map.moc"

// The explore map against a GeoClue2 service: a stand-in (geoclue_stand_in.py) on a private bus
// given as the system bus, reached through the built geolocation library and Qt's geoclue2
// position plug-in. The map opens, the position marker arrives and follows the device, the process
// lives through the map's uses of the position, and the client names the installed desktop entry.

#include "kit/map/tile_map_view.h"
#include "kit/map/tile_source.h"
#include "lazy_plugins.h"
#include "screens/client/map_screen.h"
#include "screens/screen_fixture.h"
#include "ui/platform/platform.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <sys/prctl.h>

#include <csignal>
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

// Debian's own interpreter, where python3-dbus and python3-gi are installed.
QString python()
{
    const QString system = u"/usr/bin/python3"_s;
    return QFile::exists(system) ? system : QStandardPaths::findExecutable(u"python3"_s);
}

} // namespace

class TestGeoClueMap : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_case = 0;
    QProcess m_bus;
    QProcess m_service;
    QByteArray m_said;
    std::unique_ptr<LazyGeolocator> m_geo;
    TileSource m_tiles{u"http://tiles.invalid/{z}/{x}/{y}.png"_s};

    // What the service was asked, one call a line.
    QStringList said()
    {
        m_said += m_service.readAllStandardOutput();
        return QString::fromUtf8(m_said).split(u'\n', Qt::SkipEmptyParts);
    }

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
        const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
        QVERIFY2(!daemon.isEmpty(), "dbus-daemon is missing (scripts/setup installs it)");
        // The bus and the service end with this process, also when it dies.
        const auto endWithTheTest = [] { prctl(PR_SET_PDEATHSIG, SIGKILL); };
        m_bus.setChildProcessModifier(endWithTheTest);
        m_service.setChildProcessModifier(endWithTheTest);
        m_bus.start(daemon, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s,
                             u"--address=unix:dir="_s + m_dir.path()});
        QVERIFY(m_bus.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Before anything in this process reaches the system bus.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, QString::fromLatin1(address));
        m_service.setProcessEnvironment(env);
        m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_service.start(python(), {QStringLiteral(ULVO_GEOCLUE_STAND_IN), QString::number(deviceAt(0).latitude, 'f', 6),
                                   QString::number(deviceAt(0).longitude, 'f', 6)});
        QVERIFY(m_service.waitForStarted());
        QTRY_VERIFY2_WITH_TIMEOUT(said().contains(u"ready"_s), "the stand-in did not start (python3-dbus, python3-gi)",
                                  15000);

        m_geo = std::make_unique<LazyGeolocator>(QStringLiteral(ULVO_PLUGIN_DIR) + u"/geolocation.so"_s);
        Platform::setGeolocator(m_geo.get());
        DS::setReduceMotion(true);
        isRussian = true;
    }

    void cleanupTestCase()
    {
        Platform::setGeolocator(nullptr);
        m_geo.reset();
        m_service.kill();
        m_service.waitForFinished();
        m_bus.kill();
        m_bus.waitForFinished();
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

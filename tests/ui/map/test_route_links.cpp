// Route links to outside map and taxi apps: the link forms, which link opens, the button grid and
// the route sheet.

#include "kit/ds_pressable.h"
#include "kit/ds_text.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/toast.h"
#include "support/fake_platform.h"
#include "support/ui_test_util.h"
#include "ui/map/map_settings.h"
#include "ui/map/route_links.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A launcher with handlers for some schemes, links that fail, and a hook run on every open.
class ScriptedLauncher final : public UrlLauncher {
public:
    // Schemes with an installed app. http and https need no entry, since canOpen() accepts them as
    // a browser would.
    QStringList handlers;
    QStringList failing;  // links whose open reports failure
    QStringList throwing; // links whose open throws
    QList<QUrl> opened;   // every open() call, failed or not
    // Runs inside open(), after the link is recorded and before any failure, so a test can look at
    // the state of the screen at that very moment.
    std::function<void(const QUrl&)> onOpen;

    bool canOpen(const QString& scheme) const override
    {
        return scheme == u"https" || scheme == u"http" || handlers.contains(scheme);
    }
    // The order matters: the link is recorded first, so `opened` also holds attempts that then
    // fail or throw. A link listed in both `throwing` and `failing` throws. A scheme without a
    // handler reports failure even when the link is in neither list.
    bool open(const QUrl& url) override
    {
        opened.append(url);
        if (onOpen)
            onOpen(url);
        // Links are matched in the same encoded form that texts() gives, so the tests can use one
        // string both to script a failure and to check the attempt.
        const QString text = url.toString(QUrl::FullyEncoded);
        if (throwing.contains(text))
            throw std::runtime_error("opener crashed");
        return canOpen(url.scheme()) && !failing.contains(text);
    }
};

// Fully encoded text shows the link as it is handed over, so the comparisons also cover its
// escaping.
QStringList texts(const QList<QUrl>& urls)
{
    QStringList out;
    for (const QUrl& u : urls)
        out.append(u.toString(QUrl::FullyEncoded));
    return out;
}

// Lets data rows name an app by text. A name that matches none falls back to twoGis, so rows must
// use exactly what MapApp::name() returns.
MapApp appNamed(const QString& name)
{
    for (const MapApp::Kind k : MapApp::all)
        if (MapApp(k).name() == name)
            return MapApp(k);
    return MapApp::twoGis;
}

} // namespace

class TestRouteLinks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpKit(&m_haptics); }
    // Runs before each test and each data row, so settings, links and hooks from one row do not
    // reach the next.
    void init()
    {
        resetKit(m_haptics);
        MapSettings::use(MapSettings::defaults());
        // Assigning a new launcher clears the lists and the hook in one step. The object's address
        // stays the same, which matters because the platform is given a pointer to it.
        m_launcher = ScriptedLauncher();
        Platform::setUrlLauncher(&m_launcher);
    }
    // Also runs after a failed check, so the platform is not left pointing at a launcher whose
    // test object is gone.
    void cleanup() { Platform::setUrlLauncher(nullptr); }

    void linkForms_data()
    {
        // Each row gives the latitude first; the order within the link is the app's own. For
        // 42.8746, 74.6122 the 2GIS link ends in 74.612200,42.874600 while Yandex and Google get
        // 42.874600,74.612200. The app link comes before the web link.
        QTest::addColumn<QString>("app");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QStringList>("links");
        QTest::addRow("2GIS puts the longitude first")
            << u"twoGis"_s << 42.8746 << 74.6122
            << QStringList{u"dgis://2gis.ru/routeSearch/rsType/car/to/74.612200,42.874600"_s,
                           u"https://2gis.ru/routeSearch/rsType/car/to/74.612200,42.874600"_s};
        QTest::addRow("Yandex Maps") << u"yandexMaps"_s << 42.8746 << 74.6122
                                     << QStringList{u"yandexmaps://maps.yandex.ru/?rtext=~42.874600,74.612200&rtt=auto"_s,
                                                    u"https://yandex.ru/maps/?rtext=~42.874600,74.612200&rtt=auto"_s};
        QTest::addRow("Google Maps")
            << u"googleMaps"_s << 42.8746 << 74.6122
            << QStringList{u"comgooglemaps://?daddr=42.874600,74.612200&directionsmode=driving"_s,
                           u"https://www.google.com/maps/dir/?api=1&destination=42.874600,74.612200"_s};
        QTest::addRow("taxi") << u"yandexTaxi"_s << 42.8746 << 74.6122
                              << QStringList{u"yandextaxi://route?end-lat=42.874600&end-lon=74.612200&appmetrica_tracking_id=1178268795219780156"_s,
                                             u"https://3.redirect.appmetrica.yandex.com/route?end-lat=42.874600&end-lon=74.612200&appmetrica_tracking_id=1178268795219780156"_s};
        QTest::addRow("negative latitude keeps its sign")
            << u"yandexMaps"_s << -33.8688 << 151.2093
            << QStringList{u"yandexmaps://maps.yandex.ru/?rtext=~-33.868800,151.209300&rtt=auto"_s,
                           u"https://yandex.ru/maps/?rtext=~-33.868800,151.209300&rtt=auto"_s};
        QTest::addRow("negative longitude, 2GIS")
            << u"twoGis"_s << 40.7128 << -74.006
            << QStringList{u"dgis://2gis.ru/routeSearch/rsType/car/to/-74.006000,40.712800"_s,
                           u"https://2gis.ru/routeSearch/rsType/car/to/-74.006000,40.712800"_s};
        // A tiny value must be written in plain decimals, not as -4e-07. Rounded to six places,
        // -0.0000004 becomes -0.000000, and the sign stays.
        QTest::addRow("negative taxi point")
            << u"yandexTaxi"_s << -0.5 << -0.0000004
            << QStringList{u"yandextaxi://route?end-lat=-0.500000&end-lon=-0.000000&appmetrica_tracking_id=1178268795219780156"_s,
                           u"https://3.redirect.appmetrica.yandex.com/route?end-lat=-0.500000&end-lon=-0.000000&appmetrica_tracking_id=1178268795219780156"_s};
        // The seventh decimal of 42.87465449 is 4, so it rounds down to 42.874654; 74.1 is padded
        // to 74.100000.
        QTest::addRow("six decimals, rounded") << u"googleMaps"_s << 42.87465449 << 74.1
                                               << QStringList{u"comgooglemaps://?daddr=42.874654,74.100000&directionsmode=driving"_s,
                                                              u"https://www.google.com/maps/dir/?api=1&destination=42.874654,74.100000"_s};
    }
    void linkForms()
    {
        QFETCH(QString, app);
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QStringList, links);
        QCOMPARE(texts(appNamed(app).urls(lat, lon)), links);
        // A decimal-comma locale changes nothing.
        const QLocale before;
        // A Russian locale would write 42,874600, and that comma could not be told from the one
        // between the two coordinates. The default locale was copied above, before this change, so
        // that it can be put back.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(texts(appNamed(app).urls(lat, lon)), links);
        QLocale::setDefault(before);
    }

    void hostsAreSettings()
    {
        // The changed settings are a local copy passed to urls(), so the shared ones from init()
        // stay as they are.
        MapSettings s = MapSettings::defaults();
        s.twoGisHost = u"2gis.kg"_s;
        s.yandexAppHost = u"yandex.example"_s;
        s.yandexWebHost = u"maps.example"_s;
        s.googleWebHost = u"g.example"_s;
        s.taxiRedirectHost = u"go.example"_s;
        s.taxiTrackingId = u"1234567890123456789"_s;
        // Latitude 1 and longitude 2 differ, so a swapped pair would show. One host setting serves
        // both 2GIS links.
        QCOMPARE(texts(MapApp(MapApp::twoGis).urls(1, 2, s)),
                 (QStringList{u"dgis://2gis.kg/routeSearch/rsType/car/to/2.000000,1.000000"_s,
                              u"https://2gis.kg/routeSearch/rsType/car/to/2.000000,1.000000"_s}));
        // Yandex has a separate host for the app link and the web link, and both are checked,
        // along with the /maps/ path that only the web link has.
        QCOMPARE(texts(MapApp(MapApp::yandexMaps).urls(1, 2, s)).join(u' '),
                 u"yandexmaps://yandex.example/?rtext=~1.000000,2.000000&rtt=auto https://maps.example/maps/?rtext=~1.000000,2.000000&rtt=auto"_s);
        // last() is the web link, the one that carries the Google host setting; the same goes for
        // the taxi redirect host below.
        QCOMPARE(texts(MapApp(MapApp::googleMaps).urls(1, 2, s)).last(),
                 u"https://g.example/maps/dir/?api=1&destination=1.000000,2.000000"_s);
        QCOMPARE(texts(MapApp(MapApp::yandexTaxi).urls(1, 2, s)).last(),
                 u"https://go.example/route?end-lat=1.000000&end-lon=2.000000&appmetrica_tracking_id=1234567890123456789"_s);
    }

    void badHostSettingsDropTheirLink()
    {
        MapSettings s = MapSettings::defaults();
        // A host setting must be a bare host name. This one brings a path and a query, and the
        // next one a user part before the @, which would send the link to a different host than it
        // seems to name.
        s.twoGisHost = u"evil.example/path?x"_s;
        s.yandexWebHost = u"user@evil.example"_s;
        s.taxiTrackingId = u"123&ref=evil"_s;
        // Both 2GIS links use the bad host, so neither is left. For Yandex only the web host is
        // bad, so the app link remains, as its scheme shows.
        QVERIFY(MapApp(MapApp::twoGis).urls(1, 2, s).isEmpty());
        QCOMPARE(MapApp(MapApp::yandexMaps).urls(1, 2, s).size(), 1);
        QCOMPARE(MapApp(MapApp::yandexMaps).urls(1, 2, s).first().scheme(), u"yandexmaps"_s);
        // The query cannot be widened through the tracking setting.
        for (const QUrl& u : MapApp(MapApp::yandexTaxi).urls(1, 2, s))
            QVERIFY(u.query().endsWith(u"appmetrica_tracking_id="_s));
    }

    void labels()
    {
        // The argument chooses Russian text. 2GIS keeps its Cyrillic name either way, and the
        // buttons carry shorter names than the sheet's rows.
        QCOMPARE(MapApp(MapApp::yandexMaps).buttonLabel(true), u"Яндекс"_s);
        QCOMPARE(MapApp(MapApp::yandexMaps).buttonLabel(false), u"Yandex"_s);
        QCOMPARE(MapApp(MapApp::twoGis).buttonLabel(false), u"2ГИС"_s);
        QCOMPARE(MapApp(MapApp::googleMaps).sheetTitle(true), u"Google Карты"_s);
        QCOMPARE(MapApp(MapApp::yandexTaxi).sheetTitle(true), u"Такси (Яндекс Go)"_s);
        QCOMPARE(MapApp(MapApp::yandexTaxi).sheetTitle(false), u"Taxi (Yandex Go)"_s);
        QCOMPARE(MapApp(MapApp::yandexTaxi).icon(), u"local_taxi"_s);
        QCOMPARE(MapApp(MapApp::twoGis).icon(), u"map"_s);
        // An icon is only a name here, so this confirms that the kit knows both names.
        QVERIFY(DS::hasIcon(u"local_taxi"_s) && DS::hasIcon(u"map"_s));
    }

    void whichLinkOpens_data()
    {
        QTest::addColumn<QStringList>("handlers");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("throwing");
        // The links expected to reach the launcher, in order, including those that fail.
        QTest::addColumn<QStringList>("tried");
        const QString app = u"dgis://2gis.ru/routeSearch/rsType/car/to/74.612200,42.874600"_s;
        const QString web = u"https://2gis.ru/routeSearch/rsType/car/to/74.612200,42.874600"_s;
        QTest::addRow("no handler: the web link directly") << QStringList{} << QStringList{} << QStringList{}
                                                           << QStringList{web};
        QTest::addRow("a handler: the app link only") << QStringList{u"dgis"_s} << QStringList{} << QStringList{}
                                                      << QStringList{app};
        QTest::addRow("app link fails: then the web link") << QStringList{u"dgis"_s} << QStringList{app}
                                                           << QStringList{} << QStringList{app, web};
        // An exception from the launcher is treated like a reported failure: the web link is still
        // tried.
        QTest::addRow("app link throws: then the web link") << QStringList{u"dgis"_s} << QStringList{}
                                                            << QStringList{app} << QStringList{app, web};
        QTest::addRow("both fail: nothing more") << QStringList{u"dgis"_s} << QStringList{app, web} << QStringList{}
                                                 << QStringList{app, web};
    }
    void whichLinkOpens()
    {
        QFETCH(QStringList, handlers);
        QFETCH(QStringList, failing);
        QFETCH(QStringList, throwing);
        QFETCH(QStringList, tried);
        m_launcher.handlers = handlers;
        m_launcher.failing = failing;
        m_launcher.throwing = throwing;
        QWidget frame;
        // With a toast host in place a message would have somewhere to appear, so the check at the
        // end means that none was shown.
        ToastHost::install(&frame);
        // In the throwing row this call must also keep the exception in; if it got out, the test
        // would fail here.
        MapApp(MapApp::twoGis).open(42.8746, 74.6122);
        QCOMPARE(texts(m_launcher.opened), tried);
        // A failure shows nothing.
        QVERIFY(!ToastHost::of(&frame)->current());
    }

    void withoutALauncherNothingHappens()
    {
        // Undoes the registration made in init(). m_launcher still exists, so its empty list shows
        // that nothing reached it.
        Platform::setUrlLauncher(nullptr);
        MapApp(MapApp::yandexTaxi).open(1, 2);
        QVERIFY(m_launcher.opened.isEmpty());
    }

    void buttonsOpenTheirApp_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("opened");
        // No handlers are set, so each button is expected to go straight to its web link.
        QTest::addRow("2GIS") << u"twoGis"_s << true << u"2ГИС"_s
                              << u"https://2gis.ru/routeSearch/rsType/car/to/74.612200,42.874600"_s;
        QTest::addRow("Yandex") << u"yandexMaps"_s << false << u"Yandex"_s
                                << u"https://yandex.ru/maps/?rtext=~42.874600,74.612200&rtt=auto"_s;
        QTest::addRow("Google") << u"googleMaps"_s << true << u"Google"_s
                                << u"https://www.google.com/maps/dir/?api=1&destination=42.874600,74.612200"_s;
        QTest::addRow("taxi") << u"yandexTaxi"_s << true << u"Такси"_s
                              << u"https://3.redirect.appmetrica.yandex.com/route?end-lat=42.874600&end-lon=74.612200&appmetrica_tracking_id=1178268795219780156"_s;
    }
    void buttonsOpenTheirApp()
    {
        QFETCH(QString, app);
        QFETCH(bool, russian);
        QFETCH(QString, label);
        QFETCH(QString, opened);
        RouteButtons buttons(42.8746, 74.6122, russian);
        buttons.resize(380, 120);
        buttons.show();
        QCOMPARE(buttons.findChildren<DSPressable*>().size(), 4);
        // Buttons are found by object name, "route_" followed by the app's name, so these names
        // are relied on by the tests.
        auto* button = buttons.findChild<DSPressable*>(u"route_"_s + app);
        QVERIFY(button);
        QCOMPARE(button->accessibleText(), label);
        button->activate();
        // Comparing the whole list also shows that one press opens exactly one link.
        QCOMPARE(texts(m_launcher.opened), QStringList{opened});
    }

    void buttonsMakeTwoColumnsInAppOrder()
    {
        RouteButtons buttons(1, 2, true);
        buttons.resize(400, 120);
        buttons.show();
        // Positions are read only after the window is exposed, when the layout has placed the
        // buttons.
        QVERIFY(QTest::qWaitForWindowExposed(&buttons));
        const auto at = [&buttons](const char* name) {
            return buttons.findChild<QWidget*>(u"route_"_s + QString::fromLatin1(name))->geometry();
        };
        // The expected grid is 2GIS and Yandex Maps on top, Google Maps and taxi below. Tops and
        // lefts are compared with each other instead of with fixed pixels, so spacing and button
        // height may change freely.
        QCOMPARE(at("twoGis").top(), at("yandexMaps").top());
        QVERIFY(at("twoGis").left() < at("yandexMaps").left());
        QCOMPARE(at("googleMaps").left(), at("twoGis").left());
        QVERIFY(at("googleMaps").top() > at("twoGis").bottom());
        QCOMPARE(at("yandexTaxi").top(), at("googleMaps").top());
        QCOMPARE(at("twoGis").width(), at("yandexMaps").width());
    }

    void sheetRows_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("rows");
        QTest::addRow("ru") << true << u"Как добраться"_s
                            << QStringList{u"2ГИС"_s, u"Яндекс Карты"_s, u"Google Карты"_s, u"Такси (Яндекс Go)"_s};
        QTest::addRow("en") << false << u"Get there"_s
                            << QStringList{u"2ГИС"_s, u"Yandex Maps"_s, u"Google Maps"_s, u"Taxi (Yandex Go)"_s};
    }
    void sheetRows()
    {
        QFETCH(bool, russian);
        QFETCH(QString, title);
        QFETCH(QStringList, rows);
        QWidget window;
        window.resize(420, 820);
        window.show();
        BottomSheet* sheet = showRouteSheet(&window, russian, 42.8746, 74.6122);
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<DSText*>(u"routeSheetTitle"_s)->plain(), title);
        QStringList shown;
        // Rows are looked up by object name, so the expected texts must be listed in the order of
        // this loop.
        for (const char* name : {"twoGis", "yandexMaps", "googleMaps", "yandexTaxi"})
            shown.append(sheet->findChild<DSPressable*>(u"routeRow_"_s + QString::fromLatin1(name))->accessibleText());
        QCOMPARE(shown, rows);
        // Showing the sheet must not open a link by itself.
        QVERIFY(m_launcher.opened.isEmpty());
    }

    void aRowClosesTheSheetBeforeTheAppOpens()
    {
        QWidget window;
        window.resize(420, 820);
        window.show();
        // With a handler for the taxi scheme, the app link is the one expected below.
        m_launcher.handlers = {u"yandextaxi"_s};
        // The sheet is deleted some time after it closes, so a guarded pointer is used; it turns
        // null then instead of dangling.
        QPointer<BottomSheet> sheet = showRouteSheet(&window, true, 42.8746, 74.6122);
        bool closedFirst = false;
        // Records whether the sheet had finished when the link was opened; a sheet already deleted
        // counts as finished. If no link is opened the flag stays false and the check fails.
        m_launcher.onOpen = [&](const QUrl&) { closedFirst = !sheet || sheet->isFinished(); };
        QSignalSpy finished(sheet.data(), &BottomSheet::finished);
        sheet->findChild<DSPressable*>(u"routeRow_yandexTaxi"_s)->activate();
        // Checked without running the event loop, so the sheet must finish within activate()
        // itself and not after its closing animation.
        QCOMPARE(finished.size(), 1);
        QVERIFY(closedFirst);
        QCOMPARE(texts(m_launcher.opened),
                 QStringList{u"yandextaxi://route?end-lat=42.874600&end-lon=74.612200&appmetrica_tracking_id=1178268795219780156"_s});
        // A second tap while it slides away opens nothing more.
        if (sheet)
            sheet->findChild<DSPressable*>(u"routeRow_twoGis"_s)->activate();
        // Still one link, whether the sheet was sliding away or already gone.
        QCOMPARE(m_launcher.opened.size(), 1);
        // Runs the event loop until the sheet has been deleted, while its window still exists.
        QTRY_VERIFY(!sheet);
    }

    void dismissingTheSheetOpensNothing()
    {
        QWidget window;
        window.resize(420, 820);
        window.show();
        QPointer<BottomSheet> sheet = showRouteSheet(&window, false, 1, 2);
        // Escape dismisses the sheet like a person who changes their mind; the launcher is checked
        // only once the sheet is gone, so a late opening would be seen.
        QTest::keyClick(sheet.data(), Qt::Key_Escape);
        QTRY_VERIFY(!sheet);
        QVERIFY(m_launcher.opened.isEmpty());
        // Without a parent window no sheet is made and null comes back, so callers need to allow
        // for that.
        QVERIFY(!showRouteSheet(nullptr, true, 1, 2));
    }

private:
    RecordingHaptics m_haptics;
    // One launcher serves the whole class; init() resets it and registers its address anew before
    // each test.
    ScriptedLauncher m_launcher;
};

// These tests show real widgets, so they need the full application object, unlike tests that can
// run without a GUI.
QTEST_MAIN(TestRouteLinks)
#include "test_route_links.moc"

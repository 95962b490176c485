// The platform services' rules: outside links, the key store without a desktop key store, the
// desktop's appearance settings, and the service registry.

#include "desktop_services.h"
#include "geolocation.h"
#include "kit/ds.h"
#include "lazy_plugins.h"
#include "secure_storage.h"
#include "ui/platform/platform.h"
#include "ui/platform/platform_rules.h"
#include "ulvo_app_entry.h"

#include "support/fake_platform.h"
#include "support/test_util.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusVariant>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <qcoro/qcorotimer.h>

#include <vector>
#include <QtWidgets/QApplication>

using namespace Qt::StringLiterals;

namespace {

// A desktop key store that is missing, or one that records every job.
class FakeBackend final : public KeyStoreBackend {
public:
    // Makes every job fail and report that there is no key store at all, which is what sends
    // DesktopSecureStore to memory.
    bool missing = false;
    // Makes jobs fail while the key store is present, which must not lead to the fallback in
    // memory.
    bool refuse = false;
    // Answers on a later turn of the event loop, as the desktop's key store does.
    bool slow = false;
    QMap<QString, QString> values;
    // Jobs in the order they ran, failed ones included, since each is logged before its outcome is
    // known.
    QStringList log;

    // Logs after the pause, not at the call, so with a slow backend the log shows when a job
    // really ran. A key that is not there still gives an ok result, just without a value.
    QCoro::Task<KeyStoreResult> read(QString key) override
    {
        QCoro::Task<void> waiting = pause();
        co_await std::move(waiting);
        log.append(u"read "_s + key);
        KeyStoreResult r = outcome();
        if (r.ok && values.contains(key))
            r.value = values.value(key);
        co_return r;
    }
    QCoro::Task<KeyStoreResult> write(QString key, QString value) override
    {
        QCoro::Task<void> waiting = pause();
        co_await std::move(waiting);
        log.append(u"write "_s + key);
        const KeyStoreResult r = outcome();
        if (r.ok)
            values.insert(key, value);
        co_return r;
    }
    QCoro::Task<KeyStoreResult> remove(QString key) override
    {
        QCoro::Task<void> waiting = pause();
        co_await std::move(waiting);
        log.append(u"remove "_s + key);
        const KeyStoreResult r = outcome();
        if (r.ok)
            values.remove(key);
        co_return r;
    }

private:
    // The values are ok, missing and no value. A refusal gives false, false and an absent store
    // false, true, which is how the caller can tell the two apart.
    KeyStoreResult outcome() const { return {!missing && !refuse, missing, std::nullopt}; }
    // Without slow it finishes without suspending, so the job completes within the call. With slow
    // it sleeps 2 ms on a timer, so jobs started together overlap, and the backend has to outlive
    // them because they touch its log and values on waking.
    QCoro::Task<void> pause() const
    {
        if (!slow)
            co_return;
        QCoro::Task<> sleeping = QCoro::sleepFor(std::chrono::milliseconds(2));
        co_await std::move(sleeping);
    }
};

// Linux lists the files mapped into the process here, loaded libraries among them, so finding part
// of a path tells whether a plug-in has been loaded. An unreadable list counts as not loaded.
bool mapped(const QByteArray& file)
{
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(file);
}

// Makes the parent folders first. A failed QVERIFY here marks the test as failed but returns only
// from this helper; the calling test runs on.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class TestPlatformServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first window fits the screen's available area (logical pixels, as Qt gives them at any
    // scale factor): a 1600 x 1000 screen at a factor of 2 is 800 x 500.
    void windowFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("window");
        QTest::addRow("room to spare") << QRect(0, 0, 1920, 1050) << QRect(320, 115, 1280, 820);
        // The window is centred in the available area, not on the screen: y is 32 + (1048 - 820) /
        // 2 = 146.
        QTest::addRow("a panel at the top") << QRect(0, 32, 1920, 1048) << QRect(320, 146, 1280, 820);
        // Each side is limited on its own. The height drops from 820 to 740 and so starts at 0,
        // while the full width fits and is centred: (1366 - 1280) / 2 = 43.
        QTest::addRow("a 1366 x 768 laptop") << QRect(0, 0, 1366, 740) << QRect(43, 0, 1280, 740);
        QTest::addRow("scale factor 2 on 1600 x 1000") << QRect(0, 0, 800, 500) << QRect(0, 0, 800, 500);
        // The area's own origin is kept, so x stays 1920 and the window opens on that screen; y is
        // (1024 - 820) / 2 = 102.
        QTest::addRow("a second screen to the right") << QRect(1920, 0, 1280, 1024) << QRect(1920, 102, 1280, 820);
        // An empty area must not shrink the window to nothing: the wanted size is kept, at the
        // origin.
        QTest::addRow("no screen known") << QRect() << QRect(0, 0, 1280, 820);
    }
    void windowFitsTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, window);
        QCOMPARE(platform_rules::fittedWindow(QSize(1280, 820), available), window);
    }

    void outsideLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("withHandler");
        // The answers expected when every scheme has a handler on the desktop, and when none has.
        QTest::addColumn<bool>("withoutHandler");
        QTest::newRow("https") << u"https://2gis.example/routeSearch"_s << true << true;
        QTest::newRow("http") << u"http://example.org/"_s << true << true;
        // The scheme alone is not enough: a web link without a host is refused whether or not
        // there is a handler.
        QTest::newRow("https without host") << u"https:/x"_s << false << false;
        QTest::newRow("tel") << u"tel:+996700123456"_s << true << false;
        QTest::newRow("sms") << u"sms:+996700123456"_s << true << false;
        QTest::newRow("mailto") << u"mailto:a@b.example"_s << true << false;
        QTest::newRow("2gis app") << u"dgis://2gis.ru/routeSearch/rsType/car/to/74.5,42.8"_s << true << false;
        QTest::newRow("yandex maps app") << u"yandexmaps://maps.yandex.ru/?rtext=~42.8,74.5&rtt=auto"_s << true << false;
        QTest::newRow("google maps app") << u"comgooglemaps://?daddr=42.8,74.5"_s << true << false;
        QTest::newRow("taxi app") << u"yandextaxi://route?end-lat=42.8"_s << true << false;
        // QUrl turns the scheme into lower case, so this must be treated just like the tel row.
        QTest::newRow("upper case scheme") << u"TEL:+1"_s << true << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false << false;
        QTest::newRow("data") << u"data:text/html,x"_s << false << false;
        QTest::newRow("other app") << u"steam://run/1"_s << false << false;
        // The app's own scheme is not an outside link and is refused even when a handler is
        // registered.
        QTest::newRow("ulvo") << u"ulvo://salon/abc"_s << false << false;
    }
    void outsideLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, withHandler);
        QFETCH(bool, withoutHandler);
        const QUrl u(url);
        QCOMPARE(platform_rules::mayOpen(u, [](const QString&) { return true; }), withHandler);
        QCOMPARE(platform_rules::mayOpen(u, [](const QString&) { return false; }), withoutHandler);
        DesktopUrlLauncher none([](const QString&) { return false; });
        DesktopUrlLauncher all([](const QString&) { return true; });
        // canOpen sees only the scheme, so for the https link without a host it still says yes,
        // although mayOpen refuses the whole URL.
        QCOMPARE(none.canOpen(u.scheme()), platform_rules::schemeKind(u.scheme()) == platform_rules::SchemeKind::web);
        // Only links that must be refused are really opened; an accepted one would start a program
        // on the machine running the test.
        if (!withHandler)
            QVERIFY(!all.open(u)); // refused before anything starts
    }

    void schemeHandlerFromDesktopData()
    {
        QTemporaryDir tmp;
        const QString config = tmp.path() + u"/config"_s;
        const QString home = tmp.path() + u"/home"_s;
        const QString system = tmp.path() + u"/system"_s;
        writeFile(system + u"/applications/twogis.desktop"_s, "[Desktop Entry]\n");
        writeFile(system + u"/applications/mail.desktop"_s, "[Desktop Entry]\n");
        // The tel entry names a desktop file that was never written, so a listed handler counts
        // only if its file exists.
        writeFile(system + u"/applications/mimeinfo.cache"_s,
                  "[MIME Cache]\nx-scheme-handler/dgis=twogis.desktop;\nx-scheme-handler/tel=gone.desktop;\n");
        // The sms entry stands only under the removed associations. Its mail.desktop does exist,
        // so a search that ignored the section headings would wrongly find it.
        writeFile(config + u"/mimeapps.list"_s,
                  "[Added Associations]\nx-scheme-handler/mailto=mail.desktop;\n"
                  "[Removed Associations]\nx-scheme-handler/sms=mail.desktop;\n");
        const QStringList configs{config};
        // The home folder is never made, so the search has to pass over a missing folder and go on
        // to the system one.
        const QStringList data{home, system};
        QCOMPARE(platform_rules::schemeHandler(u"dgis"_s, configs, data), u"twogis.desktop"_s);
        QCOMPARE(platform_rules::schemeHandler(u"mailto"_s, configs, data), u"mail.desktop"_s);
        QCOMPARE(platform_rules::schemeHandler(u"tel"_s, configs, data), QString()); // its .desktop file is gone
        QCOMPARE(platform_rules::schemeHandler(u"sms"_s, configs, data), QString());
        QCOMPARE(platform_rules::schemeHandler(u"yandexmaps"_s, configs, data), QString());
    }

    void keyStoreWithoutDesktopKeyStoreKeepsMemoryOnly()
    {
        auto backend = std::make_unique<FakeBackend>();
        // The store takes ownership of the backend; this pointer is for looking inside it and is
        // valid only while the store lives.
        FakeBackend* fake = backend.get();
        fake->missing = true;
        DesktopSecureStore store(std::move(backend));
        // The write reports success although the backend failed: with no key store to be found,
        // the value is kept for this run only.
        QVERIFY(testutil::await(store.write(u"ulvo.token"_s, u"secret"_s)));
        QVERIFY(store.memoryOnly());
        QCOMPARE(testutil::await(store.read(u"ulvo.token"_s)), std::optional<QString>(u"secret"_s));
        QVERIFY(fake->values.isEmpty());
        // Once known to be missing, the desktop key store is not asked again.
        QCOMPARE(fake->log, QStringList{u"write ulvo.token"_s});
        // Removal has to work on the copy in memory too, or the token would outlive a sign-out
        // until the program ends.
        QVERIFY(testutil::await(store.remove(u"ulvo.token"_s)));
        QCOMPARE(testutil::await(store.read(u"ulvo.token"_s)), std::nullopt);
    }

    void keyStoreUsesTheDesktopKeyStoreInOrder()
    {
        auto backend = std::make_unique<FakeBackend>();
        FakeBackend* fake = backend.get();
        DesktopSecureStore store(std::move(backend));
        // All four are started before one is awaited, and the last is awaited first. Its answer of
        // 2 shows that the earlier three ran before it in the order asked.
        auto w = store.write(u"k"_s, u"1"_s);
        auto r = store.remove(u"k"_s);
        auto w2 = store.write(u"k"_s, u"2"_s);
        auto read = store.read(u"k"_s);
        QCOMPARE(testutil::await(std::move(read)), std::optional<QString>(u"2"_s));
        QVERIFY(testutil::await(std::move(w)));
        QVERIFY(testutil::await(std::move(r)));
        QVERIFY(testutil::await(std::move(w2)));
        QCOMPARE(fake->log, (QStringList{u"write k"_s, u"remove k"_s, u"write k"_s, u"read k"_s}));
        QVERIFY(!store.memoryOnly());

        // A refusal of the desktop key store fails the job and keeps nothing in memory.
        fake->refuse = true;
        // Unlike a missing store, a refusal is passed on as a failure. The read that follows goes
        // to the backend and finds nothing, so the value was not quietly kept in memory.
        QVERIFY(!testutil::await(store.write(u"t"_s, u"x"_s)));
        fake->refuse = false;
        QCOMPARE(testutil::await(store.read(u"t"_s)), std::nullopt);
    }

    // Jobs asked in one turn of the event loop against a key store that answers later: each waits
    // in its own place and runs once, in the order asked. Without a desktop key store, the jobs
    // after the first finish at once, one after another.
    void overlappingJobsRunOnceInOrder_data()
    {
        // The number counts the closing read, so a row of 4 has three changes and one read.
        QTest::addColumn<int>("jobs");
        QTest::addColumn<bool>("missing");
        QTest::addRow("four") << 4 << false;
        QTest::addRow("twelve") << 12 << false;
        QTest::addRow("four, no key store") << 4 << true;
        QTest::addRow("twelve, no key store") << 12 << true;
    }
    void overlappingJobsRunOnceInOrder()
    {
        QFETCH(int, jobs);
        QFETCH(bool, missing);
        auto backend = std::make_unique<FakeBackend>();
        FakeBackend* fake = backend.get();
        fake->slow = true;
        fake->missing = missing;
        DesktopSecureStore store(std::move(backend));
        // QCoro tasks start when they are called, so the loop below sets all the jobs going while
        // the first is still sleeping in the backend.
        std::vector<QCoro::Task<bool>> writes;
        QStringList expected;
        for (int i = 0; i < jobs - 1; ++i) {
            // Every third job is a removal, starting with the second: write 0, remove, write 2,
            // write 3, remove, and so on.
            writes.push_back(i % 3 == 1 ? store.remove(u"k"_s) : store.write(u"k"_s, QString::number(i)));
            expected.append(i % 3 == 1 ? u"remove k"_s : u"write k"_s);
        }
        auto read = store.read(u"k"_s);
        expected.append(u"read k"_s);
        // The index of the last change, which decides what the read finds. With 4 jobs it is 2, a
        // write, so the read gives "2"; with 12 it is 10, a removal as 10 % 3 is 1, so the read
        // gives nothing.
        const int last = jobs - 2;
        QCOMPARE(testutil::await(std::move(read)),
                 last % 3 == 1 ? std::nullopt : std::optional<QString>(QString::number(last)));
        for (QCoro::Task<bool>& w : writes)
            QVERIFY(testutil::await(std::move(w)));
        // Without a key store the first job alone reaches the backend and finds that out. The
        // others are served from memory, yet the read above must still see them in order.
        QCOMPARE(fake->log, missing ? expected.mid(0, 1) : expected);
    }

    void portalValues_data()
    {
        QTest::addColumn<QVariant>("colorScheme");
        QTest::addColumn<int>("lightness");
        QTest::addColumn<bool>("dark");
        // The value can come inside one D-Bus variant within another, so unwrapping must go on
        // until a plain value is reached.
        const QVariant wrapped = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u)))));
        QTest::newRow("dark") << QVariant(1u) << 255 << true;
        QTest::newRow("dark, wrapped twice") << wrapped << 255 << true;
        // A stated preference wins over the palette: lightness 20 alone would mean dark.
        QTest::newRow("light over a dark palette") << QVariant(2u) << 20 << false;
        QTest::newRow("no preference, light palette") << QVariant(0u) << 240 << false;
        QTest::newRow("no preference, dark palette") << QVariant(0u) << 30 << true;
        QTest::newRow("no portal, dark palette") << QVariant() << 30 << true;
        // A number with no known meaning counts as no preference, so the light palette decides.
        QTest::newRow("unknown value") << QVariant(7u) << 240 << false;
        // The text "1" must not be converted to the number 1, which would give dark here.
        QTest::newRow("wrong type") << QVariant(u"1"_s) << 240 << false;
    }
    void portalValues()
    {
        QFETCH(QVariant, colorScheme);
        QFETCH(int, lightness);
        QFETCH(bool, dark);
        // Two steps: the first turns the portal's value into a preference or none, the second
        // falls back to the palette's lightness when there is none.
        QCOMPARE(platform_rules::systemDark(platform_rules::darkFromColorScheme(colorScheme), lightness), dark);
    }

    void reduceMotion_data()
    {
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<QVariant>("enableAnimations");
        QTest::addColumn<bool>("reduce");
        QTest::newRow("animations off") << QByteArray() << QVariant(false) << true;
        QTest::newRow("animations on") << QByteArray() << QVariant(true) << false;
        QTest::newRow("wrapped") << QByteArray() << QVariant::fromValue(QDBusVariant(QVariant(false))) << true;
        QTest::newRow("unknown") << QByteArray() << QVariant() << false;
        // A zero of another type is not taken for false. If it were converted, animations would
        // count as off and the expected answer would be true.
        QTest::newRow("not a boolean") << QByteArray() << QVariant(0u) << false;
        QTest::newRow("env forces on") << QByteArray("1") << QVariant(true) << true;
        QTest::newRow("env forces off") << QByteArray("0") << QVariant(false) << false;
        // Only 1 and 0 override the desktop. Other text is ignored, so here the animations
        // setting, which is off, decides.
        QTest::newRow("env other value") << QByteArray("yes") << QVariant(false) << true;
    }
    void reduceMotion()
    {
        QFETCH(QByteArray, env);
        QFETCH(QVariant, enableAnimations);
        QFETCH(bool, reduce);
        // The two senses are opposite: the desktop says whether animations are enabled, the rule
        // whether motion is reduced, so false becomes true on the way.
        QCOMPARE(platform_rules::reduceMotion(env, platform_rules::reduceMotionFromEnableAnimations(enableAnimations)),
                 reduce);
    }

    void servicesComeFromTheEngineLookup()
    {
        DesktopShare share;
        DesktopUrlLauncher launcher([](const QString&) { return false; });
        struct Table {
            QMap<QByteArray, void*> services;
        } table;
        // The cast to the interface comes before the pointer loses its type in the map, because
        // the address of a base can differ from that of the whole object.
        table.services.insert(ULVO_SERVICE_SHARE, static_cast<Share*>(&share));
        table.services.insert(ULVO_SERVICE_URL_LAUNCHER, static_cast<UrlLauncher*>(&launcher));
        // A lambda without captures can serve as a plain function pointer, so the table has to
        // travel through the context argument.
        Platform::installFrom(
            [](void* context, const char* name) { return static_cast<Table*>(context)->services.value(name); },
            &table);
        QCOMPARE(Platform::share(), static_cast<Share*>(&share));
        QCOMPARE(Platform::urlLauncher(), static_cast<UrlLauncher*>(&launcher));
        // The table holds no entry for these two, and value() then gives null, so a service the
        // lookup does not know stays absent.
        QVERIFY(!Platform::linkSource());
        QVERIFY(!Platform::secureStore());
        Platform::share()->share(u"https://ulvo.example/s/abc"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"https://ulvo.example/s/abc"_s);
        // The services are locals of this test, so Platform must let go of them before they are
        // destroyed.
        Platform::clear();
        QVERIFY(!Platform::share());
    }

    void appearanceDrivesReduceMotion()
    {
        FakeAppearance appearance;
        appearance.reduce = true;
        // The variable wins over the desktop's setting, so one left in the tester's environment
        // would hide what is being checked.
        qunsetenv("ULVO_REDUCE_MOTION");
        followAppearance(&appearance);
        // Holds straight after the call, without a change being signalled: the current setting is
        // applied first, later ones as they come.
        QVERIFY(DS::reduceMotion());
        appearance.setReduce(false);
        QVERIFY(!DS::reduceMotion());
        // Drops the override, which is shared by the whole process, so the tests after this one
        // start without it.
        DS::setReduceMotion(std::nullopt);
    }

    // Start-up loads no positioning plug-in: the source is made when a position is first wanted.
    void positionSourceIsMadeOnFirstUse()
    {
        const auto positionPluginLoaded = [] { return mapped("qtposition_"); };
        // Holds only while no earlier test in this process has made a position source, so this
        // test has to stay ahead of those that do.
        QVERIFY(!positionPluginLoaded());
        DesktopGeolocator geo;
        QVERIFY(!geo.sourceMade());
        QVERIFY(!positionPluginLoaded());
        (void)geo.serviceEnabled();
        QVERIFY(geo.sourceMade());
    }

    // A plug-in whose library cannot be used says why on its first use and fails its calls.
    void pluginWithoutItsLibraryReportsWhy_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("why");
        // Serves as the expected text as well: the error has to name the path that could not be
        // loaded.
        const QString missing = QDir::tempPath() + u"/ulvo-no-such-folder/plugin.so"_s;
        QTest::newRow("missing") << missing << missing;
        QTest::newRow("no entry") << QStringLiteral(ULVO_NOT_A_PLUGIN) << u"has no entry"_s;
    }

    void pluginWithoutItsLibraryReportsWhy()
    {
        QFETCH(QString, library);
        QFETCH(QString, why);
        LazySecureStore store(library);
        QVERIFY(!store.loaded());
        // Nothing has been tried yet, so there is no error to report. The read that follows is
        // what triggers the attempt and fills it in.
        QVERIFY(store.loadError().isEmpty());
        QCOMPARE(testutil::await(store.read(u"ulvo.token"_s)), std::nullopt);
        QVERIFY(store.loadError().contains(why));
        QVERIFY(!testutil::await(store.write(u"ulvo.token"_s, u"secret"_s)));
        QVERIFY(!testutil::await(store.remove(u"ulvo.token"_s)));

        LazyGeolocator geo(library);
        QVERIFY(!geo.serviceEnabled());
        QVERIFY(geo.loadError().contains(why));
        QCOMPARE(testutil::await(geo.checkPermission()), LocationPermission::unknown);
        QCOMPARE(testutil::await(geo.currentPosition(std::chrono::milliseconds(50))), std::nullopt);
        QVERIFY(!geo.lastKnownPosition());
        // These return nothing that could report a failure, so the test is that they can be called
        // without a service behind them.
        geo.startUpdates();
        geo.stopUpdates();
        QVERIFY(!geo.loaded());
    }

    // The built plug-in libraries load on first use, not before.
    void pluginLibrariesLoadOnFirstUse()
    {
        const QString dir = QStringLiteral(ULVO_PLUGIN_DIR);
        LazyGeolocator geo(dir + u"/geolocation.so"_s);
        // Creating the object must not load the library; the first real call, just below, does.
        QVERIFY(!mapped("/geolocation.so"));
        (void)geo.serviceEnabled();
        QVERIFY2(geo.loaded(), qPrintable(geo.loadError()));
        QVERIFY(mapped("/geolocation.so"));
        // Whether a position source exists depends on the machine, so the result is checked only
        // where there is none and it is known in advance.
        if (!geo.serviceEnabled())
            QCOMPARE(testutil::await(geo.currentPosition(std::chrono::milliseconds(50))), std::nullopt);

        LazySecureStore store(dir + u"/secure_storage.so"_s);
        QVERIFY(!mapped("/secure_storage.so"));
        (void)testutil::await(store.remove(u"ulvo.test"_s)); // the desktop may have no key store
        // The outcome of the removal is ignored above, as it depends on the desktop. What counts
        // is that the library was found and its entry worked.
        QVERIFY2(store.loaded(), qPrintable(store.loadError()));
        QVERIFY(mapped("/secure_storage.so"));
    }

    void noPositionSourceMeansServiceOff()
    {
        DesktopGeolocator geo;
        // With a source present the answers below would depend on the machine, so the test is
        // skipped instead of failing.
        if (geo.serviceEnabled())
            QSKIP("this machine has a position source");
        QCOMPARE(testutil::await(geo.currentPosition(std::chrono::milliseconds(100))), std::nullopt);
        QVERIFY(!geo.lastKnownPosition());
        QVERIFY(!geo.openLocationSettings());
    }
};

QTEST_MAIN(TestPlatformServices)
#include "test_platform_services.moc"

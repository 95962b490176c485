// The store's end, as when the app quits: the background writer stops instead of being waited for,
// and nothing written on the event loop is lost.

#include "core/app_store.h"
#include "core/prefs.h"
#include "core/store_keys.h"
#include "state_gen.h"
#include "support/fake_secure_store.h"
#include "support/fake_server.h"
#include "support/test_util.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

class TestStoreEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A write in progress on another thread's connection stops and rolls back.
    void interruptStopsAWriteInProgress()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"prefs.sqlite"_s);
        const std::unique_ptr<SqlitePrefs> mine = SqlitePrefs::open(path);
        QVERIFY(mine);
        QVERIFY(mine->setTextUtf8(QString(Keys::stateCache), "old"));

        std::atomic<SqlitePrefs*> writer{nullptr};
        std::atomic<bool> done{false};
        bool written = true;
        std::thread worker([&] {
            const std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open(path);
            writer = prefs.get();
            written = prefs && prefs->setTextUtf8(QString(Keys::stateCache), QByteArray(64 * 1024 * 1024, 'x'));
            writer = nullptr;
            done = true;
        });
        // Asked again and again: an interrupt that comes before the statement starts does nothing.
        while (!done) {
            if (SqlitePrefs* w = writer.load(); w && !done)
                w->interrupt();
            std::this_thread::yield();
        }
        worker.join();
        QVERIFY(!written);
        QCOMPARE(mine->textUtf8(QString(Keys::stateCache)), std::optional<QByteArray>("old"));
    }

    // The app quits right after a pass: the state cache write is dropped or cut short, not waited
    // for; what the event loop wrote stays.
    void endingStoreDoesNotFinishTheCacheWrite()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.on("GET", "/state").always(FakeReply::raw(200, makeState(StateSizes{}), "application/json"));
        server.setFallback(FakeReply::json(QJsonObject()));

        QTemporaryDir dir;
        const QString path = dir.filePath(u"prefs.sqlite"_s);
        AppStoreDeps deps;
        deps.prefs = SqlitePrefs::open(path);
        QVERIFY(deps.prefs);
        deps.secure = std::make_unique<FakeSecureStore>();
        deps.apiBase = server.baseUrl();
        std::unique_ptr<AppStore> store = testutil::await(AppStore::load(std::move(deps)));
        testutil::await(store->sync());
        QVERIFY(!store->salons().isEmpty());
        QTRY_VERIFY(store->isIdle());
        QVERIFY(store->prefs().setText(u"ulvo.written"_s, u"kept"_s));
        store.reset();

        const std::unique_ptr<SqlitePrefs> after = SqlitePrefs::open(path);
        QVERIFY(after);
        QVERIFY(!after->contains(QString(Keys::stateCache)));
        QCOMPARE(after->text(u"ulvo.written"_s), std::optional<QString>(u"kept"_s));
    }
};

QTEST_GUILESS_MAIN(TestStoreEnd)
#include "test_store_end.moc"

// The store's end, as when the app quits: the background writer is not waited for beyond its
// statement in progress, and nothing written on the event loop is lost.

#include "core/app_store.h"
#include "core/prefs.h"
#include "core/store_keys.h"
#include "state_gen.h"
#include "support/fake_secure_store.h"
#include "support/fake_server.h"
#include "support/test_util.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class TestStoreEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The app quits right after a pass, while the state cache is being written: the store's end does
    // not wait for the cache to be copied from the log into the file (the slow, synced part; the next
    // open does it). The cache is whole or absent, and what the event loop wrote is kept.
    void endingStoreLeavesTheCacheToTheNextOpen()
    {
        FakeServer server;
        QVERIFY(server.start());
        const QByteArray state = makeState(StateSizes{});
        server.on("GET", "/state").always(FakeReply::raw(200, state, "application/json"));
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
        QVERIFY(store->prefs().setText(u"ulvo.written"_s, u"kept"_s));
        store.reset();

        const QFileInfo log(path + u"-wal"_s);
        const bool cacheInLog = log.exists() && log.size() > qint64(state.size());
        const std::unique_ptr<SqlitePrefs> after = SqlitePrefs::open(path);
        QVERIFY(after);
        const std::optional<QByteArray> cache = after->textUtf8(QString(Keys::stateCache));
        QVERIFY2(!cache || cacheInLog, "the store's end copied the cache into the file");
        QVERIFY(!cache || *cache == state);
        QCOMPARE(after->text(u"ulvo.written"_s), std::optional<QString>(u"kept"_s));
    }
};

QTEST_GUILESS_MAIN(TestStoreEnd)
#include "test_store_end.moc"

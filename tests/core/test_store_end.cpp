// The store's end, as when the app quits: the background writer is not waited for beyond its
// statement in progress, and nothing written on the event loop is lost.

#include "core/app_store.h"
#include "core/prefs.h"
#include "core/store_keys.h"
#include "state_gen.h"
#include "support/fake_secure_store.h"
#include "support/fake_server.h"
#include "support/test_util.h"

#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class TestStoreEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The app quits right after a pass, while the state cache may still be being written: the cache
    // is whole or absent, and what the event loop wrote is kept. Whether the writer got as far as
    // copying the log into the file depends on timing; how long the end takes is bench/startup's.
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

        const std::unique_ptr<SqlitePrefs> after = SqlitePrefs::open(path);
        QVERIFY(after);
        const std::optional<QByteArray> cache = after->textUtf8(QString(Keys::stateCache));
        QVERIFY(!cache || *cache == state);
        QCOMPARE(after->text(u"ulvo.written"_s), std::optional<QString>(u"kept"_s));
    }
};

QTEST_GUILESS_MAIN(TestStoreEnd)
#include "test_store_end.moc"

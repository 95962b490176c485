// The store's end, as when the app quits: the background writer is not waited for beyond its
// statement in progress, the log is not copied into the file, and nothing written on the event
// loop is lost.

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
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class TestStoreEnd : public QObject {
    Q_OBJECT
    // Made once: generating a state of the default size takes seconds in a sanitized build.
    QByteArray m_state;
    QByteArray m_before;

private Q_SLOTS:
    void initTestCase()
    {
        m_state = makeState(StateSizes{});
        m_before = makeState(StateSizes{}.scaledBy(0.5));
    }

    // The app quits right after a pass, while the state cache may still be being written: the cache
    // holds the state before or the new one, whole, and what the event loop wrote is kept. Whether
    // the writer got as far as copying the log into the file depends on timing; how long the end
    // takes is bench/startup's.
    void endingStoreLeavesTheCacheToTheNextOpen_data()
    {
        QTest::addColumn<bool>("cachedBefore");
        QTest::addColumn<bool>("oldRow");    // the cache before as an older version stored it: one row
        QTest::addColumn<int>("endAfterMs"); // -1: at once; else the write starts, then the end
        QTest::addRow("no cache before, end at once") << false << false << -1;
        for (const bool oldRow : {false, true}) {
            const char* before = oldRow ? "an older version's cache before" : "a cache before";
            QTest::addRow("%s, end at once", before) << true << oldRow << -1;
            for (const int ms : {0, 5, 15, 40})
                QTest::addRow("%s, end %d ms into the write", before, ms) << true << oldRow << ms;
        }
    }

    void endingStoreLeavesTheCacheToTheNextOpen()
    {
        QFETCH(bool, cachedBefore);
        QFETCH(bool, oldRow);
        QFETCH(int, endAfterMs);
        FakeServer server;
        QVERIFY(server.start());
        const QByteArray& state = m_state;
        server.on("GET", "/state").always(FakeReply::raw(200, state, "application/json"));
        server.setFallback(FakeReply::json(QJsonObject()));

        QTemporaryDir dir;
        const QString path = dir.filePath(u"prefs.sqlite"_s);
        const QByteArray& before = m_before;
        if (oldRow) {
            QSqlDatabase old = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"old"_s);
            old.setDatabaseName(path + u"-bulk"_s);
            QVERIFY(old.open());
            QSqlQuery q(old);
            QVERIFY(q.exec(u"CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"_s));
            QVERIFY(q.prepare(u"INSERT INTO prefs VALUES (?, 1, ?)"_s));
            q.addBindValue(QString(Keys::stateCache));
            q.addBindValue(before);
            QVERIFY(q.exec());
            q = QSqlQuery();
            old.close();
            old = QSqlDatabase();
            QSqlDatabase::removeDatabase(u"old"_s);
        } else if (cachedBefore) {
            const std::unique_ptr<SqlitePrefs> seed = SqlitePrefs::open(path);
            QVERIFY(seed && seed->keepApart({QString(Keys::stateCache)}));
            QVERIFY(seed->setTextUtf8(QString(Keys::stateCache), before));
        }
        AppStoreDeps deps;
        deps.prefs = SqlitePrefs::open(path);
        QVERIFY(deps.prefs);
        deps.secure = std::make_unique<FakeSecureStore>();
        deps.apiBase = server.baseUrl();
        std::unique_ptr<AppStore> store = testutil::await(AppStore::load(std::move(deps)));
        testutil::await(store->sync());
        QVERIFY(!store->salons().isEmpty());
        QVERIFY(store->prefs().setText(u"ulvo.written"_s, u"kept"_s));
        if (endAfterMs >= 0) {
            // The end's own start of the write, then time for it to get under way.
            store->dispose();
            QTest::qWait(endAfterMs);
        }
        store.reset();
        // The end left the log to the next open rather than copy it into the file.
        QVERIFY(QFileInfo(path + u"-wal"_s).size() > 0);

        const std::unique_ptr<SqlitePrefs> after = SqlitePrefs::open(path);
        QVERIFY(after && after->keepApart({QString(Keys::stateCache)}));
        const std::optional<QByteArray> cache = after->textUtf8(QString(Keys::stateCache));
        if (cachedBefore)
            QVERIFY(cache && (*cache == state || *cache == before));
        else
            QVERIFY(!cache || *cache == state);
        QCOMPARE(after->text(u"ulvo.written"_s), std::optional<QString>(u"kept"_s));
        // The file an abandoned write left takes the next one.
        const QByteArray next = state + ' ';
        QVERIFY(after->setTextUtf8(QString(Keys::stateCache), next));
        const std::unique_ptr<SqlitePrefs> reopened = SqlitePrefs::open(path);
        QVERIFY(reopened && reopened->keepApart({QString(Keys::stateCache)}));
        QVERIFY(reopened->textUtf8(QString(Keys::stateCache)) == next);
    }
};

QTEST_GUILESS_MAIN(TestStoreEnd)
#include "test_store_end.moc"

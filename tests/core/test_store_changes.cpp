/*
 * Checks which Change flags AppStore::changed carries when something happens to the store. The
 * table test brings a StoreFixture to a known state, signs in and waits for the store to go idle
 * before it connects its listener, so only the row's step is heard; it then compares the union of
 * the announced flags with the row. Steps either alter the served JSON, the user's rights or the
 * server and run a pass, or call the store directly. The other two tests listen through a start
 * from the cache and through a sign-in.
 */
#include "core/app_store.h"
#include "core/changes.h"
#include "core/ops_chats.h"
#include "core/store_keys.h"

#include "store_fixture.h"
#include "support/test_util.h"

#include <QtTest/QTest>

#include <functional>

using namespace Qt::StringLiterals;
using testutil::obj;

namespace {

// Now is 2025-03-05 10:00 local (04:00Z).
const char* const baseState = R"({
  "industries": [{"id": "beauty", "title": "Красота"}],
  "services": [{"id": "s1", "title": "Стрижка", "duration": 60, "price": 1000}],
  "providers": [{"id": "p1", "name": "A", "serviceIds": ["s1"]}],
  "workers": [{"id": "w1", "name": "Анна", "providerId": "p1"}],
  "bookings": [{"id": "b1", "providerId": "p1", "clientPhone": "0700000001", "serviceIds": ["s1"],
                "startAt": "2025-03-06T05:00:00Z"}],
  "ratings": [{"id": "r1", "providerId": "p1", "stars": 5, "createdAt": "2025-03-01T05:00:00Z"}],
  "payrolls": [{"id": "pay1", "providerId": "p1", "workerId": "w1", "period": "2025-03", "payout": 100}],
  "chats": {"p1": [{"id": "m1", "senderRole": "client", "clientPhone": "0700000001", "text": "Здравствуйте",
                    "time": "2025-03-05T03:00:00Z"}]}
})";

using Step = std::function<void(StoreFixture&)>;

// The base state with one value replaced in the text.
Step serveReplaced(const char* from, const char* to)
{
    // Only the two pointers are captured, so the texts must outlive the step, as string literals
    // do.
    return [from, to](StoreFixture& f) {
        QString text = QString::fromUtf8(baseState);
        // Without this check a mistyped search text would replace nothing and the pass would find
        // no news. The replacement hits every occurrence, so the text has to be specific: "name":
        // "A" with its closing quote matches the provider but not the worker.
        QVERIFY(text.contains(QString::fromUtf8(from)));
        f.state = obj(text.replace(QString::fromUtf8(from), QString::fromUtf8(to)).toUtf8().constData());
        f.sync();
    };
}

} // namespace

// Lets a std::function be a test column and be read back with QFETCH. The macro specialises a
// template at global scope, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Step)

class TestStoreChanges : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every announcement says what changed: what an operation announces, until the store is idle.
    void flagsPerOperation_data()
    {
        // The expected flags are compared for equality, so a row fails on a flag too many as well
        // as on one too few.
        QTest::addColumn<Step>("step");
        QTest::addColumn<Changes>("expected");

        QTest::newRow("a pass that changed nothing") << Step([](StoreFixture& f) { f.sync(); })
                                                     << Changes(Change::timePassed);
        QTest::newRow("a booking changes") << serveReplaced(R"("startAt": "2025-03-06T05:00:00Z")",
                                                            R"("startAt": "2025-03-06T06:00:00Z")")
                                           << Changes(Change::bookings);
        QTest::newRow("a worker changes") << serveReplaced(R"("name": "Анна")", R"("name": "Анна Ким")")
                                          << Changes(Change::staff);
        QTest::newRow("a place changes") << serveReplaced(R"("name": "A")", R"("name": "A+")")
                                         << Changes(Change::catalogue);
        QTest::newRow("an industry changes") << serveReplaced(R"("title": "Красота")", R"("title": "Салоны")")
                                             << Changes(Change::catalogue);
        // Ratings have no flag of their own: an altered star count is announced as a catalogue
        // change.
        QTest::newRow("a review arrives") << serveReplaced(R"("stars": 5)", R"("stars": 4)")
                                          << Changes(Change::catalogue);
        QTest::newRow("a payout changes") << serveReplaced(R"("payout": 100)", R"("payout": 150)")
                                          << Changes(Change::payroll);
        QTest::newRow("a message arrives") << serveReplaced(R"("text": "Здравствуйте")", R"("text": "Добрый день")")
                                           << Changes(Change::chats);
        QTest::newRow("rights change") << Step([](StoreFixture& f) {
            f.me = obj(R"({"salonRole":"director","providerId":"p1","permissions":{"bookings":false}})");
            f.sync();
        }) << Changes(Change::rights);
        // A pass that fails brings no state to compare, so going offline is the only news and
        // timePassed does not come either.
        QTest::newRow("the server goes away") << Step([](StoreFixture& f) {
            f.server.on("GET", "/state").always(FakeReply::dropConnection());
            f.sync();
        }) << Changes(Change::online);
        QTest::newRow("language") << Step([](StoreFixture& f) { f.store->setLanguage(false); })
                                  << Changes(Change::settings);
        QTest::newRow("theme") << Step([](StoreFixture& f) { f.store->setTheme(ThemeMode::dark); })
                               << Changes(Change::settings);
        QTest::newRow("favourite") << Step([](StoreFixture& f) { f.store->toggleFavorite(u"p1"_s); })
                                   << Changes(Change::catalogue);
        QTest::newRow("incoming link") << Step([](StoreFixture& f) { f.store->openLink(QUrl(u"ulvo://salon/p1"_s)); })
                                       << Changes(Change::session);
        QTest::newRow("branch chosen") << Step([](StoreFixture& f) { f.store->switchBranch(*f.store->salonById(u"p1"_s)); })
                                       << Changes(Change::rights);
        QTest::newRow("requests snoozed") << Step([](StoreFixture& f) { f.store->snoozeRequests(10); })
                                          << Changes(Change::bookings);
        // Posting and dismissing happen in one step; neither may add a flag besides notices.
        QTest::newRow("a notice") << Step([](StoreFixture& f) {
            f.store->postNotice(AppNotice(NoticeKind::info, u"info"_s, u"t"_s, u"x"_s));
            f.store->dismissNotice();
        }) << Changes(Change::notices);
        // The returned task is not awaited here; the wait for an idle store in the test covers it.
        QTest::newRow("a chat hidden") << Step([](StoreFixture& f) {
            f.store->chatOps().hideChat(u"p1"_s, u"0700000001"_s);
        }) << Changes(Change::chats);
        QTest::newRow("sign-out") << Step([](StoreFixture& f) { f.store->signOut(); }) << anyStateChange;
    }

    void flagsPerOperation()
    {
        QFETCH(Step, step);
        QFETCH(Changes, expected);
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load());
        f.signIn();
        f.sync();
        // The sign-in announces every flag, so it has to be over before the listener is connected,
        // or its flags would drown those of the step.
        QTRY_VERIFY(f.store->isIdle());
        Changes seen;
        // The union in seen cannot tell whether two flags came together or one after the other, so
        // the separate announcements are kept too for the timePassed rule.
        QList<Changes> each;
        QObject::connect(f.store.get(), &AppStore::changed, [&](Changes what) {
            seen |= what;
            each << what;
        });
        step(f);
        QTRY_VERIFY(f.store->isIdle());
        QCOMPARE(seen, expected);
        // timePassed comes alone, and only after a pass that found nothing else.
        for (const Changes what : std::as_const(each))
            QVERIFY(!(what & Change::timePassed) || what == Changes(Change::timePassed));
    }

    // After a start on the cached state, a pass in which every record is new says so list by list,
    // and the same state once more is no news.
    void passesAfterACachedStart()
    {
        StoreFixture f;
        // The cached state goes into the preferences through the hook of load. The booking found
        // below, while the server drops each request, can therefore only come from the cache.
        QVERIFY(f.load([](MemoryPrefs& p, FakeSecureStore&) { p.setText(Keys::stateCache, QString::fromUtf8(baseState)); }));
        // Every try fails: the network layer may send a GET again on a dropped connection.
        FakeServer::Route& state = f.server.on("GET", "/state").always(FakeReply::dropConnection());
        f.sync();
        QVERIFY(!f.store->online());
        QCOMPARE(f.store->bookings().size(), 1);
        // The handler reads f.state at the time of each request, so a later assignment to it is
        // what the next pass receives.
        state.handle([&f](const RecordedRequest&) { return FakeReply::json(f.state); });

        Changes seen;
        QObject::connect(f.store.get(), &AppStore::changed, [&](Changes what) { seen |= what; });
        // Gives every record a new id: b1 becomes xb1. The pattern starts with the quote before
        // id, so providerId and workerId keep their old values.
        f.state = obj(QString::fromUtf8(baseState).replace(u"\"id\": \""_s, u"\"id\": \"x"_s).toUtf8().constData());
        f.sync();
        // The online flag is among them because the pass before this one failed and this one gets
        // through.
        QCOMPARE(seen, Changes(Change::online) | Change::catalogue | Change::staff | Change::bookings | Change::payroll |
                           Change::chats);
        QCOMPARE(f.store->bookings().first().id, u"xb1"_s);
        QCOMPARE(f.store->workers().first().id, u"xw1"_s);

        seen = {};
        f.sync();
        QCOMPARE(seen, Changes(Change::timePassed));
        QCOMPARE(f.store->bookings().first().id, u"xb1"_s);
    }

    // A sign-in announces everything; the first pass after it finds the whole state new.
    void signInAnnouncesEverything()
    {
        StoreFixture f;
        f.state = obj(baseState);
        QVERIFY(f.load());
        QList<Changes> each;
        // Connected before the sign-in, unlike in the table test, because here the sign-in's own
        // announcement is the one under test.
        QObject::connect(f.store.get(), &AppStore::changed, [&](Changes what) { each << what; });
        f.signIn();
        QTRY_VERIFY(f.store->isIdle());
        QVERIFY(!each.isEmpty());
        QCOMPARE(each.first(), anyStateChange);
        Changes all;
        for (const Changes what : std::as_const(each))
            all |= what;
        // These flags are the least that must appear; testFlags lets others come with them.
        QVERIFY(all.testFlags(Change::bookings | Change::catalogue | Change::staff | Change::chats | Change::payroll));
    }
};

// The guiless main supplies an event loop without needing a display. The moc include below is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestStoreChanges)
#include "test_store_changes.moc"

// The store's side of the schedule and the branches: hiding, showing, restoring and deleting a
// branch (each id one encoded segment, a refusal for a user who does not manage branches), a new
// branch whose reply names no id, the bookings right, and derived lists kept while only the clock
// moves.

#include "core/store_fixture.h"

#include "core/ops_staff.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::obj;

namespace {

// State the tests load unless they replace its bookings. Branch p1 holds b1 and b2, the second
// branch holds only the pending b3. Just one worker has a staff record, so b2 and b3 carry a name
// no record stands behind. The second branch's id contains slashes and dots, so a request path
// built from it unencoded would split into several segments.
const char* network = R"({"providers":[{"id":"p1","name":"Центр","networkId":"n"},{"id":"east/../x","name":"Восток","networkId":"n"}],
    "workers":[{"id":"w1","name":"Бермет","phone":"0700000002","providerId":"p1"}],
    "bookings":[{"id":"b1","providerId":"p1","worker":"Бермет","startAt":"2025-03-05T06:00:00Z","status":"booked"},
                {"id":"b2","providerId":"p1","worker":"Нуриза","startAt":"2025-03-05T07:00:00Z","status":"booked"},
                {"id":"b3","providerId":"east/../x","worker":"Нуриза","startAt":"2025-03-06T07:00:00Z","status":"pendingApproval"}]})";

// Maps a table value to its store call, so one test body can drive all four changes. Removal
// leaves the switch and is handled by the final return, which gives every path a return value.
QCoro::Task<std::optional<CallError>> run(AppStore& store, BranchChange change, QString id)
{
    switch (change) {
    case BranchChange::hide: return store.staffOps().hideBranch(id);
    case BranchChange::publish: return store.staffOps().publishBranch(id);
    case BranchChange::restore: return store.staffOps().restoreBranch(id);
    case BranchChange::remove: break;
    }
    return store.staffOps().deleteBranch(id);
}

// Keeps the list's order, so comparing the result checks the order of the bookings as well as
// which ones are there.
QStringList idsOf(const QList<Booking>& list)
{
    QStringList out;
    for (const Booking& b : list)
        out << b.id;
    return out;
}

} // namespace

// QtTest stores table cells as QVariant, so both column types must be known to the meta-type
// system. The macro has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(BranchChange)
Q_DECLARE_METATYPE(std::optional<CallError>)

class TestScheduleStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs this with branchActions by the _data suffix and runs that test once for each
    // row.
    void branchActions_data()
    {
        QTest::addColumn<BranchChange>("change");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<std::optional<CallError>>("result");
        // The id east/../x as a single segment: each slash becomes %2F and the dots stay as they
        // are.
        const QByteArray base = "/v2/branches/east%2F..%2Fx";
        // An empty optional means the change succeeded; the rows below expect it for a 204 as well
        // as for a 200 with an empty object.
        const std::optional<CallError> done;
        QTest::addRow("hide") << BranchChange::hide << QByteArray("POST") << base + "/hide" << QByteArray("{}")
                              << QByteArray("204") << done;
        QTest::addRow("publish") << BranchChange::publish << QByteArray("POST") << base + "/publish" << QByteArray("{}")
                                 << QByteArray("200 {}") << done;
        QTest::addRow("restore") << BranchChange::restore << QByteArray("POST") << base + "/restore"
                                 << QByteArray("{}") << QByteArray("204") << done;
        QTest::addRow("delete") << BranchChange::remove << QByteArray("DELETE") << base
                                << QByteArray(R"({"confirm":true})") << QByteArray("204") << done;
        // The error text in the reply's body becomes the code of the refusal.
        QTest::addRow("refused with a code")
            << BranchChange::remove << QByteArray("DELETE") << base << QByteArray(R"({"confirm":true})")
            << QByteArray(R"(409 {"error":"branch_has_history"})")
            << std::optional(CallError::refusal(u"branch_has_history"_s));
        // A 403 whose body names no error is still a refusal, only with an empty code, and must
        // not turn into a connection failure.
        QTest::addRow("refused without a code") << BranchChange::hide << QByteArray("POST") << base + "/hide"
                                                << QByteArray("{}") << QByteArray("403 {}")
                                                << std::optional(CallError::refusal(std::nullopt));
        // A 500 with a page instead of JSON gives the same result as a dropped connection in the
        // next row.
        QTest::addRow("an error page is no answer") << BranchChange::publish << QByteArray("POST")
                                                    << base + "/publish" << QByteArray("{}") << QByteArray("html 500")
                                                    << std::optional(CallError::noConnection());
        QTest::addRow("no connection") << BranchChange::restore << QByteArray("POST") << base + "/restore"
                                       << QByteArray("{}") << QByteArray("drop")
                                       << std::optional(CallError::noConnection());
    }
    void branchActions()
    {
        QFETCH(BranchChange, change);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, reply);
        QFETCH(std::optional<CallError>, result);
        StoreFixture f;
        f.state = obj(network);
        QVERIFY(f.load());
        f.signIn();
        f.answer(method, path, reply);
        // Counted after the sign-in and before the change, because loading and signing in may
        // already have asked for the state. Taken any later, the count could include the pass the
        // last check looks for.
        const int passes = int(f.sent("GET", "/state").size());
        // The id goes in raw; the encoding expected in the path has to come from the store's side.
        QCOMPARE(testutil::await(run(*f.store, change, u"east/../x"_s)), result);
        const QList<RecordedRequest> sent = f.sent(method, path);
        QVERIFY(!sent.isEmpty());
        // Compared as parsed JSON, so spacing and key order in the body do not matter.
        QCOMPARE(sent.last().json, testutil::json(body));
        // A synchronisation follows the change, accepted, refused or not answered.
        QVERIFY(int(f.sent("GET", "/state").size()) > passes);
    }

    void branchActionsNeedTheRight()
    {
        StoreFixture f;
        f.state = obj(network);
        f.me = obj(R"({"salonRole":"master","providerId":"p1"})");
        QVERIFY(f.load());
        f.signIn(R"({"phone":"0700000002","salonRole":"master","providerId":"p1"})");
        // Drops what the sign-in sent, so the checks below see only requests caused by the four
        // attempts.
        f.server.clearRequests();
        // No answer is set up for these calls. The forbidden code together with the empty request
        // lists shows that the refusal is made before anything is sent.
        for (BranchChange change : {BranchChange::hide, BranchChange::publish, BranchChange::restore, BranchChange::remove})
            QCOMPARE(testutil::await(run(*f.store, change, u"p1"_s)), std::optional(CallError::refusal(u"forbidden"_s)));
        QVERIFY(f.server.requestsTo("POST", "/v2/branches/p1/hide").isEmpty());
        QVERIFY(f.server.requestsTo("DELETE", "/v2/branches/p1").isEmpty());
    }

    void emptyIdSendsNothing()
    {
        StoreFixture f;
        f.state = obj(network);
        QVERIFY(f.load());
        f.signIn();
        f.server.clearRequests();
        // An empty id ends as a connection failure, not as a refusal with a code.
        QCOMPARE(testutil::await(f.store->staffOps().hideBranch(QString())), std::optional(CallError::noConnection()));
        // Other requests may still go out, so only paths under the branches are ruled out, and a
        // failure prints the offending path.
        for (const RecordedRequest& r : f.server.requests())
            QVERIFY2(!r.path.startsWith(u"/v2/branches"_s), qPrintable(r.path));
    }

    // The branch exists once the server took it, whether or not its reply names it.
    void openedBranchWithoutAnIdIsOpened_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // The id ownSalon must have afterwards: p1 stays chosen unless the reply carries a text
        // id.
        QTest::addColumn<QString>("chosen");
        QTest::addRow("no body") << QByteArray("204") << "p1";
        QTest::addRow("no id") << QByteArray(R"(200 {"name":"Юг"})") << "p1";
        // A number is not converted to text, so 7 chooses nothing and p1 stays.
        QTest::addRow("an id that is not text") << QByteArray(R"(200 {"id":7})") << "p1";
        // Names a branch already in the loaded state, so the store can find it once it is chosen.
        QTest::addRow("the new place") << QByteArray(R"(200 {"id":"east/../x"})") << "east/../x";
    }
    void openedBranchWithoutAnIdIsOpened()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, chosen);
        StoreFixture f;
        f.state = obj(network);
        QVERIFY(f.load());
        f.signIn();
        f.answer("POST", "/me/branches", reply);
        QCOMPARE(testutil::await(f.store->staffOps().openBranch(u"Юг"_s)), std::nullopt);
        QCOMPARE(f.store->ownSalon()->id, chosen);
    }

    // Without the bookings right a user sees the visits made with him, and none without a staff
    // record, also through the network's requests.
    void bookingsRight_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QByteArray>("permissions");
        QTest::addColumn<QByteArray>("phone");
        QTest::addColumn<QStringList>("bookings");
        QTest::addColumn<QStringList>("requests");
        QTest::addRow("director") << QByteArray("director") << QByteArray("null") << QByteArray("0555123456")
                                  << QStringList{u"b1"_s, u"b2"_s} << QStringList{u"b3"_s};
        // The phone matches the staff record of the worker on b1, so b1 is shown and b2, made with
        // someone else, is not.
        QTest::addRow("master on the staff") << QByteArray("master") << QByteArray("null") << QByteArray("0700000002")
                                             << QStringList{u"b1"_s} << QStringList{};
        QTest::addRow("master without a staff record") << QByteArray("master") << QByteArray("null")
                                                       << QByteArray("0700000009") << QStringList{} << QStringList{};
        // An explicit false outweighs the director's role, and since this phone has no staff
        // record, no visits of his own remain either.
        QTest::addRow("director without the right") << QByteArray("director") << QByteArray(R"({"bookings":false})")
                                                    << QByteArray("0555123456") << QStringList{} << QStringList{};
        // An explicit true opens both visits of p1 without a staff record, but b3 at the other
        // branch still does not appear among the requests.
        QTest::addRow("master with the right") << QByteArray("master") << QByteArray(R"({"bookings":true})")
                                               << QByteArray("0700000009") << QStringList{u"b1"_s, u"b2"_s}
                                               << QStringList{};
    }
    void bookingsRight()
    {
        QFETCH(QByteArray, role);
        QFETCH(QByteArray, permissions);
        QFETCH(QByteArray, phone);
        QFETCH(QStringList, bookings);
        QFETCH(QStringList, requests);
        StoreFixture f;
        f.state = obj(network);
        QVERIFY(f.load());
        // The permissions cell is pasted in as raw JSON without quotes, so it can be null or an
        // object.
        f.me = obj(R"({"salonRole":")" + role + R"(","providerId":"p1","permissions":)" + permissions + "}");
        // The temporary byte array lives until the end of this statement, which keeps the pointer
        // valid during the call.
        f.signIn(QByteArray(R"({"phone":")" + phone + R"(","salonRole":")" + role + R"(","providerId":"p1"})").constData());
        QCOMPARE(idsOf(f.store->salonBookings()), bookings);
        QCOMPARE(idsOf(f.store->pendingRequests()), requests);
    }

    // A client's record counts the spellings of one number together, and never another number.
    void clientRecordsByDigits()
    {
        StoreFixture f;
        QJsonObject state = obj(network);
        QJsonArray bookings;
        // Every booking gets the same branch and start time, so only the phone and the status can
        // make the counts differ.
        const auto add = [&](const char* id, const char* phone, const char* status) {
            bookings.append(QJsonObject{{u"id"_s, QString::fromLatin1(id)}, {u"providerId"_s, u"p1"_s},
                                        {u"clientPhone"_s, QString::fromLatin1(phone)},
                                        {u"startAt"_s, u"2025-03-01T06:00:00Z"_s}, {u"status"_s, QString::fromLatin1(status)}});
        };
        // The first three are one number written with a leading 0, with the country code and with
        // neither. Each has a different status, so the record below must total 3 with one of each.
        add("a", "0555 123 456", "completed");
        add("b", "+996 555 123-456", "noShow");
        add("c", "555123456", "canceled");
        add("d", "555123", "completed");        // fewer digits: another client
        add("e", "0555123", "completed");       // the same digits after a 0: another one again
        add("f", "+7 999 123 45 67 89 01 23 45", "completed"); // too long to pack
        add("g", "7999123456789012345", "completed");
        state.insert(u"bookings"_s, bookings);
        f.state = state;
        QVERIFY(f.load());
        f.signIn();
        // Asked in a fourth spelling, the country code without a plus, which no booking uses.
        const ClientHistory one = f.store->clientHistory(u"996555123456"_s, u"p1"_s);
        QCOMPARE(one.total, 3);
        QCOMPARE(one.completed, 1);
        QCOMPARE(one.noShows, 1);
        QCOMPARE(one.canceled, 1);
        // Matches only d: the dash is ignored, but e, with its leading 0, stays a separate client,
        // as the next line checks from the other side.
        QCOMPARE(f.store->clientHistory(u"555-123"_s, u"p1"_s).total, 1);
        QCOMPARE(f.store->clientHistory(u"0555123"_s, u"p1"_s).total, 1);
        // Both long spellings reduce to the same 19 digits as this one, so f and g count together.
        QCOMPARE(f.store->clientHistory(u"7 999 123 456 789 012 345"_s, u"p1"_s).total, 2);
        // Text without digits matches nobody and gives an empty record.
        QCOMPARE(f.store->clientHistory(u"no digits"_s, u"p1"_s), ClientHistory{});
        // The other branch of the network counts; the record follows a new state.
        QCOMPARE(f.store->clientHistory(u"0555123456"_s, u"east/../x"_s).total, 3);
        // Removes a, leaving b and c for the expected 2. The state holds its own copy of the
        // array, so the changed one must be inserted again before it is served.
        bookings.removeAt(0);
        state.insert(u"bookings"_s, bookings);
        f.serve(testutil::text(state).toUtf8().constData());
        QCOMPARE(f.store->clientHistory(u"0555123456"_s, u"p1"_s).total, 2);
    }

    void onlyTheClockKeepsTheGeneration()
    {
        StoreFixture f;
        f.state = obj(network);
        QVERIFY(f.load());
        f.signIn();
        const quint64 before = f.store->generation();
        // Keeps the address of the list, not a copy, so the later comparison can tell whether the
        // same list object is handed out again.
        const QList<Booking>* list = &f.store->salonBookings();
        // Synchronises with an unchanged state, so neither the generation nor the list may be
        // replaced.
        f.sync();
        QCOMPARE(f.store->generation(), before);
        QCOMPARE(&f.store->salonBookings(), list);
        // The opposite case: a real change in the data must move the generation and empty the
        // derived list, or screens would keep showing old visits.
        QJsonObject changed = obj(network);
        changed.insert(u"bookings"_s, QJsonArray{});
        f.state = changed;
        f.sync();
        QVERIFY(f.store->generation() != before);
        QVERIFY(f.store->salonBookings().isEmpty());
    }
};

// Runs with a core application and no GUI, so the tests here cannot create widgets. The moc
// include below is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestScheduleStore)
#include "test_schedule_store.moc"

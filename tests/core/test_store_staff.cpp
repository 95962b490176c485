/*
 * Tests the staff, catalogue and payroll operations of the store against a fake server, mostly
 * over one shared state of two networked places and a separate one. A typical test puts that state
 * into the fixture, loads it, signs in through signInAs(), registers replies and then compares
 * both the awaited result and the recorded requests. The order matters: the state has to be in
 * place before load(), and clearRequests() comes after the sign-in where a test demands that
 * nothing at all is sent. The payroll tests also check the computed lines and sums, which need no
 * request of their own.
 */
#include "core/app_store.h"
#include "core/ops_catalogue.h"
#include "core/ops_payroll.h"
#include "core/ops_staff.h"
#include "core/store_keys.h"

#include "store_fixture.h"
#include "support/test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::json;
using testutil::obj;

namespace {

// Now is 2025-03-05 10:00 local. p1 and p2 form a network; p1 prices s1 at 1200 instead of 1000.
const char* const staffState = R"({
  "services": [{"id": "s1", "title": "Стрижка", "price": 1000},
               {"id": "s2", "title": "Укладка", "price": 500},
               {"id": "s3", "title": "Маникюр", "price": 700},
               {"id": "s4", "title": "Стрижка", "price": 900},
               {"id": "s5", "title": "Чистка", "price": 3000, "industry": "dental"}],
  "providers": [{"id": "p1", "name": "A", "networkId": "n1", "serviceIds": ["s1", "s2"], "priceOverrides": {"s1": 1200}},
                {"id": "p2", "name": "B", "networkId": "n1"},
                {"id": "p3", "name": "Solo", "serviceIds": ["s1"]}],
  "workers": [{"id": "w1", "name": "Анна", "phone": "0555123456", "providerId": "p1", "payPercent": 40, "payFixed": 0},
              {"id": "w2", "name": "Олег", "providerId": "p1", "payPercent": 50, "payFixed": 1000}],
  "bookings": [
    {"id": "b1", "providerId": "p1", "serviceIds": ["s2"], "startAt": "2025-03-02T05:00:00Z", "status": "completed", "worker": "Анна", "paidAmount": 199},
    {"id": "b2", "providerId": "p1", "serviceIds": ["s2"], "startAt": "2025-03-03T05:00:00Z", "status": "completed", "worker": "w2", "paidAmount": 3000},
    {"id": "b3", "providerId": "p1", "serviceIds": ["s2"], "startAt": "2025-03-04T05:00:00Z", "status": "completed", "worker": "Олег", "paidAmount": 1000},
    {"id": "b4", "providerId": "p1", "serviceIds": ["s2"], "startAt": "2025-02-28T20:00:00Z", "status": "completed", "worker": "Анна", "paidAmount": 5000},
    {"id": "b5", "providerId": "p1", "serviceIds": ["s2"], "startAt": "2025-03-04T05:00:00Z", "status": "canceled", "worker": "Анна", "paidAmount": 5000}],
  "payrolls": [{"id": "pay1", "providerId": "p1", "workerId": "w2", "period": "2025-03", "payout": 100},
               {"id": "pay2", "providerId": "p1", "workerId": "w2", "period": "2025-03", "payout": 200},
               {"id": "pay3", "providerId": "p2", "workerId": "w1", "period": "2025-03", "payout": 300}]
})";

// Operations that return an optional error code give no value on success, shown here as "-" so
// that a table column can hold it.
QString orDash(const std::optional<QString>& s)
{
    return s.value_or(u"-"_s);
}

// Signs in a user of p1 whose phone is that of w1, which is how the payroll tests get an own line
// for Анна. The permissions are JSON text pasted in as they are: "null" sets none, an object
// switches single rights on or off. They go into f.me alone, while role and place stand in both
// objects and must agree.
void signInAs(StoreFixture& f, const char* role, const QByteArray& permissions = "null")
{
    f.me = obj(QByteArray(R"({"salonRole":")") + role + R"(","providerId":"p1","permissions":)" + permissions + "}");
    // The outer QByteArray joins the pieces into one array, which lives until signIn() has
    // returned, so the pointer stays valid during the call.
    f.signIn(QByteArray(QByteArray(R"({"phone":"0555123456","salonRole":")") + role + R"(","providerId":"p1"})")
                 .constData());
}

} // namespace

class TestStoreStaff : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void staffOperations_data()
    {
        // QtTest stores a plain string literal streamed into a row as a QString. Cells of a
        // QByteArray column therefore need the explicit QByteArray, or the types would not match.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result");
        QTest::addRow("accepted") << QByteArray("201 {}") << "-";
        QTest::addRow("refused") << QByteArray(R"(409 {"error":"phone_taken"})") << "phone_taken";
        // These operations answer "error" when the server names no code, and "offline" when there
        // is no usable answer.
        QTest::addRow("refused without a code") << QByteArray("400 {}") << "error";
        QTest::addRow("html error page") << QByteArray("html 502") << "offline";
        QTest::addRow("no connection") << QByteArray("drop") << "offline";
    }

    void staffOperations()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        StoreFixture f;
        f.state = obj(staffState);
        QVERIFY(f.load());
        signInAs(f, "director");
        // One reply serves all the operations of the row, so each must translate it in the same
        // way.
        f.answer("POST", "/workers", reply);
        // The id w/2 has a slash that must be escaped as %2F, or it would split the path into
        // another segment.
        f.answer("DELETE", "/workers/w%2F2", reply);
        f.answer("PATCH", "/workers/w2", reply);
        // Without a place argument the worker goes to the user's own p1. The experience is sent as
        // 0 although the caller never gives it.
        QCOMPARE(orDash(testutil::await(f.store->staffOps().addStaff(u"Нургуль"_s, u"+996 700 1"_s, {u"Стрижка"_s}))), result);
        QCOMPARE(f.sent("POST", "/workers").first().json,
                 json(R"({"name":"Нургуль","phone":"+996 700 1","services":["Стрижка"],"experience":0,"providerId":"p1"})"));
        // A place passed explicitly wins over the user's own. last() picks this request, since the
        // one above went to the same path.
        QCOMPARE(orDash(testutil::await(f.store->staffOps().addStaff(u"A"_s, u"1"_s, {}, f.store->salonById(u"p2"_s)))), result);
        QCOMPARE(f.sent("POST", "/workers").last().json.toObject().value("providerId"_L1), QJsonValue(u"p2"_s));
        QCOMPARE(orDash(testutil::await(f.store->staffOps().deleteWorker(u"w/2"_s))), result);
        QCOMPARE(orDash(testutil::await(f.store->staffOps().moveWorker(u"w2"_s, u"p2"_s))), result);
        QCOMPARE(f.sent("PATCH", "/workers/w2").first().json, json(R"({"providerId":"p2"})"));
        // Saving photos returns a plain bool, so the refusals and the lost connection all come out
        // as false here.
        QCOMPARE(testutil::await(f.store->staffOps().saveWorkerPhotos(u"w2"_s, {u"a.jpg"_s})), result == u"-");
        QCOMPARE(f.sent("PATCH", "/workers/w2").last().json, json(R"({"photos":["a.jpg"]})"));
    }

    void setWorkerRoleChangesTheCachedWorker()
    {
        StoreFixture f;
        f.state = obj(staffState);
        QVERIFY(f.load());
        signInAs(f, "director");
        // The first PATCH is refused and later ones are accepted, so one test sees both effects on
        // the cache.
        f.server.on("PATCH", "/workers/w2").reply(FakeReply::json(400, obj("{}"))).always(FakeReply::empty(204));
        const int passes = f.sent("GET", "/state").size();
        QVERIFY(!testutil::await(f.store->staffOps().setWorkerRole(u"w2"_s, SalonRole::admin)));
        // The state gives w2 no role, which reads as master; the refused change must leave that
        // untouched.
        QCOMPARE(f.store->workerNamed(u"w2"_s)->salonRole, SalonRole::master);
        QVERIFY(testutil::await(f.store->staffOps().setWorkerRole(u"w2"_s, SalonRole::admin)));
        // The new role has to be written into the cached worker by the operation itself, because
        // no fetch follows that could bring it.
        QCOMPARE(f.store->workerNamed(u"w2"_s)->salonRole, SalonRole::admin);
        QCOMPARE(f.sent("PATCH", "/workers/w2").last().json, json(R"({"salonRole":"admin"})"));
        QCOMPARE(f.sent("GET", "/state").size(), passes); // no synchronisation
    }

    // Without the right nothing is sent and the refusal value comes back.
    void operationsCheckTheirRight()
    {
        StoreFixture f;
        f.state = obj(staffState);
        QVERIFY(f.load());
        // A director would normally hold these rights, so each one is switched off by name.
        signInAs(f, "director", R"({"team":false,"services":false,"page":false,"payroll":false})");
        // Drops what loading and signing in sent, so that the final count of 0 speaks for the
        // operations alone.
        f.server.clearRequests();
        QCOMPARE(orDash(testutil::await(f.store->staffOps().addStaff(u"A"_s, u"1"_s, {}))), u"forbidden"_s);
        QCOMPARE(orDash(testutil::await(f.store->staffOps().deleteWorker(u"w2"_s))), u"forbidden"_s);
        QCOMPARE(orDash(testutil::await(f.store->staffOps().moveWorker(u"w2"_s, u"p2"_s))), u"forbidden"_s);
        QVERIFY(!testutil::await(f.store->staffOps().setWorkerRole(u"w2"_s, SalonRole::admin)));
        QVERIFY(!testutil::await(f.store->staffOps().saveWorkerPhotos(u"w2"_s, {})));
        QVERIFY(!testutil::await(f.store->catalogueOps().setSalonServices({})));
        ServiceDraft draft;
        draft.title = u"X"_s;
        QVERIFY(!testutil::await(f.store->catalogueOps().saveSalonService(draft)));
        QVERIFY(!testutil::await(f.store->catalogueOps().saveSalonProfile(u"p1"_s, obj(R"({"name":"X"})"))));
        // Even without the payroll right the list is not empty: the user's phone matches w1, so
        // his own line remains and first() has something to return.
        const PayrollLine line = f.store->payrollLines(QDate(2025, 3, 1)).first();
        QCOMPARE(orDash(testutil::await(f.store->payrollOps().pay(line, QDate(2025, 3, 1), PayoutInput{}))), u"forbidden"_s);
        QVERIFY(!testutil::await(f.store->payrollOps().cancelPayout(u"pay1"_s)));
        QCOMPARE(f.server.count(), 0);
    }

    void withoutAnOwnPlaceNothingIsSent()
    {
        // The fixture keeps its own state here instead of staffState. The user still names p1, but
        // the operations need that place among the loaded ones, so even a save addressed to p1
        // returns false.
        StoreFixture f;
        QVERIFY(f.load());
        signInAs(f, "director");
        f.server.clearRequests();
        QVERIFY(!testutil::await(f.store->catalogueOps().setSalonServices({})));
        QVERIFY(!testutil::await(f.store->catalogueOps().saveSalonProfile(u"p1"_s, obj(R"({"name":"X"})"))));
        QVERIFY(f.store->payrollLines(QDate(2025, 3, 1)).isEmpty());
        QCOMPARE(f.server.count(), 0);
    }

    void servicesOfThePlace()
    {
        StoreFixture f;
        f.state = obj(staffState);
        QVERIFY(f.load());
        signInAs(f, "director");
        // s4 shares a title with s1, which the place offers; s5 is of another industry.
        QStringList ids;
        for (const Service& s : f.store->catalogServicesNotInSalon())
            ids << s.id;
        QCOMPARE(ids, QStringList{u"s3"_s});

        f.answer("PATCH", "/salons/p1", "200 {}");
        // mid(1, 2) takes s2 and s3. The list sent replaces the old one as a whole: s1 was offered
        // before and disappears because it is not among the two.
        QVERIFY(testutil::await(f.store->catalogueOps().setSalonServices(f.store->services().mid(1, 2))));
        QCOMPARE(f.sent("PATCH", "/salons/p1").first().json, json(R"({"serviceIds":["s2","s3"]})"));
        // The profile object is passed on unchanged. The null for a day has to survive, since
        // leaving the key out would be a different request.
        QVERIFY(testutil::await(f.store->catalogueOps().saveSalonProfile(u"p1"_s, obj(R"({"schedule":{"mon":null}})"))));
        QCOMPARE(f.sent("PATCH", "/salons/p1").last().json, json(R"({"schedule":{"mon":null}})"));
    }

    // The page is saved to the place the editor was opened for, whichever branch is chosen now;
    // a place that is not the user's (any more) gets nothing.
    void profileSavedToTheNamedPlace_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("chosen"); // the branch chosen before saving; "" for none
        QTest::addColumn<bool>("saved");
        QTest::addRow("own place") << u"p1"_s << QString() << true;
        // Here the chosen branch and the target differ, so a save that went by the current choice
        // would reach p2 and fail the row.
        QTest::addRow("own place, another branch chosen since") << u"p1"_s << u"p2"_s << true;
        QTest::addRow("a branch, the home chosen") << u"p2"_s << QString() << true;
        // p9 does not occur in the state at all, and the last row has an empty id; both must stop
        // before a request is made.
        QTest::addRow("a place of someone else") << u"p9"_s << QString() << false;
        QTest::addRow("no place named") << QString() << QString() << false;
    }
    void profileSavedToTheNamedPlace()
    {
        QFETCH(QString, target);
        QFETCH(QString, chosen);
        QFETCH(bool, saved);
        StoreFixture f;
        f.state = obj(staffState);
        QVERIFY(f.load());
        signInAs(f, "director");
        // Switching needs the place itself, not its id, so a chosen id must exist in the state for
        // the dereference to be valid.
        if (!chosen.isEmpty())
            f.store->switchBranch(*f.store->salonById(chosen));
        f.answer("PATCH", "/salons/" + target.toUtf8(), "200 {}");
        f.server.clearRequests();
        QCOMPARE(testutil::await(f.store->catalogueOps().saveSalonProfile(target, obj(R"({"name":"X"})"))), saved);
        QCOMPARE(f.sent("PATCH", "/salons/" + target.toUtf8()).size(), saved ? 1 : 0);
        // A request to some other place would escape the check of the target path, so the total is
        // checked too.
        if (!saved)
            QCOMPARE(f.server.count(), 0);
    }

    void saveSalonService_data()
    {
        QTest::addColumn<QString>("own"); // the chosen branch
        QTest::addColumn<QString>("id");  // "-" for a new service
        QTest::addColumn<QByteArray>("serviceRequest");
        QTest::addColumn<QByteArray>("serviceBody");
        QTest::addColumn<QByteArray>("overrides"); // "" when none are sent
        // A new service carries the place that creates it and takes the draft's price directly. No
        // override is sent, although p1 is in a network.
        QTest::addRow("new service") << "p1" << "-" << QByteArray("POST /services")
                                     << QByteArray(R"({"title":"Зал","duration":90,"price":800,"hourly":true,"minMinutes":60,"providerId":"p1"})")
                                     << QByteArray();
        // p3 has no network, so nobody shares the price of s1 and the draft's 800 replaces it in
        // the service itself.
        QTest::addRow("outside a network") << "p3" << "s1" << QByteArray("PATCH /services/s1")
                                           << QByteArray(R"({"title":"Зал","duration":90,"price":800,"hourly":true,"minMinutes":60})")
                                           << QByteArray();
        // The price of s2 is shared with p2, so the service keeps 500 and the draft's 800 becomes
        // an override of p1. The overrides go out as a whole map: the existing 1200 for s1 must be
        // in it, or saving s2 would lose it.
        QTest::addRow("in a network: shared price kept, overrides sent")
            << "p1" << "s2" << QByteArray("PATCH /services/s2")
            << QByteArray(R"({"title":"Зал","duration":90,"price":500,"hourly":true,"minMinutes":60})")
            << QByteArray(R"({"priceOverrides":{"s1":1200,"s2":800}})");
        // For s9 there is no shared price to keep, so 800 goes both into the service and into the
        // overrides.
        QTest::addRow("in a network, unknown to the catalogue")
            << "p1" << "s9" << QByteArray("PATCH /services/s9")
            << QByteArray(R"({"title":"Зал","duration":90,"price":800,"hourly":true,"minMinutes":60})")
            << QByteArray(R"({"priceOverrides":{"s1":1200,"s9":800}})");
    }

    void saveSalonService()
    {
        QFETCH(QString, own);
        QFETCH(QString, id);
        QFETCH(QByteArray, serviceRequest);
        QFETCH(QByteArray, serviceBody);
        QFETCH(QByteArray, overrides);
        StoreFixture f;
        f.state = obj(staffState);
        // signInAs() is fixed to p1, so the user of p3 is built by hand, with the same role and
        // place in f.me and in the sign-in.
        if (own == u"p3")
            f.me = obj(R"({"salonRole":"director","providerId":"p3"})");
        QVERIFY(f.load());
        if (own == u"p3")
            f.signIn(R"({"phone":"0555123456","salonRole":"director","providerId":"p3"})");
        else
            signInAs(f, "director");
        // The column holds method and path in one cell, such as "PATCH /services/s2", split here
        // at the space.
        const QList<QByteArray> parts = serviceRequest.split(' ');
        f.answer(parts.at(0), parts.at(1), "200 {}");
        // Registered for every row, including those that expect no overrides; the check below then
        // rests on what was sent, not on a missing reply.
        f.answer("PATCH", "/salons/p1", "200 {}");
        ServiceDraft draft;
        // A draft whose id is left unset means a new service and leads to POST.
        if (id != u"-")
            draft.id = id;
        draft.title = u"Зал"_s;
        draft.duration = 90;
        draft.price = 800;
        // The rental keys win over the fields.
        draft.rental = obj(R"({"hourly":true,"minMinutes":60})");
        QVERIFY(testutil::await(f.store->catalogueOps().saveSalonService(draft)));
        QCOMPARE(f.sent(parts.at(0), parts.at(1)).first().json, json(serviceBody));
        const QList<RecordedRequest> salon = f.sent("PATCH", "/salons/p1");
        QCOMPARE(salon.isEmpty(), overrides.isEmpty());
        if (!overrides.isEmpty())
            QCOMPARE(salon.first().json, json(overrides));
    }

    // Saving in a network takes two requests, the service first and the overrides second. If the
    // second is refused the call returns false, but the first has already taken effect and is not
    // sent again. A caller must not read false as "nothing changed".
    void serviceSavedButOverridesRefused()
    {
        StoreFixture f;
        f.state = obj(staffState);
        QVERIFY(f.load());
        signInAs(f, "director");
        f.answer("PATCH", "/services/s2", "200 {}");
        f.answer("PATCH", "/salons/p1", R"(400 {"error":"bad"})");
        ServiceDraft draft;
        draft.id = u"s2"_s;
        draft.title = u"Укладка"_s;
        draft.price = 650;
        QVERIFY(!testutil::await(f.store->catalogueOps().saveSalonService(draft)));
        QCOMPARE(f.sent("PATCH", "/services/s2").size(), 1);
    }

    // The period is the key under which payouts are stored, so its form has to be stable. The day
    // is dropped, and the year is padded to four digits: 987 becomes "0987".
    void payrollPeriod()
    {
        QCOMPARE(AppStore::payrollPeriod(QDate(2025, 3, 5)), u"2025-03"_s);
        QCOMPARE(AppStore::payrollPeriod(QDate(987, 12, 1)), u"0987-12"_s);
    }

    void payrollLines()
    {
        StoreFixture f;
        f.state = obj(staffState);
        QVERIFY(f.load());
        signInAs(f, "director");
        // The day within the month makes no difference: the 20th gives the same March as the 1st
        // in other tests.
        const QList<PayrollLine> lines = f.store->payrollLines(QDate(2025, 3, 20));
        QCOMPARE(lines.size(), 2);
        // Анна first: 199 and the visit of 1 March at 02:00 local (28 February in UTC); the
        // canceled one does not count. Then Олег: 3000 (named by id) + 1000.
        QCOMPARE(lines.at(0).worker.id, u"w1"_s);
        QCOMPARE(lines.at(0).revenue, qint64(5199));
        // 40 * 5199 / 100 is 2079.6, and integer division drops the fraction to 2079. Анна's fixed
        // part is 0, so nothing is added.
        QCOMPARE(lines.at(0).due, qint64(40 * 5199 / 100));
        QVERIFY(!lines.at(0).payroll);                      // pay3 is another place's
        QCOMPARE(lines.at(1).worker.id, u"w2"_s);
        QCOMPARE(lines.at(1).revenue, qint64(4000));
        // Half of 4000 plus the fixed 1000 gives 3000.
        QCOMPARE(lines.at(1).due, qint64(50 * 4000 / 100 + 1000));
        QCOMPARE(lines.at(1).bookings.first().id, u"b3"_s); // newest first
        // pay1 and pay2 both match w2 and the period; the order of the state decides, not the
        // higher payout.
        QCOMPARE(lines.at(1).payroll->id, u"pay1"_s);      // the first saved one
        // The other side of the month boundary: b4 is dated 28 February in UTC but belongs to
        // March locally, so February has no revenue. Counting by the UTC date would give 5000
        // here.
        const QList<PayrollLine> feb = f.store->payrollLines(QDate(2025, 2, 1));
        QCOMPARE(feb.first().revenue, qint64(0));
    }

    // A master limited to his own bookings, and anyone without the payroll right, sees only his
    // own line: nobody else's pay.
    void ownLineOnly_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QByteArray>("permissions");
        QTest::addRow("limited master") << QByteArray("master") << QByteArray("null");
        // The right to the booking book does not open the pay of others.
        QTest::addRow("master with the booking book") << QByteArray("master") << QByteArray(R"({"bookings":true})");
        QTest::addRow("admin without the payroll right") << QByteArray("admin") << QByteArray(R"({"payroll":false})");
    }
    void ownLineOnly()
    {
        QFETCH(QByteArray, role);
        QFETCH(QByteArray, permissions);
        StoreFixture f;
        f.state = obj(staffState);
        QJsonArray bookings = f.state.value("bookings"_L1).toArray();
        // The shared bookings name Анна by her name; this one uses her id. Its amount of 1 makes
        // it visible in the sum: 5199 + 1 = 5200.
        bookings.append(obj(R"({"id":"b6","providerId":"p1","serviceIds":["s2"],"startAt":"2025-03-04T06:00:00Z","status":"completed","worker":"w1","paidAmount":1})"));
        f.state.insert(u"bookings"_s, bookings);
        QVERIFY(f.load());
        signInAs(f, role.constData(), permissions);
        const QList<PayrollLine> lines = f.store->payrollLines(QDate(2025, 3, 1));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().worker.id, u"w1"_s);
        QCOMPARE(lines.first().revenue, qint64(5200)); // the visit referred to by id counts
    }

    void payoutOf_data()
    {
        QTest::addColumn<qint64>("revenue");
        QTest::addColumn<qint64>("fixed");
        QTest::addColumn<int>("percent");
        QTest::addColumn<qint64>("bonus");
        QTest::addColumn<qint64>("penalty");
        QTest::addColumn<qint64>("payout");
        // 199 * 40 / 100 is 79.6, which is cut to 79 and not rounded to 80.
        QTest::addRow("fraction dropped") << qint64(199) << qint64(0) << 40 << qint64(0) << qint64(0) << qint64(79);
        // 500 fixed + 100 as 10 percent of 1000 + 50 bonus - 20 penalty = 630.
        QTest::addRow("all parts") << qint64(1000) << qint64(500) << 10 << qint64(50) << qint64(20) << qint64(630);
        // 50 - 1000 would be negative; a payout stops at 0, so a penalty never turns into a debt.
        QTest::addRow("penalty above the rest") << qint64(100) << qint64(0) << 50 << qint64(0) << qint64(1000) << qint64(0);
        QTest::addRow("clamped to 2^31") << qint64(0) << qint64(3000000000) << 0 << qint64(0) << qint64(0)
                                         << qint64(2147483648);
        // Multiplying the largest qint64 by 100, or adding two such values, overflows, which is
        // undefined for signed numbers. The parts therefore have to be bounded before they are
        // combined, not just the final sum.
        QTest::addRow("no overflow at the extremes") << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::max()
                                                     << 100 << std::numeric_limits<qint64>::max() << qint64(0)
                                                     << qint64(2147483648);
        QTest::addRow("huge penalty") << qint64(0) << qint64(0) << 0 << qint64(0) << std::numeric_limits<qint64>::max()
                                      << qint64(0);
    }

    void payoutOf()
    {
        QFETCH(qint64, revenue);
        QFETCH(qint64, fixed);
        QFETCH(int, percent);
        QFETCH(qint64, bonus);
        QFETCH(qint64, penalty);
        QFETCH(qint64, payout);
        PayoutInput input;
        input.fixed = fixed;
        input.percent = percent;
        input.bonus = bonus;
        input.penalty = penalty;
        QCOMPARE(AppStore::payoutOf(revenue, input), payout);
    }

    void pay_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<qint64>("fixed");
        QTest::addColumn<QByteArray>("termsReply");
        QTest::addColumn<QByteArray>("payReply");
        QTest::addColumn<bool>("syncFails");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("termRequests");
        QTest::addColumn<int>("payRequests");
        // 50 percent and 1000 fixed are the saved terms of w2, so there is nothing to change on
        // the worker. A row that differs in either value needs the PATCH first.
        QTest::addRow("same terms: the payout alone") << 50 << qint64(1000) << QByteArray("200 {}") << QByteArray("201 {}")
                                                     << false << "-" << 0 << 1;
        QTest::addRow("new terms first") << 60 << qint64(1000) << QByteArray("200 {}") << QByteArray("201 {}") << false
                                         << "-" << 1 << 1;
        // The terms are saved before the payout, and a failure there ends the operation. Otherwise
        // a payout could be recorded under terms the server had refused.
        QTest::addRow("new terms refused: no payout") << 60 << qint64(0) << QByteArray(R"(403 {"error":"no"})")
                                                      << QByteArray("201 {}") << false << "no" << 1 << 0;
        QTest::addRow("new terms unreachable") << 50 << qint64(0) << QByteArray("drop") << QByteArray("201 {}") << false
                                               << "offline" << 1 << 0;
        QTest::addRow("payout refused") << 50 << qint64(1000) << QByteArray("200 {}") << QByteArray("409 {}") << false
                                        << "error" << 0 << 1;
        // The payout is already stored when the state is fetched, so a failed fetch must not be
        // reported as an error: the user might pay a second time.
        QTest::addRow("recorded, the sync fails: still a success")
            << 50 << qint64(1000) << QByteArray("200 {}") << QByteArray("201 {}") << true << "-" << 0 << 1;
    }

    void pay()
    {
        QFETCH(int, percent);
        QFETCH(qint64, fixed);
        QFETCH(QByteArray, termsReply);
        QFETCH(QByteArray, payReply);
        QFETCH(bool, syncFails);
        QFETCH(QString, result);
        QFETCH(int, termRequests);
        QFETCH(int, payRequests);
        StoreFixture f;
        f.state = obj(staffState);
        QVERIFY(f.load());
        signInAs(f, "director");
        f.answer("PATCH", "/workers/w2", termsReply);
        f.answer("POST", "/payrolls", payReply);
        // Replaced only now, because load() and the sign-in above still need a working state.
        if (syncFails)
            f.server.on("GET", "/state").always(FakeReply::raw(500, "<html/>"));
        const QDate month(2025, 3, 20);
        // The lines follow the workers' order, so index 1 is Олег; the next check guards that
        // assumption.
        const PayrollLine line = f.store->payrollLines(month).at(1);
        QCOMPARE(line.worker.id, u"w2"_s);
        PayoutInput input;
        input.percent = percent;
        input.fixed = fixed;
        input.bonus = 100;
        input.penalty = 50;
        input.comment = u"март"_s;
        QCOMPARE(orDash(testutil::await(f.store->payrollOps().pay(line, month, input))), result);
        const QList<RecordedRequest> terms = f.sent("PATCH", "/workers/w2");
        // Qt may resend once after a dropped connection, so only presence counts here.
        QCOMPARE(terms.isEmpty(), termRequests == 0);
        // Both terms are sent even if one of them changed: with 60 percent, the unchanged fixed
        // 1000 goes along.
        if (termRequests)
            QCOMPARE(terms.first().json.toObject(),
                     (QJsonObject{{u"payPercent"_s, percent}, {u"payFixed"_s, QJsonValue(fixed)}}));
        const QList<RecordedRequest> payouts = f.sent("POST", "/payrolls");
        // An exact count works here because no row drops the connection on the payout itself.
        QCOMPARE(payouts.size(), payRequests);
        if (payRequests) {
            // Revenue and count come from b2 and b3, and the period from the month passed in.
            // createdAt is the fixture's clock in UTC: 10:00 local is 04:00Z.
            QJsonObject expected = obj(R"({"providerId":"p1","workerId":"w2","workerName":"Олег","period":"2025-03",
                                           "revenue":4000,"completedBookings":2,"bonus":100,"penalty":50,
                                           "comment":"март","createdAt":"2025-03-05T04:00:00.000Z"})");
            expected.insert(u"percent"_s, percent);
            expected.insert(u"fixed"_s, QJsonValue(fixed));
            // For the saved terms this is 1000 + 2000 + 100 - 50 = 3050; with 60 percent it is
            // 3450.
            expected.insert(u"payout"_s, QJsonValue(fixed + percent * 4000 / 100 + 100 - 50));
            QCOMPARE(payouts.first().json.toObject(), expected);
        }
    }

    void cancelPayout()
    {
        StoreFixture f;
        f.state = obj(staffState);
        QVERIFY(f.load());
        signInAs(f, "director");
        // The first deletion succeeds and a repeat finds nothing. The 404 is reported as a
        // failure, so cancelling twice is not treated as harmless success.
        f.server.on("DELETE", "/payrolls/pay1").reply(FakeReply::empty(204)).always(FakeReply::json(404, obj("{}")));
        QVERIFY(testutil::await(f.store->payrollOps().cancelPayout(u"pay1"_s)));
        QVERIFY(!testutil::await(f.store->payrollOps().cancelPayout(u"pay1"_s)));
    }
};

QTEST_GUILESS_MAIN(TestStoreStaff)
#include "test_store_staff.moc"

/*
 * Checks what the store lets a signed-in person see and do, depending on the role, permission map,
 * phone number and saved branch. The tests build a StoreFixture, load it, sign in against its fake
 * server and then query the store or await an operation. Order counts: the starting state is set
 * before load(), and the reply to an operation is registered before the operation runs. Operations
 * that return an optional string report success as no value, which the data tables write as "-".
 * No fixture is shared, so a saved choice or a recorded request cannot leak from one row into the
 * next.
 */
#include "core/app_store.h"
#include "core/ops_account.h"
#include "core/ops_staff.h"
#include "core/store_keys.h"

#include "store_fixture.h"
#include "support/test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::json;
using testutil::obj;

namespace {

// A network n1 of three places (the home place p1 is closed) and a place of its own, p4.
const char* const networkState = R"({
  "providers": [{"id": "p1", "name": "Home", "networkId": "n1", "closedAt": "2025-01-01T00:00:00Z"},
                {"id": "p2", "name": "Branch 2", "networkId": "n1", "solo": true},
                {"id": "p3", "name": "Branch 3", "networkId": "n1", "industry": "dental"},
                {"id": "p4", "name": "Elsewhere"}],
  "workers": [{"id": "w2", "name": "Бермет", "phone": "0700111222", "providerId": "p2"},
              {"id": "w3", "name": "Алина", "phone": "0700333444", "providerId": "p3"},
              {"id": "w4", "name": "Айбек", "phone": "0700555666", "providerId": "p4"}]
})";

// Keeps the order of the salons, so comparing the result with a list checks the order as well as
// the members.
QStringList ids(const QList<Salon>& salons)
{
    QStringList out;
    for (const Salon& s : salons)
        out << s.id;
    return out;
}

// Lets a plain QString column describe an optional result: no value becomes "-". An empty but
// present string stays empty and so still differs from "no value".
QString orDash(const std::optional<QString>& s)
{
    return s.value_or(u"-"_s);
}

// Gives f.me and the sign-in JSON the same role and the same home place p1, so the two sources
// agree. The permission map goes into f.me alone and the phone into the sign-in JSON alone. The
// permissions argument is raw JSON text, and its default "null" means that there is no map.
void signInAs(StoreFixture& f, const QByteArray& role, const QByteArray& permissions = "null",
              const QByteArray& phone = "0555123456")
{
    // An empty role has to become a bare JSON null, while "admin" gets its quotes here. Quoting
    // the empty role too would send an empty string instead of no role.
    const QByteArray roleJson = role.isEmpty() ? QByteArray("null") : '"' + role + '"';
    f.me = obj(R"({"salonRole":)" + roleJson + R"(,"providerId":"p1","permissions":)" + permissions + "}");
    // The temporary QByteArray lives until the end of the full expression, so the pointer from
    // constData() stays valid throughout the call.
    f.signIn(QByteArray(R"({"phone":")" + phone + R"(","salonRole":)" + roleJson + R"(,"providerId":"p1"})").constData());
}

} // namespace

class TestStoreRights : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows follow the order of precedence: without a role the answer is no, then an entry in
    // the map wins, and a name the map lacks falls back to what the role allows.
    void can_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QByteArray>("permissions");
        // A bare string literal streamed into a row is stored as a QString, which suits this
        // column. The QByteArray columns therefore need explicit QByteArray values, or QtTest
        // stops on a type mismatch.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        QTest::addRow("no role: never, whatever the map") << QByteArray() << QByteArray(R"({"team":true})") << "team"
                                                          << false;
        QTest::addRow("map says no to a director") << QByteArray("director") << QByteArray(R"({"clients":false})")
                                                   << "clients" << false;
        QTest::addRow("name absent: the director's role decides") << QByteArray("director")
                                                                  << QByteArray(R"({"clients":false})") << "team"
                                                                  << true;
        QTest::addRow("admin without a map") << QByteArray("admin") << QByteArray("null") << "payroll" << true;
        QTest::addRow("master: clients") << QByteArray("master") << QByteArray("null") << "clients" << true;
        QTest::addRow("master: reports") << QByteArray("master") << QByteArray("null") << "reports" << true;
        QTest::addRow("master: bookings") << QByteArray("master") << QByteArray("null") << "bookings" << false;
        QTest::addRow("master: team") << QByteArray("master") << QByteArray("null") << "team" << false;
        QTest::addRow("map allows a master") << QByteArray("master") << QByteArray(R"({"team":true})") << "team" << true;
    }

    void can()
    {
        QFETCH(QByteArray, role);
        QFETCH(QByteArray, permissions);
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        StoreFixture f;
        QVERIFY(f.load());
        signInAs(f, role, permissions);
        QCOMPARE(f.store->can(name), allowed);
    }

    // The number may be written in several ways on either side. "+996 555 12-34-56" has the digits
    // 996555123456 and the account has 0555123456; both end in 555123456, so a match is expected.
    // 0555123457 differs in its last digit and must not match.
    void myWorkerByPhoneDigits_data()
    {
        QTest::addColumn<QByteArray>("accountPhone");
        QTest::addColumn<QString>("workerPhone");
        QTest::addColumn<bool>("matches");
        QTest::addRow("plus and spaces") << QByteArray("0555123456") << "+996 555 12-34-56" << true;
        QTest::addRow("leading 0") << QByteArray("+996555123456") << "0555 123 456" << true;
        QTest::addRow("nine digits") << QByteArray("0555123456") << "555123456" << true;
        QTest::addRow("other number") << QByteArray("0555123456") << "0555123457" << false;
        // Two empty phones are equal as text, yet must not match; otherwise an account without a
        // phone would be taken for a worker without one.
        QTest::addRow("empty account phone") << QByteArray("") << "" << false;
    }

    void myWorkerByPhoneDigits()
    {
        QFETCH(QByteArray, accountPhone);
        QFETCH(QString, workerPhone);
        QFETCH(bool, matches);
        StoreFixture f;
        QJsonObject w{{u"id"_s, u"w1"_s}, {u"name"_s, u"Бермет"_s}, {u"phone"_s, workerPhone}, {u"providerId"_s, u"p1"_s}};
        f.state = obj(R"({"providers":[{"id":"p1","name":"A"}]})");
        // The worker is added to the state before load(), at p1, the same place that signInAs
        // gives the account, so the phone alone decides the result.
        f.state.insert(u"workers"_s, QJsonArray{w});
        QVERIFY(f.load());
        // "null" repeats the default because the phone is the argument after it.
        signInAs(f, "master", "null", accountPhone);
        QCOMPARE(f.store->myWorker().has_value(), matches);
        // A master without the bookings right is limited to his own visits, whether or not he is
        // on the staff (without a staff record, to none).
        QVERIFY(f.store->limitedToOwnBookings());
    }

    // p1 is closed, so it is missing from a director's branches, but it remains his own salon
    // until a valid branch is chosen. p4 has no networkId and cannot be chosen. An admin gets p1
    // alone, closed or not, and his saved choice of p2 has no effect.
    void networkBranches_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QString>("chosen"); // "-" for none
        QTest::addColumn<QStringList>("branches");
        QTest::addColumn<QString>("own");
        QTest::addRow("director, nothing chosen: the closed home place")
            << QByteArray("director") << "-" << QStringList{u"p2"_s, u"p3"_s} << "p1";
        QTest::addRow("director, chosen branch") << QByteArray("director") << "p3" << QStringList{u"p2"_s, u"p3"_s}
                                                 << "p3";
        QTest::addRow("director, choice outside the branches")
            << QByteArray("director") << "p4" << QStringList{u"p2"_s, u"p3"_s} << "p1";
        QTest::addRow("admin: the home place alone") << QByteArray("admin") << "p2" << QStringList{u"p1"_s} << "p1";
    }

    void networkBranches()
    {
        QFETCH(QByteArray, role);
        QFETCH(QString, chosen);
        QFETCH(QStringList, branches);
        QFETCH(QString, own);
        StoreFixture f;
        f.state = obj(networkState);
        // The choice goes into the preferences as if saved earlier. For "-" the key is left unset,
        // because storing the dash would test an unknown branch instead of no choice.
        QVERIFY(f.load([&](MemoryPrefs& p, FakeSecureStore&) {
            if (chosen != u"-")
                p.setText(Keys::branch, chosen);
        }));
        signInAs(f, role);
        QCOMPARE(ids(f.store->branches()), branches);
        QCOMPARE(f.store->ownSalon()->id, own);
        QStringList staff;
        for (const Worker& w : f.store->networkStaff())
            staff << w.id;
        QStringList expectedStaff;
        // Derives the staff from the branches: p2 gives w2 and p3 gives w3. p1 has no worker in
        // networkState, so it is skipped and the admin row expects an empty list. w4 belongs to p4
        // and must not appear in any row.
        for (const QString& b : branches) {
            if (b != u"p1")
                expectedStaff << u"w"_s + b.mid(1);
        }
        QCOMPARE(staff, expectedStaff);
    }

    // Walks one session from p1 to p2 to p3, checking that answers about the own place follow each
    // switch.
    void ownPlaceWords()
    {
        StoreFixture f;
        f.state = obj(networkState);
        QVERIFY(f.load());
        signInAs(f, "director");
        // p1 carries neither a solo flag nor an industry, so this line and the next check the
        // defaults: not solo, and "beauty".
        QVERIFY(!f.store->isSoloWorkspace());
        QCOMPARE(f.store->workIndustry().id, u"beauty"_s);
        f.store->switchBranch(*f.store->salonById(u"p2"_s));
        QVERIFY(f.store->isSoloWorkspace());
        QCOMPARE(f.store->salonStaff().size(), 1);
        f.store->switchBranch(*f.store->salonById(u"p3"_s));
        QCOMPARE(f.store->workIndustry().id, u"dental"_s);
        // The switch must also reach the preferences, where the later choice p3 has replaced p2.
        QCOMPARE(f.prefs->text(Keys::branch), std::optional<QString>(u"p3"_s));
    }

    void noHomePlaceFallsBackToTheFirstPlace()
    {
        StoreFixture f;
        f.state = obj(networkState);
        QVERIFY(f.load());
        // Signed in by hand, since signInAs always sends p1 as the home place and this test needs
        // none.
        f.me = obj(R"({"salonRole":"director"})");
        f.signIn(R"({"phone":"0555123456","salonRole":"director"})");
        QVERIFY(!f.store->homeSalon());
        QVERIFY(f.store->branches().isEmpty());
        // p1 is the first provider in the state and is used although it is closed. No worker
        // belongs to it, hence the empty staff below.
        QCOMPARE(f.store->ownSalon()->id, u"p1"_s);
        QVERIFY(f.store->salonStaff().isEmpty());
    }

    // A usable workplace list decides over the salon role: the "owner" entry makes a master the
    // owner. Without a list the salon role decides, so a director owns and runs the business and
    // an admin does neither.
    void workplaces_data()
    {
        QTest::addColumn<QByteArray>("profile"); // "" for none
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("runs");
        // The entry marked current wins over the first one. A manager runs the business without
        // owning it. The organisation id is a JSON number here and is expected back as the string
        // 1234567.
        QTest::addRow("current manager") << QByteArray(R"({"workplaces":[{"name":"A","role":"staff","organizationId":"o1"},{"name":"B","role":"manager","current":true,"organizationId":1234567}]})")
                                         << QByteArray("master") << "B" << false << true;
        // The 7 is not an object; the row checks that such an entry does not spoil the rest of the
        // list.
        QTest::addRow("no current: the first") << QByteArray(R"({"workplaces":[{"name":"A","role":"owner"},7]})")
                                               << QByteArray("master") << "A" << true << true;
        QTest::addRow("no profile: a director") << QByteArray() << QByteArray("director") << "-" << true << true;
        QTest::addRow("no profile: an admin") << QByteArray() << QByteArray("admin") << "-" << false << false;
        QTest::addRow("null list") << QByteArray(R"({"workplaces":null})") << QByteArray("director") << "-" << true
                                   << true;
    }

    void workplaces()
    {
        QFETCH(QByteArray, profile);
        QFETCH(QByteArray, role);
        QFETCH(QString, current);
        QFETCH(bool, owner);
        QFETCH(bool, runs);
        StoreFixture f;
        QVERIFY(f.load());
        // The reply has to be in place before signInAs. An empty profile column stands for a
        // failed request, answered with status 500, unlike the "null list" row, where the request
        // succeeds.
        if (profile.isEmpty())
            f.server.on("GET", "/v2/me").always(FakeReply::json(500, obj("{}")));
        else
            f.server.on("GET", "/v2/me").always(FakeReply::json(json(profile)));
        signInAs(f, role);
        const auto w = f.store->currentWorkplace();
        QCOMPARE(w ? w->value("name"_L1).toString() : u"-"_s, current);
        QCOMPARE(f.store->isOwner(), owner);
        QCOMPARE(f.store->runsBusiness(), runs);
        // The organisation id by its digits, as the store reads every id.
        QCOMPARE(f.store->currentOrganizationId(), current == u"B" ? u"1234567"_s : QString());
        QVERIFY(f.store->profiles().isEmpty());
        QVERIFY(f.store->invitations().isEmpty());
    }

    // The first half has no role: switching work mode on must leave it off and report no change.
    // The second half has a role, so the change must be applied, saved, announced once and
    // followed by a sync.
    void setWorkMode()
    {
        StoreFixture f;
        QVERIFY(f.load());
        signInAs(f, "");
        // Counted after signing in, so that changes caused by loading and signing in are left out.
        int before = f.changes;
        f.store->setWorkMode(true);
        QVERIFY(!f.store->account()->workMode);
        QCOMPARE(f.changes, before);

        StoreFixture g;
        QVERIFY(g.load());
        signInAs(g, "master");
        before = g.changes;
        // Forgets the requests made so far; otherwise an earlier GET of /state would satisfy the
        // last check without any new sync.
        g.server.clearRequests();
        g.store->setWorkMode(false);
        QVERIFY(!g.store->account()->workMode);
        // Searches the saved text itself, so it depends on compact JSON without a space after the
        // colon.
        QVERIFY(g.prefs->text(Keys::account)->contains(u"\"workMode\":false"));
        QCOMPARE(g.changes, before + 1);
        g.sync(); // the pass it started joins this one
        QVERIFY(!g.sent("GET", "/state").isEmpty());
    }

    // A reply is a status with an optional body, or "drop" for a lost connection. An empty state
    // makes the sync after creation fail. Once the server has created the branch the result is a
    // success, even if the store cannot switch to it.
    void openBranch_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("state"); // the state after the branch was created
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("chosen");
        QTest::addRow("created and known") << QByteArray(R"(201 {"id":"p5"})")
                                           << QByteArray(R"({"providers":[{"id":"p1","name":"A"},{"id":"p5","name":"B"}]})")
                                           << "-" << "p5";
        QTest::addRow("created, no id: success without a switch")
            << QByteArray("201 {}") << QByteArray(R"({"providers":[{"id":"p1","name":"A"}]})") << "-" << "-";
        QTest::addRow("created, empty reply") << QByteArray("204") << QByteArray(R"({"providers":[]})") << "-" << "-";
        // The id p5 is known from the reply, but the failed sync leaves p5 out of the store's
        // places, so no choice is saved.
        QTest::addRow("created, the sync fails") << QByteArray(R"(201 {"id":"p5"})") << QByteArray() << "-" << "-";
        QTest::addRow("refused") << QByteArray(R"(409 {"error":"limit"})") << QByteArray("{}") << "limit" << "-";
        // Without an error code in the body the result is the general "error"; the row above
        // passes on the server's own "limit".
        QTest::addRow("refused without a code") << QByteArray("403 {}") << QByteArray("{}") << "error" << "-";
        QTest::addRow("no connection") << QByteArray("drop") << QByteArray("{}") << "offline" << "-";
    }

    void openBranch()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, state);
        QFETCH(QString, result);
        QFETCH(QString, chosen);
        StoreFixture f;
        f.state = obj(R"({"providers":[{"id":"p1","name":"A"}]})");
        QVERIFY(f.load());
        signInAs(f, "director");
        f.answer("POST", "/me/branches", reply);
        // Changed after load and sign-in, so the store starts with p1 alone and meets the new
        // state in the sync that follows the creation.
        if (state.isEmpty())
            f.server.on("GET", "/state").always(FakeReply::raw(500, "<html/>"));
        else
            f.state = obj(state);
        QCOMPARE(orDash(testutil::await(f.store->staffOps().openBranch(u" Филиал "_s))), result);
        // The name is sent exactly as given, with its outer spaces.
        QCOMPARE(f.sent("POST", "/me/branches").first().json, json(R"({"name":" Филиал "})"));
        QCOMPARE(f.prefs->text(Keys::branch).value_or(u"-"_s), chosen);
    }

    // An admin is turned down before anything is sent: both operations return "forbidden" and the
    // server sees no request.
    void branchOperationsNeedTheDirector()
    {
        StoreFixture f;
        QVERIFY(f.load());
        signInAs(f, "admin");
        QCOMPARE(orDash(testutil::await(f.store->staffOps().openBranch(u"B"_s))), u"forbidden"_s);
        // Ids are enough here, because the role check ends the call before the salons need to
        // exist in the store.
        Salon a, b;
        a.id = u"p1"_s;
        b.id = u"p2"_s;
        QCOMPARE(orDash(testutil::await(f.store->staffOps().closeBranch(a, b))), u"forbidden"_s);
        QVERIFY(f.sent("POST", "/me/branches").isEmpty());
        QVERIFY(f.sent("POST", "/salons/p1/close").isEmpty());
    }

    // The saved choice moves only when the closed branch p2 was the chosen one and the server
    // agreed. With p3 chosen, or after a refusal or a lost connection, it stays as it was.
    void closeBranch_data()
    {
        QTest::addColumn<QString>("chosenBefore");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("chosenAfter");
        QTest::addRow("the chosen branch moves to the target") << "p2" << QByteArray("200 {}") << "-" << "p3";
        QTest::addRow("another choice stays") << "p3" << QByteArray("200 {}") << "-" << "p3";
        QTest::addRow("refused: nothing changes") << "p2" << QByteArray(R"(409 {"error":"has_bookings"})")
                                                  << "has_bookings" << "p2";
        QTest::addRow("no connection") << "p2" << QByteArray("drop") << "offline" << "p2";
    }

    void closeBranch()
    {
        QFETCH(QString, chosenBefore);
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        QFETCH(QString, chosenAfter);
        StoreFixture f;
        f.state = obj(networkState);
        QVERIFY(f.load([&](MemoryPrefs& p, FakeSecureStore&) { p.setText(Keys::branch, chosenBefore); }));
        signInAs(f, "director");
        f.answer("POST", "/salons/p2/close", reply);
        // Both salons are dereferenced directly, so networkState must contain p2 and p3.
        const auto got = testutil::await(f.store->staffOps().closeBranch(*f.store->salonById(u"p2"_s), *f.store->salonById(u"p3"_s)));
        QCOMPARE(orDash(got), result);
        // first() needs a recorded request, so this also checks that the request went out in the
        // rows that fail. The target p3 is named as the place the staff moves to.
        QCOMPARE(f.sent("POST", "/salons/p2/close").first().json, json(R"({"moveStaffTo":"p3"})"));
        QCOMPARE(f.prefs->text(Keys::branch).value_or(u"-"_s), chosenAfter);
    }

    // Status 200 alone is not success: the reply must also bring a role, so "rejected" without one
    // counts as failure.
    void openBusiness_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addRow("opened") << QByteArray(R"(200 {"salonRole":"director","providerId":"p1","workAccess":"pending_review"})")
                                << true;
        QTest::addRow("no role in the reply") << QByteArray(R"(200 {"workAccess":"rejected"})") << false;
        QTest::addRow("refused") << QByteArray(R"(400 {"error":"bad"})") << false;
        QTest::addRow("no connection") << QByteArray("drop") << false;
    }

    // Tries the same application twice, first signed out and then signed in without a role, the
    // position of someone who has no business yet.
    void openBusiness()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        StoreFixture f;
        QVERIFY(f.load());
        const QJsonObject application = obj(R"({"name":"Studio","city":"Бишкек"})");
        QVERIFY(!testutil::await(f.store->accountOps().openBusiness(application))); // signed out: nothing sent
        QVERIFY(f.sent("POST", "/me/business").isEmpty());

        signInAs(f, "");
        f.answer("POST", "/me/business", reply);
        // signInAs left a null role in f.me. It is brought into line with the reply, so that
        // reading the account again does not contradict the role just granted.
        if (ok)
            f.me = obj(R"({"salonRole":"director","providerId":"p1","workAccess":"pending_review"})");
        QCOMPARE(testutil::await(f.store->accountOps().openBusiness(application)), ok);
        QCOMPARE(f.sent("POST", "/me/business").first().json, QJsonValue(application));
        // Work mode follows the outcome: on after a success, off after each kind of failure.
        QCOMPARE(f.store->account()->workMode, ok);
        if (ok)
            QCOMPARE(f.store->workAccess(), std::optional<QString>(u"pending_review"_s));
    }
};

// Provides main() with a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestStoreRights)
#include "test_store_rights.moc"

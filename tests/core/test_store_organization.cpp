/*
 * Runs the store's organization calls against a fake server and compares both the request that
 * goes out and the result that comes back. Two tables drive the main test: each change of the
 * facade meets each kind of reply, and the test finds its change again by index. A test function
 * that calls the store builds its own StoreFixture, loads it first, and signs in before the call
 * unless the signed-out case is the point. Results are turned into short words by outcome(), so
 * success, refusals and unusable answers fit in one column.
 */
#include "core/app_store.h"
#include "core/ops_organization.h"

#include "store_fixture.h"
#include "support/test_util.h"

#include <QtTest/QTest>

#include <functional>

using namespace Qt::StringLiterals;
using testutil::json;

namespace {

// "-" for success, "offline" for no answer, else the refusal's code or "refused".
QString outcome(const std::optional<CallError>& e)
{
    if (!e)
        return u"-"_s;
    // The code is looked at only for a refusal: a 403 with {"error":"forbidden"} gives
    // "forbidden", a 409 with {} has no code and gives "refused". An error that is not a refusal
    // gives "offline" whatever else it holds.
    return e->refused ? e->code.value_or(u"refused"_s) : u"offline"_s;
}


// One change of the facade: what it calls with the ids of `id`, and what goes out.
struct ChangeRow {
    const char* name;
    const char* method;
    const char* path; // "%1" stands for the encoded id
    const char* body;
    // The id stays a parameter so that one row serves both the test of encoding and the test of
    // unusable ids.
    std::function<QCoro::Task<std::optional<CallError>>(OrganizationOps, QString id)> call;
};

const QList<ChangeRow>& changeRows()
{
    // Built at the first call and kept, so an index stored by a _data function means the same row
    // when the test function looks it up.
    static const QList<ChangeRow> rows{
        {"role", "PATCH", "/v2/memberships/%1", R"({"role":"branch_admin"})",
         [](OrganizationOps o, QString id) { return o.setMemberRole(id, u"branch_admin"_s); }},
        {"branch", "PATCH", "/v2/memberships/%1", R"({"branchIds":["p2"]})",
         [](OrganizationOps o, QString id) { return o.setMemberBranch(id, u"p2"_s); }},
        {"access", "PATCH", "/v2/memberships/%1", R"({"access":{"payroll":false}})",
         [](OrganizationOps o, QString id) { return o.setMemberAccess(id, u"payroll"_s, false); }},
        {"status", "PATCH", "/v2/memberships/%1", R"({"status":"suspended"})",
         [](OrganizationOps o, QString id) { return o.setMemberStatus(id, u"suspended"_s); }},
        {"invite", "POST", "/v2/organizations/%1/invitations",
         R"({"phone":"0700 12-34-56","name":"Нургуль","role":"staff","branchIds":["p1"]})",
         [](OrganizationOps o, QString id) {
             // The phone is expected in the body just as typed, with its space and dashes.
             return o.invite(id, OrganizationInvite{u"0700 12-34-56"_s, u"Нургуль"_s, u"staff"_s, {u"p1"_s}});
         }},
        {"revoke", "DELETE", "/v2/invitations/%1", "{}",
         [](OrganizationOps o, QString id) { return o.revokeInvitation(id); }},
        {"transfer", "POST", "/v2/organizations/%1/transfer", R"({"phone":"+996 555 000 011"})",
         [](OrganizationOps o, QString id) { return o.transferOwnership(id, u"+996 555 000 011"_s); }},
        {"terminate", "POST", "/v2/memberships/%1/terminate", R"({"reason":"Увольнение"})",
         [](OrganizationOps o, QString id) { return o.terminate(id, u"Увольнение"_s); }},
    };
    return rows;
}

struct ReplyRow {
    const char* name;
    const char* reply;
    const char* result;
};

// A 204 counts as success for a change just like 200 with an object. The 502 page is an error
// status too, but without JSON it is not taken for a refusal. With eight changes and six replies
// the table makes 48 cases.
const ReplyRow replyRows[] = {
    {"accepted", "200 {}", "-"},
    {"accepted without a body", "204", "-"},
    {"refused with a code", R"(403 {"error":"forbidden"})", "forbidden"},
    {"refused without a code", "409 {}", "refused"},
    {"an error page is no answer", "html 502", "offline"},
    {"no connection", "drop", "offline"},
};

} // namespace

class TestStoreOrganization : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every change goes to its own path with its own body; the id is one encoded segment.
    void changes_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result");
        for (int i = 0; i < changeRows().size(); ++i) {
            for (const ReplyRow& r : replyRows)
                QTest::addRow("%s: %s", changeRows().at(i).name, r.name)
                    << i << QByteArray(r.reply) << QString::fromUtf8(r.result);
        }
    }
    void changes()
    {
        QFETCH(int, row);
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        const ChangeRow& c = changeRows().at(row);
        StoreFixture f;
        QVERIFY(f.load());
        f.signIn();
        // The raw id is "m/1?". Unencoded, its slash would start another segment and its question
        // mark a query, so the request would miss the path the reply is set for.
        const QByteArray path = QByteArray(c.path).replace("%1", "m%2F1%3F");
        f.answer(c.method, path, reply);
        QCOMPARE(outcome(testutil::await(c.call(f.store->organizationOps(), u"m/1?"_s))), result);
        // A dropped connection may be tried again by Qt itself: every attempt is the same request.
        const QList<RecordedRequest> sent = f.sent(c.method, path);
        // Without this check the loop below would pass on an empty list, that is, when nothing was
        // sent to this path.
        QVERIFY(!sent.isEmpty());
        for (const RecordedRequest& r : sent)
            QCOMPARE(r.json, json(c.body));
    }

    // An id that would not be one segment of its own sends nothing.
    void unusableIdsAreRefused_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("id");
        for (int i = 0; i < changeRows().size(); ++i) {
            // Percent-encoding leaves dots as they are, and URL resolution treats "." and ".." as
            // steps: /v2/memberships/.. would end up at /v2/. An empty id would leave an empty
            // segment.
            for (const char* id : {"", ".", ".."})
                QTest::addRow("%s, \"%s\"", changeRows().at(i).name, id) << i << QString::fromLatin1(id);
        }
    }
    void unusableIdsAreRefused()
    {
        QFETCH(int, row);
        QFETCH(QString, id);
        StoreFixture f;
        QVERIFY(f.load());
        f.signIn();
        // Loading and signing in may have made requests; from here on the count covers the calls
        // below alone.
        f.server.clearRequests();
        QCOMPARE(outcome(testutil::await(changeRows().at(row).call(f.store->organizationOps(), id))), u"offline"_s);
        QCOMPARE(f.server.count(), 0);
        const OrganizationReply members = testutil::await(f.store->organizationOps().members(id));
        QCOMPARE(outcome(members.error), u"offline"_s);
        QCOMPARE(f.server.count(), 0);
    }

    // The two loads give the reply object; anything else is no answer.
    void loads_data()
    {
        QTest::addColumn<bool>("members");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("myRole");
        for (const bool members : {false, true}) {
            const char* what = members ? "members" : "organization";
            QTest::addRow("%s: an object", what)
                << members << QByteArray(R"(200 {"myRole":"manager","members":[]})") << u"-"_s << u"manager"_s;
            QTest::addRow("%s: a list", what) << members << QByteArray("200 []") << u"offline"_s << QString();
            // Unlike a change, a load has to return an object, so the 204 that means success above
            // is no answer here.
            QTest::addRow("%s: empty", what) << members << QByteArray("204") << u"offline"_s << QString();
            QTest::addRow("%s: refused", what)
                << members << QByteArray(R"(403 {"error":"forbidden"})") << u"forbidden"_s << QString();
            QTest::addRow("%s: no connection", what) << members << QByteArray("drop") << u"offline"_s << QString();
        }
    }
    void loads()
    {
        QFETCH(bool, members);
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        QFETCH(QString, myRole);
        StoreFixture f;
        QVERIFY(f.load());
        f.signIn();
        f.answer("GET", members ? "/v2/organizations/o%201/members" : "/v2/organizations/o%201", reply);
        OrganizationOps o = f.store->organizationOps();
        const OrganizationReply r = testutil::await(members ? o.members(u"o 1"_s) : o.organization(u"o 1"_s));
        QCOMPARE(outcome(r.error), result);
        // On a failed load the value has no myRole, so toString() gives an empty string and
        // matches the empty column; one comparison serves both outcomes.
        QCOMPARE(r.value.value("myRole"_L1).toString(), myRole);
    }

    void signedOutSendsNothing()
    {
        StoreFixture f;
        QVERIFY(f.load());
        // The word "forbidden" is also what a server's 403 would give, so the count of zero at the
        // end is what shows that the store decided by itself.
        f.server.clearRequests();
        QCOMPARE(outcome(testutil::await(f.store->organizationOps().setMemberStatus(u"m1"_s, u"active"_s))),
                 u"forbidden"_s);
        QCOMPARE(outcome(testutil::await(f.store->organizationOps().members(u"o1"_s)).error), u"forbidden"_s);
        QCOMPARE(f.server.count(), 0);
    }

    // A reply that comes after a sign-out belongs to nobody.
    void answerAfterSignOutIsDropped()
    {
        StoreFixture f;
        QVERIFY(f.load());
        f.signIn();
        f.server.on("GET", "/v2/organizations/o1/members")
            .reply(FakeReply::json(testutil::obj(R"({"members":[{"id":"m1"}]})")).held());
        // Not awaited yet: the sign-out has to fall between the request and its reply.
        auto task = f.store->organizationOps().members(u"o1"_s);
        QVERIFY(f.server.waitForRequests(1));
        // The reply must be held before the sign-out; otherwise the sign-out could come before the
        // request was handled, and a different path would be tested.
        QTRY_COMPARE(f.server.heldCount(), 1);
        f.store->signOut();
        f.server.releaseHeld();
        const OrganizationReply r = testutil::await(std::move(task));
        QCOMPARE(outcome(r.error), u"offline"_s);
        QVERIFY(r.value.isEmpty());
    }
};

// A QCoreApplication is enough here: it gives the event loop that the network replies need,
// without a display.
QTEST_GUILESS_MAIN(TestStoreOrganization)
#include "test_store_organization.moc"

// The demo server's team, organisation and payroll, through the real store: the seed a person
// sees (a workplace of the organisation, a member of every role, invitations, a month of visits,
// a payout), and the organisation's calls with their refusals.

#include "tools/demo_server.h"

#include "core/app_store.h"
#include "core/ops_account.h"
#include "core/ops_organization.h"
#include "core/ops_payroll.h"
#include "core/prefs.h"
#include "support/fake_secure_store.h"
#include "support/manual_clock.h"
#include "support/test_util.h"

#include <QtCore/QJsonArray>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

struct Demo {
    ManualClock clock{QDateTime(QDate(2025, 3, 20), QTime(9, 0))};
    DemoServer server{[this] { return clock.now(); }};
    QHash<QString, QString> codes;
    std::unique_ptr<AppStore> store;

    ~Demo()
    {
        if (store)
            (void)QTest::qWaitFor([this] { return store->isIdle(); }, 3000);
    }

    // The owner signed in through the store.
    bool start()
    {
        server.setCodeSink([this](const QString& who, const QString& code) { codes.insert(who, code); });
        if (!server.start())
            return false;
        AppStoreDeps deps;
        deps.prefs = std::make_unique<MemoryPrefs>();
        deps.secure = std::make_unique<FakeSecureStore>();
        deps.clock = &clock;
        deps.apiBase = server.baseUrl();
        store = testutil::await(AppStore::load(std::move(deps)));
        const QString email = QString::fromLatin1(DemoServer::ownerEmail);
        testutil::await(store->accountOps().requestEmailCode(email));
        testutil::await(store->accountOps().signInWithEmail(email, codes.value(email)));
        testutil::await(store->sync());
        return store->signedIn();
    }

    OrganizationOps org() { return store->organizationOps(); }
    QString organization() const { return store->currentWorkplace()->value("organizationId"_L1).toString(); }
    QJsonObject members() { return testutil::await(org().members(organization())).value; }
    QJsonObject member(const QString& id)
    {
        for (const QJsonValue& m : members().value("members"_L1).toArray()) {
            if (m.toObject().value("id"_L1) == QJsonValue(id))
                return m.toObject();
        }
        return {};
    }
};

QString outcome(const std::optional<CallError>& e)
{
    if (!e)
        return u"-"_s;
    return e->refused ? e->code.value_or(u"refused"_s) : u"offline"_s;
}

} // namespace

class TestDemoStaff : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void seed()
    {
        Demo d;
        QVERIFY(d.start());
        QVERIFY(!d.organization().isEmpty());
        const OrganizationReply org = testutil::await(d.org().organization(d.organization()));
        QCOMPARE(org.value.value("myRole"_L1).toString(), u"owner"_s);
        QSet<QString> roles;
        QSet<QString> statuses;
        for (const QJsonValue& m : d.members().value("members"_L1).toArray()) {
            roles.insert(m.toObject().value("role"_L1).toString());
            statuses.insert(m.toObject().value("status"_L1).toString());
        }
        QCOMPARE(roles, (QSet<QString>{u"owner"_s, u"manager"_s, u"branch_admin"_s, u"staff"_s}));
        QCOMPARE(statuses, (QSet<QString>{u"active"_s, u"suspended"_s, u"terminated"_s}));
        int pending = 0;
        for (const QJsonValue& i : d.members().value("invitations"_L1).toArray())
            pending += i.toObject().value("status"_L1) == u"pending"_s;
        QCOMPARE(pending, 2);
        // A team of every salon role, a month of finished visits and one payout recorded.
        QSet<SalonRole> salonRoles;
        for (const Worker& w : d.store->salonStaff())
            salonRoles.insert(w.salonRole);
        QCOMPARE(salonRoles.size(), 3);
        const QList<PayrollLine> lines = d.store->payrollLines(QDate(2025, 3, 1));
        int paid = 0;
        qint64 revenue = 0;
        for (const PayrollLine& l : lines) {
            paid += l.payroll.has_value();
            revenue += l.revenue;
        }
        QCOMPARE(paid, 1);
        QVERIFY(revenue > 20000);
    }

    // The organisation's calls change what the next load gives; the server keeps its rules.
    void organizationCalls()
    {
        Demo d;
        QVERIFY(d.start());
        OrganizationOps o = d.org();
        QCOMPARE(outcome(testutil::await(o.setMemberStatus(u"mem-aigerim"_s, u"suspended"_s))), u"-"_s);
        QCOMPARE(d.member(u"mem-aigerim"_s).value("status"_L1).toString(), u"suspended"_s);
        QCOMPARE(outcome(testutil::await(o.setMemberAccess(u"mem-zhyldyz"_s, u"payroll"_s, true))), u"-"_s);
        QCOMPARE(d.member(u"mem-zhyldyz"_s).value("access"_L1).toObject().value("payroll"_L1), QJsonValue(true));
        QCOMPARE(outcome(testutil::await(o.setMemberRole(u"mem-bermet"_s, u"branch_admin"_s))), u"-"_s);
        QCOMPARE(outcome(testutil::await(o.setMemberBranch(u"mem-bermet"_s, u"no-such-place"_s))), u"invalid_branch"_s);
        // Nobody acts on the owner.
        QCOMPARE(outcome(testutil::await(o.setMemberStatus(u"mem-owner"_s, u"suspended"_s))), u"forbidden"_s);
        QCOMPARE(outcome(testutil::await(o.terminate(u"mem-owner"_s, u"Dismissed"_s))), u"last_owner"_s);

        const QString org = d.organization();
        QCOMPARE(outcome(testutil::await(o.invite(org, {u"0700 44-55-66"_s, u"Айдай"_s, u"staff"_s, {}}))), u"-"_s);
        QCOMPARE(outcome(testutil::await(o.invite(org, {u"0700 44-55-66"_s, u"Айдай"_s, u"staff"_s, {}}))),
                 u"already_invited"_s);
        QCOMPARE(outcome(testutil::await(o.invite(org, {u"123"_s, QString(), u"staff"_s, {}}))), u"invalid_phone"_s);
        QCOMPARE(outcome(testutil::await(o.invite(org, {u"0700 44-55-67"_s, QString(), u"owner"_s, {}}))),
                 u"invalid_role"_s);
        QString invited;
        for (const QJsonValue& i : d.members().value("invitations"_L1).toArray()) {
            if (i.toObject().value("phone"_L1) == u"+996700445566"_s)
                invited = i.toObject().value("id"_L1).toString();
        }
        QVERIFY(!invited.isEmpty());
        QCOMPARE(outcome(testutil::await(o.revokeInvitation(invited))), u"-"_s);
        QCOMPARE(outcome(testutil::await(o.revokeInvitation(invited))), u"not_found"_s);

        QCOMPARE(outcome(testutil::await(o.terminate(u"mem-bermet"_s, u"Увольнение"_s))), u"-"_s);
        QCOMPARE(d.member(u"mem-bermet"_s).value("status"_L1).toString(), u"terminated"_s);
        // The hand-over makes the owner a manager, who then may not hand over again.
        QCOMPARE(outcome(testutil::await(o.transferOwnership(org, u"+996 700 000 020"_s))), u"-"_s);
        QCOMPARE(d.member(u"mem-owner"_s).value("role"_L1).toString(), u"manager"_s);
        QCOMPARE(outcome(testutil::await(o.transferOwnership(org, u"+996 555 000 011"_s))), u"forbidden"_s);
        QCOMPARE(outcome(testutil::await(o.members(u"another-org"_s)).error), u"forbidden"_s);
    }

    // A month paid once is not paid again.
    void payoutOnce()
    {
        Demo d;
        QVERIFY(d.start());
        for (const PayrollLine& l : d.store->payrollLines(QDate(2025, 3, 1))) {
            if (!l.payroll)
                continue;
            PayoutInput input;
            input.percent = l.worker.payPercent;
            input.fixed = l.worker.payFixed;
            const std::optional<QString> again = testutil::await(d.store->payrollOps().pay(l, QDate(2025, 3, 1), input));
            QCOMPARE(again.value_or(u"-"_s), u"already_paid"_s);
        }
    }
};

QTEST_GUILESS_MAIN(TestDemoStaff)
#include "test_demo_staff.moc"

// The demo server's team, organisation and payroll, through the real store: the seed a person
// sees (a workplace of the organisation, a member of every role, invitations, a month of visits,
// a payout), and the organisation's calls with their refusals.

#include "tools/demo_server.h"

#include "core/app_store.h"
#include "core/ops_account.h"
#include "core/ops_organization.h"
#include "core/ops_payroll.h"
#include "core/ops_staff.h"
#include "core/prefs.h"
#include "support/fake_secure_store.h"
#include "support/manual_clock.h"
#include "support/test_util.h"

#include <QtCore/QJsonArray>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// One server with up to two stores talking to it. Members are destroyed in reverse order, so both
// stores go before the server they call and the clock they point to; keep the stores declared
// last. The clock stands at 20 March 2025, which is why the tests ask for March's payroll.
struct Demo {
    ManualClock clock{QDateTime(QDate(2025, 3, 20), QTime(9, 0))};
    DemoServer server{[this] { return clock.now(); }};
    QHash<QString, QString> codes;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<AppStore> other;

    // Runs before the members are destroyed, so pending calls can still be answered by the living
    // server. Each store gets up to 3 seconds; the result is dropped, so a store that stays busy
    // delays the end but does not fail the test.
    ~Demo()
    {
        for (AppStore* s : {store.get(), other.get()}) {
            if (s)
                (void)QTest::qWaitFor([s] { return s->isIdle(); }, 3000);
        }
    }

    // Prefs and secure storage are fresh for each store, so two stores share only the server and
    // the clock, like two devices. The server must already be started, because its base address is
    // read here.
    std::unique_ptr<AppStore> newStore()
    {
        AppStoreDeps deps;
        deps.prefs = std::make_unique<MemoryPrefs>();
        deps.secure = std::make_unique<FakeSecureStore>();
        deps.clock = &clock;
        deps.apiBase = server.baseUrl();
        return testutil::await(AppStore::load(std::move(deps)));
    }

    // The owner signed in through the store (or the account of `email`).
    bool start(const char* email = DemoServer::ownerEmail)
    {
        // The sink stands in for the mailbox: it keeps the last code sent to each address. It is
        // set before the server starts, so no code is missed, and signUp() relies on it too.
        server.setCodeSink([this](const QString& who, const QString& code) { codes.insert(who, code); });
        if (!server.start())
            return false;
        store = newStore();
        const QString address = QString::fromLatin1(email);
        testutil::await(store->accountOps().requestEmailCode(address));
        // The code can be looked up only because the request above was awaited. The result of the
        // sign-in is not examined here; a failure shows in signedIn() at the end.
        testutil::await(store->accountOps().signInWithEmail(address, codes.value(address)));
        testutil::await(store->sync());
        return store->signedIn();
    }

    // A new account with the phone, signed up in the second store.
    bool signUp(const QString& email, const QString& name, const QString& phone)
    {
        // Needs start() to have run, for the server and the code sink. A second call replaces the
        // earlier second store.
        other = newStore();
        testutil::await(other->accountOps().requestEmailCode(email));
        const EmailSignInResult in = testutil::await(other->accountOps().signInWithEmail(email, codes.value(email)));
        // A ticket marks an address that still has to register, so an address without one counts
        // as a failure here. registerAccount() gives a value back only when it fails, hence the
        // plain truth test.
        if (!in.ticket || testutil::await(other->accountOps().registerAccount(*in.ticket, name, phone)))
            return false;
        testutil::await(other->sync());
        return other->signedIn();
    }

    OrganizationOps org() { return store->organizationOps(); }
    // Needs a signed-in store with a current workplace, as start() leaves it for the seeded
    // accounts.
    QString organization() const { return store->currentWorkplace()->value("organizationId"_L1).toString(); }
    // Asks again on each call and keeps nothing, so a test that reads after a change sees the
    // server's answer and not an earlier list.
    QJsonObject members() { return testutil::await(org().members(organization())).value; }
    // An unknown id gives an empty object, whose fields read as empty strings, so a comparison
    // with an expected status or role then fails.
    QJsonObject member(const QString& id)
    {
        for (const QJsonValue& m : members().value("members"_L1).toArray()) {
            if (m.toObject().value("id"_L1) == QJsonValue(id))
                return m.toObject();
        }
        return {};
    }
};

// Folds a call's result into one word that QCOMPARE can print: "-" for success, the server's code
// for a refusal, "refused" for a refusal without a code, and "offline" for an error that was not a
// refusal.
QString outcome(const std::optional<CallError>& e)
{
    if (!e)
        return u"-"_s;
    return e->refused ? e->code.value_or(u"refused"_s) : u"offline"_s;
}

} // namespace

// Each test builds its own Demo, so the changes one makes, such as a termination or a hand-over,
// are never seen by the next.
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
        // Sets drop repeats, so the comparisons below hold for any team size but fail on a missing
        // role or status as well as on an unexpected one.
        QSet<QString> roles;
        QSet<QString> statuses;
        for (const QJsonValue& m : d.members().value("members"_L1).toArray()) {
            roles.insert(m.toObject().value("role"_L1).toString());
            statuses.insert(m.toObject().value("status"_L1).toString());
        }
        QCOMPARE(roles, (QSet<QString>{u"owner"_s, u"manager"_s, u"branch_admin"_s, u"staff"_s}));
        QCOMPARE(statuses, (QSet<QString>{u"active"_s, u"suspended"_s, u"terminated"_s}));
        int pending = 0;
        // The comparison adds 1 for a pending invitation and 0 for one in another state, so
        // answered or revoked ones may be in the list without changing the count.
        for (const QJsonValue& i : d.members().value("invitations"_L1).toArray())
            pending += i.toObject().value("status"_L1) == u"pending"_s;
        QCOMPARE(pending, 2);
        // A team of every salon role, a month of finished visits and one payout recorded.
        QSet<SalonRole> salonRoles;
        for (const Worker& w : d.store->salonStaff())
            salonRoles.insert(w.salonRole);
        QCOMPARE(salonRoles.size(), 3);
        // The month is named by its first day. With the clock at the 20th, this is the month still
        // running.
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
        // The steps build on each other: Bermet is first promoted, then refused a move, and later
        // terminated. The hand-over comes last because it takes away the rights the earlier calls
        // need.
        OrganizationOps o = d.org();
        QCOMPARE(outcome(testutil::await(o.setMemberStatus(u"mem-aigerim"_s, u"suspended"_s))), u"-"_s);
        QCOMPARE(d.member(u"mem-aigerim"_s).value("status"_L1).toString(), u"suspended"_s);
        QCOMPARE(outcome(testutil::await(o.setMemberAccess(u"mem-zhyldyz"_s, u"payroll"_s, true))), u"-"_s);
        QCOMPARE(d.member(u"mem-zhyldyz"_s).value("access"_L1).toObject().value("payroll"_L1), QJsonValue(true));
        QCOMPARE(outcome(testutil::await(o.setMemberRole(u"mem-bermet"_s, u"branch_admin"_s))), u"-"_s);
        QCOMPARE(outcome(testutil::await(o.setMemberBranch(u"mem-bermet"_s, u"no-such-place"_s))), u"invalid_branch"_s);
        // Nobody acts on the owner.
        QCOMPARE(outcome(testutil::await(o.setMemberStatus(u"mem-owner"_s, u"suspended"_s))), u"forbidden"_s);
        // Terminating the owner is refused with a code of its own, unlike the suspension above.
        QCOMPARE(outcome(testutil::await(o.terminate(u"mem-owner"_s, u"Dismissed"_s))), u"last_owner"_s);

        const QString org = d.organization();
        // The number is typed in local form. The empty last field names no branch.
        QCOMPARE(outcome(testutil::await(o.invite(org, {u"0700 44-55-66"_s, u"Айдай"_s, u"staff"_s, {}}))), u"-"_s);
        QCOMPARE(outcome(testutil::await(o.invite(org, {u"0700 44-55-66"_s, u"Айдай"_s, u"staff"_s, {}}))),
                 u"already_invited"_s);
        QCOMPARE(outcome(testutil::await(o.invite(org, {u"123"_s, QString(), u"staff"_s, {}}))), u"invalid_phone"_s);
        // The number differs from the one invited above by its last digit, so the refusal can only
        // be about the role and not about a repeated invitation.
        QCOMPARE(outcome(testutil::await(o.invite(org, {u"0700 44-55-67"_s, QString(), u"owner"_s, {}}))),
                 u"invalid_role"_s);
        QString invited;
        // invite() reports only success or failure, so the id has to be found through the list.
        // The server keeps the number in international form: 0700 44-55-66 loses its leading 0 and
        // punctuation and becomes +996700445566.
        for (const QJsonValue& i : d.members().value("invitations"_L1).toArray()) {
            if (i.toObject().value("phone"_L1) == u"+996700445566"_s)
                invited = i.toObject().value("id"_L1).toString();
        }
        QVERIFY(!invited.isEmpty());
        QCOMPARE(outcome(testutil::await(o.revokeInvitation(invited))), u"-"_s);
        // Once revoked, the invitation is no longer found, so a repeat is refused instead of
        // passing silently.
        QCOMPARE(outcome(testutil::await(o.revokeInvitation(invited))), u"not_found"_s);

        QCOMPARE(outcome(testutil::await(o.terminate(u"mem-bermet"_s, u"Увольнение"_s))), u"-"_s);
        QCOMPARE(d.member(u"mem-bermet"_s).value("status"_L1).toString(), u"terminated"_s);
        // The hand-over makes the owner a manager, who then may not hand over again.
        QCOMPARE(outcome(testutil::await(o.transferOwnership(org, u"+996 700 000 020"_s))), u"-"_s);
        // The signed-in account is now a manager and may still read the member list; only the
        // second hand-over is refused.
        QCOMPARE(d.member(u"mem-owner"_s).value("role"_L1).toString(), u"manager"_s);
        QCOMPARE(outcome(testutil::await(o.transferOwnership(org, u"+996 555 000 011"_s))), u"forbidden"_s);
        QCOMPARE(outcome(testutil::await(o.members(u"another-org"_s)).error), u"forbidden"_s);
    }

    // A staff member the owner adds, or a person invited by phone, finds the invitation on signing up
    // with that phone and, accepting it, works at the salon with the role it named.
    void invitationReachesThePhone_data()
    {
        QTest::addColumn<bool>("addStaff"); // else invited from the organisation's screen
        QTest::addColumn<QString>("role");
        // The organisation's role and the salon's role are separate values: "staff" becomes a
        // master and "branch_admin" an admin. The test checks both sides of this mapping.
        QTest::addColumn<SalonRole>("salonRole");
        QTest::addRow("added as a staff member") << true << u"staff"_s << SalonRole::master;
        QTest::addRow("invited as a branch admin") << false << u"branch_admin"_s << SalonRole::admin;
    }
    void invitationReachesThePhone()
    {
        QFETCH(bool, addStaff);
        QFETCH(QString, role);
        QFETCH(SalonRole, salonRole);
        Demo d;
        QVERIFY(d.start());
        const Salon salon = *d.store->ownSalon();
        if (addStaff) {
            // Adding a staff member by phone also creates an invitation, which the pending count
            // below confirms.
            QCOMPARE(testutil::await(d.store->staffOps().addStaff(u"Асель Нурланова"_s, u"0555 123 456"_s,
                                                                  {u"Маникюр с покрытием"_s}, salon)),
                     std::nullopt);
        } else {
            QCOMPARE(outcome(testutil::await(d.org().invite(d.organization(), {u"0555 123 456"_s, u"Асель"_s, role,
                                                                             {salon.id}}))),
                     u"-"_s);
        }
        int pending = 0;
        for (const QJsonValue& i : d.members().value("invitations"_L1).toArray())
            pending += i.toObject().value("phone"_L1) == u"+996555123456"_s && i.toObject().value("status"_L1) == u"pending"_s;
        // Either path must leave exactly one pending invitation for the number; 0555 123 456 was
        // typed and +996555123456 is what the server lists.
        QCOMPARE(pending, 1);

        // Only the phone links this account to the invitation: the owner never entered the email
        // address.
        QVERIFY(d.signUp(u"asel@mail.kg"_s, u"Асель Нурланова"_s, u"+996 555 123 456"_s));
        AppStore& invited = *d.other;
        // Signing up alone gives no role; that comes with accepting.
        QVERIFY(!invited.account()->role);
        QCOMPARE(invited.invitations().size(), 1);
        const QJsonObject invitation = invited.invitations().first();
        QCOMPARE(invitation.value("organizationId"_L1).toString(), d.organization());
        QCOMPARE(invitation.value("role"_L1).toString(), role);
        QCOMPARE(invitation.value("branchNames"_L1).toArray(), QJsonArray{salon.name});
        QCOMPARE(outcome(testutil::await(invited.accountOps().acceptInvitation(invitation.value("id"_L1).toString()))),
                 u"-"_s);
        // The store has to fetch its access again before the checks below, which read the role,
        // workplace and invitations it holds locally.
        testutil::await(invited.accountOps().refreshAccess());
        QVERIFY(invited.invitations().isEmpty());
        QCOMPARE(invited.account()->role, std::optional<SalonRole>(salonRole));
        QVERIFY(invited.workMode());
        QCOMPARE(invited.ownSalon()->id, salon.id);
        QCOMPARE(invited.currentWorkplace()->value("role"_L1).toString(), role);
        const std::optional<Worker> me = invited.myWorker();
        QVERIFY(me);
        QCOMPARE(me->salonRole, salonRole);
        // Only the first row names a service, and it must reach the worker's profile through the
        // invitation.
        if (addStaff)
            QCOMPARE(me->services, QStringList{u"Маникюр с покрытием"_s});
        // The owner's team lists the new member; the invitation is answered.
        int members = 0;
        for (const QJsonValue& m : d.members().value("members"_L1).toArray())
            members += m.toObject().value("phone"_L1) == u"+996555123456"_s && m.toObject().value("role"_L1) == role;
        // A count of one also rules out a duplicate, such as one entry from adding the worker and
        // another from accepting.
        QCOMPARE(members, 1);
        QCOMPARE(outcome(testutil::await(invited.accountOps().acceptInvitation(invitation.value("id"_L1).toString()))),
                 u"not_found"_s);
    }

    // The seeded master sees only her own bookings; the administrator runs the team without the payroll.
    void teamAccountsSignIn()
    {
        // The demo's sign-in addresses must be printed for the person running it. The lines are
        // joined, so an address may stand on any of them.
        const QStringList console = DemoServer::welcomeLines();
        for (const char* email : {DemoServer::masterEmail, DemoServer::adminEmail})
            QVERIFY(console.join(u'\n').contains(QString::fromLatin1(email)));
        {
            // The inner scope ends the master's server and store before the administrator's Demo
            // starts its own.
            Demo d;
            QVERIFY(d.start(DemoServer::masterEmail));
            AppStore& master = *d.store;
            QCOMPARE(master.account()->role, std::optional<SalonRole>(SalonRole::master));
            QVERIFY(master.workMode());
            QCOMPARE(master.myWorker()->id, u"w-aigerim"_s);
            QVERIFY(master.limitedToOwnBookings());
            QVERIFY(master.can(u"clients"_s));
            QVERIFY(!master.can(u"team"_s));
            // Without this check an empty list would let the loop below pass without comparing
            // anything.
            QVERIFY(!master.salonBookings().isEmpty());
            // A booking names its worker by name, not by id, so the name is what is compared.
            for (const Booking& b : master.salonBookings())
                QCOMPARE(b.worker, std::optional<QString>(master.myWorker()->name));
        }
        Demo d;
        QVERIFY(d.start(DemoServer::adminEmail));
        AppStore& admin = *d.store;
        QCOMPARE(admin.account()->role, std::optional<SalonRole>(SalonRole::admin));
        QCOMPARE(admin.myWorker()->id, u"w-zhyldyz"_s);
        QVERIFY(!admin.limitedToOwnBookings());
        QVERIFY(admin.can(u"team"_s));
        QVERIFY(!admin.can(u"payroll"_s));
        QCOMPARE(admin.currentWorkplace()->value("role"_L1).toString(), u"branch_admin"_s);
    }

    // A month paid once is not paid again.
    void payoutOnce()
    {
        Demo d;
        QVERIFY(d.start());
        // The seed has one paid line for March, as seed() checks, so pay() is tried once here;
        // unpaid lines are skipped because paying them would be allowed.
        for (const PayrollLine& l : d.store->payrollLines(QDate(2025, 3, 1))) {
            if (!l.payroll)
                continue;
            PayoutInput input;
            // The terms are the worker's own, so the refusal comes from the month being paid and
            // not from odd figures.
            input.percent = l.worker.payPercent;
            input.fixed = l.worker.payFixed;
            const std::optional<QString> again = testutil::await(d.store->payrollOps().pay(l, QDate(2025, 3, 1), input));
            QCOMPARE(again.value_or(u"-"_s), u"already_paid"_s);
        }
    }
};

// No widgets are used, so a core application with an event loop is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestDemoStaff)
#include "test_demo_staff.moc"

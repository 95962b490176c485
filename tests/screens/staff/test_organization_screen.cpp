// The organisation's roles and access against the fake server: what each card offers to the
// user's role, invite and revoke, the role, branch, access and status changes, the hand-over and
// the dismissal with their questions, and failures worded at the top.

#include "screens/staff/staff_frame.h"

#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_picker.h"
#include "kit/controls/text_action.h"
#include "screens/common/platform_errors.h"
#include "screens/staff/organization_team_screen.h"
#include "support/ui_test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace stafftest;
using testutil::json;
using testutil::obj;

namespace {

// The page of organisation o1 opened and fully loaded, seen with the given role. Each test builds
// its own, so scripted answers and recorded requests don't carry over from one test to the next.
struct Org {
    ScreenFrame s;
    OrganizationTeamScreen* screen = nullptr;

    // Only the role in the organisation's answer varies; the signed-in account stays the director.
    // With "staff" the answer becomes 200 {"myRole":"staff"}.
    explicit Org(const char* myRole = "owner")
    {
        // The state has to be in place before load(), which reads it.
        s.f.state = obj(staffstate::state);
        if (!s.load())
            return;
        staffstate::signIn(s);
        // Has to come after signIn, which answers this path with the owner's role, and before the
        // screen is made, as the screen asks for it on loading.
        s.f.answer("GET", "/v2/organizations/o1", QByteArray(R"(200 {"myRole":")") + myRole + "\"}");
        screen = s.show(new OrganizationTeamScreen(*s.f.store, u"o1"_s), QSize(420, 2400));
        // Members alone are not enough: the controls are off while the screen is busy, so a test
        // could press a dead button.
        QTRY_VERIFY(screen->members().has_value() && !screen->isBusy());
    }

    // Null for a member without a card, which the tests use to check that the dismissed one is
    // left out.
    MemberCard* card(const char* id) const { return screen->cardOf(QString::fromLatin1(id)); }
    // Waits for both sides: the store's requests and the screen's own action with the reload after
    // it.
    void idle() { QTRY_VERIFY(s.f.store->isIdle() && !screen->isBusy()); }
    // Counts the requests for the member list since the frame was made. Opening the page has
    // already sent some, so compare with an earlier count, not with a fixed number.
    int loads() const { return int(s.f.sent("GET", "/v2/organizations/o1/members").size()); }
};

} // namespace

class TestOrganizationScreen : public QObject {
    Q_OBJECT

    RecordingHaptics haptics;

private Q_SLOTS:
    void initTestCase() { setUpKit(&haptics); }
    // Qt Test calls this before each test and each data row, so every row starts from a reset kit.
    void init() { resetKit(haptics); }

    // The owner's page: a card per member that is not dismissed, the owner's without controls,
    // the title by name or phone, the blocked badge, the pending invitation only, the invite form.
    void ownersPage()
    {
        Org o;
        QCOMPARE(o.screen->myRole(), u"owner"_s);
        QVERIFY(o.card("m0") && o.card("m1") && o.card("m2") && o.card("m3"));
        QVERIFY(!o.card("m4"));
        MemberCard* owner = o.card("m0");
        // isVisibleTo asks whether the control is hidden within its card, so the result doesn't
        // depend on the window being on screen.
        QVERIFY(!owner->rolePicker()->isVisibleTo(owner) && !owner->statusButton()->isVisibleTo(owner));
        MemberCard* blocked = o.card("m3");
        // m3 has an empty name, so the title falls back to the phone with spaces added; the name
        // of the linked worker w4 is not used.
        QCOMPARE(blocked->findChild<DSText*>(u"memberTitle"_s)->plain(), u"+996 555 000 013"_s);
        QVERIFY(blocked->findChild<QWidget*>(u"memberBlocked"_s)->isVisibleTo(blocked));
        // The label names the action, not the state: a suspended member is offered the opening of
        // access.
        QCOMPARE(blocked->statusButton()->label(), u"Открыть доступ"_s);
        // The hand-over is offered for the active manager m1 but not for the suspended m3.
        QVERIFY(!blocked->makeOwnerButton()->isVisibleTo(blocked));
        QVERIFY(o.card("m1")->makeOwnerButton()->isVisibleTo(o.card("m1")));
        QVERIFY(o.s.find<QWidget>(u"invitation:i1"_s));
        QVERIFY(!o.s.find<QWidget>(u"invitation:i2"_s));
        QVERIFY(o.s.find<QWidget>(u"inviteForm"_s)->isVisibleTo(o.screen));
    }

    // A branch admin sees a manager's role disabled (with "Manager" after the roles he hands
    // out) and no block or dismiss on him; a master's page is read-only.
    void rolesOfTheViewer()
    {
        {
            // The account is still the director of p1, so what changes here comes from the
            // organisation's role alone.
            Org o("branch_admin");
            MemberCard* manager = o.card("m1");
            QVERIFY(manager->rolePicker()->isVisibleTo(manager));
            QVERIFY(!manager->rolePicker()->isInteractive());
            QStringList entries;
            // A branch admin can't hand out the manager's role, yet the picker has to show what m1
            // is, so that role is added at the end of the list.
            for (const DSPickerEntry& e : manager->rolePicker()->entries())
                entries << e.label;
            QCOMPARE(entries, (QStringList{u"Администратор филиала"_s, u"Мастер"_s, u"Управляющий"_s}));
            QVERIFY(!manager->statusButton()->isVisibleTo(manager) && !manager->dismissButton()->isVisibleTo(manager));
            // No access section for a branch admin.
            QVERIFY(!o.card("m3")->accessHeader()->isVisibleTo(o.card("m3")));
            // m3 is a master, below the branch admin, so the status button stays, unlike on the
            // manager's card.
            QVERIFY(o.card("m3")->statusButton()->isVisibleTo(o.card("m3")));
        }
        {
            Org o("staff");
            // m0 is left out because the owner's card has no controls even for the owner, and m4
            // has no card.
            for (const char* id : {"m1", "m2", "m3"}) {
                MemberCard* c = o.card(id);
                QVERIFY(!c->rolePicker()->isVisibleTo(c) && !c->statusButton()->isVisibleTo(c) &&
                        !c->dismissButton()->isVisibleTo(c));
            }
            // The form exists but is hidden, while the revoke button is not there at all, hence
            // the two kinds of check.
            QVERIFY(!o.s.find<QWidget>(u"inviteForm"_s)->isVisibleTo(o.screen));
            QVERIFY(!o.s.find<QWidget>(u"revoke:i1"_s));
        }
    }

    // Each change goes as its own request, then the access is refreshed and the page loads again.
    void changes_data()
    {
        // `what` picks the control to press in changes(); the other columns describe the one
        // request it must send.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        // A change sends only the field that changed, so the member's branches and access are not
        // in the body.
        QTest::addRow("role") << "role" << QByteArray("PATCH") << QByteArray("/v2/memberships/m2")
                              << QByteArray(R"({"role":"staff"})");
        QTest::addRow("branch") << "branch" << QByteArray("PATCH") << QByteArray("/v2/memberships/m2")
                                << QByteArray(R"({"branchIds":["p2"]})");
        // Only the switched key goes out. m2 has reports off in the fixture, so the switch sends
        // true.
        QTest::addRow("access") << "access" << QByteArray("PATCH") << QByteArray("/v2/memberships/m2")
                                << QByteArray(R"({"access":{"reports":true}})");
        QTest::addRow("block") << "block" << QByteArray("PATCH") << QByteArray("/v2/memberships/m2")
                               << QByteArray(R"({"status":"suspended"})");
        QTest::addRow("restore") << "restore" << QByteArray("PATCH") << QByteArray("/v2/memberships/m3")
                                 << QByteArray(R"({"status":"active"})");
        QTest::addRow("revoke") << "revoke" << QByteArray("DELETE") << QByteArray("/v2/invitations/i1")
                                << QByteArray("{}");
        // The new owner is named by phone, m1's in the fixture, and not by the membership id.
        QTest::addRow("make owner") << "owner" << QByteArray("POST") << QByteArray("/v2/organizations/o1/transfer")
                                    << QByteArray(R"({"phone":"+996555000011"})");
        QTest::addRow("dismiss") << "dismiss" << QByteArray("POST") << QByteArray("/v2/memberships/m2/terminate")
                                 << QByteArray(R"({"reason":"Увольнение"})");
    }
    void changes()
    {
        QFETCH(QString, what);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        Org o;
        o.s.f.answer(method, path, "200 {}");
        // Opening the page has already sent both requests, so the counts are taken now and
        // compared after the action.
        const int loads = o.loads();
        const int access = int(o.s.f.sent("GET", "/v2/me").size());
        MemberCard* m2 = o.card("m2");
        if (what == u"role") {
            m2->rolePicker()->openPopup();
            // For the owner the list starts with the manager, so index 2 is the master, sent as
            // "staff".
            m2->rolePicker()->popup()->options().at(2)->activate();
        } else if (what == u"branch") {
            m2->branchPicker()->openPopup();
            // Index 1 is p2. It replaces m2's p1 instead of joining it, so the body holds one
            // branch.
            m2->branchPicker()->popup()->options().at(1)->activate();
        } else if (what == u"access") {
            m2->accessHeader()->activate();
            m2->accessRows().at(3)->activate();
        } else if (what == u"block") {
            // Blocking and restoring go out at once; only the hand-over and the dismissal below
            // ask first.
            m2->statusButton()->activate();
        } else if (what == u"restore") {
            o.card("m3")->statusButton()->activate();
        } else if (what == u"revoke") {
            QVERIFY(o.s.tap(u"revoke:i1"_s));
        } else if (what == u"owner") {
            o.card("m1")->makeOwnerButton()->activate();
            QVERIFY(pressInSheet(o.s, u"Да"_s));
        } else if (what == u"dismiss") {
            m2->dismissButton()->activate();
            QCOMPARE(openSheet(o.s)->findChildren<DSText*>().value(0)->plain(), u"Уволить?"_s);
            QVERIFY(pressInSheet(o.s, u"Да"_s));
        }
        // Waiting for the request first keeps idle() from passing in the quiet moment before it is
        // sent.
        QTRY_COMPARE(o.s.f.sent(method, path).size(), 1);
        o.idle();
        // Both sides are parsed JSON, so spacing and the order of keys don't matter.
        QCOMPARE(o.s.f.sent(method, path).first().json, json(body));
        // The access must be asked for again at least once, but the member list below exactly once
        // more.
        QVERIFY(int(o.s.f.sent("GET", "/v2/me").size()) > access);
        QCOMPARE(o.loads(), loads + 1);
        QVERIFY(o.screen->error().isEmpty());
    }

    // A dismissal not confirmed sends nothing.
    void dismissNotConfirmed()
    {
        Org o;
        o.card("m2")->dismissButton()->activate();
        QVERIFY(pressInSheet(o.s, u"Отмена"_s));
        // Checked only after everything has settled, so a request sent by mistake would have been
        // recorded by then.
        o.idle();
        QVERIFY(o.s.f.sent("POST", "/v2/memberships/m2/terminate").isEmpty());
    }

    // Invite: enabled from nine digits, the phone as typed, no branches for a manager; the fields
    // are cleared only after a sent invitation; a refusal is worded at the top.
    void invite_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("body");
        // An empty error means the invitation was accepted; invite() also decides by it whether
        // the fields should be empty or kept.
        QTest::addColumn<QString>("error");
        // The test never touches the branch picker, so p1 is the form's own preselected branch.
        QTest::addRow("a master of the own branch")
            << "staff" << QByteArray("200 {}")
            << QByteArray(R"({"phone":"0700 12-34-56","name":"Нургуль","role":"staff","branchIds":["p1"]})") << QString();
        // The branch list is sent empty, not left out.
        QTest::addRow("a manager has no branch")
            << "manager" << QByteArray("200 {}")
            << QByteArray(R"({"phone":"0700 12-34-56","name":"Нургуль","role":"manager","branchIds":[]})") << QString();
        QTest::addRow("refused") << "staff" << QByteArray(R"(409 {"error":"last_owner"})")
                                 << QByteArray(R"({"phone":"0700 12-34-56","name":"Нургуль","role":"staff","branchIds":["p1"]})")
                                 << platformErrorTextFull(CallError::refusal(u"last_owner"_s), true);
    }
    void invite()
    {
        QFETCH(QString, role);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        Org o;
        o.s.f.answer("POST", "/v2/organizations/o1/invitations", reply);
        DSButton* send = o.s.button(u"inviteSend"_s);
        // Eight digits are not a number yet.
        o.s.type(u"invitePhone"_s, u"0700 12-34"_s);
        // Only digits count: "0700 12-34" has ten characters but eight digits, and the full number
        // below has ten digits.
        QVERIFY(!send->isInteractive());
        o.s.type(u"invitePhone"_s, u"0700 12-34-56"_s);
        QVERIFY(send->isInteractive());
        o.s.type(u"inviteName"_s, u"Нургуль"_s);
        auto* rolePicker = o.s.find<DSPickerFieldBase>(u"inviteRole"_s);
        rolePicker->openPopup();
        // The same order as in a member's picker: the manager at index 0, the master at index 2.
        rolePicker->popup()->options().at(role == u"manager" ? 0 : 2)->activate();
        QCOMPARE(o.s.find<QWidget>(u"inviteBranch"_s)->isVisibleTo(o.screen), role != u"manager");
        send->activate();
        o.idle();
        QCOMPARE(o.s.f.sent("POST", "/v2/organizations/o1/invitations").first().json, json(body));
        QCOMPARE(o.screen->error(), error);
        // After a refusal the typed text must stay, so the user can try again without entering it
        // anew.
        QCOMPARE(o.s.field(u"invitePhone"_s)->text(), error.isEmpty() ? QString() : u"0700 12-34-56"_s);
        QCOMPARE(o.s.field(u"inviteName"_s)->text(), error.isEmpty() ? QString() : u"Нургуль"_s);
    }

    // Controls are off while an action runs; one action at a time.
    void oneActionAtATime()
    {
        Org o;
        // A held reply keeps the request running until releaseHeld(), which gives the test a
        // steady moment in the middle of the action.
        o.s.f.server.on("PATCH", "/v2/memberships/m2").reply(FakeReply::json(obj("{}")).held());
        o.card("m2")->statusButton()->activate();
        QTRY_COMPARE(o.s.f.server.heldCount(), 1);
        QVERIFY(o.screen->isBusy());
        QVERIFY(!o.card("m2")->statusButton()->isInteractive());
        // Called directly because the buttons are off: the screen itself must turn down a second
        // action, not just its controls.
        o.screen->toggleStatus(u"m3"_s);
        o.s.f.server.releaseHeld();
        o.idle();
        QCOMPARE(o.s.f.sent("PATCH", "/v2/memberships/m2").size(), 1);
        // Checked after the first action has finished, so a second one that was merely queued
        // would show up too.
        QVERIFY(o.s.f.sent("PATCH", "/v2/memberships/m3").isEmpty());
    }

    // A failed load keeps what was loaded before and says why at the top.
    void failedLoad()
    {
        Org o;
        // "drop" breaks the connection instead of answering, which the screen reports as no
        // connection.
        o.s.f.answer("GET", "/v2/organizations/o1/members", "drop");
        o.screen->load();
        o.idle();
        QCOMPARE(o.screen->error(), platformErrorTextFull(CallError::noConnection(), true));
        // The card is still found, so the failed load has not emptied the page.
        QVERIFY(o.card("m2"));
    }

    // The user's own card (matched by the phone) offers no role, block or dismiss control.
    void ownMembership()
    {
        // Built by hand because Org signs in with the default account, and this test needs m2's
        // own.
        ScreenFrame s;
        s.f.state = obj(staffstate::state);
        QVERIFY(s.load());
        // The account's phone has spaces and m2's in the member list has none, so the match has to
        // compare the numbers and not their spelling.
        staffstate::signIn(s, R"({"salonRole":"admin","providerId":"p1"})",
                           R"({"phone":"+996 555 000 012","name":"Бермет","salonRole":"admin","providerId":"p1"})");
        s.f.answer("GET", "/v2/organizations/o1", R"(200 {"myRole":"branch_admin"})");
        auto* screen = s.show(new OrganizationTeamScreen(*s.f.store, u"o1"_s), QSize(420, 2400));
        QTRY_VERIFY(screen->members().has_value() && !screen->isBusy());
        MemberCard* own = screen->cardOf(u"m2"_s);
        QVERIFY(!own->rolePicker()->isVisibleTo(own));
        QVERIFY(!own->statusButton()->isVisibleTo(own) && !own->dismissButton()->isVisibleTo(own));
        // Without the picker the role is still shown, as plain text.
        QCOMPARE(own->findChild<DSText*>(u"memberRole"_s)->plain(), u"Администратор филиала"_s);
        // Lets the remaining requests finish before the frame is destroyed.
        QTRY_VERIFY(s.f.store->isIdle());
    }
};

QTEST_MAIN(TestOrganizationScreen)
#include "test_organization_screen.moc"

// The branches page against the fake server: its rows and badges, switching, each branch's menu,
// hiding, showing, restoring and deleting with their errors, closing into the archive, and
// opening a new branch.

#include "screens/screen_fixture.h"
#include "screens/schedule/schedule_fixture.h"

#include "kit/controls/ds_chip.h"
#include "kit/controls/text_action.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/ds_menu.h"
#include "screens/schedule/branch_switcher.h"
#include "screens/schedule/branches_screen.h"
#include "screens/schedule/schedule_openers.h"
#include "support/ui_test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::obj;
namespace fx = schedule_fixture;

namespace {

// The set-up shared by the tests here: a framed page with its store and a fake server behind it. A
// test builds its own instance, so canned answers, the signed-in account and recorded requests do
// not leak from one test or data row into the next.
struct Branches {
    ScreenFrame s;
    BranchesScreen* screen = nullptr;

    // The server's state and the profile are filled in before signIn, and the page is built last,
    // over a store whose account is already signed in. The defaults give the director; oneBranch
    // passes an administrator instead.
    explicit Branches(const char* user = fx::director, const char* me = fx::directorMe)
    {
        QVERIFY(s.load());
        s.f.state = fx::state(s.f.clock.now());
        s.f.me = obj(me);
        s.f.signIn(user);
        screen = s.show(new BranchesScreen(*s.f.store));
    }

    // Finished sheets can still be children of the navigator, so they are passed over. Null means
    // no question is open, which lets tests both wait for a sheet and prove that none appeared.
    BottomSheet* sheet() const
    {
        for (auto* b : s.nav->findChildren<BottomSheet*>()) {
            if (!b->isFinished())
                return b;
        }
        return nullptr;
    }
    // Labels come in the order the buttons are found. Tests check the first label before finishing
    // the sheet with 0, so that they know which choice they are confirming.
    QStringList sheetChoices() const
    {
        QStringList out;
        if (BottomSheet* b = sheet()) {
            for (auto* button : b->findChildren<DSButton*>())
                out << button->label();
        }
        return out;
    }
    // Opens the menu from the row's own "branchMore_" button, copies the labels and closes it
    // again. Closing and letting the event loop turn once leaves the page ready for a second call
    // within the same test, as menus() does for p1 and then p2.
    QStringList menuEntries(const QString& branch)
    {
        screen->openMenu(branch, screen->findChild<QWidget*>(u"branchMore_"_s + branch));
        QStringList out;
        for (DSPickerOption* o : screen->menu()->options())
            out << o->label();
        screen->menu()->close();
        QTest::qWait(0);
        return out;
    }
    // Goes straight to the page's action without the menu, so a test can also ask for something
    // the menu does not list, such as closing p1.
    void act(const QString& branch, schedule::BranchAction action)
    {
        screen->act(branch, action);
    }
};

} // namespace

// QFETCH and addColumn need the enum as a metatype, and the declaration has to stand before the
// class that first uses it.
Q_DECLARE_METATYPE(schedule::BranchAction)

class TestBranchesScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The haptics recorder is static because setUpKit takes its address: a plain local would be
    // gone when this function returns, before the first test runs.
    void initTestCase()
    {
        static RecordingHaptics haptics;
        setUpKit(&haptics);
    }

    void rowsAndSwitching()
    {
        Branches t;
        auto* home = t.screen->findChild<DSPressable*>(u"branch_p1"_s);
        auto* east = t.screen->findChild<DSPressable*>(u"branch_p2"_s);
        QVERIFY(home && east);
        QCOMPARE(home->accessibleText(), u"Салон «Айгуль», Бишкек, ул. Киевская, 95, Сотрудников: 4, Открыт"_s);
        QCOMPARE(east->accessibleText(), u"Айгуль Восток, Бишкек, пр. Чуй, 120, Сотрудников: 1, Скрыт"_s);
        // The archive holds the closed branch; the page keeps its place after a switch.
        QVERIFY(t.screen->findChild<QWidget*>(u"archived_p3"_s));
        QVERIFY(t.s.tap(u"branch_p2"_s));
        // The store's own salon changes at once, while the row texts are awaited below.
        QCOMPARE(t.s.f.store->ownSalon()->id, u"p2"_s);
        // The row pointers were taken before the switch, so this also requires the rows to be
        // updated in place. The open badge joins p2's hidden badge instead of replacing it, and p1
        // loses its own.
        QTRY_VERIFY(east->accessibleText().endsWith(u"Открыт, Скрыт"_s));
        QVERIFY(!home->accessibleText().contains(u"Открыт"_s));
        QCOMPARE(t.s.nav->home(), t.screen);
    }

    // The whole list is compared, so an extra entry or another order fails too. The visible p1
    // offers only hiding, while the hidden p2 offers showing, closing and deletion.
    void menus()
    {
        Branches t;
        QCOMPARE(t.menuEntries(u"p1"_s), QStringList{u"Скрыть из поиска"_s});
        QCOMPARE(t.menuEntries(u"p2"_s),
                 (QStringList{u"Показать клиентам"_s, u"Закрыть филиал (в архив)"_s, u"Удалить навсегда"_s}));
    }

    // A reply is a status with an optional JSON body, or "drop" for a connection that gives no
    // answer. The path serves both as the request to expect and as the source of the branch id.
    void branchActions_data()
    {
        QTest::addColumn<schedule::BranchAction>("action");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        using A = schedule::BranchAction;
        QTest::addRow("hide") << A::hide << QByteArray("POST") << QByteArray("/v2/branches/p1/hide") << QByteArray("204")
                              << "";
        QTest::addRow("publish") << A::publish << QByteArray("POST") << QByteArray("/v2/branches/p2/publish")
                                 << QByteArray("204") << "";
        QTest::addRow("restore") << A::restore << QByteArray("POST") << QByteArray("/v2/branches/p3/restore")
                                 << QByteArray("204") << "";
        QTest::addRow("delete") << A::remove << QByteArray("DELETE") << QByteArray("/v2/branches/p2")
                                << QByteArray("204") << "";
        // The error code picks the sentence here: a branch with history is told to use the archive
        // instead, where the plain 403 below only reports missing rights.
        QTest::addRow("delete refused: history")
            << A::remove << QByteArray("DELETE") << QByteArray("/v2/branches/p2")
            << QByteArray(R"(409 {"error":"branch_has_history"})")
            << "У филиала есть история (записи, отзывы, сотрудники). Его можно только закрыть в архив.";
        QTest::addRow("hide without a connection")
            << A::hide << QByteArray("POST") << QByteArray("/v2/branches/p1/hide") << QByteArray("drop")
            << "Нет связи с сервером. Это доступно только при подключении к серверу Ulvo.";
        QTest::addRow("publish refused") << A::publish << QByteArray("POST") << QByteArray("/v2/branches/p2/publish")
                                         << QByteArray(R"(403 {"error":"forbidden"})") << "Недостаточно прав.";
    }
    void branchActions()
    {
        QFETCH(schedule::BranchAction, action);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        Branches t;
        t.s.f.answer(method, path, reply);
        // Splitting "/v2/branches/p1/hide" gives "", "v2", "branches", "p1", "hide", so index 3 is
        // the id. The DELETE path, which ends at the id, works with the same index.
        const QString branch = QString::fromLatin1(path.split('/').at(3));
        // Loads begun by the sign-in must end before the state requests are counted, or one of
        // them would be taken for the refresh that follows the action.
        QTRY_VERIFY(t.s.f.store->isIdle());
        const qsizetype passes = t.s.f.sent("GET", "/state").size();
        t.act(branch, action);
        // Deletion is the one action in this table that asks first; the others send their request
        // without a sheet.
        if (action == schedule::BranchAction::remove) {
            QTRY_VERIFY(t.sheet());
            QCOMPARE(t.sheetChoices().first(), u"Удалить"_s);
            t.sheet()->done(0);
        }
        // The order matters: the request has gone out, then the store has come to rest, and only
        // then are the message and the number of refreshes final.
        QTRY_VERIFY(!t.s.f.sent(method, path).isEmpty());
        QTRY_VERIFY(t.s.f.store->isIdle());
        QTRY_COMPARE(t.screen->errorText(), error);
        // Refused, failed or done, the server's state follows.
        QCOMPARE(t.s.f.sent("GET", "/state").size(), passes + 1);
    }

    // A success clears the last failure; a dismissed deletion sends nothing.
    void errorStaysUntilSuccess()
    {
        Branches t;
        t.s.f.answer("POST", "/v2/branches/p1/hide", "drop");
        t.act(u"p1"_s, schedule::BranchAction::hide);
        QTRY_VERIFY(!t.screen->errorText().isEmpty());
        // The deletion is started while the earlier error is still shown, so opening and
        // dismissing a question is shown not to clear it.
        t.act(u"p2"_s, schedule::BranchAction::remove);
        QTRY_VERIFY(t.sheet());
        t.sheet()->done(BottomSheet::Dismissed);
        // There is no event to wait for when nothing should be sent, so a short fixed pause gives
        // a wrong request time to show up.
        QTest::qWait(20);
        QVERIFY(t.s.f.sent("DELETE", "/v2/branches/p2").isEmpty());
        QVERIFY(!t.screen->errorText().isEmpty());
        t.s.f.answer("POST", "/v2/branches/p2/publish", "204");
        t.act(u"p2"_s, schedule::BranchAction::publish);
        QTRY_COMPARE(t.screen->errorText(), QString());
    }

    // Two 409 answers differ only in their code and get different sentences, the first with the
    // branch's name in it. A reply that is not JSON falls to the general message.
    void closing_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::addRow("closed") << QByteArray("204") << "";
        QTest::addRow("future bookings") << QByteArray(R"(409 {"error":"has_future_bookings"})")
                                         << "У «Айгуль Восток» есть будущие записи. Перенесите или отмените их в "
                                            "расписании этого филиала, затем закройте его.";
        QTest::addRow("main salon") << QByteArray(R"(409 {"error":"main_salon"})") << "Главный салон закрыть нельзя.";
        QTest::addRow("anything else") << QByteArray("html 503") << "Не удалось закрыть филиал. Проверьте интернет.";
    }
    void closing()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        Branches t;
        // p2 is made the working branch first. Otherwise the store would already be in p1 and the
        // last check would pass without any move.
        t.s.f.store->switchBranch(*t.s.f.store->salonById(u"p2"_s));
        t.s.f.answer("POST", "/salons/p2/close", reply);
        t.act(u"p2"_s, schedule::BranchAction::close);
        QTRY_VERIFY(t.sheet());
        // The home place takes the staff first.
        QCOMPARE(t.sheetChoices().first(), u"Закрыть, сотрудники → Салон «Айгуль»"_s);
        t.sheet()->done(0);
        QTRY_COMPARE(t.s.f.sent("POST", "/salons/p2/close").size(), 1);
        // The sheet shows the target by name, but the request has to carry its id, p1.
        QCOMPARE(t.s.f.sent("POST", "/salons/p2/close").first().json, testutil::json(R"({"moveStaffTo":"p1"})"));
        QTRY_VERIFY(t.s.f.store->isIdle());
        QTRY_COMPARE(t.screen->errorText(), error);
        // Closing the branch the workspace works in moves it to the target.
        if (error.isEmpty())
            QCOMPARE(t.s.f.store->ownSalon()->id, u"p1"_s);
    }

    // With no other branch there is nobody to take the staff, so the action must end before both
    // the sheet and the request.
    void closingWithoutAnotherBranchAsksNothing()
    {
        Branches t;
        QJsonObject state = t.s.f.state;
        QJsonArray providers = state.value("providers"_L1).toArray();
        providers.removeAt(1);
        // The Qt JSON containers are values: the shortened array is a copy and has to be put back
        // into the object, and the object into the server's state.
        state.insert(u"providers"_s, providers);
        t.s.f.state = state;
        // The store learns of the smaller list only through a sync; the count below proves that
        // the case is really set up.
        t.s.f.sync();
        QCOMPARE(t.s.f.store->branches().size(), 1);
        t.act(u"p1"_s, schedule::BranchAction::close);
        QTest::qWait(20);
        QVERIFY(!t.sheet());
        QVERIFY(t.s.f.sent("POST", "/salons/p1/close").isEmpty());
    }

    // The padded name checks trimming, and the empty one checks that the page leaves the verdict
    // to the server.
    void openingABranch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("opened");
        QTest::addRow("opened") << "  Юг  " << QByteArray(R"(200 {"id":"p9"})") << true;
        QTest::addRow("an empty name still goes to the server") << "" << QByteArray(R"(400 {"error":"invalid_name"})")
                                                                << false;
        QTest::addRow("no usable answer") << "Юг" << QByteArray("html 503") << false;
    }
    void openingABranch()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, reply);
        QFETCH(bool, opened);
        Branches t;
        t.s.f.answer("POST", "/me/branches", reply);
        QVERIFY(t.s.tap(u"addBranch"_s));
        QVERIFY(t.screen->isAdding());
        t.s.type(u"branchName"_s, name);
        QVERIFY(t.s.tap(u"openBranch"_s));
        // One press while busy sends once.
        QVERIFY(!t.s.tap(u"openBranch"_s));
        // The button stops loading when the answer has been handled; the store may still be
        // refreshing, so both are awaited before counting.
        QTRY_VERIFY(!t.s.button(u"openBranch"_s)->isLoading());
        QTRY_VERIFY(t.s.f.store->isIdle());
        const QList<RecordedRequest> sent = t.s.f.sent("POST", "/me/branches");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json.toObject().value("name"_L1).toString(), name.trimmed());
        // Success closes the form and empties the field. After a failure the form stays open with
        // the typed text, so the user can try again without retyping.
        QCOMPARE(t.screen->isAdding(), !opened);
        QCOMPARE(t.screen->errorText(), opened ? QString() : u"Не удалось открыть филиал. Проверьте интернет."_s);
        QCOMPARE(t.s.field(u"branchName"_s)->text(), opened ? QString() : name);
    }

    // An administrator has the home place alone: no archive, and a plain switcher.
    void oneBranch()
    {
        // The signed-in account and the profile the server returns name the same role and place,
        // so both sources agree on an administrator of p1.
        Branches t(R"({"phone":"0700000003","name":"Нуриза","salonRole":"admin","providerId":"p1"})",
                   R"({"salonRole":"admin","providerId":"p1"})");
        QVERIFY(t.screen->findChild<QWidget*>(u"branch_p1"_s));
        QVERIFY(!t.screen->findChild<QWidget*>(u"branch_p2"_s));
        // The archive section exists but is hidden, whereas the row of p2 is not created at all.
        QVERIFY(!t.screen->findChild<QWidget*>(u"archive"_s)->isVisible());
        // A separate switcher over the same store: with one place it is read out as static text,
        // not as a control.
        BranchSwitcher switcher(*t.s.f.store);
        QVERIFY(!switcher.switches());
        QVERIFY(!switcher.isInteractive());
        QCOMPARE(switcher.accessibleRole(), QAccessible::StaticText);
    }

    // The existing page is passed as the starting point, from which the opener reaches the
    // navigator.
    void openerPushesThePage()
    {
        Branches t;
        pushBranchesScreen(t.screen, *t.s.f.store);
        QTRY_VERIFY(t.s.nav->top() && t.s.nav->top()->objectName() == u"BranchesScreen"_s);
    }
};

// The test class is declared in this source file, so its moc output is included below; without it
// the Q_OBJECT code would not link.
QTEST_MAIN(TestBranchesScreen)
#include "test_branches_screen.moc"

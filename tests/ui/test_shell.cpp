/*
 * Drives a UlvoApp window over a fixture-backed store and checks which root screen, tab page,
 * notice or banner it shows as the store changes. A Shell loads the store, signs in and shows the
 * window; a test then edits the fixture's `state` or `me` JSON, calls sync() so the store takes it
 * in, and calls settle() before it looks at widgets. Notice timeouts and the request delay run on
 * the fixture's clock, which tests advance by hand. One haptics recorder serves the whole run and
 * is reset before each test.
 */
#include "../core/store_fixture.h"

#include "core/values.h"
#include "ui/ds.h"
#include "ui/ds_button.h"
#include "ui/navigator.h"
#include "ui/shell/notice_slot.h"
#include "ui/shell/root_tabs.h"
#include "ui/shell/salon_only_gate.h"
#include "ui/shell/ulvo_app.h"
#include "ui_test_util.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using namespace Qt::StringLiterals;
using testutil::obj;

namespace {

// The provider and service ids must match those in Shell's state: the banner test expects the
// title of s1 in its text. The pendingApproval status is what makes a booking count in the side
// navigation badge and the banner.
QJsonObject request(const QString& id, const QDateTime& start, const QString& client)
{
    return QJsonObject{{u"id"_s, id},
                       {u"providerId"_s, u"p1"_s},
                       {u"clientName"_s, client},
                       {u"serviceIds"_s, QJsonArray{u"s1"_s}},
                       {u"startAt"_s, toUtcIso(start)},
                       {u"status"_s, u"pendingApproval"_s}};
}

// The screen factories capture `this`, so a Shell has to stay where it was constructed for as long
// as the app lives.
struct Shell {
    StoreFixture f;
    // Declared after the fixture and so destroyed before it, because the app is built over
    // *f.store.
    std::unique_ptr<UlvoApp> app;
    QList<QString> built; // section pages built, in order

    // The width decides the navigation: 420 gives the bottom bar, 900 and 1280 the side
    // navigation. A null `me` leaves the fixture's own account, which the tests below treat as a
    // director.
    explicit Shell(int width = 1280, const char* me = nullptr)
    {
        f.state = obj(R"({"services":[{"id":"s1","title":"Стрижка","duration":60,"price":1000}],
                          "providers":[{"id":"p1","name":"Салон Айгуль"}]})");
        if (me)
            f.me = obj(me);
        QVERIFY(f.load());
        f.signIn();
        ShellScreens screens;
        // Each factory notes its call before it returns a bare widget, so `built` shows both when
        // a page is first made and whether it is made twice.
        screens.schedule = [this](UlvoApp&) {
            built << u"schedule"_s;
            return new QWidget;
        };
        screens.chats = [this](UlvoApp&) {
            built << u"chats"_s;
            return new QWidget;
        };
        app = std::make_unique<UlvoApp>(*f.store, screens);
        app->resize(width, 820);
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
        settle();
    }

    // The first pass delivers queued store changes, which may start transitions; these are then
    // jumped to their end, and the second pass delivers what their finishing queued. With one pass
    // a test could still see the outgoing screen.
    void settle()
    {
        QCoreApplication::processEvents();
        app->finishAnimations();
        QCoreApplication::processEvents();
    }

    // Null while the root is something else, such as the login screen or the gate.
    RootTabs* tabs() const { return qobject_cast<RootTabs*>(app->root()); }
};

} // namespace

class TestShell : public QObject {
    Q_OBJECT

private:
    // Lent to the kit by address, so it has to live as long as the test object.
    RecordingHaptics haptics;

private Q_SLOTS:
    void initTestCase() { setUpKit(&haptics); }
    void init() { resetKit(haptics); }

    // The trace is app-true at depth 1, locked-pending_review still at depth 1, then login at
    // depth 0: the key changes twice, but just the second change empties the stack.
    void rootSwitchPopsPagesOnlyOnSignIn()
    {
        Shell s;
        QCOMPARE(s.app->rootKey(), u"app-true"_s);
        QVERIFY(s.tabs());
        s.app->navigator()->push(new QWidget);
        s.settle();
        QCOMPARE(s.app->navigator()->depth(), 1);
        // Locked workspace: another key, the page stays.
        s.f.me = obj(R"({"salonRole":"director","providerId":"p1","workAccess":"pending_review"})");
        s.f.sync();
        s.settle();
        QCOMPARE(s.app->rootKey(), u"locked-pending_review"_s);
        QCOMPARE(s.app->navigator()->depth(), 1);
        // Sign-out: every page goes.
        s.f.store->signOut();
        s.settle();
        QCOMPARE(s.app->rootKey(), u"login"_s);
        QCOMPARE(s.app->navigator()->depth(), 0);
    }

    // Handlers of uiRefresh read the global flags, so these must be set before the signal goes
    // out. Both locals start at the opposite of the expected value, so a signal that never comes
    // fails the test as well.
    void languageKeepsRootAndSetsFlagsFirst()
    {
        Shell s;
        QWidget* root = s.app->root();
        bool flagAtRefresh = true;
        bool darkAtRefresh = false;
        connect(s.app.get(), &UlvoApp::uiRefresh, root, [&] {
            flagAtRefresh = isRussian;
            darkAtRefresh = isDark;
        });
        s.f.store->setLanguage(false);
        // Checked without settling: the language refresh has to happen inside setLanguage(). The
        // theme check below lets events run first.
        QCOMPARE(flagAtRefresh, false);
        s.f.store->setTheme(ThemeMode::dark);
        s.settle();
        QVERIFY(darkAtRefresh);
        // The same widget, not an equal one: the root is retranslated in place, as the English row
        // text shows.
        QCOMPARE(s.app->root(), root);
        QCOMPARE(s.tabs()->sideNav()->rowTexts().first(), u"Schedule"_s);
        // The flags are global and outlive this Shell, so light and Russian are put back.
        s.f.store->setTheme(ThemeMode::light);
        s.f.store->setLanguage(true);
    }

    // The second argument is the platform's own dark setting, and it counts in system mode alone:
    // light stays light with true, dark stays dark with false.
    void systemThemeMode()
    {
        QCOMPARE(UlvoApp::darkFor(int(ThemeMode::system), true), true);
        QCOMPARE(UlvoApp::darkFor(int(ThemeMode::system), false), false);
        QCOMPARE(UlvoApp::darkFor(int(ThemeMode::light), true), false);
        QCOMPARE(UlvoApp::darkFor(int(ThemeMode::dark), false), true);
    }

    void tabSwitchingKeepsPagesAlive()
    {
        Shell s(420);
        RootTabs* tabs = s.tabs();
        QVERIFY(tabs->tabBar()->isVisible());
        QCOMPARE(tabs->currentId(), u"schedule"_s);
        // A QPointer turns null if the page is deleted, so the later check tells a kept page from
        // one rebuilt.
        QPointer<QWidget> schedule = tabs->pageOf(u"schedule"_s);
        // Director: Schedule, Clients, Reports, Chats, Profile.
        QCOMPARE(tabs->tabBar()->destinations().size(), 5);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->destinationRect(3).center());
        s.settle();
        QCOMPARE(tabs->currentId(), u"chats"_s);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->destinationRect(0).center());
        s.settle();
        QCOMPARE(tabs->currentId(), u"schedule"_s);
        QVERIFY(schedule);
        QCOMPARE(tabs->pageOf(u"schedule"_s), schedule.data());
        // Three visits but two builds: returning to the schedule reuses its page.
        QCOMPARE(s.built, (QList<QString>{u"schedule"_s, u"chats"_s}));
        // Widening shows the side navigation with its own remembered section; pages survive.
        tabs->selectTab(3);
        s.settle();
        s.app->resize(900, 820);
        s.settle();
        QVERIFY(tabs->sideNav()->isVisible());
        QVERIFY(!tabs->tabBar()->isVisible());
        QCOMPARE(tabs->currentId(), u"schedule"_s);
        QCOMPARE(tabs->pageOf(u"schedule"_s), schedule.data());
        QCOMPARE(s.built.size(), 2);
    }

    // The chosen section and the shown one are separate. Losing the right moves the view to the
    // schedule while the choice stays "reports", so the page returns by itself with the right.
    void withdrawnRightKeepsMemory()
    {
        Shell s(1280);
        RootTabs* tabs = s.tabs();
        tabs->selectSection(u"reports"_s);
        QCOMPARE(tabs->currentId(), u"reports"_s);
        s.f.me = obj(R"({"salonRole":"director","providerId":"p1","permissions":{"reports":false}})");
        s.f.sync();
        s.settle();
        QCOMPARE(tabs->currentId(), u"schedule"_s);
        QCOMPARE(tabs->rememberedSection(), u"reports"_s);
        s.f.me = obj(R"({"salonRole":"director","providerId":"p1"})");
        s.f.sync();
        s.settle();
        QCOMPARE(tabs->currentId(), u"reports"_s);
    }

    void sideNavBadgesAndOffline()
    {
        Shell s(1280);
        const QDateTime now = s.f.clock.now();
        s.f.state.insert(u"bookings"_s, QJsonArray{request(u"a"_s, now.addDays(1), u"Аня"_s),
                                                   request(u"b"_s, now.addDays(2), u"Вика"_s),
                                                   request(u"c"_s, now.addDays(3), u"Оля"_s)});
        s.f.sync();
        s.settle();
        SideNav* nav = s.tabs()->sideNav();
        QCOMPARE(nav->rowTexts().first(), u"Расписание, 3"_s);
        QVERIFY(!nav->offlineShown());
        // With the connection dropped for this request the next sync fails, which is what turns
        // the offline mark on.
        s.f.answer("GET", "/state", "drop");
        s.f.sync();
        s.settle();
        QVERIFY(nav->offlineShown());
    }

    // Notices queue and are shown one at a time in the order posted. The first two have the same
    // title and text, so only the card's identity and its colour, green and then red, prove that
    // the turn passed.
    void noticeTurns()
    {
        Shell s(1280);
        BottomNoticeSlot* slot = s.tabs()->slot();
        QVERIFY(!slot->content());
        s.f.store->postNotice(AppNotice(NoticeKind::success, u"event_available"_s, u"Один"_s, u"первый"_s));
        s.f.store->postNotice(AppNotice(NoticeKind::warning, u"event_busy"_s, u"Один"_s, u"первый"_s));
        s.f.store->postNotice(AppNotice(NoticeKind::info, u"info"_s, u"Три"_s, u"третий"_s));
        s.settle();
        auto* card = qobject_cast<NoticeCard*>(slot->content());
        QVERIFY(card);
        QCOMPARE(card->color(), DS::green());
        // After 6 seconds the next one, equal texts and all, is a new card.
        s.f.clock.advance(6000);
        s.settle();
        auto* second = qobject_cast<NoticeCard*>(slot->content());
        QVERIFY(second && second != card);
        QCOMPARE(second->color(), DS::red());
        // The cross dismisses it; the third takes the slot.
        QTest::mouseClick(second->closeButton(), Qt::LeftButton);
        s.settle();
        auto* third = qobject_cast<NoticeCard*>(slot->content());
        QVERIFY(third);
        QCOMPARE(third->title(), u"Три"_s);
        s.f.clock.advance(6000);
        s.settle();
        QVERIFY(!slot->content());
    }

    void bannerTakesTheSlot()
    {
        Shell s(420);
        const QDateTime now = s.f.clock.now();
        s.f.state.insert(u"bookings"_s, QJsonArray{request(u"a"_s, now.addDays(1), u"Аня"_s)});
        s.f.sync();
        s.settle();
        RootTabs* tabs = s.tabs();
        auto* banner = qobject_cast<RequestBanner*>(tabs->slot()->content());
        QVERIFY(banner);
        QCOMPARE(banner->title(), u"Новая заявка"_s);
        QVERIFY(banner->text().startsWith(u"Аня · Стрижка · "_s));
        QCOMPARE(tabs->slot()->bottomOffset(), 96);
        // A notice posted under the banner runs out unseen.
        s.f.store->postNotice(AppNotice(NoticeKind::info, u"info"_s, u"Скрыто"_s, QString()));
        s.settle();
        QCOMPARE(tabs->slot()->content(), banner);
        // No settle() before the next check: the store drops the notice while the clock advances,
        // whether or not a card ever showed it.
        s.f.clock.advance(6000);
        QVERIFY(!s.f.store->notice());
        // A second request: the count, the delay form kept while the banner stays.
        banner->showDelayChoices();
        // toArray() hands back a copy, so the longer list has to be inserted again to reach the
        // state.
        QJsonArray two = s.f.state.value(u"bookings"_s).toArray();
        two.append(request(u"b"_s, now.addDays(2), u"Вика"_s));
        s.f.state.insert(u"bookings"_s, two);
        s.f.sync();
        s.settle();
        // The banner is updated in place; a new widget would have lost the open delay form.
        QCOMPARE(tabs->slot()->content(), banner);
        QCOMPARE(banner->title(), u"Новые заявки: 2"_s);
        QVERIFY(banner->delayShown());
        // "3 hours" hides it for 180 minutes.
        banner->delayButtons().at(2)->activate();
        s.settle();
        QVERIFY(!tabs->slot()->content());
        QVERIFY(s.f.store->requestsSnoozed());
        s.f.clock.advance(180 * 60 * 1000);
        s.settle();
        auto* back = qobject_cast<RequestBanner*>(tabs->slot()->content());
        QVERIFY(back);
        QVERIFY(!back->delayShown());
        // Show from the Chats tab: requests seen, the schedule tab.
        tabs->selectTab(3);
        s.settle();
        back->showButton()->activate();
        s.settle();
        QCOMPARE(tabs->currentId(), u"schedule"_s);
        QVERIFY(!tabs->slot()->content());
    }

    // An account with a provider but no salonRole gets the gate under the key app-false.
    void gate()
    {
        Shell s(1280, R"({"providerId":"p1"})");
        s.f.signIn(R"({"phone":"0555123456","name":"Айгуль"})");
        s.settle();
        QCOMPARE(s.app->rootKey(), u"app-false"_s);
        auto* gate = qobject_cast<SalonOnlyGate*>(s.app->root());
        QVERIFY(gate);
        QVERIFY(gate->invitationsRow());
        QCOMPARE(gate->invitationsBadge(), QString());
        // The badge is the number of invitations: empty before this reply, "2" after it.
        s.f.server.on("GET", "/v2/me").always(FakeReply::json(obj(R"({"invitations":[{"id":"i1"},{"id":"i2"}]})")));
        testutil::await(s.f.store->loadPlatformMe());
        s.settle();
        QCOMPARE(gate->invitationsBadge(), u"2"_s);
        // The invitations page is pushed; a role gained underneath swaps the gate for the tabs.
        static_cast<DSPressable*>(gate->invitationsRow())->activate();
        s.settle();
        QCOMPARE(s.app->navigator()->depth(), 1);
        s.f.me = obj(R"({"salonRole":"director","providerId":"p1"})");
        testutil::await(s.f.store->refreshAccess());
        s.settle();
        QCOMPARE(s.app->rootKey(), u"app-true"_s);
        QCOMPARE(s.app->navigator()->depth(), 1);
        s.app->navigator()->popToHome();
        s.settle();
        // Sign in with another number.
        s.f.me = obj(R"({"providerId":"p1"})");
        s.f.sync();
        s.settle();
        // Fetched again, because the earlier pointer belonged to a root that has since been
        // replaced by the tabs.
        gate = qobject_cast<SalonOnlyGate*>(s.app->root());
        QVERIFY(gate);
        static_cast<DSPressable*>(gate->signOutButton())->activate();
        s.settle();
        QCOMPARE(s.app->rootKey(), u"login"_s);
    }

    void linkOpensItsPlaceOnce()
    {
        Shell s(1280);
        int opened = 0;
        // A link to a place not known yet opens nothing until a pass brings it.
        s.app->incomingLink(QUrl(u"ulvo://salon/p9"_s));
        s.settle();
        QCOMPARE(s.app->navigator()->depth(), 0);
        connect(s.app->navigator(), &Navigator::stackChanged, [&] { ++opened; });
        s.f.state = obj(R"({"providers":[{"id":"p1","name":"A"},{"id":"p9","name":"Девять"}]})");
        s.f.sync();
        s.settle();
        QCOMPARE(s.app->navigator()->depth(), 1);
        // A further pass with the same place must not open it again: the link is used up once it
        // has opened.
        s.f.sync();
        s.settle();
        QCOMPARE(s.app->navigator()->depth(), 1);
        QCOMPARE(opened, 1);
    }
};

QTEST_MAIN(TestShell)
#include "test_shell.moc"

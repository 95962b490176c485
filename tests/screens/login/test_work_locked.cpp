/*
 * Checks the page a salon's staff see while their access to work is closed: its title, the set-up
 * rows it offers and how it notices a change of access. A test hands canned answers about rights,
 * workplaces and places to one helper, which signs in, waits for the workplaces and shows the
 * screen with the access the store then holds. Later steps replace a canned answer and bring it in
 * by a sync, by advancing the fake clock or by a pull down, so the new answer has to be in place
 * before the step that fetches it.
 */
#include "screens/client/salon_screen.h"
#include "screens/login/work_locked_screen.h"

#include "kit/ds_text.h"
#include "kit/layout/ds_page.h"
#include "screens/screen_fixture.h"
#include "ui/shell/ulvo_app.h"

#include <algorithm>

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::json;
using testutil::obj;

// QtTest calls the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name without that ending, which then runs once per row.
class TestWorkLocked : public QObject {
    Q_OBJECT

    // A director of p1 whose access (GET /me) and workplaces (GET /v2/me) are given.
    static WorkLockedScreen* open(ScreenFrame& s, const QByteArray& me, const QByteArray& platformMe,
                                  const QByteArray& stateJson = R"({"providers":[{"id":"p1","name":"A"}]})")
    {
        // A fixture that fails to load gives null here. Callers therefore check the result with
        // QVERIFY before they use the screen or look anything up in the frame.
        if (!s.load())
            return nullptr;
        // The answers are set before signIn and loadPlatformMe, the steps that ask for them. Set
        // later, they would reach the store only with another sync.
        s.f.me = obj(me);
        s.f.state = obj(stateJson);
        s.f.answer("GET", "/v2/me", "200 " + platformMe);
        s.f.signIn();
        testutil::await(s.f.store->loadPlatformMe());
        // The screen takes its first access state as a constructor argument, so this is read after
        // the awaited load. A store without a state gives an empty string.
        const QString access = s.f.store->workAccess().value_or(QString());
        return s.show(new WorkLockedScreen(*s.f.store, s.f.clock, access), QSize(420, 820));
    }

    static QString title(ScreenFrame& s) { return s.find<DSText>(u"lockedTitle"_s)->plain(); }

private Q_SLOTS:
    void initTestCase() { DS::loadFonts(); }
    // QtTest runs this before each test function and each data row. One test below switches to
    // English, while the others compare Russian titles.
    void init() { isRussian = true; }

    void accessStates_data()
    {
        QTest::addColumn<QByteArray>("me");
        QTest::addColumn<QByteArray>("platformMe");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("caption");
        QTest::addColumn<bool>("button");
        // The workplace most rows share: an owner's, with an organisation. Rows that need another
        // role or no organisation write their own.
        const QByteArray owner = R"({"workplaces":[{"role":"owner","current":true,"organizationId":"o1"}]})";
        const QByteArray place = R"({"providers":[{"id":"p1","name":"A"}]})";
        const QStringList all{u"services"_s, u"page"_s, u"hours"_s, u"team"_s, u"branches"_s, u"verification"_s};
        QTest::addRow("under review, owner with everything")
            << QByteArray(R"({"salonRole":"director","providerId":"p1","workAccess":"pending_review",)"
                          R"("permissions":{"services":true,"page":true}})")
            << owner << place << u"Готовимся к запуску"_s << all << true << false;
        // The state differs from the row above but the title and the caption stay the same; what
        // goes is the whole list of rows.
        QTest::addRow("needs correction, no rights, no place, no workplace")
            << QByteArray(R"({"salonRole":"master","workAccess":"needs_correction","permissions":{"services":false}})")
            << QByteArray(R"({"workplaces":[]})") << QByteArray(R"({"providers":[]})") << u"Готовимся к запуску"_s
            << QStringList() << true << false;
        // There is no permissions map here, and services, page and hours are offered all the same.
        // The staff role costs team and branches, while verification stays.
        QTest::addRow("staff workplace: no team or branches")
            << QByteArray(R"({"salonRole":"admin","providerId":"p1","workAccess":"pending_review"})")
            << QByteArray(R"({"workplaces":[{"role":"staff","organizationId":"o1"}]})") << place
            << u"Готовимся к запуску"_s << QStringList{u"services"_s, u"page"_s, u"hours"_s, u"verification"_s} << true
            << false;
        // A rejected salon gets no rows; verification is offered as a button instead, and the next
        // row shows that the button needs an organizationId.
        QTest::addRow("rejected with an organisation")
            << QByteArray(R"({"salonRole":"director","providerId":"p1","workAccess":"rejected"})") << owner << place
            << u"Заявка отклонена"_s << QStringList() << false << true;
        QTest::addRow("rejected without one")
            << QByteArray(R"({"salonRole":"director","providerId":"p1","workAccess":"rejected"})")
            << QByteArray(R"({"workplaces":[{"role":"owner"}]})") << place << u"Заявка отклонена"_s << QStringList()
            << false << false;
        QTest::addRow("suspended") << QByteArray(R"({"salonRole":"director","providerId":"p1","workAccess":"suspended"})")
                                   << owner << place << u"Работа приостановлена"_s << QStringList() << false << false;
        // The owner, the place and the organisation are complete here, so the missing rows and
        // button come from the unfamiliar state alone.
        QTest::addRow("unknown state: least access")
            << QByteArray(R"({"salonRole":"director","providerId":"p1","workAccess":"frozen"})") << owner << place
            << u"Доступ к кабинету закрыт"_s << QStringList() << false << false;
    }

    void accessStates()
    {
        QFETCH(QByteArray, me);
        QFETCH(QByteArray, platformMe);
        QFETCH(QByteArray, state);
        QFETCH(QString, title);
        QFETCH(QStringList, rows);
        QFETCH(bool, caption);
        QFETCH(bool, button);
        ScreenFrame s;
        WorkLockedScreen* screen = open(s, me, platformMe, state);
        QVERIFY(screen);
        // The class name is needed because the fetched variable called title hides the static
        // function.
        QCOMPARE(TestWorkLocked::title(s), title);
        QCOMPARE(screen->setupRows(), rows);
        // The group may be absent from the tree. If it is there, it must be hidden when it has no
        // rows, so that no empty frame is left.
        if (auto* group = s.find<QWidget>(u"setupGroup"_s))
            QCOMPARE(group->isVisibleTo(screen), !rows.isEmpty());
        // The explaining text is hidden for the unfamiliar state alone, recognised here by its
        // title.
        QCOMPARE(s.find<QWidget>(u"lockedText"_s)->isVisibleTo(screen), title != u"Доступ к кабинету закрыт"_s);
        // The caption is looked up by its opening words among the texts of the whole navigator,
        // and counts as shown only if it is visible within the screen.
        const QList<DSText*> texts = s.nav->findChildren<DSText*>();
        const bool captionShown = std::any_of(texts.begin(), texts.end(), [screen](DSText* t) {
            return t->plain().startsWith(u"Расписание записей"_s) && t->isVisibleTo(screen);
        });
        QCOMPARE(captionShown, caption);
        QCOMPARE(s.find<QWidget>(u"verificationButton"_s)->isVisibleTo(screen), button);
        // The desktop build never offers the client mode.
        QVERIFY(!s.find<QWidget>(u"clientMode"_s)->isVisibleTo(screen));
    }

    void rowsFollowTheStore()
    {
        ScreenFrame s;
        WorkLockedScreen* screen =
            open(s, R"({"salonRole":"director","providerId":"p1","workAccess":"pending_review","permissions":{"services":false,"page":false}})",
                 R"({"workplaces":[]})");
        QVERIFY(screen);
        // The page row stays although its permission is false, while hours is gone and services
        // follows its own false. The default state supplies the place p1.
        QCOMPARE(screen->setupRows(), QStringList{u"page"_s});
        s.f.me = obj(R"({"salonRole":"director","providerId":"p1","workAccess":"needs_correction","permissions":{"services":true}})");
        s.f.sync();
        QCOMPARE(screen->workAccess(), u"needs_correction"_s);
        // "page" is not in the map any more: the director role allows it.
        QCOMPARE(screen->setupRows(), (QStringList{u"services"_s, u"page"_s, u"hours"_s}));
        // The language changes while the screen is open, so the title and the rows must be
        // rewritten in place.
        s.f.store->setLanguage(false);
        QCOMPARE(TestWorkLocked::title(s), u"Getting ready"_s);
        QCOMPARE(s.find<DSPressable>(u"row_services"_s)->accessibleText().contains(u"Services and prices"_s), true);
    }

    void rowsOpenTheirSections()
    {
        ScreenFrame s;
        WorkLockedScreen* screen =
            open(s, R"({"salonRole":"director","providerId":"p1","workAccess":"pending_review"})",
                 R"({"workplaces":[{"role":"owner","current":true,"organizationId":"o1"}]})");
        QVERIFY(screen);
        // The page for clients is the owner's preview of the own place.
        QVERIFY(s.tap(u"row_page"_s));
        QCOMPARE(s.nav->depth(), 1);
        auto* preview = qobject_cast<SalonScreen*>(s.nav->top());
        QVERIFY(preview);
        QCOMPARE(preview->salonId(), u"p1"_s);
        QVERIFY(preview->ownerView());
        s.nav->popToHome();
        // Every other row opens its set-up screen.
        const QList<QPair<QString, QString>> sections{{u"services"_s, u"SalonServicesScreen"_s},
                                                      {u"hours"_s, u"WorkingHoursScreen"_s},
                                                      {u"team"_s, u"TeamScreen"_s},
                                                      {u"branches"_s, u"BranchesScreen"_s},
                                                      {u"verification"_s, u"BusinessVerificationScreen"_s}};
        QStringList opened;
        for (const auto& [key, screenName] : sections) {
            // A row that was not built is passed over here; the comparison of sizes after the loop
            // turns such a gap into a failure.
            if (!screen->findChild<QWidget*>(u"row_"_s + key))
                continue;
            opened << key;
            QVERIFY2(s.tap(u"row_"_s + key), qPrintable(key));
            QCOMPARE(s.nav->depth(), 1);
            QCOMPARE(s.nav->top()->objectName(), screenName);
            s.nav->popToHome();
            // Going home may take a few turns of the event loop, and the next pass expects a depth
            // of exactly one after its tap.
            QTRY_COMPARE(s.nav->depth(), 0);
        }
        QCOMPARE(opened.size(), sections.size());
        // Leaves a page lying over the screen for the timer check that follows.
        QVERIFY(s.tap(u"row_services"_s));
        // The timer keeps running under the pushed page.
        QVERIFY(screen->refreshTimerRunning());
    }

    void periodicSyncNoticesOpenedAccess()
    {
        ScreenFrame s;
        WorkLockedScreen* screen =
            open(s, R"({"salonRole":"director","providerId":"p1","workAccess":"pending_review"})", R"({"workplaces":[]})");
        QVERIFY(screen);
        QVERIFY(screen->refreshTimerRunning());
        s.f.me = obj(R"({"salonRole":"director","providerId":"p1","workAccess":"active"})");
        // Counted after signing in, so that only requests made from here on make a difference.
        const qsizetype before = s.f.sent("GET", "/me").size();
        s.f.clock.advance(WorkLockedScreen::refreshMs - 1);
        // Waiting for the store to settle lets a request sent too early show up in the count
        // below.
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(s.f.sent("GET", "/me").size(), before);
        // This completes refreshMs, the first moment at which the sync may run. Its answer arrives
        // later, hence the retrying comparison.
        s.f.clock.advance(1);
        QTRY_COMPARE(s.f.store->workAccess(), std::optional<QString>(u"active"_s));
        // The open access is the root switch's business; the screen keeps its last locked state.
        QCOMPARE(screen->workAccess(), u"pending_review"_s);
        // Deleting the screen must take exactly one timer off the clock, its own refresh timer.
        const int timers = s.f.clock.activeTimers();
        delete screen;
        QCOMPARE(s.f.clock.activeTimers(), timers - 1);
    }

    void pullDownSynchronises()
    {
        ScreenFrame s;
        WorkLockedScreen* screen =
            open(s, R"({"salonRole":"director","providerId":"p1","workAccess":"suspended"})", R"({"workplaces":[]})");
        QVERIFY(screen);
        s.f.me = obj(R"({"salonRole":"director","providerId":"p1","workAccess":"active"})");
        auto* page = screen->findChild<DSPage*>();
        QVERIFY(page);
        page->refresh();
        // The refresh must be under way as soon as the call returns. It ends by itself once the
        // sync is done, and by then the store holds the new access.
        QVERIFY(page->isRefreshing());
        QTRY_VERIFY(!page->isRefreshing());
        QCOMPARE(s.f.store->workAccess(), std::optional<QString>(u"active"_s));
    }
};

// Supplies main with a QApplication, which the widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestWorkLocked)
#include "test_work_locked.moc"

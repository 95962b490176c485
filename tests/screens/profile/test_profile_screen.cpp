// The Profile tab and the work card against the fake server: the name sheet, the language and theme,
// account deletion, the rows and the screens they open, and the business application.

#include "screens/profile/profile_screen.h"
#include "screens/profile/work_section.h"

#include "core/ops_account.h"
#include "core/store_keys.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_picker.h"
#include "kit/layout/ds_layout.h"
#include "profile_test_util.h"
#include "screens/client/salon_screen.h"
#include "screens/login/business_application_screen.h"
#include "support/ui_test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace profiletest;
using testutil::obj;

namespace {

// Place p1 offers s1 and employs w1; p2 shares its networkId n1 but lists no services. The phone
// of w1 is the phone of the default user in Profile, so that user is also a worker of p1.
const char* const state = R"({
  "services": [{"id": "s1", "title": "Стрижка"}],
  "providers": [{"id": "p1", "name": "Айсулуу", "serviceIds": ["s1"], "networkId": "n1"},
                {"id": "p2", "name": "Айсулуу 2", "networkId": "n1"}],
  "workers": [{"id": "w1", "name": "Айгуль", "phone": "0555123456", "providerId": "p1"}]
})";
// The workplace name differs on purpose from the name of p1 in `state`, so a test can tell which
// of the two a title came from. The single invitation is what the badge on the workAccount row
// counts as "1".
const char* const owner = R"({"workplaces":[{"role":"owner","current":true,"organizationId":"o1",
                                             "name":"Сеть «Айсулуу»","verificationStatus":"approved"}],
                              "invitations":[{"id":"i1"}]})";

// A signed-in Profile page on top of a loaded store and the fake server. `me` is the server's
// answer about the account, `user` is who signs in, and `platform` is the body of GET /v2/me. The
// defaults describe a director of p1 who owns the workplace. Each test builds its own, so changes
// to the store or the replies do not carry over.
struct Profile {
    ScreenFrame s;
    ProfileScreen* screen = nullptr;

    explicit Profile(const char* me = R"({"salonRole":"director","providerId":"p1","workAccess":"active"})",
                     const char* user = R"({"phone":"0555123456","name":"Айгуль","salonRole":"director","providerId":"p1"})",
                     const char* platform = owner, const StoreFixture::Seed& seed = {})
    {
        s.f.state = obj(state);
        s.f.me = obj(me);
        // A constructor cannot report a failure, so `screen` simply stays null here. That is why
        // every test starts with QVERIFY(p.screen) before it touches the page.
        if (!s.load(seed))
            return;
        // The replies are scripted before the sign-in and the awaited platform load, and the
        // screen is built last. The page therefore starts with the platform profile already in the
        // store, and its first rows can be checked without waiting.
        s.f.server.on("GET", "/v2/me").always(FakeReply::json(obj(platform)));
        s.f.answer("PATCH", "/me", "200 {}");
        s.f.signIn(user);
        testutil::await(s.f.store->loadPlatformMe());
        screen = s.show(new ProfileScreen(*s.f.store));
    }

    // Starts an account deletion and takes the first question.
    void startDeletion()
    {
        // A failed QVERIFY returns only from this helper, not from the test that called it; the
        // caller then stops at its own next check.
        QVERIFY(s.tap(u"deleteAccount"_s));
        QTRY_COMPARE(sheetTitle(s), u"Удалить аккаунт навсегда?"_s);
        QVERIFY(press(s, u"Удалить аккаунт"_s));
    }
};

} // namespace

// Qt Test runs each private slot as a test, once per row where a matching _data slot exists. The
// haptics recorder is shared by the whole run: it is handed to the kit once, and init() passes it
// to resetKit before each test function and data row.
class TestProfileScreen : public QObject {
    Q_OBJECT

    RecordingHaptics haptics;

private Q_SLOTS:
    void initTestCase() { setUpKit(&haptics); }
    void init() { resetKit(haptics); }

    void nameSheet()
    {
        // The empty name in `user` makes the page show the prompt to add one instead of a name.
        Profile p(R"({"salonRole":"director","providerId":"p1"})",
                  R"({"phone":"0555123456","name":"","salonRole":"director","providerId":"p1"})");
        QVERIFY(p.screen);
        auto* name = p.s.find<DSPressable>(u"editName"_s);
        QCOMPARE(name->accessibleText(), u"Добавьте имя"_s);
        // The cast selects the function of AccessibleInfo, because QWidget has an
        // accessibleDescription() of its own.
        QCOMPARE(static_cast<AccessibleInfo*>(name)->accessibleDescription(), u"Изменить имя"_s);
        // Blanks: the error toast, nothing stored, nothing sent.
        QVERIFY(p.s.tap(u"editName"_s));
        QTRY_COMPARE(sheetTitle(p.s), u"Как вас зовут?"_s);
        typeInSheet(p.s, u"nameField"_s, u"   "_s);
        QVERIFY(press(p.s, u"Сохранить"_s));
        // Waiting for the toast first gives the two negative checks below their meaning: by then
        // the press has been handled, so an empty request list is not just a request that has yet
        // to start.
        QTRY_VERIFY(toasts(p.s).contains(u"Имя не сохранено: поле было пустым"_s));
        QCOMPARE(p.s.f.store->account()->name, QString());
        QVERIFY(p.s.f.sent("PATCH", "/me").isEmpty());
        // A name: stored at once, sent trimmed, confirmed.
        QVERIFY(p.s.tap(u"editName"_s));
        QTRY_VERIFY(sheet(p.s));
        typeInSheet(p.s, u"nameField"_s, u"  Айгуль Асанова "_s);
        QVERIFY(press(p.s, u"Сохранить"_s));
        QTRY_VERIFY(toasts(p.s).contains(u"Имя сохранено: Айгуль Асанова"_s));
        QCOMPARE(name->accessibleText(), u"Айгуль Асанова"_s);
        // Exactly one body is expected, with the outer blanks removed: "  Айгуль Асанова " goes
        // out as "Айгуль Асанова". Comparing the whole list also confirms again that the blank
        // attempt sent nothing.
        QCOMPARE(bodies(p.s.f, "PATCH", "/me"), QList<QJsonValue>{obj(R"({"name":"Айгуль Асанова"})")});
        // Cancelling changes nothing.
        QVERIFY(p.s.tap(u"editName"_s));
        QTRY_VERIFY(sheet(p.s));
        typeInSheet(p.s, u"nameField"_s, u"Другое"_s);
        // Closes the sheet with the Dismissed result instead of pressing a button, with text
        // already typed, so the typed text has to be dropped.
        sheet(p.s)->done(BottomSheet::Dismissed);
        QTRY_VERIFY(!sheet(p.s));
        QCOMPARE(p.s.f.store->account()->name, u"Айгуль Асанова"_s);
        // The one request is still the one from the save above.
        QCOMPARE(p.s.f.sent("PATCH", "/me").size(), 1);
    }

    // A choice in either drop-down is the store's at once, and the page follows the language.
    void languageAndTheme()
    {
        Profile p;
        QVERIFY(p.screen);
        auto* language = p.s.find<DSPickerField<bool>>(u"language"_s);
        QCOMPARE(language->shownText(), u"Русский"_s);
        language->openPopup();
        QTRY_VERIFY(language->isPopupOpen());
        // Option 1 is English. The checks that follow use no waiting, so the store, the saved
        // preference and the labels must all have changed by the time activate() returns.
        language->popup()->options().at(1)->activate();
        QVERIFY(!p.s.f.store->isRussian());
        QCOMPARE(p.s.f.prefs->text(Keys::language), std::optional<QString>(u"en"_s));
        QCOMPARE(language->shownText(), u"English"_s);
        QCOMPARE(p.s.find<DSButton>(u"signOut"_s)->label(), u"Sign out"_s);
        QCOMPARE(p.s.find<DSPressable>(u"row_workAccount"_s)->accessibleText(), u"My profiles and workplaces"_s);

        auto* theme = p.s.find<DSPickerField<ThemeMode>>(u"theme"_s);
        // The label reads "System" and not its Russian form because the language was switched
        // above; this half of the test depends on that order.
        QCOMPARE(theme->shownText(), u"System"_s);
        theme->openPopup();
        QTRY_VERIFY(theme->isPopupOpen());
        theme->popup()->options().at(2)->activate();
        QCOMPARE(p.s.f.store->themeMode(), ThemeMode::dark);
        QCOMPARE(theme->shownText(), u"Dark"_s);
    }

    // One row is one path through the two-step deletion: codeReply answers the request for a code,
    // deleteReply the deletion itself. sentCode has three meanings: "-" for no DELETE at all, an
    // empty string for a DELETE with an empty code, and anything else for the code expected in the
    // body. An empty toast means that none may appear.
    void accountDeletion_data()
    {
        QTest::addColumn<QByteArray>("codeReply");
        QTest::addColumn<bool>("codeSheet");
        QTest::addColumn<QString>("typed");  // "" with the sheet: dismissed
        QTest::addColumn<QByteArray>("deleteReply");
        QTest::addColumn<QString>("sentCode"); // "-": nothing sent
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("signedOut");
        // The code is typed with blanks around it, " 1234 ", and must reach the server as "1234".
        QTest::addRow("code sent, right code") << QByteArray("200 {}") << true << u" 1234 "_s << QByteArray("204")
                                               << u"1234"_s << QString() << true;
        QTest::addRow("code sent, wrong code")
            << QByteArray("200 {}") << true << u"1111"_s << QByteArray(R"(400 {"error":"invalid_code"})") << u"1111"_s
            << u"Неверный или устаревший код. Попробуйте ещё раз."_s << false;
        QTest::addRow("code sent, staff to transfer first")
            << QByteArray("200 {}") << true << u"1234"_s << QByteArray(R"(409 {"error":"transfer_ownership_required"})")
            << u"1234"_s << u"В бизнесе есть сотрудники. Сначала передайте его в разделе «Команда»."_s << false;
        // The DELETE would succeed with 204 if it were sent, so an account that is still there
        // shows that dismissing the sheet stopped the flow.
        QTest::addRow("code sheet dismissed") << QByteArray("200 {}") << true << QString() << QByteArray("204") << u"-"_s
                                              << QString() << false;
        // A 409 with no_email is not treated as a failure: the code sheet is skipped and the body
        // sent is {"code":""}.
        QTest::addRow("no e-mail: straight to the deletion with an empty code")
            << QByteArray(R"(409 {"error":"no_email"})") << false << QString() << QByteArray("204") << QString()
            << QString() << true;
        // Unlike no_email, a code request that gets no answer ends the flow before any DELETE.
        QTest::addRow("no code and no answer") << QByteArray("drop") << false << QString() << QByteArray("204")
                                               << u"-"_s << u"Не удалось удалить аккаунт. Проверьте интернет."_s << false;
        // An HTML 502 is not an answer from the API, so it gives the connection message and the
        // account stays signed in.
        QTest::addRow("deletion without an answer")
            << QByteArray(R"(409 {"error":"no_email"})") << false << QString() << QByteArray("html 502") << QString()
            << u"Не удалось удалить аккаунт. Проверьте интернет."_s << false;
    }
    void accountDeletion()
    {
        QFETCH(QByteArray, codeReply);
        QFETCH(bool, codeSheet);
        QFETCH(QString, typed);
        QFETCH(QByteArray, deleteReply);
        QFETCH(QString, sentCode);
        QFETCH(QString, toast);
        QFETCH(bool, signedOut);
        Profile p;
        QVERIFY(p.screen);
        // Both replies must be in place before startDeletion(), since confirming the question
        // sends the code request.
        p.s.f.answer("POST", "/auth/request-code", codeReply);
        p.s.f.answer("DELETE", "/me", deleteReply);
        p.startDeletion();
        QTRY_VERIFY(!p.s.f.sent("POST", "/auth/request-code").isEmpty());
        // The phone is that of the signed-in account, and the purpose marks the code as one for
        // deletion.
        QCOMPARE(p.s.f.sent("POST", "/auth/request-code").first().json,
                 QJsonValue(obj(R"({"phone":"0555123456","purpose":"delete"})")));
        if (codeSheet) {
            QTRY_COMPARE(sheetTitle(p.s), u"Код подтверждения"_s);
            // An empty `typed` stands for dismissing the sheet, not for confirming an empty field.
            if (typed.isEmpty()) {
                sheet(p.s)->done(BottomSheet::Dismissed);
            } else {
                typeInSheet(p.s, u"deletionCode"_s, typed);
                QVERIFY(press(p.s, u"Удалить навсегда"_s));
            }
        }
        // The flow has to end and the store has to become idle before the requests are read;
        // otherwise a DELETE still on its way could pass for one that was never sent.
        QTRY_VERIFY(!p.screen->isDeleting());
        QTRY_VERIFY(p.s.f.store->isIdle());
        const QList<QJsonValue> sent = bodies(p.s.f, "DELETE", "/me");
        if (sentCode == u"-")
            QVERIFY(sent.isEmpty());
        else
            QCOMPARE(sent, (QList<QJsonValue>{QJsonObject{{u"code"_s, sentCode}}}));
        // account() is an optional that is empty once the user is signed out, so its negation is
        // compared with signedOut.
        QCOMPARE(!p.s.f.store->account().has_value(), signedOut);
        if (toast.isEmpty())
            QVERIFY(toasts(p.s).isEmpty());
        else
            QTRY_COMPARE(toasts(p.s), QStringList{toast});
    }

    // The e-mailed code is never typed in for the user: under the developer setting the server's
    // copy shows as a line under the field, otherwise not at all.
    void deletionCodeIsNeverTypedIn()
    {
        // Both settings go through the same steps, each with a fresh Profile, and only the
        // visibility of the line may differ.
        for (const bool developer : {false, true}) {
            Profile p(R"({"salonRole":"director","providerId":"p1"})",
                      R"({"phone":"0555123456","name":"Айгуль","salonRole":"director","providerId":"p1"})", owner,
                      [developer](MemoryPrefs& prefs, FakeSecureStore&) {
                          // The setting is seeded through load(), so it is already there when the
                          // store and the page come up.
                          if (developer)
                              prefs.setWhole(Keys::devDebugCodes, 1);
                      });
            QVERIFY(p.screen);
            p.s.f.answer("POST", "/auth/request-code", R"(200 {"debugCode":"5555"})");
            p.startDeletion();
            // Waiting for just any sheet would not do, as the first question may still be open;
            // the code field exists only in the second sheet. The && also keeps findChild from
            // being called on a null sheet.
            QTRY_VERIFY(sheet(p.s) && sheet(p.s)->findChild<DSField*>(u"deletionCode"_s));
            auto* field = sheet(p.s)->findChild<DSField*>(u"deletionCode"_s);
            QCOMPARE(field->text(), QString());
            const QList<DSText*> lines = sheet(p.s)->findChildren<DSText*>();
            // Only text that would show in its window counts, so a line that exists but is hidden
            // does not make `shown` true.
            const bool shown = std::any_of(lines.begin(), lines.end(), [](DSText* t) {
                return t->isVisibleTo(t->window()) && t->plain().contains(u"5555"_s);
            });
            QCOMPARE(shown, developer);
            sheet(p.s)->done(BottomSheet::Dismissed);
            // Lets the deletion flow finish before `p` is destroyed at the end of this pass.
            QTRY_VERIFY(!p.screen->isDeleting());
        }
    }

    void signOut()
    {
        Profile p;
        QVERIFY(p.screen);
        QVERIFY(p.s.tap(u"signOut"_s));
        QTRY_COMPARE(sheetTitle(p.s), u"Выйти из аккаунта?"_s);
        sheet(p.s)->done(BottomSheet::Dismissed);
        // The first sheet must be gone before the second tap, or the wait for a sheet below could
        // be met by the old one.
        QTRY_VERIFY(!sheet(p.s));
        QVERIFY(p.s.f.store->account());
        QVERIFY(p.s.tap(u"signOut"_s));
        QTRY_VERIFY(sheet(p.s));
        QVERIFY(press(p.s, u"Выйти"_s));
        QTRY_VERIFY(!p.s.f.store->account());
    }

    // With work waiting in the queues, the question says what will not be sent.
    void signOutWithQueuedWork()
    {
        Profile p;
        QVERIFY(p.screen);
        // The queues are written straight to the preferences after the page was built, so the
        // question must count them when it opens rather than rely on numbers taken earlier.
        p.s.f.store->prefs().setText(
            Keys::pendingBookings,
            uR"([{"localId":"offline-1","salonName":"Лак","providerId":"p1","serviceIds":["s1"],"clientName":"Ann",)"
            uR"("clientPhone":"0555123456","startAt":"2025-03-06T03:00:00.000Z","worker":null,"status":"booked"}])"_s);
        // Two entries of kind "message", next to the one booking above, give "1 запись, 2
        // сообщения" in the question, each noun in the form its number needs.
        p.s.f.store->prefs().setText(
            Keys::pendingActions,
            uR"([{"kind":"message","id":"local-1","salonId":"p1","body":{"text":"a"}},)"
            uR"({"kind":"message","id":"local-2","salonId":"p1","body":{"text":"b"}}])"_s);
        QVERIFY(p.s.tap(u"signOut"_s));
        QTRY_COMPARE(sheetTitle(p.s), u"Выйти из аккаунта?"_s);
        const QList<DSText*> lines = sheet(p.s)->findChildren<DSText*>();
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](DSText* t) {
            return t->plain() == u"Ещё не отправлено: 1 запись, 2 сообщения. После выхода это не отправится."_s;
        }));
        QVERIFY(press(p.s, u"Выйти"_s));
        QTRY_VERIFY(!p.s.f.store->account());
        // Signing out also empties both queues, so the next account on this device does not
        // inherit them.
        QVERIFY(p.s.f.store->pendingBookings().isEmpty());
        QVERIFY(p.s.f.store->pendingActions().isEmpty());
    }

    // Every row of the page pushes the screen it names, in work mode and in client mode.
    void rowsOpenTheirScreens_data()
    {
        // `keys` is compared with rowKeys() as a whole list, so the order of the rows on the page
        // matters as well as which ones are there.
        QTest::addColumn<QByteArray>("me");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QStringList>("keys");
        QTest::addRow("an owner in work mode")
            << QByteArray(R"({"salonRole":"director","providerId":"p1","workAccess":"active"})")
            << QByteArray(R"({"phone":"0555123456","name":"Айгуль","salonRole":"director","providerId":"p1"})")
            << QStringList{u"blocked"_s,      u"workAccount"_s, u"masterProfile"_s, u"workReviews"_s, u"verification"_s,
                           u"page"_s,         u"branches"_s,    u"services"_s,      u"hours"_s,       u"works"_s,
                           u"team"_s,         u"payroll"_s};
        // This row keeps the default owner reply for /v2/me, yet no work rows are expected: an
        // account without a role and with a null providerId gets the client's list.
        QTest::addRow("a client") << QByteArray(R"({"providerId":null})")
                                  << QByteArray(R"({"phone":"0555999888","name":"Айпери"})")
                                  << QStringList{u"blocked"_s, u"notifications"_s, u"favorites"_s, u"myReviews"_s};
    }
    void rowsOpenTheirScreens()
    {
        QFETCH(QByteArray, me);
        QFETCH(QByteArray, user);
        QFETCH(QStringList, keys);
        Profile p(me.constData(), user.constData());
        QVERIFY(p.screen);
        QCOMPARE(p.screen->rowKeys(), keys);
        // Maps a row key to the objectName of the screen it opens. "page" is left out because its
        // screen is checked by type and by what it shows. A new row needs an entry here: value()
        // gives an empty string for an unknown key, which will not match a named screen.
        const QHash<QString, QString> screens{
            {u"blocked"_s, u"BlockedScreen"_s},
            {u"workAccount"_s, u"WorkAccountScreen"_s},
            {u"masterProfile"_s, u"ProfessionalProfileScreen"_s},
            {u"workReviews"_s, u"WorkReviewsScreen"_s},
            {u"verification"_s, u"BusinessVerificationScreen"_s},
            {u"branches"_s, u"BranchesScreen"_s},
            {u"services"_s, u"SalonServicesScreen"_s},
            {u"hours"_s, u"WorkingHoursScreen"_s},
            {u"works"_s, u"WorkerPhotosScreen"_s},
            {u"team"_s, u"TeamScreen"_s},
            {u"payroll"_s, u"PayrollScreen"_s},
            {u"notifications"_s, u"NotificationsScreen"_s},
            {u"favorites"_s, u"FavoritesScreen"_s},
            {u"myReviews"_s, u"MyReviewsScreen"_s},
        };
        for (const QString& key : keys) {
            // Passing the key as the message tells which row failed, since all of them run within
            // one loop.
            QVERIFY2(p.s.tap(u"row_"_s + key), qPrintable(key));
            QCOMPARE(p.s.nav->depth(), 1);
            if (key == u"page") {
                // The owner's preview of the own place.
                auto* preview = qobject_cast<SalonScreen*>(p.s.nav->top());
                QVERIFY(preview);
                QCOMPARE(preview->salonId(), u"p1"_s);
                QVERIFY(preview->ownerView());
            } else {
                QCOMPARE(p.s.nav->top()->objectName(), screens.value(key));
            }
            // Each pass expects a depth of exactly 1 after its tap, so the stack has to be back at
            // 0 before the next row is tried.
            p.s.nav->popToHome();
            QTRY_COMPARE(p.s.nav->depth(), 0);
        }
    }

    // The favourites row names what its list holds: places, under the list's own title.
    void favoritesRowNamesItsList()
    {
        Profile p(R"({"providerId":null})", R"({"phone":"0555999888","name":"Айпери"})");
        QVERIFY(p.screen);
        auto* row = p.s.find<DSRow>(u"row_favorites"_s);
        QVERIFY(row);
        QVERIFY2(row->accessibleText().startsWith(u"Избранное"_s), qPrintable(row->accessibleText()));
        // False selects English. The row is then looked up again on each try instead of through
        // `row`, which may no longer be valid once the group has been rebuilt.
        p.s.f.store->setLanguage(false);
        // The group is built again under its English header.
        QTRY_VERIFY(p.s.find<DSRow>(u"row_favorites"_s) &&
                    p.s.find<DSRow>(u"row_favorites"_s)->accessibleText().startsWith(u"Favorites"_s));
    }

    void rowsFollowTheStore()
    {
        Profile p;
        QVERIFY(p.screen);
        // The count comes from the single invitation in `owner`.
        auto* badge = p.s.find<DSPressable>(u"row_workAccount"_s)->findChild<DSBadge*>();
        QVERIFY(badge && badge->isVisibleTo(p.screen));
        QCOMPARE(badge->accessibleText(), u"1"_s);
        // The last invitation answered: the badge goes with the next platform profile.
        p.s.f.server.on("GET", "/v2/me").always(FakeReply::json(obj(R"({"workplaces":[{"role":"staff","current":true}]})")));
        // The new reply has no "invitations" key, which must count as none, and it changes the
        // role from owner to staff. One reload therefore drives both the badge check and the row
        // check below.
        testutil::await(p.s.f.store->loadPlatformMe());
        // The badge is still found as a child here: it is expected to be hidden, not deleted.
        QVERIFY(!p.s.find<DSPressable>(u"row_workAccount"_s)->findChild<DSBadge*>()->isVisibleTo(p.screen));
        // A staff workplace takes the verification row away.
        QVERIFY(!p.screen->rowKeys().contains(u"verification"_s));
    }

    // The card's two forms: an invitation to open a workspace, and the workplace with the role.
    void workSection()
    {
        Profile p(R"({"providerId":null})", R"({"phone":"0555999888","name":"Айпери"})", R"({"workplaces":[]})");
        QVERIFY(p.screen);
        // The same card is used to the end of the test, even after another user signs in, so it
        // must change its form in place.
        WorkSection* work = p.screen->workSection();
        QVERIFY(!work->showsRole());
        // Leaving the application by going back: busy while it is open, no toast after.
        QVERIFY(p.s.tap(u"openWorkspace"_s));
        QTRY_VERIFY(qobject_cast<BusinessApplicationScreen*>(p.s.nav->top()));
        QVERIFY(work->isBusy());
        // While the application is open the button does not take a tap, so a second application
        // cannot be started on top of the first.
        QVERIFY(!p.s.tap(u"openWorkspace"_s));
        p.s.nav->pop();
        QTRY_VERIFY(!work->isBusy());
        QVERIFY(toasts(p.s).isEmpty());
        // An application that ends with false.
        QVERIFY(p.s.tap(u"openWorkspace"_s));
        QTRY_VERIFY(qobject_cast<BusinessApplicationScreen*>(p.s.nav->top()));
        // The result passed to pop() decides what follows: none, as above, means the user went
        // back and nothing is said, while an explicit false means the application failed and
        // brings the toast.
        p.s.nav->pop(QVariant(false));
        QTRY_COMPARE(toasts(p.s), QStringList{u"Не получилось. Проверьте связь с сервером."_s});
        QVERIFY(!work->isBusy());

        // With a role: the workplace's name beats the place's, the role and the access follow.
        p.s.f.me = obj(R"({"salonRole":"director","providerId":"p1","workAccess":"pending_review"})");
        // `me` is replaced before the sign-in so that the new account comes with its role and the
        // pending access.
        p.s.f.signIn(R"({"phone":"0555123456","name":"Айгуль","salonRole":"director","providerId":"p1"})");
        QVERIFY(work->showsRole());
        // The platform profile still has no workplaces at this point, so the title falls back to
        // the name of p1 in `state`.
        QCOMPARE(work->titleText(), u"Айсулуу"_s);
        // The line joins two sources: the director role gives "Вы владелец", and pending_review
        // gives "заявка на проверке" and the hourglass.
        QCOMPARE(work->subtitleText(), u"Вы владелец · заявка на проверке"_s);
        QVERIFY(work->showsHourglass());
        p.s.f.server.on("GET", "/v2/me").always(FakeReply::json(obj(owner)));
        testutil::await(p.s.f.store->loadPlatformMe());
        // With a workplace loaded, its name replaces the place's name on the card that is already
        // showing.
        QCOMPARE(work->titleText(), u"Сеть «Айсулуу»"_s);
        // The desktop build offers no switch between the client and the work side.
        QVERIFY(!p.s.find<QWidget>(u"workModeSwitch"_s)->isVisibleTo(p.screen));
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is declared in this .cpp and not in a header.
QTEST_MAIN(TestProfileScreen)
#include "test_profile_screen.moc"

/*
 * Drives the sign-up form and the three-step business application through Qt Test, with server
 * replies scripted per method and path. A test loads its own ScreenFrame, signs in, scripts the
 * replies it needs, then taps controls by object name. It then checks the screen's state, the
 * recorded requests and the toast. The application tests share openWizard(), which pushes the
 * screen as an awaited route, so closing it can be checked through the result it leaves behind.
 * Replies must be scripted before the action that sends the request.
 */
#include "screens/login/business_application_screen.h"
#include "screens/login/sign_up_screen.h"

#include "kit/ds_text.h"
#include "kit/layout/ds_layout.h"
#include "screens/screen_fixture.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::json;
using testutil::obj;

namespace {

// The industries differ on purpose: beauty has two categories and two services, dental one of
// each, and pets has no categories and no services. Tests rely on these counts and on the order of
// the entries, so a change here shifts their expected values.
const char* const industriesReply = R"(200 {
  "industries": [
    {"id": "beauty", "title": "Красота", "icon": "beauty", "categories": ["Волосы", "Ногти"]},
    {"id": "dental", "title": "Стоматология", "icon": "dental", "categories": ["Стоматология"]},
    {"id": "pets", "title": "Груминг", "icon": "pets"}
  ],
  "catalog": [
    {"id": "s1", "title": "Стрижка", "industry": "beauty"},
    {"id": "s2", "title": "Маникюр", "industry": "beauty"},
    {"id": "s3", "title": "Чистка", "industry": "dental"}
  ]
})";

// Gives an empty string when there is no toast host or no current toast, so an empty result can be
// read as "nothing shown".
QString toastText(const ScreenFrame& s)
{
    ToastHost* host = ToastHost::of(s.nav.get());
    return host && host->current() ? host->current()->message() : QString();
}

} // namespace

class TestSignUpApplication : public QObject {
    Q_OBJECT

    // A signed-in director; the application screen pushed above a plain home, its result awaited.
    // The awaited push may answer after the test's frame is gone: the result lives on its own.
    using ResultBox = std::shared_ptr<std::optional<RouteResult>>;
    // Both parameters are taken by value, so the coroutine frame owns its share of the box. With a
    // reference, a push that answers after the Wizard is gone would write to freed memory.
    static QCoro::Task<> awaitInto(QCoro::Task<RouteResult> push, ResultBox box)
    {
        *box = co_await std::move(push);
    }

    // The result has two levels. An empty outer optional means the push is still pending; a filled
    // outer one holding an empty RouteResult means the page closed without an answer.
    struct Wizard {
        ResultBox box = std::make_shared<std::optional<RouteResult>>();
        // Must stay below box: members are initialised in declaration order, and this reference
        // binds to what box points to.
        std::optional<RouteResult>& result = *box;
        ScreenFrame s;
        BusinessApplicationScreen* screen = nullptr;
        // The returned task is dropped because QCoro coroutines start at once and keep running
        // without their handle. screen must be set before the call.
        void awaitResult() { awaitInto(s.nav->pushForResult(screen), box); }
    };

    // Leaves the wizard on step 0 with the account's name filled in, or returns false if loading
    // or waiting fails. The default width gives two industry columns; the 1280 passed by one test
    // gives three.
    static bool openWizard(Wizard& w, const QByteArray& industries, QSize size = QSize(420, 820))
    {
        if (!w.s.load())
            return false;
        w.s.f.signIn();
        // Scripted before the screen exists, so the reply is in place whenever loading starts.
        w.s.f.answer("GET", "/industries", industries);
        w.s.nav->setHome(new QWidget);
        w.s.nav->resize(size);
        w.s.nav->show();
        w.screen = new BusinessApplicationScreen(*w.s.f.store);
        // With the screen as receiver, Qt drops the connection when the screen is destroyed, even
        // if the store outlives it.
        QObject::connect(w.s.f.store.get(), &AppStore::changed, w.screen, &BusinessApplicationScreen::refresh);
        w.awaitResult();
        // Waits for the prefilled name as well as for loading, so that a late fill cannot mix with
        // text a test types. A dropped industries reply must also end in loaded().
        return QTest::qWaitFor([&w] { return w.screen->loaded(); }) &&
               QTest::qWaitFor([&w] { return w.s.field(u"businessName"_s)->text() == u"Айгуль"_s; });
    }

private Q_SLOTS:
    void initTestCase() { DS::loadFonts(); }
    // isRussian outlives a single test and one test switches it off; without this reset, later
    // checks of Russian text would depend on run order.
    void init() { isRussian = true; }

    // ---- sign-up

    void signUpFillsAndKeepsTheName()
    {
        ScreenFrame s;
        QVERIFY(s.load());
        s.f.signIn();
        s.show(new SignUpScreen(*s.f.store));
        QCOMPARE(s.field(u"name"_s)->text(), u"Айгуль"_s);
        // An emptied field takes the name again at the next store change; typed text stays.
        s.field(u"name"_s)->setText(QString());
        // Called for the change it signals; the language itself is not checked here.
        s.f.store->setLanguage(true);
        QCOMPARE(s.field(u"name"_s)->text(), u"Айгуль"_s);
        s.type(u"name"_s, u"А"_s);
        s.f.store->setLanguage(true);
        QCOMPARE(s.field(u"name"_s)->text(), u"А"_s);
    }

    void signUpValidatesBeforeSending()
    {
        ScreenFrame s;
        QVERIFY(s.load());
        s.f.signIn();
        s.f.answer("PATCH", "/me", R"(200 {"name":"Ab","needsProfile":false})");
        s.show(new SignUpScreen(*s.f.store));
        // Trims to one character, which is refused, while " Ab " below trims to two and passes.
        s.type(u"name"_s, u" a "_s);
        QVERIFY(s.tap(u"done"_s));
        QCOMPARE(s.field(u"name"_s)->error(), u"Введите имя и фамилию"_s);
        // Lets pending work finish first; counting at once could give 0 merely because a request
        // had not gone out yet.
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(s.f.sent("PATCH", "/me").size(), 0);
        // The error stays while typing, until the next press.
        s.type(u"name"_s, u" Ab "_s);
        QCOMPARE(s.field(u"name"_s)->error(), u"Введите имя и фамилию"_s);
        QVERIFY(s.tap(u"done"_s));
        QCOMPARE(s.field(u"name"_s)->error(), QString());
        QTRY_COMPARE(s.f.sent("PATCH", "/me").size(), 1);
        QCOMPARE(s.f.sent("PATCH", "/me").first().json, json(R"({"name":"Ab"})"));
        QTRY_COMPARE(s.f.store->account()->name, u"Ab"_s);
        QVERIFY(toastText(s).isEmpty());
    }

    void signUpSaveFailureToast_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addRow("refused") << QByteArray(R"(500 {"error":"x"})");
        QTest::addRow("offline") << QByteArray("drop");
        // A 200 reply still counts as a failure while needsProfile stays true.
        QTest::addRow("still asks for a profile") << QByteArray(R"(200 {"name":"Ab","needsProfile":true})");
    }

    void signUpSaveFailureToast()
    {
        QFETCH(QByteArray, reply);
        ScreenFrame s;
        QVERIFY(s.load());
        s.f.signIn();
        s.f.answer("PATCH", "/me", reply);
        auto* screen = s.show(new SignUpScreen(*s.f.store));
        s.type(u"name"_s, u"Ab"_s);
        QVERIFY(s.tap(u"done"_s));
        // Checked before the event loop runs again, so the busy state must be set within the tap
        // itself.
        QVERIFY(screen->busy());
        QVERIFY(!s.button(u"done"_s)->isInteractive());
        QTRY_VERIFY(!screen->busy());
        QCOMPARE(toastText(s), u"Не получилось сохранить. Проверьте связь."_s);
        QCOMPARE(s.field(u"name"_s)->text(), u"Ab"_s);
        QVERIFY(s.button(u"done"_s)->isInteractive());
    }

    // ---- business application

    void applicationLoadsIndustriesAndCatalogue()
    {
        Wizard w;
        QVERIFY(openWizard(w, industriesReply));
        QTRY_COMPARE(w.screen->industryIds(), (QStringList{u"beauty"_s, u"dental"_s, u"pets"_s}));
        // The first category of the first industry is preselected without a tap.
        QCOMPARE(w.screen->category(), u"Волосы"_s);
        QVERIFY(w.s.find<QWidget>(u"categories"_s)->isVisibleTo(w.screen));
        QCOMPARE(w.screen->serviceIds(), (QStringList{u"s1"_s, u"s2"_s}));
        QCOMPARE(w.screen->industryColumns(), 2);

        // Another industry unticks the catalogue services and keeps the own ones.
        QVERIFY(w.s.tap(u"primary"_s));
        QTRY_COMPARE(w.screen->step(), 1);
        QVERIFY(w.s.tap(u"service_s2"_s));
        QVERIFY(w.s.tap(u"service_s1"_s));
        // The selection keeps the order of the taps, s2 before s1, not that of the catalogue.
        QCOMPARE(w.screen->selectedServiceIds(), (QStringList{u"s2"_s, u"s1"_s}));
        w.s.find<QLineEdit>(u"customInput"_s)->setText(u" Укладка "_s);
        QVERIFY(w.s.tap(u"addCustom"_s));
        QVERIFY(w.s.tap(u"back"_s));
        QVERIFY(w.s.tap(u"industry_dental"_s));
        QVERIFY(w.screen->selectedServiceIds().isEmpty());
        QCOMPARE(w.screen->customServices(), QStringList{u"Укладка"_s});
        // One category: no chip row, yet it is sent.
        QCOMPARE(w.screen->category(), u"Стоматология"_s);
        QVERIFY(!w.s.find<QWidget>(u"categories"_s)->isVisibleTo(w.screen));
        QCOMPARE(w.screen->serviceIds(), QStringList{u"s3"_s});
        QVERIFY(w.s.tap(u"industry_pets"_s));
        // An industry without categories clears the choice instead of keeping the one from dental.
        QCOMPARE(w.screen->category(), QString());

        // English tile titles are the id with a capital letter.
        w.s.f.store->setLanguage(false);
        isRussian = false;
        // Refreshed by hand because the store signalled its change before isRussian was switched.
        w.screen->refresh();
        QCOMPARE(w.s.find<DSPressable>(u"industry_dental"_s)->accessibleText(), u"Dental"_s);
    }

    void applicationWithoutIndustryList()
    {
        Wizard w;
        QVERIFY(openWizard(w, "drop", QSize(1280, 820)));
        QTRY_VERIFY(w.s.f.store->isIdle());
        // Without a reply the screen falls back to two industries of its own, but has no catalogue
        // to offer services from.
        QCOMPARE(w.screen->industryIds(), (QStringList{u"beauty"_s, u"dental"_s}));
        QVERIFY(w.screen->serviceIds().isEmpty());
        QCOMPARE(w.screen->industryColumns(), 3);
        QCOMPARE(w.screen->category(), u"Красота"_s);
    }

    void applicationValidatesEachStep()
    {
        Wizard w;
        QVERIFY(openWizard(w, industriesReply));
        // Step 0: a blank name stops; one character passes.
        w.s.type(u"businessName"_s, u"   "_s);
        QVERIFY(w.s.tap(u"primary"_s));
        QCOMPARE(w.screen->step(), 0);
        QCOMPARE(w.s.field(u"businessName"_s)->error(), u"Введите название или своё имя"_s);
        w.s.type(u"businessName"_s, u"Я"_s);
        QVERIFY(w.s.tap(u"primary"_s));
        QCOMPARE(w.screen->step(), 1);
        QCOMPARE(w.s.field(u"businessName"_s)->error(), QString());

        // Step 1: nothing ticked stops; adding a service clears the error; blanks and repeats add nothing.
        QVERIFY(w.s.tap(u"primary"_s));
        QCOMPARE(w.screen->step(), 1);
        auto* error = w.s.find<DSInlineError>(u"servicesError"_s);
        QCOMPARE(error->text(), u"Отметьте хотя бы одну услугу"_s);
        QVERIFY(error->isVisibleTo(w.screen));
        auto* custom = w.s.find<QLineEdit>(u"customInput"_s);
        custom->setText(u"   "_s);
        QVERIFY(w.s.tap(u"addCustom"_s));
        QVERIFY(w.screen->customServices().isEmpty());
        QVERIFY(error->isVisibleTo(w.screen));
        custom->setText(u"Брови"_s);
        // Return adds the service just as the button does. The next entry, " Брови", trims to the
        // same text and is dropped as a repeat.
        QTest::keyClick(custom, Qt::Key_Return);
        custom->setText(u" Брови"_s);
        QVERIFY(w.s.tap(u"addCustom"_s));
        QCOMPARE(w.screen->customServices(), QStringList{u"Брови"_s});
        QVERIFY(!error->isVisibleTo(w.screen));
        // Unticking an own service removes it.
        QVERIFY(w.s.tap(u"custom_Брови"_s));
        QVERIFY(w.screen->customServices().isEmpty());
        // Removing the own service left nothing chosen, so one is ticked here to get past step 1.
        QVERIFY(w.s.tap(u"service_s1"_s));
        QVERIFY(w.s.tap(u"primary"_s));
        QCOMPARE(w.screen->step(), 2);

        // Step 2: the city starts as Bishkek; emptying it blocks sending.
        QCOMPARE(w.s.field(u"city"_s)->text(), u"Бишкек"_s);
        w.s.type(u"city"_s, u"  "_s);
        QVERIFY(w.s.tap(u"primary"_s));
        QCOMPARE(w.s.field(u"city"_s)->error(), u"Укажите город"_s);
        QTRY_VERIFY(w.s.f.store->isIdle());
        QCOMPARE(w.s.f.sent("POST", "/me/business").size(), 0);

        // Staff never below 1.
        QCOMPARE(w.screen->staffCount(), 1);
        QVERIFY(!w.s.find<DSPressable>(u"fewer"_s)->isInteractive());
    }

    void applicationBackSteps()
    {
        Wizard w;
        QVERIFY(openWizard(w, industriesReply));
        QVERIFY(w.s.tap(u"primary"_s));
        QVERIFY(w.s.tap(u"service_s1"_s));
        QVERIFY(w.s.tap(u"primary"_s));
        QCOMPARE(w.screen->step(), 2);
        // The system back goes one step back and keeps the page and its inputs.
        QVERIFY(!w.s.nav->maybePop());
        QCOMPARE(w.screen->step(), 1);
        QCOMPARE(w.s.nav->depth(), 1);
        QCOMPARE(w.screen->selectedServiceIds(), QStringList{u"s1"_s});
        QVERIFY(!w.s.nav->maybePop());
        QCOMPARE(w.screen->step(), 0);
        QVERIFY(w.s.nav->maybePop());
        QTRY_VERIFY(w.result.has_value());
        QVERIFY(!w.result->has_value());
    }

    void applicationResult_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("sent");
        QTest::addRow("accepted") << QByteArray(R"(200 {"salonRole":"director","providerId":"p1","workAccess":"pending_review"})")
                                  << true;
        QTest::addRow("refused") << QByteArray(R"(409 {"error":"exists"})") << false;
        QTest::addRow("offline") << QByteArray("drop") << false;
    }

    void applicationResult()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, sent);
        Wizard w;
        QVERIFY(openWizard(w, industriesReply));
        w.s.f.answer("POST", "/me/business", reply);
        w.s.type(u"businessName"_s, u" Студия Ай "_s);
        QVERIFY(w.s.tap(u"industry_dental"_s));
        // Going through dental and back checks that the request carries the last industry chosen,
        // not the first one tapped.
        QVERIFY(w.s.tap(u"industry_beauty"_s));
        QVERIFY(w.s.tap(u"category_Ногти"_s));
        // Picks the third option by position, which the request must report as "independent";
        // reordering the options would break this.
        w.s.find<QWidget>(u"kind"_s)->findChildren<DSPressable*>().value(2)->activate();
        // The count goes 1, 2, 3 and back to 2, the staffCount expected in the request.
        QVERIFY(w.s.tap(u"more"_s));
        QVERIFY(w.s.tap(u"more"_s));
        QVERIFY(w.s.tap(u"fewer"_s));
        QVERIFY(w.s.tap(u"primary"_s));
        QVERIFY(w.s.tap(u"service_s2"_s));
        QVERIFY(w.s.tap(u"service_s1"_s));
        w.s.find<QLineEdit>(u"customInput"_s)->setText(u"Брови"_s);
        QVERIFY(w.s.tap(u"addCustom"_s));
        QVERIFY(w.s.tap(u"primary"_s));
        w.s.type(u"address"_s, u" Киевская 1 "_s);
        QVERIFY(w.s.tap(u"primary"_s));
        QVERIFY(w.screen->busy());
        QTRY_VERIFY(!w.s.f.sent("POST", "/me/business").isEmpty());
        // Name and address are sent trimmed. The city and contact name were never typed, so they
        // come from the default and the account, and untouched text fields are sent as empty
        // strings.
        QCOMPARE(w.s.f.sent("POST", "/me/business").first().json, json(R"({
            "name": "Студия Ай", "kind": "independent", "industry": "beauty", "category": "Ногти",
            "serviceIds": ["s2", "s1"], "customServices": ["Брови"], "city": "Бишкек",
            "address": "Киевская 1", "description": "",
            "application": {"contactName": "Айгуль", "staffCount": 2, "comment": ""}})"));
        if (sent) {
            QTRY_VERIFY(w.result.has_value());
            QCOMPARE(*w.result, RouteResult(QVariant(true)));
            QCOMPARE(toastText(w.s), u"Заявка отправлена. Сообщим, когда её проверят."_s);
            QVERIFY(w.s.f.store->workMode());
        } else {
            QTRY_VERIFY(!w.screen->busy());
            QCOMPARE(toastText(w.s), u"Не получилось отправить. Проверьте связь."_s);
            QCOMPARE(w.screen->step(), 2);
            QCOMPARE(w.s.nav->depth(), 1);
            // A failed send leaves the push pending, so the same page can still deliver a result
            // after another try.
            QVERIFY(!w.result.has_value());
            // The spaces are still there: trimming applies to the request, not to the field.
            QCOMPARE(w.s.field(u"address"_s)->text(), u" Киевская 1 "_s);
        }
    }
};

// Supplies main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSignUpApplication)
#include "test_signup_application.moc"

/*
 * Takes the sign-in screen through its e-mail, code and contact steps and through the browser
 * sign-in, with a scripted server and a clock that the tests move by hand. open() loads a store,
 * sets the answer to the code request and shows the screen, and toCodeStep() brings it to the code
 * step. The browser tests build the screen themselves, because the answer for /auth/options has to
 * be ready before the first show asks for it. Pages the screen opens land in UrlRecorder and not
 * in the desktop's browser.
 */
#include "screens/login/login_screen.h"

#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/text_action.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_layout.h"
#include "screens/screen_fixture.h"

#include <QtGui/QDesktopServices>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::json;
using testutil::obj;

// Records the pages the screen asks the system to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Kept in the order of opening, which footerOpensSitePages() compares, and emptied by init()
    // before each test.
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by its name, given as a string to setUrlHandler(), so it has to
    // stay a slot with a single QUrl argument. A rename here alone would still compile, but no
    // page would be recorded.
    void open(const QUrl& url) { opened << url; }
};

namespace {

// Status first, then the body, in the form answer() takes. The token is what makes it a finished
// sign-in: in signInByCode_data() a reply without one leaves the store signed out.
const QByteArray session = R"(200 {"token":"t9","user":{"phone":"0700111222","name":"Ann"}})";
// A started browser sign-in whose page is a secure one.
const QByteArray connectReply = "200 {\"id\":\"a1\",\"secret\":\"s\",\"url\":\"https:\\/\\/id.example\\/x\"}";

// A double click as the window system delivers it: press, release, double-click press, release.
void doubleClick(QWidget* w)
{
    const QPoint at = w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    // Stands in place of the second press, as a widget gets MouseButtonDblClick there and no
    // second MouseButtonPress. QWidget's default handler passes it on to mousePressEvent(), so a
    // control may well take it for another tap.
    QMouseEvent second(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QCoreApplication::sendEvent(w, &second);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

class TestSignIn : public QObject {
    Q_OBJECT

    UrlRecorder urls;

    // A sign-in screen on a fresh store; the e-mail code request is answered with `codeReply`.
    LoginScreen* open(ScreenFrame& s, const QByteArray& codeReply = "200 {}", const StoreFixture::Seed& seed = {})
    {
        // Null tells the test that the store did not load. QVERIFY is left to the caller, since it
        // returns without a value and does not fit a function that has a result.
        if (!s.load(seed))
            return nullptr;
        s.f.answer("POST", "/auth/email/request", codeReply);
        return s.show(new LoginScreen(*s.f.store, s.f.clock));
    }

    // Types the address and asks for the code; true once the code step shows.
    static bool toCodeStep(ScreenFrame& s, LoginScreen* screen, const QString& email = u"ann@mail.com"_s)
    {
        s.type(u"email"_s, email);
        if (!s.tap(u"getCode"_s))
            return false;
        // The step changes when the reply arrives, so the event loop has to run meanwhile. False
        // means that the button took no tap or that the code step did not show in time.
        return QTest::qWaitFor([screen] { return screen->step() == LoginScreen::Step::code; });
    }

    static QString errorOf(ScreenFrame& s, const QString& field) { return s.field(field)->error(); }

private Q_SLOTS:
    // Both schemes are taken over, or a page would open on the machine that runs the tests and be
    // missing from the record. The fonts are loaded first, because cardGetsItsFullHeight() depends
    // on measured text.
    void initTestCase()
    {
        DS::loadFonts();
        QDesktopServices::setUrlHandler(u"http"_s, &urls, "open");
        QDesktopServices::setUrlHandler(u"https"_s, &urls, "open");
    }

    // The handlers point at a member of this object, so they are taken off before it is destroyed.
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(u"http"_s);
        QDesktopServices::unsetUrlHandler(u"https"_s);
    }

    // Runs before each data row. The recorded pages and the global language would otherwise carry
    // over from the test before.
    void init()
    {
        urls.opened.clear();
        isRussian = true;
    }

    void emailRule_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("right");
        QTest::addRow("one letter after the dot") << u"a@b.c"_s << false;
        QTest::addRow("two letters after the dot") << u"a@b.co"_s << true;
        QTest::addRow("further dots") << u"a@mail.b.co"_s << true;
        QTest::addRow("inner space") << u"a b@c.co"_s << false;
        // U+00A0 is not the ordinary space, so a check for ' ' alone would let this address
        // through.
        QTest::addRow("no-break space") << u"a\u00a0b@c.co"_s << false;
        QTest::addRow("second at") << u"a@b@c.co"_s << false;
        QTest::addRow("no dot") << u"a@bco"_s << false;
        QTest::addRow("nothing before the at") << u"@b.co"_s << false;
    }

    void emailRule()
    {
        QFETCH(QString, email);
        QFETCH(bool, right);
        QCOMPARE(LoginScreen::emailLooksRight(email), right);
    }

    // 420 is the widest the card may be, so the narrow rows fill the page and the wide ones leave
    // room beside the card. Both languages are tried because their texts wrap differently.
    void cardGetsItsFullHeight_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("russian");
        QTest::addRow("narrow, Russian") << 420 << true;
        QTest::addRow("narrow, English") << 420 << false;
        QTest::addRow("wide, Russian") << 1280 << true;
        QTest::addRow("wide, English") << 1280 << false;
    }

    // On a page wider than the column the card's wrapped texts must be measured at the column's
    // width, or the card is squeezed and the e-mail field loses its frame.
    void cardGetsItsFullHeight()
    {
        QFETCH(int, width);
        QFETCH(bool, russian);
        ScreenFrame s;
        QVERIFY(s.load());
        s.f.store->setLanguage(russian);
        auto* screen = s.show(new LoginScreen(*s.f.store, s.f.clock), QSize(width, 820));
        // Sizes are final once the window is exposed and the pending layout events have run;
        // measured sooner, they might not yet reflect the layout.
        QVERIFY(QTest::qWaitForWindowExposed(s.nav.get()));
        QCoreApplication::processEvents();
        auto* card = screen->findChild<DSCard*>();
        QVERIFY(card);
        QVERIFY(card->width() <= 420);
        // Equality rules out both a squeezed and a stretched card: the height has to be what the
        // texts need at the width the card really got.
        QCOMPARE(card->height(), card->heightForWidth(card->width()));
        DSInputFrame* frame = s.field(u"email"_s)->input();
        QCOMPARE(frame->height(), frame->sizeHint().height());
    }

    void codeRequestSendsTrimmedLowerAddress()
    {
        ScreenFrame s;
        LoginScreen* screen = open(s);
        QVERIFY(screen);
        s.type(u"email"_s, u"a@b.c"_s);
        QVERIFY(!s.button(u"getCode"_s)->isInteractive());
        QVERIFY(toCodeStep(s, screen, u"  Ann@Mail.COM "_s));
        QCOMPARE(s.f.sent("POST", "/auth/email/request").first().json, json(R"({"email":"ann@mail.com"})"));
        QCOMPARE(s.find<DSText>(u"sentTo"_s)->plain(), u"Отправили на ann@mail.com"_s);
        QVERIFY(!s.button(u"signIn"_s)->isInteractive());
    }

    // The two named errors have texts of their own, a 500 without a code gets the general text,
    // and a dropped connection is told as a connection problem.
    void codeRequestRefused_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::addRow("too often") << QByteArray(R"(429 {"error":"too_many_requests"})")
                                   << u"Слишком часто. Попробуйте через минуту."_s;
        QTest::addRow("mail off") << QByteArray(R"(503 {"error":"mail_off"})")
                                  << u"Письмо сейчас не отправляется. Попробуйте позже."_s;
        QTest::addRow("no code") << QByteArray("500") << u"Не получилось. Попробуйте ещё раз."_s;
        QTest::addRow("offline") << QByteArray("drop") << u"Нет связи с сервером. Проверьте интернет."_s;
    }

    void codeRequestRefused()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        ScreenFrame s;
        LoginScreen* screen = open(s, reply);
        QVERIFY(screen);
        s.type(u"email"_s, u"ann@mail.com"_s);
        QVERIFY(s.tap(u"getCode"_s));
        // Checked without waiting: the screen has to be busy as soon as the tap returns, with the
        // button off, so that a second tap cannot ask for another code.
        QVERIFY(screen->busy());
        QVERIFY(!s.button(u"getCode"_s)->isInteractive());
        QTRY_VERIFY(!screen->busy());
        // The step changes on success alone, so after a refusal the address can still be
        // corrected, and the error stands at its field.
        QCOMPARE(screen->step(), LoginScreen::Step::email);
        QCOMPARE(errorOf(s, u"email"_s), text);
    }

    // The server's debug code is shown and used only under the developer setting; a code put in
    // by the screen signs in exactly once.
    void debugCodeOnlyUnderDeveloperSetting_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addRow("setting off") << false;
        QTest::addRow("setting on") << true;
    }

    void debugCodeOnlyUnderDeveloperSetting()
    {
        QFETCH(bool, enabled);
        ScreenFrame s;
        LoginScreen* screen = open(s, R"(200 {"debugCode":"123456"})", [enabled](MemoryPrefs& p, FakeSecureStore&) {
            if (enabled)
                p.setWhole(Keys::devDebugCodes, 1);
        });
        QVERIFY(screen);
        // The code is refused on purpose. A good reply would sign the user in and end the test's
        // view of the screen, while after a refusal a second automatic attempt with the same code
        // would show in the count.
        s.f.answer("POST", "/auth/identity", R"(400 {"error":"invalid_code"})");
        QVERIFY(toCodeStep(s, screen));
        if (!enabled) {
            QCOMPARE(s.field(u"code"_s)->text(), QString());
            QVERIFY(!s.find<QWidget>(u"testCode"_s)->isVisible());
            // Without this wait, a count of zero could just mean that a request was still on its
            // way.
            QTRY_VERIFY(s.f.store->isIdle());
            QCOMPARE(s.f.sent("POST", "/auth/identity").size(), 0);
            return;
        }
        QVERIFY(s.find<QWidget>(u"testCode"_s)->isVisible());
        QCOMPARE(s.find<DSText>(u"testCode"_s)->plain(), u"Тестовый код: 123456"_s);
        QTRY_COMPARE(s.f.sent("POST", "/auth/identity").size(), 1);
        QTRY_VERIFY(!screen->busy());
        // The refusal has been handled by now and the store has nothing left to do, so a count
        // that is still 1 shows that the code was not sent again.
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(s.f.sent("POST", "/auth/identity").size(), 1);
    }

    // Quick taps meant for "Get code" land on "Send the code again", which shows where it was: for a
    // second after a code is sent they send nothing, and a double click later sends one code.
    void resendIgnoresStrayTaps()
    {
        ScreenFrame s;
        LoginScreen* screen = open(s);
        QVERIFY(screen);
        QVERIFY(toCodeStep(s, screen));
        auto* resend = s.find<TextAction>(u"resend"_s);
        QVERIFY(resend);
        QVERIFY(resend->isVisible());
        QTest::mouseClick(resend, Qt::LeftButton);
        doubleClick(resend);
        QVERIFY(!screen->busy());
        // Stops on the last millisecond of the quiet time, where a tap must still do nothing. The
        // one request on record is the one made by toCodeStep().
        s.f.clock.advance(LoginScreen::resendQuietMs - 1);
        QTest::mouseClick(resend, Qt::LeftButton);
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(s.f.sent("POST", "/auth/email/request").size(), 1);

        // Reaches resendQuietMs exactly, the first moment at which a tap counts. The first click
        // of the pair makes the screen busy and the second then does nothing, so the total goes
        // from 1 to 2 and not to 3.
        s.f.clock.advance(1);
        doubleClick(resend);
        QVERIFY(screen->busy());
        QTRY_VERIFY(!screen->busy());
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(s.f.sent("POST", "/auth/email/request").size(), 2);
        QCOMPARE(screen->step(), LoginScreen::Step::code);
        // The code just sent quiets it again.
        QTest::mouseClick(resend, Qt::LeftButton);
        QVERIFY(!screen->busy());
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(s.f.sent("POST", "/auth/email/request").size(), 2);
    }

    void codeFieldTakesDigitsOnly()
    {
        ScreenFrame s;
        LoginScreen* screen = open(s);
        QVERIFY(screen);
        s.f.answer("POST", "/auth/identity", R"(400 {"error":"invalid_code"})");
        QVERIFY(toCodeStep(s, screen));
        // Seven keys, of which five are digits: the letters are dropped, "12345" stays, and with
        // one digit short neither the button nor the automatic sign-in may start.
        QTest::keyClicks(s.field(u"code"_s)->lineEdit(), u"12a34b5"_s);
        QCOMPARE(s.field(u"code"_s)->text(), u"12345"_s);
        QVERIFY(!s.button(u"signIn"_s)->isInteractive());
        QCOMPARE(s.f.sent("POST", "/auth/identity").size(), 0);
        // A pasted code with a dash keeps its six digits and signs in without a tap.
        s.field(u"code"_s)->lineEdit()->selectAll();
        // The pasted text is seven characters long. A limit of six applied before the dash is
        // dropped would leave 12345, and no sign-in would start.
        s.field(u"code"_s)->lineEdit()->insert(u"123-456"_s);
        QTRY_COMPARE(s.f.sent("POST", "/auth/identity").size(), 1);
        QCOMPARE(s.f.sent("POST", "/auth/identity").first().json,
                 json(R"({"provider":"email","email":"ann@mail.com","code":"123456"})"));
    }

    // A token signs in, a linkTicket leads to the contact step, and a 200 with neither counts as a
    // failure. The signed-in row stays on the code step, because the screen itself does not move
    // on after success. Two different server errors share one text.
    void signInByCode_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("error");
        QTest::addRow("good code") << session << true << int(LoginScreen::Step::code) << QString();
        QTest::addRow("wrong code") << QByteArray(R"(400 {"error":"invalid_code"})") << false
                                    << int(LoginScreen::Step::code) << u"Неверный или устаревший код"_s;
        QTest::addRow("expired") << QByteArray(R"(400 {"error":"too_many_attempts"})") << false
                                 << int(LoginScreen::Step::code) << u"Неверный или устаревший код"_s;
        QTest::addRow("offline") << QByteArray("drop") << false << int(LoginScreen::Step::code)
                                 << u"Нет связи с сервером. Проверьте интернет."_s;
        QTest::addRow("no token and no ticket") << QByteArray("200 {}") << false << int(LoginScreen::Step::code)
                                                << u"Не получилось. Попробуйте ещё раз."_s;
        QTest::addRow("ticket") << QByteArray(R"(200 {"linkTicket":"T1"})") << false
                                << int(LoginScreen::Step::contact) << QString();
    }

    void signInByCode()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, signedIn);
        QFETCH(int, step);
        QFETCH(QString, error);
        ScreenFrame s;
        LoginScreen* screen = open(s);
        QVERIFY(screen);
        s.f.answer("POST", "/auth/identity", reply);
        QVERIFY(toCodeStep(s, screen));
        QTest::keyClicks(s.field(u"code"_s)->lineEdit(), u"654321"_s);
        // The sixth digit starts the sign-in by itself; the button is not tapped here.
        QVERIFY(screen->busy());
        QTRY_VERIFY(!screen->busy());
        QCOMPARE(s.f.store->signedIn(), signedIn);
        QCOMPARE(int(screen->step()), step);
        // The code field is examined just for outcomes that stay on this step; the ticket row has
        // moved on to contact.
        if (step == int(LoginScreen::Step::code)) {
            QCOMPARE(errorOf(s, u"code"_s), error);
            // A refused code is emptied; a good one stays until the root switch takes the screen.
            QCOMPARE(s.field(u"code"_s)->text().isEmpty(), !error.isEmpty());
        }
    }

    // Attempts are numbered: an answer to an attempt given up is dropped, and the sixth digit
    // starts nothing while a sign-in is under way.
    void staleSignInReplyIsDropped()
    {
        ScreenFrame s;
        LoginScreen* screen = open(s);
        QVERIFY(screen);
        // Held, so that the attempt is still open while the test edits the code and then gives the
        // attempt up.
        s.f.server.on("POST", "/auth/identity").reply(FakeReply::json(400, obj(R"({"error":"invalid_code"})")).held());
        QVERIFY(toCodeStep(s, screen));
        QTest::keyClicks(s.field(u"code"_s)->lineEdit(), u"111111"_s);
        QTRY_COMPARE(s.f.server.heldCount(), 1);
        QVERIFY(screen->busy());
        QLineEdit* code = s.field(u"code"_s)->lineEdit();
        // Takes 111111 to 11111, and the next key makes it 111112: the field reaches six digits a
        // second time while the first attempt is unanswered.
        code->backspace();
        QTest::keyClicks(code, u"2"_s);
        // A fixed wait, as there is no event to wait for when nothing should happen.
        QTest::qWait(50);
        QCOMPARE(s.f.sent("POST", "/auth/identity").size(), 1);

        // "Change" gives the attempt up; its late refusal shows nowhere.
        QVERIFY(s.tap(u"change"_s));
        QCOMPARE(screen->step(), LoginScreen::Step::email);
        QVERIFY(!screen->busy());
        // The refusal arrives after the attempt was given up. If it were still taken as current,
        // it could set an error or change the step on a screen that has returned to the address.
        s.f.server.releaseHeld();
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(screen->step(), LoginScreen::Step::email);
        QCOMPARE(errorOf(s, u"email"_s), QString());
        // The address survives the way back, so a new code can be asked for without typing it
        // again.
        QCOMPARE(s.field(u"email"_s)->text(), u"ann@mail.com"_s);
        QVERIFY(s.button(u"getCode"_s)->isInteractive());
    }

    void contactStep()
    {
        ScreenFrame s;
        LoginScreen* screen = open(s);
        QVERIFY(screen);
        s.f.answer("POST", "/auth/identity", R"(200 {"linkTicket":"T1"})");
        // The server's user has an empty name: the typed one is kept.
        s.f.answer("POST", "/auth/register", R"(200 {"token":"t9","user":{"phone":"996555123456","name":""}})");
        QVERIFY(toCodeStep(s, screen));
        QTest::keyClicks(s.field(u"code"_s)->lineEdit(), u"654321"_s);
        QTRY_COMPARE(screen->step(), LoginScreen::Step::contact);

        // The phone field starts with the country code. The number typed below without it,
        // 555123456, is sent as +996555123456.
        QCOMPARE(s.field(u"phone"_s)->text(), u"+996 "_s);
        s.type(u"name"_s, u"Айгуль"_s);
        // The name is good here but the phone holds no more than its prefix, so the button stays
        // off.
        QVERIFY(!s.button(u"done"_s)->isInteractive());
        // Trimmed, this name is a single letter. With the full phone entered next, the name is the
        // one thing left that keeps the button off.
        s.type(u"name"_s, u"  А "_s);
        s.type(u"phone"_s, u"555123456"_s);
        QVERIFY(!s.button(u"done"_s)->isInteractive());
        s.type(u"name"_s, u" Айгуль "_s);
        QVERIFY(s.button(u"done"_s)->isInteractive());
        QVERIFY(s.tap(u"done"_s));
        QTRY_VERIFY(s.f.store->signedIn());
        QCOMPARE(s.f.sent("POST", "/auth/register").first().json,
                 json(R"({"linkTicket":"T1","name":"Айгуль","phone":"+996555123456"})"));
        QCOMPARE(s.f.store->account()->name, u"Айгуль"_s);
    }

    // A refused ticket sends the user back to the e-mail step, with the error shown there. The
    // other three refusals keep the contact step and stand at the phone field, even the blocked
    // account, which has nothing to do with the number.
    void registrationRefused_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addRow("invalid ticket") << QByteArray(R"(400 {"error":"invalid_token"})") << int(LoginScreen::Step::email)
                                        << u"email"_s << u"Не получилось. Попробуйте ещё раз."_s;
        QTest::addRow("known phone") << QByteArray(R"(409 {"error":"phone_known"})") << int(LoginScreen::Step::contact)
                                     << u"phone"_s
                                     << u"Этот номер уже есть в Ulvo. Войдите той почтой или Apple ID, с которыми "
                                        u"регистрировались, или укажите другой номер."_s;
        QTest::addRow("bad phone") << QByteArray(R"(400 {"error":"invalid_phone"})") << int(LoginScreen::Step::contact)
                                   << u"phone"_s << u"Нужен полный номер с кодом страны"_s;
        QTest::addRow("blocked") << QByteArray(R"(403 {"error":"account_blocked"})") << int(LoginScreen::Step::contact)
                                 << u"phone"_s << u"Аккаунт заблокирован"_s;
    }

    // Each row walks the whole way through code and ticket, since the contact step is reached by a
    // linkTicket reply. The address must still be in its field afterwards, whichever step the
    // refusal leads to.
    void registrationRefused()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, step);
        QFETCH(QString, field);
        QFETCH(QString, text);
        ScreenFrame s;
        LoginScreen* screen = open(s);
        QVERIFY(screen);
        s.f.answer("POST", "/auth/identity", R"(200 {"linkTicket":"T1"})");
        s.f.answer("POST", "/auth/register", reply);
        QVERIFY(toCodeStep(s, screen));
        QTest::keyClicks(s.field(u"code"_s)->lineEdit(), u"654321"_s);
        QTRY_COMPARE(screen->step(), LoginScreen::Step::contact);
        s.type(u"name"_s, u"Айгуль"_s);
        s.type(u"phone"_s, u"+996 555 123 456"_s);
        QVERIFY(s.tap(u"done"_s));
        QTRY_VERIFY(!screen->busy());
        QCOMPARE(int(screen->step()), step);
        QCOMPARE(errorOf(s, field), text);
        QCOMPARE(s.field(u"email"_s)->text(), u"ann@mail.com"_s);
        QVERIFY(!s.f.store->signedIn());
    }

    void languageSwitchKeepsShownError()
    {
        ScreenFrame s;
        LoginScreen* screen = open(s, R"(429 {"error":"too_many_requests"})");
        QVERIFY(screen);
        s.type(u"email"_s, u"ann@mail.com"_s);
        QVERIFY(s.tap(u"getCode"_s));
        QTRY_VERIFY(!screen->busy());
        QCOMPARE(s.find<DSChip>(u"language"_s)->accessibleText(), u"RU"_s);
        QVERIFY(s.tap(u"language"_s));
        QVERIFY(!s.f.store->isRussian());
        QCOMPARE(s.find<DSChip>(u"language"_s)->accessibleText(), u"EN"_s);
        QCOMPARE(s.button(u"getCode"_s)->label(), u"Get code"_s);
        // The button is worded anew, but the error keeps the Russian text it had when it was
        // shown: it is held as text and not translated again.
        QCOMPARE(errorOf(s, u"email"_s), u"Слишком часто. Попробуйте через минуту."_s);
    }

    // The stored base ends in a slash, and the page name must follow it without a second one: app/
    // and terms give app/terms, not app//terms.
    void footerOpensSitePages()
    {
        ScreenFrame s;
        QVERIFY(open(s, "200 {}", [](MemoryPrefs& p, FakeSecureStore&) {
            p.setText(Keys::siteBase, u"https://site.example/app/"_s);
        }));
        QVERIFY(s.tap(u"terms"_s));
        QVERIFY(s.tap(u"privacy"_s));
        QCOMPARE(urls.opened, (QList<QUrl>{QUrl(u"https://site.example/app/terms"_s),
                                            QUrl(u"https://site.example/app/privacy"_s)}));
    }

    // ---- browser sign-in

    void appleOffered_data()
    {
        // What counts is that the reply has the key, not its value, so {"apple":false} still
        // offers the button. A reply without the key and a server that cannot be reached both
        // leave it hidden.
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<bool>("offered");
        QTest::addRow("apple false still counts") << QByteArray(R"(200 {"apple":false})") << true;
        QTest::addRow("no apple") << QByteArray("200 {}") << false;
        QTest::addRow("out of reach") << QByteArray("drop") << false;
    }

    void appleOffered()
    {
        QFETCH(QByteArray, options);
        QFETCH(bool, offered);
        ScreenFrame s;
        QVERIFY(s.load());
        s.f.answer("GET", "/auth/options", options);
        LoginScreen* screen = s.show(new LoginScreen(*s.f.store, s.f.clock));
        // As the shell wires it: the options are asked again at every announcement.
        QObject::connect(s.f.store.get(), &AppStore::changed, screen, &LoginScreen::checkOptions);
        // At least one and not exactly one: the store's announcements ask as well, and a dropped
        // request may be sent again.
        QTRY_VERIFY(s.f.sent("GET", "/auth/options").size() >= 1);
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(screen->appleOffered(), offered);
        QCOMPARE(s.button(u"apple"_s)->isVisible(), offered);
        // A store change asks again; the button follows the new answer.
        s.f.answer("GET", "/auth/options", offered ? "200 {}" : R"(200 {"apple":1})");
        // The language is of no interest here; switching it makes the store announce a change,
        // which runs checkOptions() through the connection above and fetches the opposite answer.
        s.f.store->setLanguage(false);
        QTRY_COMPARE(screen->appleOffered(), !offered);
        QCOMPARE(s.button(u"apple"_s)->isVisible(), !offered);
    }

    // Rendering asks nothing of the server: the options are asked at the first show and where
    // the shell asks again.
    void renderingAsksNothing()
    {
        ScreenFrame s;
        QVERIFY(s.load());
        s.f.answer("GET", "/auth/options", R"(200 {"apple":true})");
        LoginScreen* screen = s.show(new LoginScreen(*s.f.store, s.f.clock));
        QTRY_VERIFY(screen->appleOffered());
        QTRY_VERIFY(s.f.store->isIdle());
        const qsizetype asked = s.f.sent("GET", "/auth/options").size();
        QCOMPARE(asked, 1);
        // Two ways to render are tried, a direct refresh and a language change. Unlike in
        // appleOffered(), the store's changed signal is not connected to checkOptions() here, so
        // neither may lead to a request.
        screen->refresh();
        s.f.store->setLanguage(false);
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(s.f.sent("GET", "/auth/options").size(), asked);
        // Shows that the count can still rise, so the unchanged number above is not due to a
        // screen that has stopped asking.
        screen->checkOptions();
        QTRY_COMPARE(s.f.sent("GET", "/auth/options").size(), asked + 1);
    }

    void browserPollToSuccess()
    {
        ScreenFrame s;
        QVERIFY(s.load());
        s.f.answer("GET", "/auth/options", R"(200 {"apple":true})");
        // The page's address is made from the running test server's own, so the start reply has to
        // be put together here and cannot be a constant.
        const QByteArray page = s.f.server.baseUrl().toUtf8() + "/connect/x";
        s.f.answer("POST", "/auth/connect", R"(200 {"id":"a 1","secret":"s3","url":")" + page + R"("})");
        // The id "a 1" holds a space, which must be escaped in the path as a%201. The replies come
        // in order: an empty object, a null token, then the session for each later poll. The first
        // two both mean "not finished yet".
        s.f.server.on("POST", "/auth/connect/a%201/poll")
            .reply(FakeReply::json(obj("{}")))
            .reply(FakeReply::json(obj(R"({"token":null})")))
            .always(FakeReply::json(obj(R"({"token":"t9","user":{"phone":"0700111222"}})")));
        LoginScreen* screen = s.show(new LoginScreen(*s.f.store, s.f.clock));
        QTRY_VERIFY(screen->appleOffered());
        QVERIFY(s.tap(u"apple"_s));
        QTRY_VERIFY(screen->browserRunning());
        QCOMPARE(urls.opened, QList<QUrl>{QUrl(QString::fromUtf8(page))});
        QVERIFY(!s.button(u"apple"_s)->isVisible());
        QVERIFY(s.find<QWidget>(u"browserWait"_s)->isVisible());
        // The e-mail way stays open while the browser is awaited; just the Apple button gives
        // place to the waiting row.
        QVERIFY(s.button(u"getCode"_s)->isVisible());

        // Not finished yet, twice: polling goes on.
        s.f.clock.advance(LoginScreen::browserPollMs);
        QTRY_COMPARE(s.f.sent("POST", "/auth/connect/a%201/poll").size(), 1);
        QCOMPARE(s.f.sent("POST", "/auth/connect/a%201/poll").first().json, json(R"({"secret":"s3"})"));
        // The reply has to be worked off before the clock moves on, so that the check below sees
        // what the screen made of it and the next advance stands for a new poll.
        QTRY_VERIFY(s.f.store->isIdle());
        QVERIFY(screen->browserRunning());
        s.f.clock.advance(LoginScreen::browserPollMs);
        QTRY_VERIFY(s.f.sent("POST", "/auth/connect/a%201/poll").size() >= 2);
        QTRY_VERIFY(s.f.store->isIdle());
        QVERIFY(screen->browserRunning());
        s.f.clock.advance(LoginScreen::browserPollMs);
        QTRY_VERIFY(s.f.store->signedIn());
        QTRY_VERIFY(!screen->browserRunning());
    }

    void browserCancelAndRefusal_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addRow("cancel") << true;
        QTest::addRow("refused poll") << false;
    }

    void browserCancelAndRefusal()
    {
        QFETCH(bool, cancel);
        ScreenFrame s;
        QVERIFY(s.load());
        s.f.answer("GET", "/auth/options", R"(200 {"apple":true})");
        s.f.answer("POST", "/auth/connect", connectReply);
        s.f.answer("POST", "/auth/connect/a1/poll", R"(410 {"error":"gone"})");
        LoginScreen* screen = s.show(new LoginScreen(*s.f.store, s.f.clock));
        QTRY_VERIFY(screen->appleOffered());
        QVERIFY(s.tap(u"apple"_s));
        QTRY_VERIFY(screen->browserRunning());
        if (cancel) {
            QVERIFY(s.tap(u"browserCancel"_s));
            QVERIFY(!screen->browserRunning());
            // Three intervals pass on the test clock, so a timer left running after the cancel
            // would have sent at least one poll.
            s.f.clock.advance(3 * LoginScreen::browserPollMs);
            QTRY_VERIFY(s.f.store->isIdle());
            QCOMPARE(s.f.sent("POST", "/auth/connect/a1/poll").size(), 0);
        } else {
            s.f.clock.advance(LoginScreen::browserPollMs);
            QTRY_VERIFY(!screen->browserRunning());
            // The refused poll was the first and must be the last: after three more intervals the
            // count is still 1.
            s.f.clock.advance(3 * LoginScreen::browserPollMs);
            QTRY_VERIFY(s.f.store->isIdle());
            QCOMPARE(s.f.sent("POST", "/auth/connect/a1/poll").size(), 1);
        }
        // Both endings are quiet. No error is shown, and the screen offers the Apple button again
        // as it did before the start.
        QCOMPARE(errorOf(s, u"email"_s), QString());
        QVERIFY(s.button(u"apple"_s)->isVisible());
        QVERIFY(!s.find<QWidget>(u"browserWait"_s)->isVisible());
    }

    void browserStartFailsOrIsInFlight()
    {
        ScreenFrame s;
        QVERIFY(s.load());
        s.f.answer("GET", "/auth/options", R"(200 {"apple":true})");
        // The first drop is held, so the start stays unanswered while the button is tapped again.
        // Later requests are dropped at once, which covers a resend by the network layer.
        s.f.server.on("POST", "/auth/connect").reply(FakeReply::dropConnection().held()).always(FakeReply::dropConnection());
        LoginScreen* screen = s.show(new LoginScreen(*s.f.store, s.f.clock));
        QTRY_VERIFY(screen->appleOffered());
        QVERIFY(s.tap(u"apple"_s));
        QTRY_COMPARE(s.f.server.heldCount(), 1);
        // The button still looks enabled; a second tap while the start is awaited starts nothing.
        QVERIFY(s.tap(u"apple"_s));
        QTest::qWait(50);
        QCOMPARE(s.f.sent("POST", "/auth/connect").size(), 1);
        s.f.server.releaseHeld();
        // Shorter than the text for a code request that fails the same way, which also advises
        // checking the internet. The error of the browser way is shown at the e-mail field too.
        QTRY_COMPARE(errorOf(s, u"email"_s), u"Нет связи с сервером"_s);
        QVERIFY(!screen->browserRunning());
        QVERIFY(urls.opened.isEmpty());
    }

    // Timers are counted against a baseline, as others may be running on the same clock. The poll
    // adds one, and deleting the screen must bring the number back, or the clock would later fire
    // for a screen that is gone.
    void disposingStopsThePoll()
    {
        ScreenFrame s;
        QVERIFY(s.load());
        s.f.answer("GET", "/auth/options", R"(200 {"apple":true})");
        s.f.answer("POST", "/auth/connect", connectReply);
        LoginScreen* screen = s.show(new LoginScreen(*s.f.store, s.f.clock));
        QTRY_VERIFY(screen->appleOffered());
        const int before = s.f.clock.activeTimers();
        QVERIFY(s.tap(u"apple"_s));
        QTRY_VERIFY(screen->browserRunning());
        QCOMPARE(s.f.clock.activeTimers(), before + 1);
        delete screen;
        QCOMPARE(s.f.clock.activeTimers(), before);
    }
};

QTEST_MAIN(TestSignIn)
#include "test_signin.moc"

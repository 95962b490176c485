// Renders the sign-in, sign-up, business application and locked workspace screens in light and
// dark, Russian and English, at 420 and 1280 wide, to PNG files: screen_gallery <out dir>.
// Runs against the fake server on 127.0.0.1; run under QT_QPA_PLATFORM=offscreen.

#include "screens/login/business_application_screen.h"
#include "screens/login/login_screen.h"
#include "screens/login/sign_up_screen.h"
#include "screens/login/work_locked_screen.h"

#include "screens/screen_fixture.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QString outDir;

void save(ScreenFrame& s, const QString& name, bool dark, bool russian, int width)
{
    QTest::qWait(350);
    const QString file = u"%1/%2_%3_%4_%5.png"_s.arg(outDir, name, dark ? u"dark"_s : u"light"_s,
                                                      russian ? u"ru"_s : u"en"_s, QString::number(width));
    s.nav->grab().save(file);
}

void prepare(ScreenFrame& s, bool dark, bool russian)
{
    s.dark = dark;
    s.f.store->setLanguage(russian);
    isRussian = russian;
}

void loginSet(bool dark, bool russian, int width)
{
    const QSize size(width, 820);
    {
        ScreenFrame s;
        s.load([](MemoryPrefs& p, FakeSecureStore&) { p.setWhole(Keys::devDebugCodes, 1); });
        prepare(s, dark, russian);
        s.f.answer("GET", "/auth/options", R"(200 {"apple":true})");
        s.f.answer("POST", "/auth/email/request", R"(200 {"debugCode":"12"})");
        s.f.answer("POST", "/auth/identity", R"(200 {"linkTicket":"T"})");
        auto* screen = s.show(new LoginScreen(*s.f.store, s.f.clock), size);
        (void)QTest::qWaitFor([screen] { return screen->appleOffered(); });
        save(s, u"login_email"_s, dark, russian, width);
        s.type(u"email"_s, u"ann@mail.com"_s);
        s.tap(u"getCode"_s);
        (void)QTest::qWaitFor([screen] { return screen->step() == LoginScreen::Step::code; });
        save(s, u"login_code"_s, dark, russian, width);
        s.field(u"code"_s)->lineEdit()->selectAll();
        s.field(u"code"_s)->lineEdit()->insert(u"123456"_s);
        (void)QTest::qWaitFor([screen] { return screen->step() == LoginScreen::Step::contact; });
        s.type(u"name"_s, u"Айгуль"_s);
        save(s, u"login_contact"_s, dark, russian, width);
    }
    {
        ScreenFrame s;
        s.load();
        prepare(s, dark, russian);
        s.f.answer("GET", "/auth/options", R"(200 {"apple":true})");
        s.f.answer("POST", "/auth/email/request", R"(400 {"error":"mail_off"})");
        const QByteArray page = "https://id.example/x";
        s.f.answer("POST", "/auth/connect", R"(200 {"id":"a","secret":"s","url":")" + page + R"("})");
        auto* screen = s.show(new LoginScreen(*s.f.store, s.f.clock), size);
        (void)QTest::qWaitFor([screen] { return screen->appleOffered(); });
        s.type(u"email"_s, u"ann@mail.com"_s);
        s.tap(u"getCode"_s);
        (void)QTest::qWaitFor([screen] { return !screen->busy(); });
        s.tap(u"apple"_s);
        (void)QTest::qWaitFor([screen] { return screen->browserRunning(); });
        save(s, u"login_error_browser"_s, dark, russian, width);
    }
}

void signUpSet(bool dark, bool russian, int width)
{
    ScreenFrame s;
    s.load();
    prepare(s, dark, russian);
    s.f.signIn();
    s.show(new SignUpScreen(*s.f.store), QSize(width, 820));
    s.type(u"name"_s, u"А"_s);
    s.tap(u"done"_s);
    save(s, u"signup"_s, dark, russian, width);
}

void applicationSet(bool dark, bool russian, int width)
{
    ScreenFrame s;
    s.load();
    prepare(s, dark, russian);
    s.f.signIn();
    s.f.answer("GET", "/industries", R"(200 {
      "industries": [
        {"id": "beauty", "title": "Красота", "icon": "beauty", "categories": ["Волосы", "Ногти", "Брови и ресницы", "Массаж"]},
        {"id": "dental", "title": "Стоматология", "icon": "dental", "categories": ["Стоматология"]},
        {"id": "fitness", "title": "Фитнес и йога", "icon": "fitness"},
        {"id": "pets", "title": "Груминг и ветеринария", "icon": "pets"}
      ],
      "catalog": [
        {"id": "s1", "title": "Стрижка", "industry": "beauty"},
        {"id": "s2", "title": "Маникюр с покрытием гель-лаком и дизайном ногтей", "industry": "beauty"},
        {"id": "s3", "title": "Окрашивание", "industry": "beauty"}
      ]})");
    s.nav->setHome(new QWidget);
    s.nav->resize(width, 820);
    DS::applyTheme(dark);
    s.nav->show();
    auto* screen = new BusinessApplicationScreen(*s.f.store);
    s.nav->push(screen);
    (void)QTest::qWaitFor([screen] { return screen->loaded(); });
    s.type(u"businessName"_s, QString());
    s.tap(u"primary"_s);
    save(s, u"application_0"_s, dark, russian, width);
    s.type(u"businessName"_s, u"Студия"_s);
    s.tap(u"primary"_s);
    s.tap(u"primary"_s);
    s.tap(u"service_s2"_s);
    s.find<QLineEdit>(u"customInput"_s)->setText(u"Укладка"_s);
    s.tap(u"addCustom"_s);
    save(s, u"application_1"_s, dark, russian, width);
    s.tap(u"primary"_s);
    s.type(u"city"_s, QString());
    s.tap(u"primary"_s);
    save(s, u"application_2"_s, dark, russian, width);
}

void lockedSet(bool dark, bool russian, int width)
{
    for (const char* access : {"pending_review", "rejected", "suspended", "frozen"}) {
        ScreenFrame s;
        s.load();
        prepare(s, dark, russian);
        s.f.me = testutil::obj(QByteArray(R"({"salonRole":"director","providerId":"p1","workAccess":")") + access +
                               R"("})");
        s.f.state = testutil::obj(R"({"providers":[{"id":"p1","name":"A"}]})");
        s.f.answer("GET", "/v2/me", R"(200 {"workplaces":[{"role":"owner","current":true,"organizationId":"o1"}]})");
        s.f.signIn();
        testutil::await(s.f.store->loadPlatformMe());
        s.show(new WorkLockedScreen(*s.f.store, s.f.clock, QString::fromLatin1(access)), QSize(width, 820));
        save(s, u"locked_"_s + QString::fromLatin1(access), dark, russian, width);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DS::loadFonts();
    DS::setReduceMotion(true);
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"screen_gallery"_s;
    QDir().mkpath(outDir);
    for (bool dark : {false, true})
        for (bool russian : {true, false})
            for (int width : {420, 1280}) {
                loginSet(dark, russian, width);
                signUpSet(dark, russian, width);
                applicationSet(dark, russian, width);
                lockedSet(dark, russian, width);
            }
    std::printf("written to %s\n", qPrintable(outDir));
    return 0;
}

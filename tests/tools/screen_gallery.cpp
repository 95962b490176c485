// Renders the sign-in, sign-up, business application, locked workspace, booking wizard, master,
// review, place map, explore and place page screens in light and dark, Russian and English, at
// 420 and 1280 wide, to PNG files: screen_gallery <out dir> [set name prefix]. Runs against fake
// servers on 127.0.0.1 (the map's tiles are the demo's generated ones); run under
// QT_QPA_PLATFORM=offscreen.

#include "kit/controls/ds_picker.h"
#include "kit/controls/ds_stepper.h"
#include "kit/ds_focus.h"
#include "kit/layout/ds_compose.h"
#include "kit/pictures/ds_picture.h"
#include "kit/pictures/photo_gallery_editor.h"
#include "kit/pictures/photo_picking.h"
#include "screens/client/booking_screen.h"
#include "screens/client/explore_screen.h"
#include "screens/client/map_screen.h"
#include "screens/client/master_screen.h"
#include "screens/client/review_sheet.h"
#include "screens/client/review_tile.h"
#include "screens/client/salon_screen.h"
#include "screens/feature_screens.h"
#include "screens/login/business_application_screen.h"
#include "screens/login/login_screen.h"
#include "screens/login/sign_up_screen.h"
#include "screens/login/work_locked_screen.h"
#include "support/fake_platform.h"
#include "ui/platform/platform.h"
#include "ui/shell/ulvo_app.h"

#include "kit/layout/ds_page.h"
#include "kit/map/place_map.h"
#include "kit/map/tile_source.h"
#include "kit/overlays/confirm_sheet.h"
#include "screens/screen_fixture.h"
#include "tools/gallery/gallery.h"
#include "tools/demo_catalogue.h"
#include "tools/demo_tiles.h"
#include "ui/map/map_settings.h"
#include "ui/map/route_links.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtCore/QJsonArray>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using gallery::prepare;
using gallery::save;
using gallery::waitForTiles;

// Two separate frames, so the canned replies and the typed text of the first do not reach the
// second. The first walks one sign-in through e-mail, code and contact details. The second stops
// at a refused code request with the browser sign-in running. The waits' results are discarded: if
// a step is not reached in time, the picture is still taken, of whatever the screen shows then.
void loginSet(bool dark, bool russian, int width)
{
    const QSize size(width, 820);
    {
        ScreenFrame s;
        // The preference has to be written while the frame loads, before the screen exists. It
        // goes with the debugCode in the reply to the code request below.
        s.load([](MemoryPrefs& p, FakeSecureStore&) { p.setWhole(Keys::devDebugCodes, 1); });
        prepare(s, dark, russian);
        s.f.answer("GET", "/auth/options", R"(200 {"apple":true})");
        s.f.answer("POST", "/auth/email/request", R"(200 {"debugCode":"12"})");
        // The reply carries a link ticket and no session, and the wait after the code is entered
        // expects the contact step, not a finished sign-in.
        s.f.answer("POST", "/auth/identity", R"(200 {"linkTicket":"T"})");
        auto* screen = s.show(new LoginScreen(*s.f.store, s.f.clock), size);
        (void)QTest::qWaitFor([screen] { return screen->appleOffered(); });
        save(s, u"login_email"_s, dark, russian, width);
        s.type(u"email"_s, u"ann@mail.com"_s);
        s.tap(u"getCode"_s);
        (void)QTest::qWaitFor([screen] { return screen->step() == LoginScreen::Step::code; });
        save(s, u"login_code"_s, dark, russian, width);
        // Selecting everything first makes the insert replace whatever the field already holds
        // instead of adding to it. Nothing is tapped afterwards, so the move to the contact step
        // has to come from the sixth digit alone.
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
        // The code request is refused here, so the screen stays on the e-mail step with its error
        // while the other sign-in button is still there to tap.
        s.f.answer("POST", "/auth/email/request", R"(400 {"error":"mail_off"})");
        const QByteArray page = "https://id.example/x";
        // The raw string is cut in two around the address, so the closing quote of the JSON value
        // is the first character of the second piece.
        s.f.answer("POST", "/auth/connect", R"(200 {"id":"a","secret":"s","url":")" + page + R"("})");
        auto* screen = s.show(new LoginScreen(*s.f.store, s.f.clock), size);
        (void)QTest::qWaitFor([screen] { return screen->appleOffered(); });
        s.type(u"email"_s, u"ann@mail.com"_s);
        s.tap(u"getCode"_s);
        (void)QTest::qWaitFor([screen] { return !screen->busy(); });
        // Tapped only after the wait above has seen the refused request end, so the tap does not
        // land while the screen is busy.
        s.tap(u"apple"_s);
        (void)QTest::qWaitFor([screen] { return screen->browserRunning(); });
        save(s, u"login_error_browser"_s, dark, russian, width);
    }
}

// The form is sent with a one-letter name, so the picture shows how the screen answers that input
// and not an untouched form.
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

// Walks one application through its steps in a single frame. Each tap on "primary" acts on the
// step showing at that moment, so the fields of a step must be filled or emptied before the tap,
// and the pictures taken between the taps.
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
    // The screen is pushed over a blank home page here instead of going through the frame's
    // show(), so size, theme and visibility are set by hand in the next lines.
    s.nav->setHome(new QWidget);
    s.nav->resize(width, 820);
    DS::applyTheme(dark);
    s.nav->show();
    auto* screen = new BusinessApplicationScreen(*s.f.store);
    s.nav->push(screen);
    (void)QTest::qWaitFor([screen] { return screen->loaded(); });
    // The name is cleared and the button tapped on purpose: the first picture is of the step with
    // a required entry left empty. The city gets the same treatment further down.
    s.type(u"businessName"_s, QString());
    s.tap(u"primary"_s);
    save(s, u"application_0"_s, dark, russian, width);
    s.type(u"businessName"_s, u"Студия"_s);
    s.tap(u"primary"_s);
    s.tap(u"primary"_s);
    s.tap(u"service_s2"_s);
    // The custom service is set straight on the line edit and then added with its own button; text
    // left in the input without that tap is not yet an added service.
    s.find<QLineEdit>(u"customInput"_s)->setText(u"Укладка"_s);
    s.tap(u"addCustom"_s);
    save(s, u"application_1"_s, dark, russian, width);
    s.tap(u"primary"_s);
    s.type(u"city"_s, QString());
    s.tap(u"primary"_s);
    save(s, u"application_2"_s, dark, russian, width);
}

// One frame for each kind of lock, because the access value is part of the signed-in user's data
// and has to be in place before signing in.
void lockedSet(bool dark, bool russian, int width)
{
    for (const char* access : {"pending_review", "rejected", "suspended", "frozen"}) {
        ScreenFrame s;
        s.load();
        prepare(s, dark, russian);
        // The access word is spliced into the JSON and also handed to the screen below, so the
        // profile and the screen agree on the reason. For "frozen" the object ends in
        // "workAccess":"frozen".
        s.f.me = testutil::obj(QByteArray(R"({"salonRole":"director","providerId":"p1","workAccess":")") + access +
                               R"("})");
        s.f.state = testutil::obj(R"({"providers":[{"id":"p1","name":"A"}]})");
        s.f.answer("GET", "/v2/me", R"(200 {"workplaces":[{"role":"owner","current":true,"organizationId":"o1"}]})");
        s.f.signIn();
        // Waits for the workplaces to arrive before the screen is built, so the first drawing
        // already has them. The reply must be registered and the user signed in by then.
        testutil::await(s.f.store->loadPlatformMe());
        s.show(new WorkLockedScreen(*s.f.store, s.f.clock, QString::fromLatin1(access)), QSize(width, 820));
        save(s, u"locked_"_s + QString::fromLatin1(access), dark, russian, width);
    }
}

// A place with a menu, a team with reviews, past clients and free times tomorrow, some of them
// with a plan of two masters at once.
const char* const placeState = R"({
  "services": [
    {"id": "cut", "title": "Женская стрижка", "duration": 60, "price": 1200},
    {"id": "color", "title": "Окрашивание", "duration": 120, "price": 3500},
    {"id": "nails", "title": "Маникюр с покрытием", "duration": 90, "price": 1000},
    {"id": "brows", "title": "Коррекция бровей", "duration": 30, "price": 500},
    {"id": "room", "title": "Аренда кресла", "price": 600, "hourly": true, "minMinutes": 60, "stepMinutes": 30}
  ],
  "providers": [
    {"id": "p1", "name": "Салон красоты «Айсулуу»", "city": "Бишкек", "address": "ул. Киевская, 95",
     "serviceIds": ["cut", "color", "nails", "brows", "room"], "togetherServices": ["cut", "nails", "color"]}
  ],
  "workers": [
    {"id": "w1", "name": "Айгерим Токтогулова", "providerId": "p1", "experience": 6,
     "services": ["Женская стрижка", "Окрашивание", "Коррекция бровей"]},
    {"id": "w2", "name": "Бермет Асанова", "providerId": "p1", "services": ["Маникюр с покрытием", "Женская стрижка"]},
    {"id": "w3", "name": "Нуриза Сыдыкова", "providerId": "p1", "services": ["Коррекция бровей"]}
  ],
  "ratings": [
    {"id": "r1", "providerId": "p1", "workerId": "w1", "stars": 5, "clientName": "Жылдыз",
     "comment": "Лучшая стрижка за последние годы, спасибо!", "createdAt": "2025-03-01T05:00:00Z"},
    {"id": "r2", "providerId": "p1", "workerId": "w1", "stars": 4, "clientName": "Мээрим",
     "comment": "Всё аккуратно, немного задержались с началом.", "createdAt": "2025-02-20T05:00:00Z"}
  ],
  "bookings": [
    {"id": "b1", "providerId": "p1", "clientName": "Жылдыз Абдыкадырова", "clientPhone": "+996 700 111 222", "startAt": "2025-03-04T05:00:00Z"},
    {"id": "b2", "providerId": "p1", "clientName": "Мээрим Турсунова", "clientPhone": "+996 700 333 444", "startAt": "2025-03-03T05:00:00Z"},
    {"id": "b3", "providerId": "p1", "clientName": "Элина Осмонова", "clientPhone": "+996 555 777 888", "startAt": "2025-03-02T05:00:00Z"}
  ]
})";

// Builds the reply for free times over 30 days from 5 March 2025. The first day and each day with
// d % 7 == 3 (8, 15, 22 and 29 March) have none, and the other days lose some hours, so the strip
// shows full, thin and empty days. The wizard pictures depend on 6 March having 10:00 and 13:00.
QByteArray slotsReply()
{
    QJsonArray days;
    for (int d = 0; d < 30; ++d) {
        const QDate date = QDate(2025, 3, 5).addDays(d);
        QJsonArray slots;
        if (d > 0 && d % 7 != 3) {
            for (int h : {9, 10, 11, 13, 14, 15, 17, 18}) {
                // Drops a different pair or so of hours from day to day. On 6 March d is 1, so 9
                // (9 + 1 = 10) and 14 (14 + 1 = 15) go, leaving 10, 11, 13, 15, 17 and 18.
                if ((h + d) % 5 == 0)
                    continue;
                // The hour is local time and is turned into UTC only when written out, so the
                // screen shows 13:00 whatever time zone the machine is in.
                const QDateTime start(date, QTime(h, 0));
                QJsonObject slot{{u"startAt"_s, start.toUTC().toString(Qt::ISODateWithMs)},
                                 {u"available"_s, true},
                                 {u"workers"_s, QJsonArray{u"Айгерим Токтогулова"_s, u"Бермет Асанова"_s}}};
                // These two hours also carry a plan of two masters working side by side. At 13:00
                // the haircut runs to 14:00 and the manicure to 14:30, both starting together; the
                // lengths match the 60 and 90 minutes in placeState and must change with them.
                if (h == 13 || h == 17) {
                    const QDateTime mid = start.addSecs(60 * 60);
                    slot.insert(u"workers"_s, QJsonArray{u"Айгерим Токтогулова"_s, u"Бермет Асанова"_s});
                    slot.insert(u"plan"_s, QJsonArray{
                        QJsonObject{{u"serviceIds"_s, QJsonArray{u"cut"_s}}, {u"worker"_s, u"Айгерим Токтогулова"_s},
                                    {u"startAt"_s, start.toUTC().toString(Qt::ISODateWithMs)},
                                    {u"endAt"_s, mid.toUTC().toString(Qt::ISODateWithMs)}},
                        QJsonObject{{u"serviceIds"_s, QJsonArray{u"nails"_s}}, {u"worker"_s, u"Бермет Асанова"_s},
                                    {u"startAt"_s, start.toUTC().toString(Qt::ISODateWithMs)},
                                    {u"endAt"_s, start.addSecs(90 * 60).toUTC().toString(Qt::ISODateWithMs)}}});
                }
                slots.append(slot);
            }
        }
        // A day without times still gets its entry, with an empty list, so the reply has an
        // unbroken run of dates.
        days.append(QJsonObject{{u"date"_s, date.toString(u"yyyy-MM-dd"_s)}, {u"slots"_s, slots}});
    }
    // The fake server's answers are written as the status, a space and the body, the same form as
    // the literal replies elsewhere.
    return "200 " + QJsonDocument(days).toJson(QJsonDocument::Compact);
}

// A blank page for the booking wizard to open from. It shows nothing taken from the store, so
// refresh() has nothing to do.
class GalleryHome : public QWidget {
public:
    void refresh() {}
};

// A frame signed in as the place's director, or as a client.
void placeFrame(ScreenFrame& s, bool dark, bool russian, bool director)
{
    s.load();
    prepare(s, dark, russian);
    // State, profile and times are set before signing in. Callers dereference salonById("p1")
    // right after this returns, so the place must already be in the store by then.
    s.f.state = testutil::obj(placeState);
    s.f.me = testutil::obj(director ? R"({"salonRole":"director","providerId":"p1"})" : "{}");
    s.f.answer("GET", "/salons/p1/slots", slotsReply());
    s.f.signIn(director ? R"({"phone":"0555123456","name":"Айгуль","salonRole":"director","providerId":"p1"})"
                        : R"({"phone":"0700777888","name":"Айдай"})");
}

// Opens the wizard for the place p1 over a blank page and returns it once its first load is over.
// Expects placeFrame() to have run on the same frame. The screen belongs to the navigator, so the
// pointer is good only while the frame lives.
BookingScreen* openWizard(ScreenFrame& s, int width, BookingArgs args = {})
{
    auto* home = s.show(new GalleryHome, QSize(width, 820));
    openBooking(home, *s.f.store, *s.f.store->salonById(u"p1"_s), std::move(args));
    // The store is also idle before the wizard has asked for anything, so waiting for idleness
    // alone could pass too early. That is why the first wait is for a load to have started, and
    // only the second for the store to be idle and the page transition to be over.
    auto* w = qobject_cast<BookingScreen*>(s.nav->top());
    (void)QTest::qWaitFor([w] { return w->loadsStarted() > 0; }, 2000);
    (void)QTest::qWaitFor([&s] { return s.f.store->isIdle() && !s.nav->isAnimating(); }, 3000);
    return w;
}

// Activates a pressable by its object name. One that is missing or not interactive is passed over
// silently, so a renamed button shows up only as a picture in the wrong state. The short wait lets
// the screen handle what the tap set off.
void tapIn(QWidget* root, const QString& name)
{
    if (auto* p = root->findChild<DSPressable*>(name); p && p->isInteractive())
        p->activate();
    QTest::qWait(30);
}

// The wait comes first because the bar's maximum is right only after the page has been laid out
// with its new content. The widget must contain a DSPage, as the wizard and the master's page do.
void scrollToEnd(QWidget* w)
{
    QTest::qWait(100);
    QScrollBar* bar = w->findChild<DSPage*>()->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// Each part starts from a new frame, so the chosen services, times and open sheets of one picture
// do not carry over to the next.
void bookingSet(bool dark, bool russian, int width)
{
    {
        ScreenFrame s;
        placeFrame(s, dark, russian, false);
        BookingScreen* w = openWizard(s, width);
        tapIn(w, u"service:cut"_s);
        (void)QTest::qWaitFor([&s] { return s.f.store->isIdle(); }, 3000);
        save(s, u"wizard_services"_s, dark, russian, width);
        // A second service makes the wizard ask for times again, so the wait below has to pass
        // before a time can be tapped.
        tapIn(w, u"service:nails"_s);
        (void)QTest::qWaitFor([&s] { return s.f.store->isIdle(); }, 3000);
        // 13:00 is one of the hours slotsReply() gives a two-master plan, so with the haircut and
        // the manicure chosen the picture can show both masters.
        tapIn(w, u"time:13:00"_s);
        scrollToEnd(w);
        save(s, u"wizard_time"_s, dark, russian, width);
    }
    {
        // By the keyboard: the day strip's stop, two days on, the focus ring on the day.
        ScreenFrame s;
        placeFrame(s, dark, russian, false);
        BookingScreen* w = openWizard(s, width);
        tapIn(w, u"service:cut"_s);
        (void)QTest::qWaitFor([&s] { return s.f.store->isIdle(); }, 3000);
        // Qt has no focus widget while no window is active, and on the offscreen platform nobody
        // clicks the window to activate it. Without this the key presses below would have nowhere
        // to go.
        QApplication::setActiveWindow(s.nav.get());
        if (QWidget* day = DS::firstStopIn(w->findChild<QWidget*>(u"days"_s))) {
            day->setFocus(Qt::TabFocusReason);
            // The focus widget is looked up again for each key press, because the arrow may move
            // the focus to another day.
            for (int i = 0; i < 2; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        }
        save(s, u"wizard_focus_day"_s, dark, russian, width);
    }
    {
        ScreenFrame s;
        placeFrame(s, dark, russian, true);
        BookingArgs args;
        args.bySalon = true;
        openWizard(s, width, args);
        // The letter occurs in two of the three past clients in placeState, Мээрим and Элина, but
        // not in Жылдыз, so a search by name has something to keep and something to leave out.
        s.type(u"clientName"_s, u"э"_s);
        save(s, u"wizard_client"_s, dark, russian, width);
    }
    for (const char* outcome : {"refusal", "success"}) {
        ScreenFrame s;
        placeFrame(s, dark, russian, false);
        // Compared as a QByteArray because two char pointers would be compared by address, not by
        // text.
        if (QByteArray(outcome) == "refusal")
            s.f.answer("POST", "/bookings", R"(409 {"error":"outside_working_hours"})");
        else
            s.f.answer("POST", "/bookings", R"(200 {"id":"b9"})");
        BookingArgs args;
        // With the service and the start already given, "book" can be pressed without going
        // through the earlier choices. The start must be an hour slotsReply() offers: for 6 March
        // at 10, (10 + 1) % 5 is 1, so it is kept.
        args.preselected = s.f.store->salonById(u"p1"_s)->services.first();
        args.start = QDateTime(QDate(2025, 3, 6), QTime(10, 0));
        BookingScreen* w = openWizard(s, width, args);
        const bool refusal = QByteArray(outcome) == "refusal";
        if (refusal) {
            // By the keyboard: Enter on "book", then Esc on the sheet; the focus comes back.
            QApplication::setActiveWindow(s.nav.get());
            auto* book = w->findChild<DSPressable*>(u"book"_s);
            book->setFocus(Qt::TabFocusReason);
            QTest::keyClick(book, Qt::Key_Return);
        } else {
            tapIn(w, u"book"_s);
        }
        (void)QTest::qWaitFor([&s] { return !s.nav->findChildren<BottomSheet*>().isEmpty(); }, 3000);
        save(s, u"wizard_"_s + QString::fromLatin1(outcome), dark, russian, width);
        // Closes the sheet by the keyboard and waits until it is gone, so that the picture shows
        // where the focus went back to and not the sheet itself.
        if (refusal && QApplication::focusWidget()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            (void)QTest::qWaitFor([&s] { return s.nav->findChildren<BottomSheet*>().isEmpty(); }, 3000);
            save(s, u"wizard_refusal_focus"_s, dark, russian, width);
        }
        // After a success the sheet is still open here and is dismissed. After a refusal the list
        // is normally empty already. The wait that follows lets requests finish before the frame
        // and its store go away.
        for (BottomSheet* sheet : s.nav->findChildren<BottomSheet*>())
            sheet->done(BottomSheet::Dismissed);
        (void)QTest::qWaitFor([&s] { return s.f.store->isIdle(); }, 3000);
    }
}

void masterSet(bool dark, bool russian, int width)
{
    ScreenFrame s;
    placeFrame(s, dark, russian, false);
    // Both ratings in placeState name w1, the first worker listed there, so the second picture has
    // reviews to scroll to.
    const Worker w = s.f.store->workers().first();
    auto* page = s.show(new MasterScreen(*s.f.store, w, *s.f.store->salonById(u"p1"_s)), QSize(width, 820));
    save(s, u"master"_s, dark, russian, width);
    scrollToEnd(page);
    save(s, u"master_reviews"_s, dark, russian, width);
}

// A picture of a colour gradient, as PNG bytes.
QByteArray gradientPng(QColor from, QColor to)
{
    // The pixels start out undefined; the gradient fill covers the whole rectangle, so none of
    // them reach the file.
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 320, 240);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(image.rect(), g);
    // The painter has to let go of the image before it is encoded, and it would otherwise hold it
    // until the end of the function.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// The same gradient as JPEG text, in the form the "photos" of a rating take in the state. If the
// conversion fails the result is an empty string.
QString gradientPhoto(QColor from, QColor to)
{
    return photo::jpegDataText(gradientPng(from, to), 1080).value_or(QString());
}

// One completed visit and no ratings. The sheet part of reviewSet() asks for b1 by its id, and the
// tile part adds ratings to its own copy of the object. The booking names its worker by the full
// name, which has to match the worker's entry.
const char* const reviewState = R"({
  "providers": [{"id": "p1", "name": "Студия Нур"}],
  "workers": [{"id": "w1", "name": "Анна Ким", "providerId": "p1"}],
  "bookings": [{"id": "b1", "providerId": "p1", "startAt": "2025-03-01T05:00:00Z", "status": "completed",
                "worker": "Анна Ким"}]
})";

// A page the sheet and the tiles sit on.
class ReviewPage : public DSBackdrop {
public:
    // Plain pointers to tiles that are children of the page and are deleted with it. Each tile
    // made has to be added here, or refresh() will not redraw it.
    QList<ReviewTile*> tiles;
    void refresh()
    {
        for (ReviewTile* t : tiles)
            t->render();
    }
};

// First the sheet for writing a review, once filled in and once after a refused send, then the
// tiles of finished reviews. The two need different states: b1 has no rating in the first part,
// while the second is about the ratings.
void reviewSet(bool dark, bool russian, int width)
{
    for (const bool failed : {false, true}) {
        ScreenFrame s;
        s.f.state = testutil::obj(reviewState);
        s.f.me = QJsonObject();
        s.load();
        prepare(s, dark, russian);
        s.f.signIn(R"({"phone":"0555000111","name":"Айгуль"})");
        // Registered in both passes, but only the failing one sends, so only there does the
        // refusal reach the sheet.
        s.f.answer("POST", "/ratings", R"(409 {"error":"already_reviewed"})");
        FakePhotoPicker picker;
        picker.next = {{u"a.png"_s, gradientPng(QColor(230, 120, 150), QColor(120, 80, 200))},
                       {u"b.png"_s, gradientPng(QColor(60, 170, 160), QColor(240, 200, 90))}};
        // The platform keeps a pointer to a local picker, so it is set back to null at the end of
        // the pass, before the picker is destroyed.
        Platform::setPhotoPicker(&picker);
        auto* page = s.show(new ReviewPage, QSize(width, 820));
        ReviewSheet* sheet = showReviewSheet(page, *s.f.store, *s.f.store->bookingById(u"b1"_s));
        // Adding goes through the fake picker and the pictures arrive later, so the wait below
        // holds on until both of them are in the sheet.
        sheet->findChild<PhotoGalleryEditor*>()->add();
        (void)QTest::qWaitFor([sheet] { return sheet->photos().size() == 2; });
        auto* stars = sheet->findChild<DSStarPicker*>();
        // A real mouse click at the centre of a star's area, so the rating is set the way a user
        // sets it.
        QTest::mouseClick(stars, Qt::LeftButton, {}, stars->starArea(4).center().toPoint());
        sheet->findChild<DSField*>()->textEdit()->setPlainText(
            russian ? u"Аккуратно и быстро, всё понравилось."_s : u"Neat and quick, loved it."_s);
        // The sheet is photographed after the send has ended, when it is no longer busy and shows
        // the refusal; the other pass never sends.
        if (failed) {
            sheet->send();
            (void)QTest::qWaitFor([sheet] { return !sheet->isBusy(); });
        }
        save(s, failed ? u"review_sheet_error"_s : u"review_sheet"_s, dark, russian, width);
        Platform::setPhotoPicker(nullptr);
    }
    {
        ScreenFrame s;
        QJsonObject state = testutil::obj(reviewState);
        // Three ratings that fill a tile less and less: the first has a worker, a comment and two
        // photos, the second only a comment, the third only stars.
        state[u"ratings"_s] = QJsonArray{
            QJsonObject{{u"id"_s, u"r1"_s}, {u"providerId"_s, u"p1"_s}, {u"workerId"_s, u"w1"_s},
                        {u"clientName"_s, u"Жанна Осмонова"_s}, {u"stars"_s, 5},
                        {u"comment"_s, u"Анна — лучший мастер! Сделала именно то, что я хотела, и даже лучше."_s},
                        {u"createdAt"_s, u"2025-03-01T05:00:00Z"_s},
                        {u"photos"_s, QJsonArray{gradientPhoto(QColor(230, 120, 150), QColor(120, 80, 200)),
                                                 gradientPhoto(QColor(60, 170, 160), QColor(240, 200, 90))}}},
            QJsonObject{{u"id"_s, u"r2"_s}, {u"providerId"_s, u"p1"_s}, {u"clientName"_s, u"Олег"_s},
                        {u"stars"_s, 3}, {u"comment"_s, u"Нормально, но пришлось подождать."_s},
                        {u"createdAt"_s, u"2025-02-20T05:00:00Z"_s}},
            QJsonObject{{u"id"_s, u"r3"_s}, {u"providerId"_s, u"p1"_s}, {u"clientName"_s, u"Айя"_s},
                        {u"stars"_s, 4}, {u"createdAt"_s, u"2025-02-11T05:00:00Z"_s}}};
        s.f.state = state;
        s.f.me = QJsonObject();
        s.load();
        prepare(s, dark, russian);
        s.f.signIn(R"({"phone":"0555000111","name":"Айгуль"})");
        auto* page = new ReviewPage;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(DS::Space::pageSide, DS::Space::pageTop, DS::Space::pageSide, 0);
        for (const char* id : {"r1", "r2", "r3"}) {
            auto* tile = new ReviewTile(*s.f.store, QString::fromLatin1(id), page);
            page->tiles << tile;
            column->addWidget(tile);
        }
        // The stretch takes the height left over, so the tiles keep their own height at the top
        // instead of spreading down the page.
        column->addStretch(1);
        // The photos are decoded after the tile is shown. The wait below watches the last photo of
        // the first tile, the only one with pictures.
        s.show(page, QSize(width, 820));
        (void)QTest::qWaitFor([page] { return page->tiles.first()->photos().last()->showsPicture(); });
        save(s, u"review_tile"_s, dark, russian, width);
    }
}

// A place's map with its route buttons, as the place page shows them.
class MapPlacePage : public QWidget {
public:
    // The map keeps using the tile source it is given, so the source must outlive the page. The
    // map and the route buttons get the same coordinates and must be changed together.
    MapPlacePage(TileSource& tiles, bool russian)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* page = new DSPage(this);
        map = new PlaceMap(42.8765, 74.6037, 180, page, &tiles);
        page->addBlock(map);
        page->addBlock(new RouteButtons(42.8765, 74.6037, russian, page));
        layout->addWidget(page);
    }
    void refresh() {}
    PlaceMap* map = nullptr;
};

void mapSet(FakeServer& tileServer, bool dark, bool russian, int width)
{
    // Declared outside both blocks, so it is destroyed after the frames whose maps use it.
    TileSource tiles(tileServer.baseUrl() + u"/tiles/{z}/{x}/{y}.png"_s);
    {
        ScreenFrame s;
        s.load();
        prepare(s, dark, russian);
        auto* page = s.show(new MapPlacePage(tiles, russian), QSize(width, 820));
        waitForTiles(tiles, *page->map);
        save(s, u"map_place"_s, dark, russian, width);
    }
    {
        ScreenFrame s;
        s.load();
        prepare(s, dark, russian);
        auto* page = s.show(new MapPlacePage(tiles, russian), QSize(width, 820));
        waitForTiles(tiles, *page->map);
        // Opened only after the tiles are in, so the map seen behind the sheet is complete.
        showRouteSheet(page, russian, 42.8765, 74.6037);
        save(s, u"route_sheet"_s, dark, russian, width);
    }
}

// The demo's catalogue as the state reply.
QJsonObject catalogueState(const QDateTime& now)
{
    // Made from the time the caller passes, which is the frame's own clock, so the dates in the
    // catalogue and the dates the screens reckon with agree.
    const DemoCatalogue c = DemoCatalogue::make(now);
    auto array = [](const QList<QJsonObject>& list) {
        QJsonArray a;
        for (const QJsonObject& o : list)
            a.append(o);
        return a;
    };
    return QJsonObject{{u"services"_s, array(c.services)},
                       {u"providers"_s, array(c.providers)},
                       {u"workers"_s, array(c.workers)},
                       {u"ratings"_s, array(c.ratings)}};
}

// One frame goes through loading, the full list, keyboard focus and an empty search. The order
// matters, as each picture starts from the state the one before left.
void exploreSet(bool dark, bool russian, int width)
{
    ScreenFrame s;
    s.load();
    prepare(s, dark, russian);
    s.f.state = catalogueState(s.f.clock.now());
    s.f.signIn(R"({"phone":"0555123456","name":"Айгуль Ким"})");
    // The placeholders while the first catalogue is being prepared (its thread held meanwhile).
    QSemaphore held;
    // The preparing job queues behind this one and cannot start until the semaphore is released,
    // which keeps the placeholders on screen for as long as the picture needs.
    explore::catalogueThread().start([&held] { held.acquire(); });
    auto* screen = s.show(new ExploreScreen(*s.f.store), QSize(width, 820));
    save(s, u"explore_loading"_s, dark, russian, width);
    // Must come before the wait below, or the loading would never end. The held job refers to the
    // local semaphore, so it also has to be let go before this function returns.
    held.release();
    (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
    save(s, u"explore"_s, dark, russian, width);
    // The cards reached by the keyboard: the current one rings, brought into view.
    QApplication::setActiveWindow(s.nav.get());
    screen->list()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->list(), Qt::Key_Down);
    save(s, u"explore_focus_row"_s, dark, russian, width);
    // Takes away the focus ring and goes back to the very top, so nothing of the keyboard part is
    // left in the next picture.
    screen->list()->clearFocus();
    screen->list()->scrollToRow(0, DSList::ScrollHint::top);
    screen->list()->verticalScrollBar()->setValue(0);
    QLineEdit* edit = screen->findChild<DSSearchField*>(u"search"_s)->lineEdit();
    // The words match nothing in the catalogue, which brings up the empty state.
    edit->insert(u"ничего такого"_s);
    save(s, u"explore_empty"_s, dark, russian, width);
}

// The explore results on the map, the device in the middle of Bishkek; then with location off,
// after a tap on "My location".
void exploreMapSet(FakeServer& tileServer, bool dark, bool russian, int width)
{
    TileSource tiles(tileServer.baseUrl() + u"/tiles/{z}/{x}/{y}.png"_s);
    for (const bool located : {true, false}) {
        FakeGeolocator geo;
        geo.enabled = located;
        geo.position = GeoPoint{42.8752, 74.6035};
        geo.settingsPages = true;
        // The platform holds a pointer to this pass's locator and is set back to null at the end
        // of the pass, before the locator goes away.
        Platform::setGeolocator(&geo);
        ScreenFrame s;
        s.load();
        prepare(s, dark, russian);
        s.f.state = catalogueState(s.f.clock.now());
        s.f.signIn(R"({"phone":"0555123456","name":"Айгуль Ким"})");
        // This screen is never shown. It is used only to prepare the catalogue and work out the
        // results the map is given, as if the map had been opened from the list. It is declared
        // after the frame, so it goes before the store it refers to.
        ExploreScreen explore(*s.f.store);
        (void)QTest::qWaitFor([&explore] { return !explore.isLoading(); }, 5000);
        const QList<Salon> results = explore.results();
        auto* map = s.show(new MapScreen(*s.f.store, results, nullptr, &tiles), QSize(width, 820));
        (void)QTest::qWaitFor([map, located] { return map->map()->isReady() && (!located || map->me()); }, 5000);
        // With location off the map has no position of its own to wait for. The tap asks for one,
        // and the picture waits for the notice that comes instead.
        if (!located) {
            s.tap(u"myLocation"_s);
            (void)QTest::qWaitFor([map] { return map->notice().has_value(); }, 5000);
        }
        waitForTiles(tiles, *map->map());
        save(s, located ? u"explore_map"_s : u"explore_map_off"_s, dark, russian, width);
        Platform::setGeolocator(nullptr);
    }
}

// The same page for a visitor, for the owner and for a closed place. The signed-in user is the
// same director each time; only the place and the flag given to the screen differ.
void salonSet(FakeServer& tileServer, bool dark, bool russian, int width)
{
    struct Variant {
        // The start of the file names; the reviews and location pictures add their own ending to
        // it.
        const char* name;
        const char* id;
        bool owner;
        // Only leaves out the reviews picture. That the place is closed comes from its entry in
        // the catalogue, not from this flag.
        bool closed;
    };
    for (const Variant v : {Variant{"place", "demo-denta-center", false, false},
                            Variant{"place_owner", "demo-denta-center", true, false},
                            Variant{"place_closed", "demo-denta-old", false, true}}) {
        ScreenFrame s;
        s.load();
        prepare(s, dark, russian);
        s.f.state = catalogueState(s.f.clock.now());
        s.f.me = testutil::obj(R"({"salonRole":"director","providerId":"demo-denta-center"})");
        s.f.signIn();
        // The page makes its own map from the shared settings, so the fake server's address has to
        // be put there before the page is built. Only the tile template is changed, and it stays
        // in force for the rest of the run.
        MapSettings tiles = MapSettings::current();
        tiles.tileTemplate = tileServer.baseUrl() + u"/tiles/{z}/{x}/{y}.png"_s;
        MapSettings::use(tiles);
        // A place the demo catalogue does not have is skipped without pictures, so the ids above
        // have to follow the catalogue.
        const std::optional<Salon> salon = s.f.store->salonById(QString::fromLatin1(v.id));
        if (!salon)
            continue;
        auto* page = s.show(new SalonScreen(*s.f.store, *salon, v.owner), QSize(width, 820));
        save(s, QString::fromLatin1(v.name), dark, russian, width);
        if (!v.owner) {
            QScrollArea* scroll = page->findChild<QScrollArea*>(u"salonScroll"_s);
            QScrollBar* bar = scroll->verticalScrollBar();
            if (QWidget* reviews = page->findChild<QWidget*>(u"reviews"_s); reviews && !v.closed) {
                // The section's position is taken within the scrolled content, not the window, so
                // it does not depend on where the page is scrolled. Stopping one bar's height
                // short keeps the heading from ending up under the bar at the top.
                bar->setValue(reviews->mapTo(scroll->widget(), QPoint(0, 0)).y() - DS::Height::bar);
                save(s, QString::fromLatin1(v.name) + u"_reviews"_s, dark, russian, width);
            }
            bar->setValue(bar->maximum());
            // The map is looked for only after scrolling down, and its tiles are awaited on the
            // shared source, since the page was not given one of its own. A page without a map is
            // photographed at once.
            if (auto* map = page->findChild<PlaceMap*>())
                waitForTiles(*TileSource::shared(), *map);
            save(s, QString::fromLatin1(v.name) + u"_location"_s, dark, russian, width);
        }
    }
}

} // namespace

// The names are what the command line's prefix is matched against: among these, "explore" renders
// both "explore" and "explore_map". main() must have set the tile server before this is called.
// The lambdas refer to the server itself, not to the local name, so they stay valid after the
// return.
QList<gallery::Set> clientGallery()
{
    FakeServer& tiles = gallery::tileServer();
    return {
        {"login", loginSet},
        {"signup", signUpSet},
        {"application", applicationSet},
        {"locked", lockedSet},
        {"wizard", bookingSet},
        {"master", masterSet},
        {"review", reviewSet},
        {"map", [&tiles](bool dark, bool russian, int width) { mapSet(tiles, dark, russian, width); }},
        {"explore", exploreSet},
        {"explore_map", [&tiles](bool dark, bool russian, int width) { exploreMapSet(tiles, dark, russian, width); }},
        {"place", [&tiles](bool dark, bool russian, int width) { salonSet(tiles, dark, russian, width); }},
    };
}

namespace gallery {

// Hands out a reference so that main() can set the folder once, before the first picture is saved.
QString& outDir()
{
    static QString dir;
    return dir;
}

// Points at the server that lives in main(); not owned here.
FakeServer* tiles = nullptr;

// Must not be called before main() has set the pointer.
FakeServer& tileServer()
{
    return *tiles;
}

// Grabs the whole navigator, so sheets lying over a page are in the picture too. A file is named
// after the set's picture, theme, language and width, for example login_email_light_ru_420.png;
// two pictures with the same name would overwrite each other.
void save(ScreenFrame& s, const QString& name, bool dark, bool russian, int width)
{
    // Gives layout, late repaints and short transitions time to settle before the grab.
    QTest::qWait(350);
    const QString file = u"%1/%2_%3_%4_%5.png"_s.arg(outDir(), name, dark ? u"dark"_s : u"light"_s,
                                                      russian ? u"ru"_s : u"en"_s, QString::number(width));
    s.nav->grab().save(file);
}

// Call after load(), since it needs the frame's store, and before the screen is built, so its
// texts come out in the right language. The theme is only noted in the frame here. The language
// goes both to the store and to the global flag, and the two must agree.
void prepare(ScreenFrame& s, bool dark, bool russian)
{
    s.dark = dark;
    s.f.store->setLanguage(russian);
    isRussian = russian;
}

// Tiles from the demo's generated ones on a fake tile server; the picture waits for every tile in view.
void waitForTiles(TileSource& tiles, const TileMapView& map)
{
    (void)QTest::qWaitFor([&] {
        // The list of tiles is read again at each check, because the set in view can change while
        // the map settles.
        for (const TileKey& k : map.visibleTiles())
            if (tiles.state(k) != TileSource::State::ready)
                return false;
        // A map that has not been laid out yet has no tiles in view; counting that as finished
        // would photograph an empty map.
        return !map.visibleTiles().isEmpty();
    }, 10000);
}

} // namespace gallery

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DS::loadFonts();
    // Keeps animations from being caught halfway in the pictures.
    DS::setReduceMotion(true);
    gallery::outDir() = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"screen_gallery"_s;
    // An optional second argument renders only the sets whose name starts with it.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // Creates missing parent folders as well, and an existing folder is fine.
    QDir().mkpath(gallery::outDir());
    // What the pages open and show, as the app wires it.
    ShellScreens shellScreens;
    addFeatureScreens(shellScreens);
    FakeServer tileServer;
    // Has to be set before the galleries are collected below, because clientGallery() asks for the
    // server at once.
    gallery::tiles = &tileServer;
    // Each request the demo tiles have no answer for gets a 404, so a wrong tile address fails at
    // once instead of hanging.
    tileServer.setFallback([](const RecordedRequest& r) {
        return DemoTiles::answer(r).value_or(FakeReply::raw(404, "no such tile", "text/plain"));
    });
    // Without the tile server no picture is made at all, and the exit code says so.
    if (!tileServer.start())
        return 1;
    QList<gallery::Set> sets;
    for (auto feature : {&clientGallery, &bookingsGallery, &scheduleGallery, &staffGallery, &placeGallery,
                         &chatsGallery, &profileGallery})
        sets += feature();
    // Each chosen set runs eight times: two themes, two languages, two widths. The login set saves
    // four pictures a run, so it alone gives 32 files.
    for (bool dark : {false, true})
        for (bool russian : {true, false})
            for (int width : {420, 1280})
                for (const gallery::Set& set : sets)
                    if (only.isEmpty() || QString::fromLatin1(set.name).startsWith(only))
                        set.render(dark, russian, width);
    std::printf("written to %s\n", qPrintable(gallery::outDir()));
    return 0;
}

/*
 * Drives the booking wizard and the master page against a fake server and checks what is shown,
 * what the keyboard reaches and what is sent. The usual path is start(), which loads a JSON state
 * and signs in, then the server's answers, then open(), which pushes the wizard. Widgets are found
 * by object name and activated, and the outcome is read from the wizard's logic state, the bottom
 * sheet or the requests the server recorded. Answers have to be set up before the step that causes
 * their request. JSON times are UTC and the screen shows them six hours later, so 05:00Z is the
 * 11:00 chip.
 */
#include "screens/client/booking_screen.h"
#include "screens/client/booking_widgets.h"
#include "screens/client/client_screens.h"
#include "screens/client/master_screen.h"
#include "screens/client/review_tile.h"
#include "screens/client/salon_screen.h"
#include "screens/common/safety_menu.h"

#include "core/format.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/ds_focus.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/list/ds_list.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/pictures/ds_picture.h"
#include "screens/common/platform_errors.h"
#include "screens/screen_fixture.h"
#include "support/fake_platform.h"
#include "ui/map/map_settings.h"
#include "ui/shell/ulvo_app.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;
using testutil::obj;

namespace {

// A place of three services (two of them may be done at once by several masters), two masters,
// an hourly room, and a few past visits of clients.
const char* const state = R"({
  "services": [
    {"id": "cut", "title": "Стрижка", "duration": 60, "price": 1000},
    {"id": "nails", "title": "Маникюр", "duration": 45, "price": 800},
    {"id": "brows", "title": "Брови", "duration": 30, "price": 500}
  ],
  "providers": [
    {"id": "p1", "name": "Салон", "city": "Бишкек", "address": "Киевская, 1",
     "serviceIds": ["cut", "nails", "brows"], "togetherServices": ["cut", "nails"]},
    {"id": "other", "name": "Чужой", "serviceIds": ["cut"]}
  ],
  "workers": [
    {"id": "w1", "name": "Анна Ким", "providerId": "p1", "services": ["Стрижка", "Брови"]},
    {"id": "w2", "name": "Бермет", "providerId": "p1", "services": ["Маникюр", "Стрижка"]},
    {"id": "w9", "name": "Ерлан", "providerId": "other", "services": ["Стрижка"]}
  ],
  "bookings": [
    {"id": "b1", "providerId": "p1", "clientName": "Жанна", "clientPhone": "0555222222", "startAt": "2025-03-03T05:00:00Z"},
    {"id": "b2", "providerId": "p1", "clientName": "Иван", "clientPhone": "0555333333", "startAt": "2025-03-02T05:00:00Z"}
  ]
})";

// The document passed to signIn(). The rights the server reports are set apart from it, in f.me;
// tests that work for the place put the same salonRole and providerId there.
const char* const director = R"({"phone":"0555123456","name":"Айгуль","salonRole":"director","providerId":"p1"})";
// Carries neither a salonRole nor a providerId, so it goes with an access answer of {}. The name
// is the one clientBooksAVisit() expects in the booking, where the client types no name.
const char* const client = R"({"phone":"0700777888","name":"Клиентка"})";

// Tomorrow (the clock stands at 2025-03-05 10:00) at 11:00, 12:00 and 17:00; nothing today.
const char* const tomorrow = R"([
  {"date": "2025-03-05", "slots": []},
  {"date": "2025-03-06", "slots": [
    {"startAt": "2025-03-06T05:00:00Z", "available": true, "workers": ["Анна Ким", "Бермет"]},
    {"startAt": "2025-03-06T06:00:00Z", "available": true, "workers": ["Бермет"]},
    {"startAt": "2025-03-06T11:00:00Z", "available": true, "workers": []}
  ]}
])";

// An empty page for the bottom of the navigation stack, given to the openers as the widget they
// are called from. It shows nothing that could change, so refresh() has an empty body.
class Home : public QWidget {
public:
    void refresh() {}
};

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data exists, and calls cleanup() after each run. A run therefore starts without a frame and has
// to make its own before it touches the store or the navigation.
class TestBookingScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreenFrame> m_s;
    // Nothing here deletes this page. It belongs to the current frame's run, so the code that
    // makes a new frame sets it again with show().
    Home* m_home = nullptr;

    // Dereferences the frame, so it is usable only after start() or after a test has built its own
    // frame and loaded it.
    AppStore& store() { return *m_s->f.store; }
    // Returns a copy of the salon as the store holds it at this moment; a copy taken before a sync
    // does not follow it. The lookup is dereferenced unchecked, so the id must be in the loaded
    // state.
    Salon place(const QString& id) { return *store().salonById(id); }

    // The order matters: the state is set before load() reads it, and the access answer before
    // signIn(), so that the sign-in already finds the rights it should get. The access JSON
    // decides whether the account is in work mode; the user JSON alone is not what the place tests
    // rely on.
    void start(const char* user, const char* access)
    {
        m_s = std::make_unique<ScreenFrame>();
        m_s->f.state = obj(state);
        QVERIFY(m_s->load());
        m_s->f.me = obj(access);
        m_s->f.signIn(user);
        // Switches to English, which the expected titles, labels and spoken texts are written in.
        // It comes before a screen is opened so that the first render is in English already.
        store().setLanguage(false);
        m_home = m_s->show(new Home);
    }

    // Opens the wizard as the app does and returns it once the push animation is over, or after
    // three seconds at most. Gives null when the page on top is not a booking screen, which is why
    // the callers check the pointer first.
    BookingScreen* open(const QString& salonId, BookingArgs args = {})
    {
        // Only the local copy of the arguments is moved from. A test can still compare with its
        // own args afterwards, as placeBooksAClient() does with args.start.
        openBooking(m_home, store(), place(salonId), std::move(args));
        auto* screen = qobject_cast<BookingScreen*>(m_s->nav->top());
        if (screen)
            (void)QTest::qWaitFor([this] { return !m_s->nav->isAnimating(); }, 3000);
        return screen;
    }

    // The confirmation or success sheet on screen, once it is up.
    BottomSheet* sheet() const
    {
        // A sheet that has been closed may still be among the children for a while, so finished
        // and hidden ones are passed over. Without that a test could read the texts of the sheet
        // it has just dismissed.
        for (BottomSheet* s : m_s->nav->findChildren<BottomSheet*>()) {
            if (!s->isFinished() && s->isVisible())
                return s;
        }
        // Null means no sheet is up yet. Tests poll with QTRY_VERIFY(sheet()), since the sheet
        // comes only after the server's answer has been handled.
        return nullptr;
    }
    // Matches the whole label, time included, so "Pick 11:00" does not match a button for another
    // time. Gives null when no button has that label.
    static DSButton* sheetButton(BottomSheet* sheet, const QString& label)
    {
        for (DSButton* b : sheet->findChildren<DSButton*>()) {
            if (b->label() == label)
                return b;
        }
        return nullptr;
    }
    // Collects the plain text of the sheet's labels, shown or not. The tests ask only whether a
    // text is contained, so the order of the list does not matter.
    static QStringList sheetTexts(BottomSheet* sheet)
    {
        QStringList out;
        for (DSText* t : sheet->findChildren<DSText*>())
            out.append(t->plain());
        return out;
    }
    // Activates a control the way a user could: one that is absent or disabled is left alone and
    // gives false. That makes it fit for polling, as in QTRY_VERIFY(tapIn(...)), which retries
    // until the control is ready and then activates it once, because the first true ends the
    // polling.
    bool tapIn(QWidget* root, const QString& name)
    {
        auto* p = root->findChild<DSPressable*>(name);
        if (!p || !p->isInteractive())
            return false;
        p->activate();
        return true;
    }
    // Takes the last recorded request without a check for an empty list, so call it only when a
    // booking has surely been sent, for example after the success sheet is up.
    QJsonObject lastBooking() { return m_s->f.sent("POST", "/bookings").last().json.toObject(); }
    // The wizard at the place after a pass that brings these workers, tomorrow's times answered.
    BookingScreen* openWithWorkers(const QJsonArray& workers)
    {
        // Starts from the stock state and replaces only the workers, so the services, the place
        // and the visits are as in the other tests. start() must have run before; the sync then
        // brings the new staff into the store before the wizard is opened.
        QJsonObject st = obj(state);
        st.insert(u"workers"_s, workers);
        m_s->f.state = st;
        m_s->f.sync();
        m_s->f.answer("GET", "/salons/p1/slots", QByteArray("200 ") + tomorrow);
        BookingScreen* w = open(u"p1"_s);
        // The first load starts some time after opening, even while no service is chosen and no
        // request goes out. The result of the wait is not looked at here; the caller compares
        // loadsStarted() where the count matters.
        if (w)
            (void)QTest::qWaitFor([w] { return w->loadsStarted() == 1; }, 5000);
        return w;
    }

private Q_SLOTS:
    // The frame goes first, so the screens are destroyed before the hooks they may use are
    // replaced. The travel source, the place openers and the platform fakes are shared by the
    // whole process, and what one test installs would otherwise reach the next.
    void cleanup()
    {
        m_s.reset();
        setBookingTravelSource({});
        setPlaceOpeners({});
        Platform::clear();
    }

    // The main road of a client: a service, a master, a day, a time, the promo code, the request.
    void clientBooksAVisit()
    {
        start(client, "{}");
        // An answer is written as the status, a space and the body. The slots are set up before
        // the wizard opens although they are asked for only when a service is chosen.
        m_s->f.answer("GET", "/salons/p1/slots", QByteArray("200 ") + tomorrow);
        m_s->f.answer("POST", "/v2/promo/quote", R"(200 {"title":"Весна","discount":150.4})");
        m_s->f.answer("POST", "/bookings", R"(200 {"id":"b9"})");
        BookingScreen* w = open(u"p1"_s);
        QVERIFY(w);
        QCOMPARE(w->findChild<DSAppBar*>()->title(), u"Booking"_s);
        // Nothing to ask for while no service is chosen.
        QTRY_COMPARE(w->loadsStarted(), 1);
        QVERIFY(m_s->f.sent("GET", "/salons/p1/slots").isEmpty());
        QVERIFY(!m_s->button(u"book"_s)->isInteractive());

        QVERIFY(tapIn(w, u"service:cut"_s));
        // Today is fully booked: the wizard moves on to the next day with a free time.
        QTRY_COMPARE(w->logic().state().day, QDateTime(QDate(2025, 3, 6), QTime(0, 0)));
        // The 5 March entry has an empty slot list and the 6 March one has three free slots, so
        // the selection lands on the 6th. The logic holds a day as its local midnight, hence the
        // 0:00 compared above.
        QVERIFY(w->findChild<DSDayChip*>(u"day:2025-03-06"_s)->isSelected());
        QVERIFY(w->findChild<DSDayChip*>(u"day:2025-03-05"_s)->isMuted());
        // Day chips are read with their weekday and free count, time chips with their group.
        const auto nameOf = [w](const QString& chip) {
            return QAccessible::queryAccessibleInterface(w->findChild<QWidget*>(chip))->text(QAccessible::Name);
        };
        // No master is chosen yet, so all three free slots count. Once a master is picked, the
        // count may depend on whom the slots name.
        QCOMPARE(nameOf(u"day:2025-03-06"_s), u"Thu, March 6, 3 free"_s);
        QCOMPARE(nameOf(u"day:2025-03-05"_s), u"Wed, March 5, fully booked"_s);
        QCOMPARE(nameOf(u"time:11:00"_s), u"Morning, 11:00"_s);
        QVERIFY(tapIn(w, u"master:Бермет"_s));
        // Free for her: a slot naming her, and one naming nobody (anyone).
        QVERIFY(w->findChild<DSTimeChip*>(u"time:11:00"_s));
        QVERIFY(w->findChild<DSTimeChip*>(u"time:17:00"_s));
        // The 12:00 chip is the slot at 06:00Z, which names only the master chosen above. The
        // request is expected to carry the same instant back in UTC.
        QVERIFY(tapIn(w, u"time:12:00"_s));
        QVERIFY(w->findChild<DSTimeChip*>(u"time:12:00"_s)->isSelected());

        // The promo code is checked as typed and booked upper-cased.
        QVERIFY(w->findChild<DSField*>(u"promo"_s)->isVisible());
        m_s->type(u"promo"_s, u" ab1 "_s);
        QVERIFY(tapIn(w, u"checkPromo"_s));
        QTRY_VERIFY(w->logic().state().promoOk);
        // The typed text has a space on either side; the quote goes out trimmed but in its
        // original case. Only the booking further down carries it as AB1, so the two requests
        // differ on purpose.
        QCOMPARE(m_s->f.sent("POST", "/v2/promo/quote").last().json.toObject().value("code"_L1),
                 QJsonValue(u"ab1"_s));
        QCOMPARE(m_s->field(u"promo"_s)->error(), QString());

        QVERIFY(m_s->button(u"book"_s)->isInteractive());
        QVERIFY(tapIn(w, u"book"_s));
        QTRY_VERIFY(sheet());
        QCOMPARE(sheet()->findChild<DSText*>(u"successTitle"_s)->plain(), u"Request sent"_s);
        const QJsonObject sent = lastBooking();
        QCOMPARE(sent.value("serviceIds"_L1).toArray(), QJsonArray{u"cut"_s});
        QCOMPARE(sent.value("worker"_L1), QJsonValue(u"Бермет"_s));
        // 12:00 on the screen goes out as 06:00 UTC with milliseconds and a Z. Comparing the exact
        // text guards both the shift of six hours and the format.
        QCOMPARE(sent.value("startAt"_L1), QJsonValue(u"2025-03-06T06:00:00.000Z"_s));
        // A client's own booking is a request that waits for approval. A booking made by the place
        // goes out as "booked", see placeBooksAClient().
        QCOMPARE(sent.value("status"_L1), QJsonValue(u"pendingApproval"_s));
        QCOMPARE(sent.value("promoCode"_L1), QJsonValue(u"AB1"_s));
        QCOMPARE(sent.value("clientName"_L1), QJsonValue(u"Клиентка"_s));

        // Done closes the sheet, then the wizard.
        QVERIFY(tapIn(sheet(), u"successDone"_s));
        // A depth of zero means that only the home page is left. It is polled because the sheet
        // closes before the wizard does.
        QTRY_COMPARE(m_s->nav->depth(), 0);
    }

    // A booking by the place: the client comes from a suggestion, the button waits for a name
    // and a phone, and the place books with the status "booked".
    void placeBooksAClient()
    {
        start(director, R"({"salonRole":"director","providerId":"p1"})");
        m_s->f.answer("GET", "/salons/p1/slots", QByteArray("200 ") + tomorrow);
        m_s->f.answer("POST", "/bookings", R"(200 {"id":"b9"})");
        BookingArgs args;
        args.bySalon = true;
        args.start = QDateTime(QDate(2025, 3, 6), QTime(11, 0));
        args.preselected = place(u"p1"_s).services.first();
        BookingScreen* w = open(u"p1"_s, args);
        QVERIFY(w);
        QCOMPARE(w->findChild<DSAppBar*>()->title(), u"New booking"_s);
        QTRY_VERIFY(!w->logic().state().slots.isEmpty());
        // The start given at opening has to survive the first load. It does because 11:00 on 6
        // March is the free slot at 05:00Z; the slots are waited for first, or the check would
        // pass before the load could drop the time.
        QCOMPARE(w->logic().state().time, args.start);
        QVERIFY(w->findChild<DSField*>(u"clientName"_s)->isVisible());
        QVERIFY(!w->findChild<DSField*>(u"promo"_s)->isVisible());
        QVERIFY(!m_s->button(u"book"_s)->isInteractive());

        // The newest visit's client first; a chip fills both fields.
        QVERIFY(w->findChild<DSChip*>(u"suggestion:1"_s));
        // b1 is a visit of 3 March and b2 one of 2 March, so the client of b1 is suggestion 0 and
        // the client of b2 suggestion 1.
        QCOMPARE(w->findChild<DSChip*>(u"suggestion:0"_s)->accessibleText(), u"Жанна"_s);
        QVERIFY(tapIn(w, u"suggestion:0"_s));
        QCOMPARE(m_s->field(u"clientName"_s)->text(), u"Жанна"_s);
        QCOMPARE(m_s->field(u"clientPhone"_s)->text(), u"0555222222"_s);
        // The chip of the client now in the field is gone.
        QTRY_VERIFY(!w->findChild<DSChip*>(u"suggestion:1"_s) ||
                    !w->findChild<DSChip*>(u"suggestion:1"_s)->isVisible());
        QCOMPARE(m_s->button(u"book"_s)->label(), u"Book client"_s);
        QVERIFY(m_s->button(u"book"_s)->isInteractive());
        // Too few digits disable it again.
        m_s->type(u"clientPhone"_s, u"0555"_s);
        QVERIFY(!m_s->button(u"book"_s)->isInteractive());
        // Ten digits written with spaces enable the button again, while the four digits above did
        // not. The request below carries the phone with the spaces as typed.
        m_s->type(u"clientPhone"_s, u"0555 222 222"_s);

        QVERIFY(tapIn(w, u"book"_s));
        QTRY_VERIFY(sheet());
        QCOMPARE(sheet()->findChild<DSText*>(u"successTitle"_s)->plain(), u"Client booked"_s);
        const QJsonObject sent = lastBooking();
        QCOMPARE(sent.value("status"_L1), QJsonValue(u"booked"_s));
        QCOMPARE(sent.value("clientName"_L1), QJsonValue(u"Жанна"_s));
        QCOMPARE(sent.value("clientPhone"_L1), QJsonValue(u"0555 222 222"_s));
        QVERIFY(!sent.contains("promoCode"_L1));
        // An "Any" master books the first master free at that time.
        QCOMPARE(sent.value("worker"_L1), QJsonValue(u"Анна Ким"_s));
        // Dismissing the sheet any other way closes the wizard too.
        sheet()->done(BottomSheet::Dismissed);
        QTRY_COMPARE(m_s->nav->depth(), 0);
    }

    // The rows show that bySalon in the arguments is only a wish. It is granted in work mode at
    // the account's own place, and refused to the same director at another place and to an account
    // without a role.
    void bookingByThePlaceIsChecked_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("access");
        QTest::addColumn<QString>("salon");
        QTest::addColumn<bool>("byPlace");
        QTest::addRow("own place in work mode") << QByteArray(director)
                                                << QByteArray(R"({"salonRole":"director","providerId":"p1"})")
                                                << "p1" << true;
        QTest::addRow("another business's place") << QByteArray(director)
                                                  << QByteArray(R"({"salonRole":"director","providerId":"p1"})")
                                                  << "other" << false;
        QTest::addRow("a client account") << QByteArray(client) << QByteArray("{}") << "p1" << false;
    }
    // Opens the wizard with the same arguments in each row, client name and phone included. Where
    // the wish is refused the wizard still opens, but as the client's own: no name field, the
    // title "Booking" and the button "Book".
    void bookingByThePlaceIsChecked()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, access);
        QFETCH(QString, salon);
        QFETCH(bool, byPlace);
        start(user.constData(), access.constData());
        BookingArgs args;
        args.bySalon = true;
        args.clientName = u"Жанна"_s;
        args.clientPhone = u"0555222222"_s;
        BookingScreen* w = open(salon, args);
        QVERIFY(w);
        QCOMPARE(w->logic().opening().bySalon, byPlace);
        QCOMPARE(w->findChild<DSField*>(u"clientName"_s)->isVisible(), byPlace);
        QCOMPARE(w->findChild<DSAppBar*>()->title(), byPlace ? u"New booking"_s : u"Booking"_s);
        QCOMPARE(m_s->button(u"book"_s)->label(), byPlace ? u"Book client"_s : u"Book"_s);
    }

    // A code of "-" stands for a reply without an error field. Of these rows only own_place offers
    // no time, since another hour would not help there; the promo row and the row without a code
    // share the title and the offer with a time that has passed.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("offersTime");
        QTest::addRow("time passed") << QByteArray(R"(409 {"error":"past_time"})") << "past_time"
                                     << "Time unavailable" << true;
        QTest::addRow("own number") << QByteArray(R"(409 {"error":"own_place"})") << "own_place"
                                    << "This is your number" << false;
        QTest::addRow("promo code") << QByteArray(R"(409 {"error":"promo_expired"})") << "promo_expired"
                                    << "Time unavailable" << true;
        QTest::addRow("no code") << QByteArray(R"(409 {})") << "-" << "Time unavailable" << true;
    }
    // A refusal reloads the free times, says why, and offers a time that it only selects.
    void refusals()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(bool, offersTime);
        start(client, "{}");
        // The route gives the same times to each load. One answer would not be enough here,
        // because the refusal causes a second load after the one that enabled the button.
        auto& slots = m_s->f.server.on("GET", "/salons/p1/slots");
        slots.always(FakeReply::json(testutil::json(tomorrow)));
        m_s->f.answer("POST", "/bookings", reply);
        BookingArgs args;
        args.preselected = place(u"p1"_s).services.first();
        // A late slot is asked for on purpose: the offer after the refusal is the 11:00 one, so a
        // change of the selected time can be told from no change.
        args.start = QDateTime(QDate(2025, 3, 6), QTime(17, 0));
        BookingScreen* w = open(u"p1"_s, args);
        QVERIFY(w);
        QTRY_VERIFY(m_s->button(u"book"_s)->isInteractive());
        // Counted just before the tap, so the check below concerns only the reload that the
        // refusal causes and not how many loads the opening took.
        const int loads = int(m_s->f.sent("GET", "/salons/p1/slots").size());
        QVERIFY(tapIn(w, u"book"_s));
        QTRY_VERIFY(sheet());
        QCOMPARE(m_s->f.sent("GET", "/salons/p1/slots").size(), loads + 1);
        QVERIFY(sheetTexts(sheet()).contains(title));
        // A reply without a code has to reach refusalReason() as an empty optional, not as the
        // text "-", to get the general wording.
        const std::optional<QString> c = code == u"-" ? std::nullopt : std::optional<QString>(code);
        QVERIFY(sheetTexts(sheet()).contains(booking::refusalReason(c, false)));
        if (code.startsWith(u"promo_"))
            QCOMPARE(booking::refusalReason(c, false), platformErrorText(CallError::refusal(c), false));
        // Stays null when the sheet has no button starting with "Pick ". Comparing that with
        // offersTime checks both directions: the offer is there when it should be and absent for
        // own_place.
        DSButton* pick = nullptr;
        for (DSButton* b : sheet()->findChildren<DSButton*>()) {
            if (b->label().startsWith(u"Pick "_s))
                pick = b;
        }
        QCOMPARE(pick != nullptr, offersTime);
        if (pick) {
            pick->activate();
            // With 17:00 refused, the time offered is 11:00, the first free slot of that day.
            // Activating the button changes the selection in the wizard and nothing else.
            QTRY_COMPARE(w->logic().state().time, std::optional<QDateTime>(QDateTime(QDate(2025, 3, 6), QTime(11, 0))));
        } else {
            sheet()->done(BottomSheet::Dismissed);
        }
        // Nothing more is sent, and the wizard stays.
        QTRY_VERIFY(store().isIdle());
        // The store is idle by now, so a second booking caused by the button or by closing the
        // sheet would have been recorded. The count stays at the one that was refused.
        QCOMPARE(m_s->f.sent("POST", "/bookings").size(), 1);
        QCOMPARE(m_s->nav->top(), static_cast<QWidget*>(w));
    }

    // No connection: the store queues the booking and the wizard says so, then closes.
    void offlineBookingIsQueued()
    {
        start(client, "{}");
        m_s->f.answer("GET", "/salons/p1/slots", QByteArray("200 ") + tomorrow);
        // The word "drop" stands where a status would, so the booking gets no answer. The store
        // treats that as no connection and not as a refusal: the booking goes into
        // pendingBookings() and the success sheet is shown with another title.
        m_s->f.answer("POST", "/bookings", "drop");
        BookingArgs args;
        args.preselected = place(u"p1"_s).services.first();
        args.start = QDateTime(QDate(2025, 3, 6), QTime(11, 0));
        BookingScreen* w = open(u"p1"_s, args);
        QVERIFY(w);
        QTRY_VERIFY(m_s->button(u"book"_s)->isInteractive());
        QVERIFY(tapIn(w, u"book"_s));
        QTRY_VERIFY(sheet());
        QCOMPARE(sheet()->findChild<DSText*>(u"successTitle"_s)->plain(), u"Saved offline"_s);
        QCOMPARE(store().pendingBookings().size(), 1);
        QVERIFY(tapIn(sheet(), u"successDone"_s));
        QTRY_COMPARE(m_s->nav->depth(), 0);
    }

    // A slow answer for an older choice arrives after the newer one and is dropped.
    void staleSlotsAnswerIsDropped()
    {
        start(client, "{}");
        // The two answers differ only in their time: 03:00Z is the 09:00 chip and 08:00Z the 14:00
        // chip. The chip on screen thus tells which answer the wizard has used.
        const char* older = R"([{"date":"2025-03-06","slots":[{"startAt":"2025-03-06T03:00:00Z","available":true}]}])";
        const char* newer = R"([{"date":"2025-03-06","slots":[{"startAt":"2025-03-06T08:00:00Z","available":true}]}])";
        auto& route = m_s->f.server.on("GET", "/salons/p1/slots");
        // Replies are given out in the order they are added. The first request gets the older one,
        // which the server holds back until releaseHeld(), and the second request gets the newer
        // one at once.
        route.reply(FakeReply::json(testutil::json(older)).held());
        route.reply(FakeReply::json(testutil::json(newer)));
        BookingScreen* w = open(u"p1"_s);
        QVERIFY(w);
        QTRY_COMPARE(w->loadsStarted(), 1);
        QVERIFY(tapIn(w, u"service:cut"_s));
        // The first request must have reached the server before the second service is tapped.
        // Otherwise the held reply might not go to the older choice, and the test would check
        // another order of events.
        QTRY_COMPARE(m_s->f.server.heldCount(), 1);
        // Placeholder chips while the first load runs with nothing loaded.
        QVERIFY(w->findChild<QWidget*>(u"timeSkeleton"_s)->isVisible());
        QVERIFY(tapIn(w, u"service:nails"_s));
        QTRY_VERIFY(w->findChild<DSTimeChip*>(u"time:14:00"_s));
        // Two services done at once: the visit-mode step shows.
        QVERIFY(w->findChild<QWidget*>(u"mode:together"_s)->isVisible());
        m_s->f.server.releaseHeld();
        QTRY_VERIFY(store().isIdle());
        QTRY_COMPARE(m_s->f.server.heldCount(), 0);
        // That something does not happen cannot be polled for: the checks below would pass at
        // once. The pause gives the released answer time to reach the wizard and do harm, if it
        // were not dropped.
        QTest::qWait(50);
        QVERIFY(w->findChild<DSTimeChip*>(u"time:14:00"_s));
        QVERIFY(!w->findChild<DSTimeChip*>(u"time:09:00"_s));
        // Checks the data behind the chips as well, since an old answer could be stored without
        // being drawn until the next render.
        QCOMPARE(w->logic().state().slots.value(u"2025-03-06"_s).slots.first().startAt,
                 QDateTime(QDate(2025, 3, 6), QTime(14, 0)));
    }

    // A failed load offers Retry, which loads again.
    void failedLoadOffersRetry()
    {
        start(client, "{}");
        auto& route = m_s->f.server.on("GET", "/salons/p1/slots");
        // The 503 is used up by the first load; after it the route answers with tomorrow's times,
        // so the same wizard can succeed on Retry.
        route.reply(FakeReply::json(503, testutil::obj(R"({"error":"busy"})")));
        route.always(FakeReply::json(testutil::json(tomorrow)));
        BookingArgs args;
        args.preselected = place(u"p1"_s).services.first();
        BookingScreen* w = open(u"p1"_s, args);
        QVERIFY(w);
        QTRY_VERIFY(w->logic().state().loadFailed);
        QTRY_VERIFY(w->findChild<DSButton*>(u"retry"_s));
        // Made late, the retry is reached where it shows: right after the day strip.
        auto* retry = w->findChild<DSButton*>(u"retry"_s);
        QTRY_VERIFY(retry->isVisible());
        // A widget has the keyboard focus only in the active window, so without this the
        // hasFocus() checks and the Tab key presses below would fail whatever the order of the
        // stops is.
        QApplication::setActiveWindow(m_s->nav.get());
        const QList<QWidget*> stops = DS::tabStops(m_s->nav.get());
        const qsizetype at = stops.indexOf(retry);
        // indexOf() gives -1 for a widget that is no Tab stop. Requiring more than zero rejects
        // that case and makes the index before it valid.
        QVERIFY(at > 0);
        QVERIFY(qobject_cast<DSDayChip*>(stops.at(at - 1)));
        stops.at(at - 1)->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(stops.at(at - 1)->hasFocus());
        // The list of stops is one account of the order and real key presses are another. Tab
        // forward and Shift+Tab back are both tried, since a widget made late could be placed
        // right in one direction only.
        QTest::keyClick(stops.at(at - 1), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(retry));
        QTest::keyClick(retry, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::focusWidget(), stops.at(at - 1));
        QVERIFY(tapIn(w, u"retry"_s));
        QTRY_VERIFY(w->findChild<DSTimeChip*>(u"time:11:00"_s));
        QVERIFY(!w->logic().state().loadFailed);
    }

    // The master's page opened from a tile chooses him and returns; services and time stay.
    void masterPageChoosesTheMaster()
    {
        start(client, "{}");
        m_s->f.answer("GET", "/salons/p1/slots", QByteArray("200 ") + tomorrow);
        BookingArgs args;
        args.preselected = place(u"p1"_s).services.first();
        args.start = QDateTime(QDate(2025, 3, 6), QTime(11, 0));
        BookingScreen* w = open(u"p1"_s, args);
        QVERIFY(w);
        QTRY_VERIFY(!w->logic().state().slots.isEmpty());
        // A master has two controls: "masterLink:" opens his page, while "master:" chooses him in
        // the strip. Tapping the link leaves the wizard in the stack under the page.
        QVERIFY(tapIn(w, u"masterLink:Бермет"_s));
        auto* page = qobject_cast<MasterScreen*>(m_s->nav->top());
        QVERIFY(page);
        QTRY_VERIFY(!m_s->nav->isAnimating());
        QCOMPARE(page->findChild<DSAppBar*>()->title(), u"Бермет"_s);
        QCOMPARE(page->actionBar()->primary()->label(), u"Choose"_s);
        page->actionBar()->primary()->activate();
        QTRY_COMPARE(m_s->nav->top(), static_cast<QWidget*>(w));
        // The choice is held as the master's name, not as his id.
        QCOMPARE(w->logic().state().worker, std::optional<QString>(u"Бермет"_s));
        QCOMPARE(w->logic().state().chosen.size(), 1);
        // The time can stay because the 11:00 slot names this master too; a slot that left him out
        // would be no test of keeping it.
        QCOMPARE(w->logic().state().time, args.start);
        QVERIFY(w->findChild<booking_ui::MasterTileView*>(u"master:Бермет"_s)->isSelected());
    }

    // A pass that changes the master's reviews brings only those in line: his works keep their
    // widgets and the focus; an unchanged pass makes no widget at all.
    void masterPageKeepsWhatAPassDoesNotChange()
    {
        // Builds the frame by hand instead of calling start(), because the photos and the review
        // have to be in the state before it is loaded.
        m_s = std::make_unique<ScreenFrame>();
        QJsonObject st = obj(state);
        // Qt's JSON containers are values: toArray() and toObject() give copies. A change to a
        // worker therefore has to be put back into the array and the array back into the state, or
        // it is lost.
        QJsonArray workers = st.value("workers"_L1).toArray();
        QJsonObject anna = workers.first().toObject();
        anna.insert(u"photos"_s, QJsonArray{u"w1.jpg"_s, u"w2.jpg"_s});
        workers.replace(0, anna);
        st.insert(u"workers"_s, workers);
        st.insert(u"ratings"_s, testutil::json(R"([{"id":"r1","providerId":"p1","workerId":"w1","clientName":"Жанна",
                                                   "stars":4,"comment":"Спасибо","createdAt":"2025-03-01T10:00:00Z"}])"));
        m_s->f.state = st;
        QVERIFY(m_s->load());
        m_s->f.me = obj("{}");
        m_s->f.signIn(client);
        m_home = m_s->show(new Home);
        MasterScreen* page = pushMasterScreen(store(), m_home, store().workers().first(), place(u"p1"_s));
        QVERIFY(page);
        QTRY_VERIFY(!m_s->nav->isAnimating());
        QApplication::setActiveWindow(m_s->nav.get());
        const QList<DSPhoto*> works = page->findChild<QWidget*>(u"masterWorks"_s)->findChildren<DSPhoto*>();
        QCOMPARE(works.size(), 2);
        // A guarded pointer, which turns null if the photo is deleted. That lets the check after
        // the sync tell a kept widget from one that was made anew, without touching freed memory.
        const QPointer<DSPhoto> photo = works.last();
        photo->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(photo->hasFocus());

        // Widgets passed to deleteLater() stay among the children until this event is handled.
        // Flushing it before both snapshots keeps a widget on its way out from making the lists
        // differ.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QWidget*> before = page->findChildren<QWidget*>();
        m_s->f.sync();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Compares the pointers and their order, so replacing one widget by an equal one fails as
        // surely as adding or removing one.
        QCOMPARE(page->findChildren<QWidget*>(), before);

        QJsonArray ratings = st.value("ratings"_L1).toArray();
        ratings.append(obj(R"({"id":"r2","providerId":"p1","workerId":"w1","clientName":"Иван","stars":5,
                               "createdAt":"2025-03-02T10:00:00Z"})"));
        st.insert(u"ratings"_s, ratings);
        m_s->f.state = st;
        m_s->f.sync();
        // Both reviews name worker w1, whose page this is, so the added one gives a second tile.
        // The photo keeps the focus meanwhile, which shows that the works were not rebuilt along
        // with the reviews.
        QCOMPARE(page->findChildren<ReviewTile*>().size(), 2);
        QVERIFY(photo && photo->hasFocus());
        QCOMPARE(page->findChild<QWidget*>(u"masterWorks"_s)->findChildren<DSPhoto*>(), works);
    }

    // A selection that narrows the staff or the services and widens them again keeps every row
    // and tile it showed, and the focus in them; what it leaves out is hidden and goes by no name.
    void selectionsKeepRowsAndFocus()
    {
        start(client, "{}");
        m_s->f.answer("GET", "/salons/p1/slots", QByteArray("200 ") + tomorrow);
        BookingScreen* w = open(u"p1"_s);
        QVERIFY(w);
        QTRY_COMPARE(w->loadsStarted(), 1);
        // Captures w by reference because w is pointed at a second wizard further down. A captured
        // copy would go on searching the first one.
        const auto tile = [&w](const QString& name) {
            return w->findChild<booking_ui::MasterTileView*>(u"master:"_s + name);
        };
        const auto row = [&w](const QString& id) { return w->findChild<booking_ui::MarkRow*>(u"service:"_s + id); };
        // Guarded pointers tell the two cases apart that a search by name cannot: a tile that is
        // hidden and has lost its name, and a tile that was deleted.
        const QPointer<QWidget> anna = tile(u"Анна Ким"_s);
        const QPointer<QWidget> bermet = tile(u"Бермет"_s);
        QPointer<QWidget> cut = row(u"cut"_s);
        QVERIFY(anna && bermet && cut);
        cut->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(cut->hasFocus());

        // Маникюр is Бермет's alone.
        QVERIFY(tapIn(w, u"service:nails"_s));
        QTRY_VERIFY(store().isIdle());
        QVERIFY(!tile(u"Анна Ким"_s));
        // w1 does not do the chosen service, so the tile is no longer found by name, yet the same
        // widget is still alive and hidden, ready to come back.
        QVERIFY(anna && anna->isHidden());
        QCOMPARE(tile(u"Бермет"_s), bermet.data());
        QCOMPARE(row(u"cut"_s), cut.data());
        QVERIFY(cut->hasFocus());
        // The second tap on a chosen service takes it off again, which widens the list of masters
        // to what it was.
        QVERIFY(tapIn(w, u"service:nails"_s));
        QTRY_VERIFY(store().isIdle());
        QCOMPARE(tile(u"Анна Ким"_s), anna.data());
        QVERIFY(anna->isVisible());
        QVERIFY(cut->hasFocus());

        // Opened from Бермет's page the list holds her services: anyone's list brings the brows in,
        // and hers leaves them out again, hidden for the next time.
        BookingArgs fromHer;
        fromHer.worker = u"Бермет"_s;
        w = open(u"p1"_s, fromHer);
        QVERIFY(w);
        QTRY_VERIFY(store().isIdle());
        // w2 does the cut and the nails, so a wizard opened from her has no row for the brows.
        // That row is first made when the strip is set to anyone.
        QVERIFY(!row(u"brows"_s));
        cut = row(u"cut"_s);
        QVERIFY(cut);
        cut->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(cut->hasFocus());
        QVERIFY(tapIn(w, u"master:any"_s));
        QTRY_VERIFY(store().isIdle());
        const QPointer<QWidget> brows = row(u"brows"_s);
        QVERIFY(brows && brows->isVisible());
        QVERIFY(tapIn(w, u"master:Бермет"_s));
        QTRY_VERIFY(store().isIdle());
        QVERIFY(!row(u"brows"_s));
        QVERIFY(brows && brows->isHidden());
        QVERIFY(tapIn(w, u"master:any"_s));
        QTRY_VERIFY(store().isIdle());
        QCOMPARE(row(u"brows"_s), brows.data());
        QVERIFY(brows->isVisible());
        QCOMPARE(row(u"cut"_s), cut.data());
        QVERIFY(cut->hasFocus());
        // The rows sit in the order of the services, one rule between neighbours.
        QVERIFY(row(u"cut"_s)->y() < row(u"nails"_s)->y());
        QVERIFY(row(u"nails"_s)->y() < row(u"brows"_s)->y());
        // Only the direct children are counted, which leaves out dividers nested inside a row.
        // Three visible rows need two rules between them; hidden spare ones may stay in the
        // container.
        const QList<DSDivider*> rules = cut->parentWidget()->findChildren<DSDivider*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(std::count_if(rules.cbegin(), rules.cend(), [](const DSDivider* d) { return !d->isHidden(); }), 2);
    }

    // Two masters of one name get a tile each, through a selection that hides them and brings
    // them back.
    void mastersOfOneNameKeepATileEach()
    {
        start(client, "{}");
        // w3 has the name and the services of w2, only the id differs. Both tiles thus go by the
        // same object name, and a search that returns the first match would see just one of them.
        QJsonArray workers = obj(state).value("workers"_L1).toArray();
        workers.append(obj(R"({"id":"w3","name":"Бермет","providerId":"p1","services":["Маникюр","Стрижка"]})"));
        BookingScreen* w = openWithWorkers(workers);
        QVERIFY(w);
        QCOMPARE(w->loadsStarted(), 1);
        // Collects the visible tiles of that name in child order. Hidden ones are left out, so an
        // empty list means that both masters are out of the strip.
        const auto shown = [w] {
            QList<booking_ui::MasterTileView*> out;
            for (auto* t : w->findChildren<booking_ui::MasterTileView*>()) {
                if (t->objectName() == u"master:Бермет"_s && t->isVisible())
                    out.append(t);
            }
            return out;
        };
        const QList<booking_ui::MasterTileView*> before = shown();
        QCOMPARE(before.size(), 2);
        QVERIFY(before.first() != before.last());
        // The brows are done by w1 alone, so the first tap hides both tiles and the second brings
        // them back. The second round shows that tiles which were hidden once can be hidden and
        // found again.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(tapIn(w, u"service:brows"_s));
            QTRY_VERIFY(store().isIdle());
            QVERIFY(shown().isEmpty());
            QVERIFY(tapIn(w, u"service:brows"_s));
            QTRY_VERIFY(store().isIdle());
            // The same two widgets in the same order: neither was swapped with the other, made
            // anew or used for both masters.
            QCOMPARE(shown(), before);
        }
    }

    // At many masters the strip holds tiles only for those in view and near it. The keyboard walks
    // it to a master far off view, who comes in with the focus ring; Enter chooses him, and the
    // strip's Tab stop is his tile.
    void manyMastersMakeTilesOnlyInView()
    {
        start(client, "{}");
        QJsonArray workers;
        // The number is padded to two digits, so the names run from 00 to 59 and each tile has a
        // name of its own to be found by.
        for (int i = 0; i < 60; ++i) {
            workers.append(QJsonObject{{u"id"_s, u"m%1"_s.arg(i)},
                                       {u"name"_s, u"Мастер %1"_s.arg(i, 2, 10, QChar(u'0'))},
                                       {u"providerId"_s, u"p1"_s},
                                       {u"services"_s, QJsonArray{u"Стрижка"_s}}});
        }
        BookingScreen* w = openWithWorkers(workers);
        QVERIFY(w);
        QCOMPARE(w->loadsStarted(), 1);
        auto* strip = w->findChild<DSList*>(u"masters"_s);
        QVERIFY(strip);
        QTRY_VERIFY(strip->isVisible());
        // The sixty masters and the tile for anyone, which stands first. This is the number of
        // items, not of widgets.
        QCOMPARE(strip->count(), 61);
        const auto made = [strip] { return strip->findChildren<booking_ui::MasterTileView*>().size(); };
        const auto tile = [w](const QString& name) {
            return w->findChild<booking_ui::MasterTileView*>(u"master:"_s + name);
        };
        // The view and as much again on either side.
        const qsizetype near = 3 * (strip->viewport()->width() / booking_ui::MasterTileView::width + 2);
        // The bound is the tiles that fit in the view, plus two cut off at its edges, three times
        // over for the view and both sides. With a view four tiles wide that is 3 * (4 + 2) = 18,
        // far fewer than the 61 items.
        QVERIFY2(made() <= near, qPrintable(QString::number(made())));
        QVERIFY(tile(u"Мастер 00"_s));
        QVERIFY(!tile(u"Мастер 59"_s));
        QVERIFY(!w->findChild<QWidget*>(u"masterLink:Мастер 59"_s));

        QApplication::setActiveWindow(m_s->nav.get());
        booking_ui::MasterTileView* any = tile(u"any"_s);
        QVERIFY(any);
        any->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(any->hasFocus());
        QTest::keyClick(any, Qt::Key_Right);
        QTRY_VERIFY(tile(u"Мастер 00"_s) && tile(u"Мастер 00"_s)->hasFocus());
        QTest::keyClick(tile(u"Мастер 00"_s), Qt::Key_End);
        // Looked up right after the key press without polling, so the key handler itself has to
        // make the tile, scroll to it and give it the focus before it returns.
        booking_ui::MasterTileView* last = tile(u"Мастер 59"_s);
        QVERIFY(last && last->hasFocus() && last->showsFocusRing());
        QVERIFY(strip->viewport()->rect().contains(last->geometry()));
        QVERIFY(w->findChild<QWidget*>(u"masterLink:Мастер 59"_s));
        // The first master is now far off the view and has lost his tile. The bound checked next
        // shows that walking the strip does not pile tiles up.
        QVERIFY(!tile(u"Мастер 00"_s));
        QVERIFY2(made() <= near, qPrintable(QString::number(made())));
        QTest::keyClick(last, Qt::Key_Left);
        booking_ui::MasterTileView* before = tile(u"Мастер 58"_s);
        QVERIFY(before && before->hasFocus());
        QTest::keyClick(before, Qt::Key_Return);
        QTRY_COMPARE(w->logic().state().worker, std::optional<QString>(u"Мастер 58"_s));
        QTRY_VERIFY(store().isIdle());
        // Looked up again instead of reusing the pointer, because choosing a master starts a load
        // and a new render, during which the strip may have given him another widget.
        before = tile(u"Мастер 58"_s);
        QVERIFY(before && before->isSelected());
        const QList<QWidget*> stops = DS::tabStops(m_s->nav.get());
        QVERIFY(stops.contains(before));
        // The neighbour of the chosen master has a tile, but only the chosen one is a Tab stop;
        // the others are reached with the arrows.
        QVERIFY(!stops.contains(tile(u"Мастер 57"_s)));
        QTest::keyClick(before, Qt::Key_Home);
        QTRY_VERIFY(tile(u"any"_s) && tile(u"any"_s)->hasFocus());
    }

    // Tiles kept through selections that narrow the masters and widen them again: the strip is
    // still one Tab stop between the services and the days, its tiles read as they show and
    // follow the arrows in the masters' order, and Enter chooses the one focused.
    void keptTilesKeepTheKeyboardOrder()
    {
        start(client, "{}");
        BookingScreen* w = openWithWorkers(obj(state).value("workers"_L1).toArray());
        QVERIFY(w);
        const auto tile = [w](const QString& name) { return w->findChild<booking_ui::MasterTileView*>(u"master:"_s + name); };
        const QPointer<booking_ui::MasterTileView> anna = tile(u"Анна Ким"_s);
        QVERIFY(anna);
        // Each round hides w1's tile and brings it back. Twice, so that the order checked below is
        // that of a widget which has been reused and not just made.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(tapIn(w, u"service:nails"_s));
            QTRY_VERIFY(store().isIdle());
            QVERIFY(!tile(u"Анна Ким"_s));
            QVERIFY(tapIn(w, u"service:nails"_s));
            QTRY_VERIFY(store().isIdle());
            QCOMPARE(tile(u"Анна Ким"_s), anna.data());
        }
        QVERIFY(tapIn(w, u"service:cut"_s));
        QTRY_VERIFY(store().isIdle());
        QTRY_VERIFY(w->findChild<QWidget*>(u"day:2025-03-06"_s));

        QApplication::setActiveWindow(m_s->nav.get());
        const QList<QWidget*> stops = DS::tabStops(m_s->nav.get());
        const qsizetype any = stops.indexOf(tile(u"any"_s));
        // More than zero proves that the tile for anyone is a stop and that there is one before it
        // to compare with. As long as no master is chosen, it is the strip's only stop.
        QVERIFY(any > 0);
        QVERIFY(!stops.contains(anna.data()));
        QVERIFY(!stops.contains(tile(u"Бермет"_s)));
        QCOMPARE(stops.at(any - 1), w->findChild<QWidget*>(u"service:brows"_s));
        QVERIFY(!w->findChild<QWidget*>(u"masters"_s)->isAncestorOf(stops.at(any + 1)));
        // The tile is read with the first word of the master's name, then the services in the
        // order of the worker's list.
        QCOMPARE(anna->accessibleText(), u"Анна, Стрижка, Брови"_s);

        tile(u"any"_s)->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(tile(u"any"_s)->hasFocus());
        QTest::keyClick(tile(u"any"_s), Qt::Key_Right);
        QTRY_VERIFY(anna->hasFocus() && anna->showsFocusRing());
        QTest::keyClick(anna, Qt::Key_Right);
        QTRY_VERIFY(tile(u"Бермет"_s)->hasFocus());
        QTest::keyClick(tile(u"Бермет"_s), Qt::Key_Left);
        QTRY_VERIFY(anna->hasFocus());
        QTest::keyClick(anna, Qt::Key_Return);
        QTRY_COMPARE(w->logic().state().worker, std::optional<QString>(u"Анна Ким"_s));
        QTRY_VERIFY(store().isIdle());
        QCOMPARE(tile(u"Анна Ким"_s), anna.data());
        QVERIFY(anna->isSelected() && !tile(u"any"_s)->isSelected());
        // The stop follows the choice: after Enter it is the chosen master's tile, no longer the
        // one for anyone.
        QVERIFY(DS::tabStops(m_s->nav.get()).contains(anna.data()));
    }

    // The day strip is one Tab stop between the masters and the times: the day chosen, else the
    // one last focused. Arrows move along the days, Enter or Space chooses one, and the times of
    // that day follow, next in Tab order.
    void dayStripIsOneTabStop()
    {
        start(client, "{}");
        // Each free day has one slot at an hour of its own: 11:00 on the 6th, 14:00 on the 7th and
        // 15:00 on the 8th. The time chip that shows therefore tells which day's times are on
        // screen.
        m_s->f.answer("GET", "/salons/p1/slots", R"(200 [
          {"date": "2025-03-05", "slots": []},
          {"date": "2025-03-06", "slots": [{"startAt": "2025-03-06T05:00:00Z", "available": true, "workers": []}]},
          {"date": "2025-03-07", "slots": [{"startAt": "2025-03-07T08:00:00Z", "available": true, "workers": []}]},
          {"date": "2025-03-08", "slots": [{"startAt": "2025-03-08T09:00:00Z", "available": true, "workers": []}]}
        ])");
        BookingScreen* w = open(u"p1"_s);
        QVERIFY(w);
        QVERIFY(tapIn(w, u"service:cut"_s));
        QTRY_COMPARE(w->logic().state().day, QDateTime(QDate(2025, 3, 6), QTime(0, 0)));
        QTRY_VERIFY(store().isIdle());
        const auto day = [w](const QString& date) { return w->findChild<DSDayChip*>(u"day:"_s + date); };
        QApplication::setActiveWindow(m_s->nav.get());

        // Not const, because the list is read again after another day has been chosen. The lambda
        // below refers to this variable and so counts whatever it holds then.
        QList<QWidget*> stops = DS::tabStops(m_s->nav.get());
        const auto days = [&stops] {
            return std::count_if(stops.cbegin(), stops.cend(), [](QWidget* s) { return qobject_cast<DSDayChip*>(s); });
        };
        QCOMPARE(days(), 1);
        QVERIFY(stops.contains(day(u"2025-03-06"_s)));
        booking_ui::MasterTileView* any = w->findChild<booking_ui::MasterTileView*>(u"master:any"_s);
        QVERIFY(any);
        any->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(any->hasFocus());
        QTest::keyClick(any, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), day(u"2025-03-06"_s));
        QVERIFY(day(u"2025-03-06"_s)->showsFocusRing());

        // Arrows move the focus, not the choice.
        const std::pair<Qt::Key, const char*> steps[] = {{Qt::Key_Right, "2025-03-07"}, {Qt::Key_Right, "2025-03-08"},
                                                         {Qt::Key_Left, "2025-03-07"},  {Qt::Key_Home, "2025-03-05"},
                                                         {Qt::Key_Right, "2025-03-06"}, {Qt::Key_Right, "2025-03-07"}};
        // The walk goes to the last day, back, home to the 5th and forward again. The 5th is fully
        // booked and still takes the focus, so a muted chip is not skipped.
        for (const auto& [key, to] : steps) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QTRY_COMPARE(QApplication::focusWidget(), day(QString::fromLatin1(to)));
        }
        // Six moves of the focus later the day is still the 6th. Were the arrows to choose, each
        // step would replace the times under the user.
        QCOMPARE(w->logic().state().day, QDateTime(QDate(2025, 3, 6), QTime(0, 0)));

        // Enter chooses the day; its times show and come next.
        QTest::keyClick(day(u"2025-03-07"_s), Qt::Key_Return);
        QTRY_COMPARE(w->logic().state().day, QDateTime(QDate(2025, 3, 7), QTime(0, 0)));
        QTRY_VERIFY(store().isIdle());
        QVERIFY(day(u"2025-03-07"_s)->isSelected() && !day(u"2025-03-06"_s)->isSelected());
        QVERIFY(day(u"2025-03-07"_s)->hasFocus());
        auto* time = w->findChild<DSTimeChip*>(u"time:14:00"_s);
        QTRY_VERIFY(time && time->isVisible());
        // The 11:00 chip belongs to the 6th. It is still found by its name here, so a chip of the
        // day before is hidden and not deleted.
        QVERIFY(!w->findChild<DSTimeChip*>(u"time:11:00"_s)->isVisible());
        QTest::keyClick(day(u"2025-03-07"_s), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(time));
        QTest::keyClick(time, Qt::Key_Space);
        QTRY_COMPARE(w->logic().state().time, std::optional<QDateTime>(QDateTime(QDate(2025, 3, 7), QTime(14, 0))));
        // Back to the strip at the day chosen; Space chooses another.
        QTest::keyClick(time, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::focusWidget(), day(u"2025-03-07"_s));
        // Read anew, since the stop has moved to the day chosen meanwhile. The count must be one
        // again, which shows that the former stop was given up.
        stops = DS::tabStops(m_s->nav.get());
        QCOMPARE(days(), 1);
        QTest::keyClick(day(u"2025-03-07"_s), Qt::Key_Right);
        QTRY_COMPARE(QApplication::focusWidget(), day(u"2025-03-08"_s));
        QTest::keyClick(day(u"2025-03-08"_s), Qt::Key_Space);
        QTRY_COMPARE(w->logic().state().day, QDateTime(QDate(2025, 3, 8), QTime(0, 0)));
        QTRY_VERIFY(w->findChild<DSTimeChip*>(u"time:15:00"_s) && w->findChild<DSTimeChip*>(u"time:15:00"_s)->isVisible());
    }

    // The place's client suggestions are one Tab stop right after the phone, whatever was made
    // after the page: arrows move along them, Enter or Space chooses one, Tab goes on to the next
    // step and Shift+Tab back to the phone.
    void suggestionsAreOneTabStop()
    {
        start(director, R"({"salonRole":"director","providerId":"p1"})");
        m_s->f.answer("GET", "/salons/p1/slots", QByteArray("200 ") + tomorrow);
        BookingArgs args;
        args.bySalon = true;
        BookingScreen* w = open(u"p1"_s, args);
        QVERIFY(w);
        QTRY_VERIFY(store().isIdle());
        // Searches on each call, so the index means the row as it is now. After a choice the same
        // number can stand for another client.
        const auto chip = [w](int i) { return w->findChild<DSChip*>(u"suggestion:"_s + QString::number(i)); };
        QVERIFY(chip(0) && chip(1));
        QApplication::setActiveWindow(m_s->nav.get());
        // The inner line edit is what takes the focus and appears among the stops, not the field
        // around it.
        QWidget* phone = m_s->field(u"clientPhone"_s)->lineEdit();
        const QList<QWidget*> stops = DS::tabStops(m_s->nav.get());
        QVERIFY(!stops.contains(chip(1)));
        // The chips are made after the page, and a widget made late would by default come last in
        // Qt's focus order. Right after the phone means that they were put in place on purpose.
        QCOMPARE(stops.indexOf(chip(0)), stops.indexOf(phone) + 1);

        phone->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(phone->hasFocus());
        QTest::keyClick(phone, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(chip(0)));
        QVERIFY(chip(0)->showsFocusRing());
        QTest::keyClick(chip(0), Qt::Key_Right);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(chip(1)));
        QTest::keyClick(chip(1), Qt::Key_Left);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(chip(0)));
        QTest::keyClick(chip(0), Qt::Key_End);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(chip(1)));
        QTest::keyClick(chip(1), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::focusWidget(), phone);
        QTest::keyClick(phone, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(chip(1)));
        QTest::keyClick(chip(1), Qt::Key_Tab);
        // The snapshot taken at the start still serves: phone, then one stop for the suggestions,
        // then the next step, so the widget sought is two after the phone even though the row was
        // left from its second chip.
        QTRY_COMPARE(QApplication::focusWidget(), stops.at(stops.indexOf(phone) + 2));
        QVERIFY(!w->findChild<QWidget*>(u"suggestions"_s)->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(chip(1)));

        // Suggestion 1 is the client of b2. Space has to fill both fields, as a tap on the chip
        // does.
        QTest::keyClick(chip(1), Qt::Key_Space);
        QTRY_COMPARE(m_s->field(u"clientName"_s)->text(), u"Иван"_s);
        QCOMPARE(m_s->field(u"clientPhone"_s)->text(), u"0555333333"_s);
        // The focus stays on what is left of the row, never lost.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->isVisible());
    }

    // A service row's height at a width is the one a fresh row has there, whatever widths it was
    // asked at before: narrow enough to wrap its title, wide, and back.
    void serviceRowHeightsFollowTheWidth()
    {
        const QString title = u"Стрижка горячими ножницами с укладкой и уходом за кончиками волос"_s;
        // Makes a new row with equal texts on each call. Its height has been asked at no other
        // width, so it serves as the reference for the row that is kept.
        const auto row = [&title] {
            return std::make_unique<booking_ui::MarkRow>(booking_ui::MarkRow::service(), title, u"60 мин"_s,
                                                         u"1 000 сом"_s, [] {});
        };
        const auto kept = row();
        int narrowest = 0;
        int widest = 0;
        // The widths jump up and down and 700, 240 and 180 come back later. A height remembered
        // from an earlier width would differ from that of a fresh row at one of these steps.
        for (const int width : {700, 4000, 240, 700, 180, 240, 90000, 320, 180}) {
            const int h = kept->heightForWidth(width);
            QCOMPARE(h, row()->heightForWidth(width));
            if (width == 180)
                narrowest = h;
            if (width == 90000)
                widest = h;
        }
        // Proves that the title really wraps at 180 and not at 90000. Without it a row with one
        // constant height would pass the comparisons above.
        QVERIFY(narrowest > widest);
    }

    // The service rows follow a service's hourly terms, not only its title, price and length (a
    // branch of a network is drawn as the store has it now); a reader hears the price too.
    void serviceRowsFollowTheHourlyTerms()
    {
        start(client, "{}");
        QJsonObject networked = obj(state);
        QJsonArray places = networked.value("providers"_L1).toArray();
        QJsonObject p1 = places.first().toObject();
        // Gives p1 and the added p1b one networkId, which makes p1 a branch of a network. The row
        // then has to follow the store and not the copy handed over at opening.
        p1.insert(u"networkId"_s, u"n"_s);
        places.replace(0, p1);
        places.append(obj(R"({"id":"p1b","name":"Салон 2","networkId":"n","serviceIds":["cut"]})"));
        networked.insert(u"providers"_s, places);
        m_s->f.state = networked;
        m_s->f.sync();
        BookingScreen* w = open(u"p1"_s);
        QVERIFY(w);
        const auto row = [w] { return w->findChild<booking_ui::MarkRow*>(u"service:cut"_s); };
        // Takes the service from the store on each call, so the expected text moves on with each
        // sync. It is built with the wizard's own text functions and checks the row, not the
        // wording.
        const auto line = [this] {
            const Service cut = place(u"p1"_s).services.first();
            return u"Стрижка, "_s + booking::WizardLogic::serviceLine(cut, false) + u", "_s +
                   booking::servicePriceText(cut, false);
        };
        QCOMPARE(row()->accessibleText(), line());
        // The first round turns the service hourly; the second starts from the same base and
        // changes only the least minutes, 90 to 120. A row that compared just the hourly flag
        // would miss that one.
        for (const int least : {90, 120}) {
            QJsonObject st = networked;
            QJsonArray services = st.value("services"_L1).toArray();
            QJsonObject cut = services.first().toObject();
            cut.insert(u"hourly"_s, true);
            cut.insert(u"minMinutes"_s, least);
            services.replace(0, cut);
            st.insert(u"services"_s, services);
            m_s->f.state = st;
            m_s->f.sync();
            QVERIFY(place(u"p1"_s).services.first().hourly);
            // Makes sure the expected text itself contains the new minimum. Otherwise two texts
            // that both left it out would be equal and the check below would say nothing.
            QVERIFY(line().contains(durationText(least, false)));
            QCOMPARE(row()->accessibleText(), line());
        }
    }

    // A service row the keyboard reaches shows its focus ring; a master's tile shows it around the
    // ring of the chosen master, not on it.
    void serviceRowShowsItsFocus()
    {
        start(client, "{}");
        BookingScreen* w = open(u"p1"_s);
        QVERIFY(w);
        QApplication::setActiveWindow(m_s->nav.get());
        auto* row = w->findChild<booking_ui::MarkRow*>(u"service:cut"_s);
        QVERIFY(row && row->isVisible());
        // The picture without focus, to compare with later. A ring that is reported but not
        // painted leaves the pixels equal and fails the check.
        const QImage plain = row->grab().toImage();
        row->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(row->showsFocusRing());
        QVERIFY(row->grab().toImage() != plain);

        QVERIFY(tapIn(w, u"service:cut"_s));
        booking_ui::MasterTileView* any = nullptr;
        // The assignment is part of the polled condition, so the tile is searched again on each
        // try and the pointer is set once it is there and visible.
        QTRY_VERIFY((any = w->findChild<booking_ui::MasterTileView*>(u"master:any"_s)) && any->isVisible());
        QVERIFY(any->isSelected());
        const QImage chosen = any->grab().toImage();
        any->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(any->showsFocusRing());
        const QImage focused = any->grab().toImage();
        const qreal dpr = focused.devicePixelRatio();
        // The ring's rectangle is in logical units and the grabbed image in device pixels. At a
        // ratio of 2, a ring from 10 to 50 covers pixels 20 to 100. Rounding outwards counts a
        // partly covered edge pixel as inside.
        const QRect ring = QRectF(any->ringRect().topLeft() * dpr, any->ringRect().size() * dpr).toAlignedRect();
        int outside = 0;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x) {
                // Counts only the pixels beyond the selection ring's rectangle that changed with
                // the focus. A focus ring painted on top of the selection ring would change pixels
                // within it and add nothing here.
                if (!ring.contains(x, y) && focused.pixel(x, y) != chosen.pixel(x, y))
                    ++outside;
            }
        }
        // A threshold instead of zero, so that a few smoothed edge pixels do not pass for a ring.
        // The count is printed on failure.
        QVERIFY2(outside > 20, qPrintable(QString::number(outside)));
    }

    // A client may be late: the question offers a later free start that day, or books anyway.
    void lateArrivalQuestion()
    {
        start(client, "{}");
        const char* today = R"([{"date":"2025-03-05","slots":[
            {"startAt":"2025-03-05T04:30:00Z","available":true},
            {"startAt":"2025-03-05T04:45:00Z","available":true},
            {"startAt":"2025-03-05T05:00:00Z","available":true}]}])";
        m_s->f.answer("GET", "/salons/p1/slots", QByteArray("200 ") + today);
        m_s->f.answer("POST", "/bookings", R"(200 {"id":"b9"})");
        int asked = 0;
        // Stands in for the drive estimate: whatever the coordinates, 45 minutes, given in
        // seconds. The counter shows how often the wizard asks, as rendering again must not ask
        // again.
        setBookingTravelSource([&asked](double, double) -> QCoro::Task<std::optional<booking::DriveEstimate>> {
            ++asked;
            co_return booking::DriveEstimate{45 * 60, false};
        });
        BookingArgs args;
        args.preselected = place(u"p1"_s).services.first();
        BookingScreen* w = open(u"p1"_s, args);
        // The source is cleared as soon as the wizard is open, so what follows runs on what the
        // wizard took at opening and not on the shared hook.
        setBookingTravelSource({});
        QVERIFY(w);
        QTRY_VERIFY(tapIn(w, u"time:10:30"_s));
        QTRY_VERIFY(w->findChild<booking_ui::BottomBarView*>()->lateText()->isVisible());
        // The clock stands at 10:00, so a drive of 45 minutes ends at 10:45, after the 10:30
        // chosen. The text is up by then and one estimate was enough for it.
        QCOMPARE(asked, 1);
        // A store announcement renders the wizard and asks for no drive.
        m_s->f.sync();
        QCOMPARE(asked, 1);
        QVERIFY(tapIn(w, u"book"_s));
        QTRY_VERIFY(sheet());
        // 10:00 + 45 min + 5 min: 10:45 is too early, 11:00 is the first late enough.
        DSButton* alternative = sheetButton(sheet(), u"Pick 11:00"_s);
        QVERIFY(alternative);
        // Booking a time that may be missed is marked as the destructive choice, while the offered
        // time is a plain button.
        QVERIFY(sheetButton(sheet(), u"Book anyway"_s)->isDestructive());
        alternative->activate();
        QTRY_COMPARE(w->logic().state().time, std::optional<QDateTime>(QDateTime(QDate(2025, 3, 5), QTime(11, 0))));
        QTRY_VERIFY(store().isIdle());
        // Taking the later time only selects it. The client still has to press the button, so no
        // booking has gone out yet.
        QVERIFY(m_s->f.sent("POST", "/bookings").isEmpty());
    }

    // As the app wires it, the late-arrival check drives from the device's position through the
    // router; without a position nothing is asked.
    void lateTextFromThePositionAndTheRoute_data()
    {
        QTest::addColumn<bool>("position");
        QTest::addColumn<int>("driveSeconds"); // the router's answer
        QTest::addColumn<bool>("late");
        // From 10:00 a drive of 45 minutes ends at 10:45, past the start. The next row's 10
        // minutes end at 10:10, in time even with five minutes to spare. In the last row the long
        // drive is there to show that it is not used without a position.
        QTest::addRow("a 45-minute drive to 10:30") << true << 45 * 60 << true;
        QTest::addRow("a 10-minute drive to 10:30") << true << 10 * 60 << false;
        QTest::addRow("no position") << false << 45 * 60 << false;
    }

    void lateTextFromThePositionAndTheRoute()
    {
        QFETCH(bool, position);
        QFETCH(int, driveSeconds);
        QFETCH(bool, late);
        start(client, "{}");
        FakeGeolocator geo;
        if (position)
            geo.position = GeoPoint{42.8, 74.6};
        Platform::setGeolocator(&geo);
        // Changes one field of a copy and installs the copy, so the other map settings stay as
        // they are. It has to happen before the wizard opens and asks for the route.
        MapSettings settings = MapSettings::current();
        settings.routingBase = m_s->f.server.baseUrl();
        MapSettings::use(settings);
        // From the device to the place (which gives no point: the city's centre), longitude first.
        const QByteArray route = "/route/v1/driving/74.6,42.8;74.5698,42.8746";
        // Registered in all rows, also where no request is expected. A request made without a
        // position would then be answered and show up in the count at the end.
        m_s->f.server.on("GET", route).always(FakeReply::json(testutil::obj(
            QByteArray(R"({"code":"Ok","routes":[{"duration":)") + QByteArray::number(driveSeconds) +
            R"(,"distance":30000}]})")));
        const char* today = R"([{"date":"2025-03-05","slots":[
            {"startAt":"2025-03-05T04:30:00Z","available":true}]}])";
        m_s->f.answer("GET", "/salons/p1/slots", QByteArray("200 ") + today);
        // Called for what it registers on the way, the travel source among it. The collected
        // screens are not used here; the wizard is opened directly.
        ShellScreens screens;
        addClientScreens(screens);
        BookingArgs args;
        args.preselected = place(u"p1"_s).services.first();
        BookingScreen* w = open(u"p1"_s, args);
        QVERIFY(w);
        QTRY_VERIFY(tapIn(w, u"time:10:30"_s));
        DSText* lateText = w->findChild<booking_ui::BottomBarView*>()->lateText();
        // Each case waits for something else. A hidden text proves nothing until the estimate has
        // arrived, so with a position the request and the stored travel are awaited first; without
        // one there is only the idle store to wait for.
        if (late) {
            QTRY_VERIFY(lateText->isVisible());
            QCOMPARE(lateText->plain(), u"It is 10:00; the drive takes ~45 min — you may not make it by 10:30."_s);
        } else if (position) {
            QTRY_COMPARE(m_s->f.sent("GET", route).size(), 1);
            QTRY_VERIFY(w->logic().state().travel);
            QVERIFY(!lateText->isVisible());
        } else {
            QTRY_VERIFY(store().isIdle());
            QVERIFY(!lateText->isVisible());
        }
        // One route request where there is a position and none where there is not, however often
        // the wizard has rendered by now.
        QCOMPARE(m_s->f.sent("GET", route).size(), position ? 1 : 0);
    }

    // The master page: the report menu and the reviews' own menus only for a signed-in client
    // outside work mode; reviews as tiles.
    void masterPageMenuAndReviews_data()
    {
        // The menus need both a signed-in account and one that is not in work mode. Each of the
        // two later rows takes away one of these conditions.
        QTest::addColumn<QByteArray>("user"); // empty: signed out
        QTest::addColumn<bool>("menus");
        QTest::addRow("signed-in client") << QByteArray(client) << true;
        QTest::addRow("work mode") << QByteArray(director) << false;
        QTest::addRow("signed out") << QByteArray() << false;
    }

    // Builds the frame itself, since the reviews have to be in the state before it is loaded and
    // one of the rows does not sign in at all.
    void masterPageMenuAndReviews()
    {
        QFETCH(QByteArray, user);
        QFETCH(bool, menus);
        m_s = std::make_unique<ScreenFrame>();
        QJsonObject st = obj(state);
        // r1 is about w1 and r2 about w2, so the page of w1 may show only the first. The markup in
        // the client's name is there to see whether it is shown as text.
        st.insert(u"ratings"_s, testutil::json(R"([
            {"id":"r1","providerId":"p1","workerId":"w1","clientName":"<b>Жанна</b>","stars":4,
             "comment":"Спасибо","createdAt":"2025-03-01T10:00:00Z"},
            {"id":"r2","providerId":"p1","workerId":"w2","clientName":"Иван","stars":5,
             "createdAt":"2025-03-02T10:00:00Z"}])"));
        m_s->f.state = st;
        QVERIFY(m_s->load());
        // Signed out there is no sign-in to bring the data in, so the sync is called directly.
        // Otherwise the same document serves as the account and as the access answer, which puts
        // the director in work mode.
        if (user.isEmpty())
            m_s->f.sync();
        else {
            m_s->f.me = obj(user);
            m_s->f.signIn(user.constData());
        }
        m_home = m_s->show(new Home);
        const QList<Worker> workers = store().workers();
        // Found by id and checked before it is dereferenced, so the test does not rest on the
        // order in which the store keeps the workers.
        const auto anna = std::find_if(workers.cbegin(), workers.cend(), [](const Worker& w) { return w.id == u"w1"; });
        QVERIFY(anna != workers.cend());
        MasterScreen* page = pushMasterScreen(store(), m_home, *anna, place(u"p1"_s));
        QVERIFY(page);
        QCOMPARE(page->menu() != nullptr, menus);
        if (menus) {
            // The menu reports the worker by id and has nothing to block: the optional block
            // target, provider and colour are unset and the list of services is empty.
            const SafetyMenuSettings menu = page->menu()->settings();
            QCOMPARE(menu.reportTarget.type, u"worker"_s);
            QCOMPARE(menu.reportTarget.id, u"w1"_s);
            QVERIFY(!menu.blockTarget);
            QVERIFY(!menu.providerId);
            QVERIFY(menu.services.isEmpty());
            QVERIFY(!menu.iconColor);
        }
        const QList<ReviewTile*> tiles = page->findChildren<ReviewTile*>();
        QCOMPARE(tiles.size(), 1);
        QCOMPARE(tiles.first()->reviewId(), u"r1"_s);
        QCOMPARE(tiles.first()->menu() != nullptr, menus);
        // The label has to show the tags as typed characters. The name comes from another user,
        // and a label left to detect rich text would render them, so the plain format is checked
        // too.
        QCOMPARE(tiles.first()->nameLabel()->plain(), u"<b>Жанна</b>"_s);
        QCOMPARE(tiles.first()->nameLabel()->textFormat(), Qt::PlainText);
    }

    // Store changes never rebuild the text fields: focus and cursor survive a sync.
    void fieldsSurviveStoreChanges()
    {
        start(director, R"({"salonRole":"director","providerId":"p1"})");
        BookingArgs args;
        args.bySalon = true;
        BookingScreen* w = open(u"p1"_s, args);
        QVERIFY(w);
        m_s->type(u"clientName"_s, u"Алина"_s);
        QLineEdit* edit = m_s->field(u"clientName"_s)->lineEdit();
        // The cursor is put inside the word, because QLineEdit::setText() moves it to the end.
        // Writing even the same text again would move it from 2 to 5 and be noticed.
        edit->setCursorPosition(2);
        m_s->f.sync();
        // The same pointer as before the sync means the same widget. The logic must also still
        // hold the typed name, so the field and the state have not drifted apart.
        QCOMPARE(m_s->field(u"clientName"_s)->lineEdit(), edit);
        QCOMPARE(edit->text(), u"Алина"_s);
        QCOMPARE(edit->cursorPosition(), 2);
        QCOMPARE(w->logic().state().name, u"Алина"_s);
    }
};

// Generates a main() with a QApplication, which the widgets need, and runs the class above. As a
// class with Q_OBJECT is declared in a source file and not in a header, the moc output is included
// after it.
QTEST_MAIN(TestBookingScreen)
#include "test_booking_screen.moc"

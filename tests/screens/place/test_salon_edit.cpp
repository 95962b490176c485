/*
 * Drives the place editor and its map picker through a navigation frame against two fake HTTP
 * servers, one for the app's own API and one for the geocoder, and checks both what the pages show
 * and what goes over the wire. Each test that opens a page builds its own Frame, calls start()
 * first, opens the editor or the picker above a bare home page, and then works through the object
 * names of the fields and buttons. The look-up delays run on the fixture's fake clock, so a test
 * has to advance it by hand, while replies still arrive in real time and are awaited with the QTRY
 * macros. Most tests end by waiting for the store to fall idle, so that no request is still under
 * way when the Frame is torn down.
 */
#include "screens/place/location_picker.h"
#include "screens/place/place_openers.h"
#include "screens/place/salon_edit_screen.h"

#include "kit/ds_text.h"
#include "kit/overlays/toast.h"
#include "kit/layout/ds_layout.h"
#include "kit/map/place_map.h"
#include "kit/map/tile_map_view.h"
#include "kit/pictures/photo_picking.h"
#include "screens/client/salon_screen.h"
#include "screens/screen_fixture.h"
#include "ui/shell/ulvo_app.h"
#include "support/fake_platform.h"
#include "support/ui_test_util.h"
#include "ui/platform/platform.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>
#include <QtGui/QAccessible>
#include <QtWidgets/QAbstractScrollArea>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::obj;

namespace {

// (The texts below write "/" in links as JSON's "\/": the meta-object compiler reads "//" in a
// raw string as a comment.)
// A place of a network of two, with every page field set.
const char* const placeState = R"({
  "services": [{"id": "cut", "title": "Стрижка", "price": 1000}],
  "providers": [
    {"id": "p1", "name": "Студия «Лак»", "category": "Маникюр", "description": "Уютно", "city": "Бишкек",
     "district": "Центр", "address": "ул. Киевская, 95", "phone": "+996 555 000 100",
     "latitude": 42.87, "longitude": 74.6, "networkId": "n1", "logo": "/uploads/logo.jpg",
     "photos": ["/uploads/a.jpg", "/uploads/b.jpg"],
     "socials": {"whatsapp": "https:\/\/wa.me/996700123456", "instagram": "https:\/\/instagram.com/lak", "telegram": "@lak"}},
    {"id": "p2", "name": "Студия «Лак», юг", "networkId": "n1"}
  ]
})";

// The geocoder's answer to an address. The coordinates are strings, and they differ from the
// place's own 42.87 and 74.6, so a test can tell a looked-up point from the stored one.
const char* const found = R"([{"lat": "42.8800000", "lon": "74.6100000"}])";
// The geocoder's answer to a point, in its long official wording. The pages shorten it: the city
// loses "город", "улица Ленина" with house 5 becomes "ул. Ленина, 5", and the district comes back
// as "Ленинский".
const char* const lenina = R"({"address": {"road": "улица Ленина", "house_number": "5", "city": "город Бишкек",
                                            "city_district": "Ленинский район"}})";

// What the home page of the frame needs to be.
class Home : public QWidget {
public:
    void refresh() {}
};

// A drag that comes to rest before the button is let go, so the map does not fling on.
void drag(QWidget* map, QPoint from, QPoint to)
{
    QTest::mousePress(map, Qt::LeftButton, {}, from);
    // Stopping halfway gives the map two moves instead of one jump: from (100, 100) to (140, 130)
    // it passes (120, 115).
    QTest::mouseMove(map, (from + to) / 2);
    QTest::mouseMove(map, to);
    // The map measures the drag's speed on its own clock.
    QTest::qWait(120);
    // Let go exactly where the last move ended, so the release itself adds no distance.
    QTest::mouseRelease(map, Qt::LeftButton, {}, to);
}

// A body that is not a JSON object gives an empty object, so a bad request shows up as a failed
// comparison and not as a crash.
QJsonObject bodyOf(const RecordedRequest& r) { return QJsonDocument::fromJson(r.body).object(); }

// Everything one test needs. The geocoder is declared before the screens because members are
// destroyed in reverse order: the pages go first, while the server they may still be calling is
// alive.
struct Frame {
    FakeServer geo;
    ScreenFrame s;
    Home* home = nullptr;

    // Brings both servers up and signs the user in; false means nothing after it can be relied on,
    // so callers wrap it in QVERIFY. A null me keeps the fixture's own user, who has the page
    // right.
    bool start(const char* me = nullptr)
    {
        if (!geo.start())
            return false;
        // Standing answers for both directions, address to point and point to address. A test that
        // needs another answer registers the same route again later.
        geo.on("GET", "/search").always(FakeReply::json(testutil::json(found)));
        geo.on("GET", "/reverse").always(FakeReply::json(testutil::json(lenina)));
        // The geocoder's base address is written to the preferences while the fixture loads, which
        // is why geo has to be started by now: its address is not known earlier.
        if (!s.load([this](MemoryPrefs& p, FakeSecureStore&) { p.setText(Keys::geocoderBase, geo.baseUrl()); }))
            return false;
        // Set before signing in. A later change to the state has to be followed by sync() to reach
        // the store, as savesOnlyToThePlaceItWasOpenedWith() does.
        s.f.state = obj(placeState);
        if (me)
            s.f.me = obj(me);
        // Saving to p1 succeeds unless a test says otherwise; a test that saves elsewhere, or
        // wants a failure, registers its own answer.
        s.f.answer("PATCH", "/salons/p1", "204");
        s.f.signIn();
        home = s.show(new Home);
        return true;
    }

    SalonEditScreen* open(const QString& placeId = u"p1"_s)
    {
        // Goes through the app's own opener instead of constructing the screen, so the opener is
        // covered too. The cast gives null if something other than the editor ended up on top.
        pushSalonEditScreen(home, *s.f.store, placeId);
        return qobject_cast<SalonEditScreen*>(s.nav->top());
    }

    // Address to point, asked by the editor when it saves.
    QList<RecordedRequest> searches() const { return geo.requestsTo("GET", "/search"); }
    // Point to address, asked by the picker when its map comes to rest.
    QList<RecordedRequest> lookUps() const { return geo.requestsTo("GET", "/reverse"); }
    // Saves go to the app's server, not to the geocoder, and are listed by path, so a test can
    // also show that another place got none.
    QList<RecordedRequest> saves(const QByteArray& place = "/salons/p1") const { return s.f.sent("PATCH", place); }

    // The picker pushed above the home page, shown.
    SalonLocationPicker* pushPicker()
    {
        auto* picker = new SalonLocationPicker(*s.f.store, GeoPoint{42.87, 74.6});
        // The map becomes visible some time after the push, and a drag needs it on screen. The
        // outcome of the wait is dropped, so a timeout is not reported here.
        s.nav->push(picker);
        (void)QTest::qWaitFor([picker] { return picker->map()->isVisible(); });
        return picker;
    }

    // "lat,lon" of the i-th look-up.
    QString asked(int i) const { return lookUps().at(i).queryValue(u"lat"_s) + u',' + lookUps().at(i).queryValue(u"lon"_s); }

    // Collects the text of each toast found under the navigator, so comparing with a list of one
    // also proves that no second toast appeared.
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : s.nav->findChildren<ToastBar*>())
            out << t->message();
        return out;
    }

    // Empty both while the error label does not exist and while it is hidden, so a test can poll
    // this until the text appears. Visibility is taken relative to the navigator and does not
    // depend on the window itself being shown.
    QString errorShown() const
    {
        auto* error = s.find<DSInlineError>(u"saveError"_s);
        return error && error->isVisibleTo(s.nav.get()) ? error->text() : QString();
    }
};

using Edit = std::function<void(Frame&)>;

} // namespace

// Lets a std::function travel through the test data table, which stores its cells as QVariant. The
// macro specializes a Qt template and therefore has to stand outside any namespace.
Q_DECLARE_METATYPE(Edit)

class TestSalonEdit : public QObject {
    Q_OBJECT

    RecordingHaptics m_haptics;

private Q_SLOTS:
    // The kit is set up once for the whole run with the haptics recorder, which is a member so
    // that it lives as long as the tests do.
    void initTestCase() { setUpKit(&m_haptics); }
    // Qt Test calls this before each test function and again before each data row, so nothing
    // recorded by one row is seen by the next.
    void init() { resetKit(m_haptics); }

    void theFormStartsFromThePlace()
    {
        Frame f;
        QVERIFY(f.start());
        SalonEditScreen* editor = f.open();
        QVERIFY(editor);
        QCOMPARE(editor->objectName(), u"SalonEditScreen"_s);
        QCOMPARE(f.s.field(u"salonName"_s)->text(), u"Студия «Лак»"_s);
        QCOMPARE(f.s.field(u"salonAbout"_s)->text(), u"Уютно"_s);
        // Links are turned into the short form a person would type: wa.me/996700123456 becomes
        // +996700123456 and instagram.com/lak becomes @lak. The Telegram name is stored short
        // already and stays as it is.
        QCOMPARE(f.s.field(u"salonWhatsapp"_s)->text(), u"+996700123456"_s);
        QCOMPARE(f.s.field(u"salonInstagram"_s)->text(), u"@lak"_s);
        QCOMPARE(f.s.field(u"salonTelegram"_s)->text(), u"@lak"_s);
        // The label depends on whether there is a logo: "Заменить" with one, "Загрузить" without,
        // as theLogoIsPickedSmall() shows.
        QCOMPARE(f.s.button(u"uploadLogo"_s)->label(), u"Заменить"_s);
        QVERIFY(editor->map());
        // The map in the form is a still preview; the point is moved in the picker, or by an
        // address look-up on saving.
        QVERIFY(!editor->map()->isInteractive());
        QCOMPARE(editor->map()->height(), SalonEditScreen::mapHeight);
        // A store change does not refill what the user typed.
        f.s.type(u"salonName"_s, u"Новое"_s);
        f.s.f.sync();
        // Called by hand on top of the sync, so the typed name has to survive a direct refresh as
        // well.
        editor->refresh();
        QCOMPARE(f.s.field(u"salonName"_s)->text(), u"Новое"_s);
    }

    // The owner's preview of the place page offers Edit, which opens this editor for that place,
    // to those with the page right only.
    void theOwnersPageOpensTheEditor_data()
    {
        QTest::addColumn<QByteArray>("me");
        QTest::addColumn<bool>("offered");
        // An empty me becomes a null pointer for start(), which leaves the fixture's default user
        // in place.
        QTest::addRow("the director") << QByteArray() << true;
        QTest::addRow("without the page right")
            << QByteArray(R"({"salonRole":"admin","providerId":"p1","permissions":{"page":false}})") << false;
    }

    void theOwnersPageOpensTheEditor()
    {
        QFETCH(QByteArray, me);
        QFETCH(bool, offered);
        Frame f;
        QVERIFY(f.start(me.isEmpty() ? nullptr : me.constData()));
        ShellScreens screens;
        addPlaceScreens(screens);
        QVERIFY(screens.clients && screens.reports);
        pushSalonScreen(*f.s.f.store, f.home, *f.s.f.store->salonById(u"p1"_s), true);
        QTRY_VERIFY(f.s.nav->depth() == 1);
        auto* edit = f.s.find<DSButton>(u"edit"_s);
        QVERIFY(edit);
        // The button exists for both users and only its visibility differs, so it is looked up
        // first and then compared with what the row expects.
        QCOMPARE(edit->isVisibleTo(f.s.nav.get()), offered);
        if (!offered)
            return;
        edit->activate();
        auto* editor = qobject_cast<SalonEditScreen*>(f.s.nav->top());
        QVERIFY(editor);
        QCOMPARE(editor->placeId(), u"p1"_s);
    }

    // Each row gives an edit to make, the exact text the geocoder should be asked (empty for no
    // look-up at all), and the top-level keys in which the sent body differs from that of an
    // untouched form.
    void saveSendsTheForm_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("changed");
        // Names and links are trimmed at both ends. The row lists all three socials because its
        // value replaces the whole "socials" object in the expected body, not single entries in
        // it.
        QTest::addRow("a name and socials: no look-up") << Edit([](Frame& f) {
            f.s.type(u"salonName"_s, u"  Лак  "_s);
            f.s.type(u"salonTelegram"_s, u"https://t.me/lak2 "_s);
        }) << QString() << QByteArray(R"({"name": "Лак", "socials": {"instagram": "@lak", "telegram": "https:\/\/t.me/lak2",
                                "whatsapp": "+996700123456"}})");
        // The query is the city, a comma and the trimmed street. The signs +, &, % and # have a
        // meaning of their own in a URL, so the text arrives unchanged only if it was encoded
        // properly. The answer "42.8800000" is then sent as the number 42.88.
        QTest::addRow("a typed street: its point is sent, unchanged text asked")
            << Edit([](Frame& f) { f.s.type(u"salonAddress"_s, u" Чуй 1+2 & 50% #3 "_s); })
            << u"Бишкек, Чуй 1+2 & 50% #3"_s
            << QByteArray("{\"address\": \"Чуй 1+2 & 50% #3\", \"latitude\": 42.88, \"longitude\": 74.61}");
        // The city changed too, but without a street there is nothing precise to look up, so the
        // body still carries 42.87 and 74.6.
        QTest::addRow("a cleared street: no look-up, the point kept")
            << Edit([](Frame& f) {
                   f.s.type(u"salonCity"_s, u"Ош"_s);
                   f.s.type(u"salonAddress"_s, QString());
               })
            << QString() << QByteArray(R"({"city": "Ош", "address": ""})");
        // The standing answer is replaced by an empty list before the save. The question is still
        // asked, but finding nothing neither blocks the save nor clears the old point.
        QTest::addRow("the service knows no such address: the point kept")
            << Edit([](Frame& f) {
                   f.geo.on("GET", "/search").always(FakeReply::json(testutil::json("[]")));
                   f.s.type(u"salonCity"_s, u"Ош"_s);
               })
            << u"Ош, ул. Киевская, 95"_s << QByteArray(R"({"city": "Ош"})");
        // The key has to be present with a null value; leaving it out would not match the expected
        // body.
        QTest::addRow("a removed logo is null") << Edit([](Frame& f) { f.s.tap(u"removeLogo"_s); }) << QString()
                                               << QByteArray(R"({"logo": null})");
    }

    void saveSendsTheForm()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, query);
        QFETCH(QByteArray, changed);
        Frame f;
        QVERIFY(f.start());
        SalonEditScreen* editor = f.open();
        QVERIFY(editor);
        edit(f);
        QVERIFY(f.s.tap(u"saveSalon"_s));
        QTRY_COMPARE(f.saves().size(), 1);
        // A save sends the whole form and not just the changes, so this is the body of an
        // untouched one. The socials are in the form's short spelling, not the links they were
        // loaded from.
        QJsonObject expected = QJsonDocument::fromJson(R"({
            "name": "Студия «Лак»", "category": "Маникюр", "description": "Уютно", "city": "Бишкек",
            "district": "Центр", "address": "ул. Киевская, 95", "phone": "+996 555 000 100",
            "socials": {"instagram": "@lak", "telegram": "@lak", "whatsapp": "+996700123456"},
            "latitude": 42.87, "longitude": 74.6, "logo": "/uploads/logo.jpg",
            "photos": ["/uploads/a.jpg", "/uploads/b.jpg"]})").object();
        const QJsonObject changes = QJsonDocument::fromJson(changed).object();
        // Inserting under an existing key replaces its value, so a row needs to name just the keys
        // it changes.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            expected.insert(it.key(), it.value());
        QCOMPARE(bodyOf(f.saves().first()), expected);
        if (query.isEmpty()) {
            QVERIFY(f.searches().isEmpty());
        } else {
            QCOMPARE(f.searches().size(), 1);
            QCOMPARE(f.searches().first().queryValue(u"q"_s), query);
            // The geocoder is an outside service and must not receive the user's session.
            QVERIFY(!f.searches().first().hasHeader("authorization"));
        }
        // Saved: the page closes itself.
        QTRY_COMPARE(f.s.nav->depth(), 0);
        QTRY_VERIFY(f.s.f.store->isIdle());
    }

    // Three ways for a save to go wrong: a refusal with a JSON error, a dropped connection, and a
    // server error whose body is a web page. The user sees the same sentence for each, and the
    // form stays open.
    void aFailedSaveKeepsTheForm_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addRow("refused") << QByteArray(R"(403 {"error":"forbidden"})");
        QTest::addRow("no connection") << QByteArray("drop");
        QTest::addRow("an error page") << QByteArray("html 500");
    }

    void aFailedSaveKeepsTheForm()
    {
        QFETCH(QByteArray, reply);
        Frame f;
        QVERIFY(f.start());
        // Takes the place of the success that start() registered for this route.
        f.s.f.answer("PATCH", "/salons/p1", reply);
        SalonEditScreen* editor = f.open();
        f.s.type(u"salonAddress"_s, u"ул. Ленина, 5"_s);
        QVERIFY(f.s.tap(u"saveSalon"_s));
        QTRY_COMPARE(f.errorShown(), u"Не удалось сохранить. Попробуйте ещё раз."_s);
        QTRY_VERIFY(f.s.f.store->isIdle());
        QCOMPARE(f.s.nav->top(), editor);
        QCOMPARE(f.s.field(u"salonAddress"_s)->text(), u"ул. Ленина, 5"_s);
        // The button has to leave its loading state after a failure, or the user could not try
        // again.
        QVERIFY(f.s.button(u"saveSalon"_s)->isInteractive());
        // The looked-up point went out but is not shown: the map stays where it was.
        QCOMPARE(bodyOf(f.saves().first()).value("latitude"_L1).toDouble(), 42.88);
        QCOMPARE(editor->map()->latitude(), 42.87);
        // The next try looks the address up again (the geocoder answers it from the answers it keeps,
        // without asking the service twice), and a success clears the error.
        f.s.f.answer("PATCH", "/salons/p1", "204");
        f.s.f.clock.advance(1000);
        QVERIFY(f.s.tap(u"saveSalon"_s));
        QTRY_COMPARE(f.s.nav->depth(), 0);
        // Still one request after two saves, although the second save sends the looked-up point as
        // well.
        QCOMPARE(f.searches().size(), 1);
        QCOMPARE(bodyOf(f.saves().last()).value("latitude"_L1).toDouble(), 42.88);
        QTRY_VERIFY(f.s.f.store->isIdle());
    }

    // The editor writes to the place it was opened with, whatever branch is chosen later, and only
    // while that place is still the user's.
    void savesOnlyToThePlaceItWasOpenedWith()
    {
        Frame f;
        QVERIFY(f.start());
        // p2 gets an answer of its own, so a save sent there by mistake would be an ordinary
        // recorded request, which the check below would find.
        f.s.f.answer("PATCH", "/salons/p2", "204");
        f.open();
        // The store's current branch becomes p2 while the editor for p1 is open. The save has to
        // follow the id given at opening and not the store's present choice.
        f.s.f.store->switchBranch(*f.s.f.store->salonById(u"p2"_s));
        QCOMPARE(f.s.f.store->ownSalon()->id, u"p2"_s);
        QVERIFY(f.s.tap(u"saveSalon"_s));
        QTRY_COMPARE(f.saves().size(), 1);
        QVERIFY(f.saves("/salons/p2").isEmpty());
        QTRY_COMPARE(f.s.nav->depth(), 0);
        QTRY_VERIFY(f.s.f.store->isIdle());

        // The branch left the network meanwhile: refused with the screen's own error, nothing sent.
        f.open(u"p2"_s);
        // JSON values are copied on reading, so the change is carried back level by level: the
        // place into the array, the array into the state, the state into the fixture. Skipping one
        // of these steps would leave the server's data as it was.
        QJsonObject state = f.s.f.state;
        QJsonArray places = state.value("providers"_L1).toArray();
        QJsonObject gone = places.at(1).toObject();
        gone.insert(u"closedAt"_s, u"2025-03-01T00:00:00Z"_s);
        places.replace(1, gone);
        state.insert(u"providers"_s, places);
        f.s.f.state = state;
        f.s.f.sync();
        QVERIFY(f.s.tap(u"saveSalon"_s));
        QTRY_COMPARE(f.errorShown(), u"Не удалось сохранить. Попробуйте ещё раз."_s);
        QVERIFY(f.saves("/salons/p2").isEmpty());
    }

    // Opens the editor directly, past the Edit button that is hidden from this user. The right is
    // therefore checked again on saving, and before the look-up: the new city would otherwise
    // cause a search, and none is made.
    void savingNeedsThePageRight()
    {
        Frame f;
        QVERIFY(f.start(R"({"salonRole":"admin","providerId":"p1","permissions":{"page":false}})"));
        QVERIFY(!f.s.f.store->can(u"page"_s));
        f.open();
        f.s.type(u"salonCity"_s, u"Ош"_s);
        QVERIFY(f.s.tap(u"saveSalon"_s));
        QTRY_COMPARE(f.errorShown(), u"Не удалось сохранить. Попробуйте ещё раз."_s);
        QVERIFY(f.saves().isEmpty());
        QVERIFY(f.searches().isEmpty());
    }

    void aSecondTapWhileSavingSendsOnce()
    {
        Frame f;
        QVERIFY(f.start());
        // A held reply keeps the save under way until releaseHeld(), which gives the test time for
        // the second tap.
        f.s.f.server.on("PATCH", "/salons/p1").always(FakeReply::empty(204).held());
        f.open();
        QVERIFY(f.s.tap(u"saveSalon"_s));
        QTRY_COMPARE(f.s.f.server.heldCount(), 1);
        QVERIFY(f.s.button(u"saveSalon"_s)->isLoading());
        // The tap reports false because the loading button does not take it.
        QVERIFY(!f.s.tap(u"saveSalon"_s));
        f.s.f.server.releaseHeld();
        QTRY_COMPARE(f.s.nav->depth(), 0);
        QCOMPARE(f.saves().size(), 1);
        QTRY_VERIFY(f.s.f.store->isIdle());
    }

    void aReplyAfterTheEditorIsGoneIsDropped()
    {
        Frame f;
        QVERIFY(f.start());
        f.s.f.server.on("PATCH", "/salons/p1").always(FakeReply::empty(204).held());
        // A QPointer turns null when the editor is destroyed. Waiting for that before releasing
        // the reply makes sure the answer really arrives after the screen is gone.
        QPointer<SalonEditScreen> editor = f.open();
        QVERIFY(f.s.tap(u"saveSalon"_s));
        QTRY_COMPARE(f.s.f.server.heldCount(), 1);
        f.s.nav->popToHome();
        QTRY_VERIFY(!editor);
        f.s.f.server.releaseHeld();
        QTRY_VERIFY(f.s.f.store->isIdle());
        // The late success must not close anything either: the editor was already popped, and the
        // home page stays on top.
        QCOMPARE(f.s.nav->depth(), 0);
    }

    void theLogoIsPickedSmall()
    {
        FakePhotoPicker picker;
        // The picker is installed globally but lives on this function's stack, so it is
        // uninstalled again at the end. It is declared before the Frame and so outlives the
        // screens that use it.
        photo::setPicker(&picker);
        // Wider than the limit in a 3:2 shape, so the result shows both the scaling and the kept
        // proportions.
        QImage red(900, 600, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        picker.next = {PickedFile{u"logo.png"_s, png}};
        Frame f;
        QVERIFY(f.start());
        f.open();
        QVERIFY(f.s.tap(u"removeLogo"_s));
        QTRY_COMPARE(f.s.button(u"uploadLogo"_s)->label(), u"Загрузить"_s);
        QVERIFY(!f.s.find<DSButton>(u"removeLogo"_s)->isVisibleTo(f.s.nav.get()));
        QVERIFY(f.s.tap(u"uploadLogo"_s));
        QTRY_COMPARE(f.s.button(u"uploadLogo"_s)->label(), u"Заменить"_s);
        QCOMPARE(picker.calls.size(), 1);
        QCOMPARE(picker.calls.first().limit, 1);
        // The longest side may be 512, which for 900 by 600 gives 600 * 512 / 900 = 341.3, hence
        // the 512 by 341 below.
        QCOMPARE(picker.calls.first().maxSide, 512.0);
        QVERIFY(f.s.tap(u"saveSalon"_s));
        QTRY_COMPARE(f.saves().size(), 1);
        const QString logo = bodyOf(f.saves().first()).value("logo"_L1).toString();
        // A new logo travels inside the body as a data prefix and base64, unlike an unchanged one,
        // which is sent back as its upload path. Cutting the prefix off and decoding the rest
        // gives the picture that was really sent.
        QVERIFY(logo.startsWith(photo::dataPrefix));
        const QImage sent = QImage::fromData(QByteArray::fromBase64(logo.mid(photo::dataPrefix.size()).toLatin1()));
        QCOMPARE(sent.size(), QSize(512, 341));
        photo::setPicker(nullptr);
        QTRY_VERIFY(f.s.f.store->isIdle());
    }

    // "Set on the map": the picker's point and the parts of its address it found; a point set there
    // is what every later save sends.
    void thePickedPlaceFillsTheForm()
    {
        Frame f;
        QVERIFY(f.start());
        SalonEditScreen* editor = f.open();
        // Kept for comparing addresses only. The form makes another map for a new point, so this
        // pointer must not be used to reach the old one afterwards.
        PlaceMap* before = editor->map();
        QVERIFY(f.s.tap(u"setOnMap"_s));
        auto* picker = qobject_cast<SalonLocationPicker*>(f.s.nav->top());
        QVERIFY(picker);
        QCOMPARE(picker->point(), (GeoPoint{42.87, 74.6}));
        // Still in time although the picker is already open: its first look-up waits on the fake
        // clock, which has not moved yet.
        f.geo.on("GET", "/reverse").always(FakeReply::json(testutil::json(
            R"({"address": {"road": "проспект Чуй", "house_number": "120", "city": "Бишкек"}})")));
        QTRY_VERIFY(picker->map()->isVisible());
        drag(picker->map(), {100, 100}, {140, 130});
        const GeoPoint picked = picker->point();
        // The drag started the delay anew, so advancing by exactly that delay makes the look-up
        // due.
        f.s.f.clock.advance(SalonLocationPicker::lookUpDelayMs);
        QTRY_COMPARE(picker->addressLine(), u"Бишкек, пр. Чуй, 120"_s);
        QVERIFY(f.s.tap(u"pickerDone"_s));
        // The picker's line includes the city, but the form has a field for it, so just the street
        // and house go here; "проспект Чуй" is shortened to "пр. Чуй".
        QTRY_COMPARE(f.s.field(u"salonAddress"_s)->text(), u"пр. Чуй, 120"_s);
        QCOMPARE(f.s.nav->top(), editor);
        QCOMPARE(f.s.field(u"salonCity"_s)->text(), u"Бишкек"_s);
        // No district came back: the field keeps its own.
        QCOMPARE(f.s.field(u"salonDistrict"_s)->text(), u"Центр"_s);
        // A new map for the new point.
        QVERIFY(editor->map() != before);
        QCOMPARE(editor->map()->latitude(), picked.latitude);
        QCOMPARE(editor->map()->longitude(), picked.longitude);

        // Typed over afterwards, the address is still not looked up.
        f.s.type(u"salonAddress"_s, u"ул. Токтогула, 1"_s);
        QVERIFY(f.s.tap(u"saveSalon"_s));
        QTRY_COMPARE(f.saves().size(), 1);
        // A point chosen on the map outranks the address text. Without that rule this save would
        // search for the new street and overwrite the chosen point with 42.88.
        QVERIFY(f.searches().isEmpty());
        QCOMPARE(bodyOf(f.saves().first()).value("latitude"_L1).toDouble(), picked.latitude);
        QTRY_VERIFY(f.s.f.store->isIdle());
    }

    void backFromThePickerChangesNothing()
    {
        Frame f;
        QVERIFY(f.start());
        SalonEditScreen* editor = f.open();
        QVERIFY(f.s.tap(u"setOnMap"_s));
        auto* picker = qobject_cast<SalonLocationPicker*>(f.s.nav->top());
        QVERIFY(picker);
        // The user moved the map, then went back.
        QTRY_VERIFY(picker->map()->isVisible());
        drag(picker->map(), {100, 100}, {160, 140});
        // Makes sure the drag really moved the point; otherwise the unchanged form below would
        // prove nothing.
        QVERIFY(picker->point() != (GeoPoint{42.87, 74.6}));
        QVERIFY(f.s.nav->maybePop());
        QTRY_COMPARE(f.s.nav->top(), editor);
        QCOMPARE(f.s.field(u"salonCity"_s)->text(), u"Бишкек"_s);
        QCOMPARE(editor->form().point, (GeoPoint{42.87, 74.6}));
        // Had this been set by going back, later saves would stop looking up a changed address.
        QVERIFY(!editor->form().pointSetByHand);
        // The picker's owed look-up died with it.
        f.s.f.clock.advance(2000);
        QTRY_VERIFY(f.s.f.store->isIdle());
        QVERIFY(f.lookUps().isEmpty());
    }

    // Every control of the editor and of the picker is a Tab stop with a name for screen readers.
    void theKeyboardReachesEveryControl_data()
    {
        QTest::addColumn<bool>("picker");
        QTest::addRow("editor") << false;
        QTest::addRow("picker") << true;
    }

    void theKeyboardReachesEveryControl()
    {
        QFETCH(bool, picker);
        Frame f;
        QVERIFY(f.start());
        QWidget* page = picker ? static_cast<QWidget*>(f.pushPicker()) : f.open();
        QTRY_VERIFY(!f.s.nav->isAnimating());
        QList<QWidget*> targets;
        // Gathers what a keyboard user should reach: visible, enabled widgets that accept focus.
        // Scroll areas are left out because they are containers and not controls.
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (w->isVisibleTo(page) && w->focusPolicy() != Qt::NoFocus && w->isEnabled()
                && !qobject_cast<QAbstractScrollArea*>(w))
                targets << w;
        }
        // Guards against an empty or shrunken list, with which the loops below would pass without
        // checking much.
        QVERIFY(targets.size() >= (picker ? 3 : 16));
        // Without an active window there may be no focus widget to send the Tab key to.
        QApplication::setActiveWindow(f.s.nav.get());
        page->setFocus();
        QList<QWidget*> stops;
        // Three times as many presses as targets, 48 for 16, leaves room for stops that are not in
        // the list and for starting in the middle of the chain. The name is checked at each stop,
        // listed or not.
        for (int i = 0; i < 3 * int(targets.size()); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* stop = QApplication::focusWidget();
            QVERIFY(stop);
            QVERIFY2(!QAccessible::queryAccessibleInterface(stop)->text(QAccessible::Name).isEmpty(),
                     stop->metaObject()->className());
            stops << stop;
        }
        for (QWidget* target : std::as_const(targets))
            QVERIFY2(stops.contains(target), qPrintable(target->objectName()));
        QTRY_VERIFY(f.s.f.store->isIdle());
    }

    // ---- the location picker ----

    // Opening, a drag and "My location" each ask 600 ms after the map came to rest, never two
    // requests within a second, and the address shown is the answer for the point under the pin.
    void lookUpsFollowTheMap()
    {
        Frame f;
        QVERIFY(f.start());
        FakeGeolocator device;
        device.position = GeoPoint{42.85, 74.55};
        // Installed globally with a pointer to a local, so it has to be taken out again before
        // this function ends.
        Platform::setGeolocator(&device);
        SalonLocationPicker* picker = f.pushPicker();
        QCOMPARE(picker->addressLine(), u"Определяем адрес…"_s);
        // One millisecond short of the delay, so nothing may be sent yet.
        f.s.f.clock.advance(SalonLocationPicker::lookUpDelayMs - 1);
        // A real wait, since proving that no request was made means giving a wrong one time to
        // arrive.
        QTest::qWait(50);
        QVERIFY(f.lookUps().isEmpty());
        f.s.f.clock.advance(1); // t = 600
        QTRY_COMPARE(f.lookUps().size(), 1);
        QCOMPARE(f.asked(0), u"42.870000,74.600000"_s);
        QTRY_COMPARE(picker->addressLine(), u"Бишкек, ул. Ленина, 5"_s);

        // Two drags 300 ms apart: one request, for where the second one ended.
        drag(picker->map(), {100, 100}, {150, 120});
        QCOMPARE(picker->addressLine(), u"Определяем адрес…"_s);
        // The first drag ended at t = 600 and its look-up would be due at 1200. The second drag at
        // t = 900 replaces it with one due at 1500.
        f.s.f.clock.advance(300);
        drag(picker->map(), {150, 120}, {120, 200});
        const GeoPoint moved = picker->point();
        f.s.f.clock.advance(SalonLocationPicker::lookUpDelayMs); // t = 1500: due, but within a second of the first
        QTest::qWait(50);
        QCOMPARE(f.lookUps().size(), 1);
        f.s.f.clock.advance(100); // t = 1600
        QTRY_COMPARE(f.lookUps().size(), 2);
        QCOMPARE(f.asked(1), QString::number(moved.latitude, 'f', 6) + u',' + QString::number(moved.longitude, 'f', 6));
        QTRY_COMPARE(picker->addressLine(), u"Бишкек, ул. Ленина, 5"_s);

        // "My location" moves the map itself and asks for the device's point.
        QVERIFY(f.s.tap(u"myLocation"_s));
        QTRY_COMPARE(picker->point(), (GeoPoint{42.85, 74.55}));
        QCOMPARE(picker->addressLine(), u"Определяем адрес…"_s);
        // The same spacing again: the last request went out at 1600, so this one is due at 2200
        // but has to wait until 2600.
        f.s.f.clock.advance(SalonLocationPicker::lookUpDelayMs); // t = 2200
        QTest::qWait(50);
        QCOMPARE(f.lookUps().size(), 2);
        f.s.f.clock.advance(400); // t = 2600
        QTRY_COMPARE(f.lookUps().size(), 3);
        QCOMPARE(f.asked(2), u"42.850000,74.550000"_s);
        QTRY_VERIFY(!picker->isLooking());
        Platform::setGeolocator(nullptr);
        QTRY_VERIFY(f.s.f.store->isIdle());
    }

    void aLateAnswerForAnOldPointIsNeverShown()
    {
        Frame f;
        QVERIFY(f.start());
        // The first look-up gets an answer that is held back, and later ones get the usual address
        // at once, so the old answer can be made to arrive at a chosen moment.
        f.geo.on("GET", "/reverse")
            .reply(FakeReply::json(testutil::json(R"({"address": {"road": "Старая", "city": "Ош"}})")).held())
            .always(FakeReply::json(testutil::json(lenina)));
        SalonLocationPicker* picker = f.pushPicker();
        f.s.f.clock.advance(SalonLocationPicker::lookUpDelayMs);
        QTRY_COMPARE(f.geo.heldCount(), 1);
        drag(picker->map(), {100, 100}, {150, 120});
        // The new look-up is due at t = 1200, but the first request left at 600, so it has to wait
        // until 1600. The old answer is thus released while the new question has not been asked,
        // which is when it could most easily be shown by mistake.
        f.s.f.clock.advance(SalonLocationPicker::lookUpDelayMs);
        f.geo.releaseHeld();
        QTRY_COMPARE(f.geo.heldCount(), 0);
        QTest::qWait(100);
        QCOMPARE(picker->addressLine(), u"Определяем адрес…"_s);
        // Now t = 2200, past the one-second spacing, so the second look-up goes out.
        f.s.f.clock.advance(1000);
        QTRY_COMPARE(f.lookUps().size(), 2);
        QTRY_COMPARE(picker->addressLine(), u"Бишкек, ул. Ленина, 5"_s);
        QTRY_VERIFY(f.s.f.store->isIdle());
    }

    // The address column is the city, district and street joined with "|", or "none" when the
    // picker returns no address. That keeps an address with empty parts apart from a missing one.
    void doneGivesThePointAndTheLastAddress_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("address");
        QTest::addRow("an address") << QByteArray(lenina) << u"Бишкек, ул. Ленина, 5"_s << u"Бишкек|Ленинский|ул. Ленина, 5"_s;
        // A suburb counts as the district and loses "район". With neither city nor street the line
        // says nothing was found, yet the form can still use the district.
        QTest::addRow("a district alone is no address, yet it comes back")
            << QByteArray(R"({"address": {"suburb": "Свердловский район"}})")
            << u"Адрес не найден — точка всё равно сохранится"_s << u"|Свердловский|"_s;
        QTest::addRow("nothing there") << QByteArray(R"({"error": "Unable to geocode"})")
                                       << u"Адрес не найден — точка всё равно сохранится"_s << u"none"_s;
    }

    void doneGivesThePointAndTheLastAddress()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, line);
        QFETCH(QString, address);
        Frame f;
        QVERIFY(f.start());
        f.geo.on("GET", "/reverse").always(FakeReply::json(testutil::json(reply)));
        auto* picker = new SalonLocationPicker(*f.s.f.store, GeoPoint{42.87, 74.6});
        std::optional<RouteResult> result;
        // The lambda has a name because its captures live in the lambda object and not in the
        // coroutine, which still reads them after it has been suspended. A temporary would be gone
        // by then.
        auto push = [&]() -> QCoro::Task<> { result = co_await f.s.nav->pushForResult(picker); };
        auto pushed = push();
        f.s.f.clock.advance(SalonLocationPicker::lookUpDelayMs);
        QTRY_COMPARE(picker->addressLine(), line);
        QVERIFY(f.s.tap(u"pickerDone"_s));
        // Two layers of optional: the outer one is filled when the route has ended, the inner one
        // when it ended with a result. Done fills both, while going back leaves the inner one
        // empty, as in backGivesNothing().
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->has_value());
        const auto picked = (*result)->value<place_edit::PickedLocation>();
        QCOMPARE(picked.point, (GeoPoint{42.87, 74.6}));
        QCOMPARE(picked.address ? picked.address->city + u'|' + picked.address->district + u'|' + picked.address->street
                                : u"none"_s,
                 address);
    }

    // A service that refuses (429) is left alone for the wait it asks for: the look-ups meanwhile
    // fail at once with the words of a failed look-up and send nothing; the next one after it asks.
    void aRefusingServiceIsLeftAloneForItsWait()
    {
        const QString notFound = u"Адрес не найден — точка всё равно сохранится"_s;
        Frame f;
        QVERIFY(f.start());
        f.geo.on("GET", "/reverse")
            .reply(FakeReply::raw(429, "<html>Too Many Requests</html>").withHeader("Retry-After", "30"))
            .always(FakeReply::json(testutil::json(lenina)));
        SalonLocationPicker* picker = f.pushPicker();
        f.s.f.clock.advance(SalonLocationPicker::lookUpDelayMs);
        QTRY_COMPARE(f.lookUps().size(), 1);
        QTRY_COMPARE(picker->addressLine(), notFound);
        // The refusal came at t = 600 and asks for 30 seconds. Each 5-second step is longer than
        // the look-up delay, so three look-ups fall due and fail by t = 15600, all within the
        // wait.
        for (int i = 0; i < 3; ++i) {
            drag(picker->map(), {100, 100}, {130, 120});
            QCOMPARE(picker->addressLine(), u"Определяем адрес…"_s);
            f.s.f.clock.advance(5000);
            QTRY_COMPARE(picker->addressLine(), notFound);
        }
        QCOMPARE(f.lookUps().size(), 1);
        // Brings the clock to t = 30600, exactly 30 seconds after the refusal, so the look-up of
        // the next drag at 31200 is allowed out again.
        f.s.f.clock.advance(15000);
        drag(picker->map(), {100, 100}, {130, 120});
        f.s.f.clock.advance(SalonLocationPicker::lookUpDelayMs);
        QTRY_COMPARE(f.lookUps().size(), 2);
        QTRY_COMPARE(picker->addressLine(), u"Бишкек, ул. Ленина, 5"_s);
        QTRY_VERIFY(f.s.f.store->isIdle());
    }

    void backGivesNothing()
    {
        Frame f;
        QVERIFY(f.start());
        auto* picker = new SalonLocationPicker(*f.s.f.store, GeoPoint{42.87, 74.6});
        std::optional<RouteResult> result;
        auto push = [&]() -> QCoro::Task<> { result = co_await f.s.nav->pushForResult(picker); };
        auto pushed = push();
        QTRY_VERIFY(picker->isVisible());
        QVERIFY(f.s.nav->maybePop());
        QTRY_VERIFY(result.has_value());
        // The route has ended but carries no value, which is how a caller tells going back from
        // Done.
        QVERIFY(!result->has_value());
    }

    void aRefusedLocationKeepsTheMap()
    {
        Frame f;
        QVERIFY(f.start());
        FakeGeolocator device;
        // Permission is missing at first, and the request for it is turned down for good. The
        // device still has a position, so a picker that ignored the refusal would visibly move to
        // it.
        device.permission = LocationPermission::denied;
        device.answer = LocationPermission::deniedForever;
        device.position = GeoPoint{42.85, 74.55};
        Platform::setGeolocator(&device);
        SalonLocationPicker* picker = f.pushPicker();
        const MapCamera before = picker->map()->camera();
        QVERIFY(f.s.tap(u"myLocation"_s));
        QTRY_COMPARE(f.toasts(), QStringList{u"Не удалось определить местоположение. Разрешите доступ к геопозиции."_s});
        // The user is asked once and not pestered again after refusing.
        QCOMPARE(device.requests, 1);
        QCOMPARE(picker->point(), (GeoPoint{42.87, 74.6}));
        // The camera is compared as a whole, so a change of zoom would be noticed as well as a
        // change of place.
        QCOMPARE(picker->map()->camera(), before);
        Platform::setGeolocator(nullptr);
    }

    // The map moves by the keyboard too, as a drag would, and says when it has the focus.
    void theKeyboardMovesTheMap()
    {
        Frame f;
        QVERIFY(f.start());
        SalonLocationPicker* picker = f.pushPicker();
        QTRY_VERIFY(picker->map()->isVisible());
        QApplication::setActiveWindow(f.s.nav.get());
        // Focus is given with the Tab reason, as it would arrive from the keyboard and not from a
        // click.
        picker->map()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(picker->map(), Qt::Key_Right);
        // The right arrow moves the map's centre east, so the longitude grows, and the address is
        // looked up anew as after a drag.
        QVERIFY(picker->point().longitude > 74.6);
        QCOMPARE(picker->addressLine(), u"Определяем адрес…"_s);
        QTest::keyClick(picker->map(), Qt::Key_Plus);
        QCOMPARE(picker->map()->camera().zoom, SalonLocationPicker::zoom + 1);
        QCOMPARE(QAccessible::queryAccessibleInterface(picker->map())->text(QAccessible::Name), u"Карта"_s);
    }
};

// Supplies main() with an application object and runs the private slots. The .moc file has to be
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSalonEdit)
#include "test_salon_edit.moc"

/*
 * Checks the page of a place as a client, a signed-out visitor and an owner see it, and the ways
 * into and out of it. Most tests build the page alone in a frame through open() or openAs(), which
 * load the data, sign a user in and show the screen. What a tap leads to depends on the installed
 * openers: withBooking() installs ones that only record, addClientScreens() the app's own, and
 * init() clears them between tests. Tests of incoming links run the whole app window instead.
 * Outside apps and sharing go to fakes that keep what they were given.
 */
#include "screens/bookings/booking_detail_screen.h"
#include "screens/bookings/bookings_openers.h"
#include "screens/client/booking_screen.h"
#include "screens/client/client_screens.h"
#include "screens/client/master_screen.h"
#include "screens/client/review_tile.h"
#include "screens/client/salon_cards.h"
#include "screens/client/salon_screen.h"
#include "screens/common/safety_menu.h"
#include "screens/login/work_locked_screen.h"

#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/map/place_map.h"
#include "kit/pictures/ds_picture.h"
#include "kit/overlays/confirm_sheet.h"
#include "screens/screen_fixture.h"
#include "support/fake_platform.h"
#include "ui/map/route_links.h"
#include "ui/shell/ulvo_app.h"

#include <QtCore/QJsonArray>
#include <QtGui/QAccessible>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace Qt::StringLiterals;
using testutil::obj;

namespace {

// A network of three branches (the third closed), a solo master with staff, a place without
// services or phone; six reviews of the first branch.
const char* const state = R"({
  "services": [{"id": "s1", "title": "Маникюр", "price": 1500, "duration": 90},
               {"id": "s2", "title": "Зал", "price": 1200, "hourly": true, "minMinutes": 60},
               {"id": "s3", "title": "Педикюр", "price": 0, "duration": 45}],
  "providers": [
    {"id": "a/b c", "name": "Сеть, центр", "city": "Бишкек", "address": "Чуй, 1", "networkId": "n1",
     "latitude": 42.8746, "longitude": 74.6122,
     "phone": "+996 555 000 100", "description": "Маникюр <b>и</b> педикюр", "serviceIds": ["s1", "s2", "s3"],
     "photos": ["data:image/png;base64,AAAA"]},
    {"id": "p2", "name": "Сеть, юг", "city": "Бишкек", "district": "Юг", "networkId": "n1", "phone": "+996 555 000 200",
     "serviceIds": ["s1"]},
    {"id": "p3", "name": "Сеть, старый", "city": "Ош", "networkId": "n1", "closedAt": "2025-01-01T00:00:00Z",
     "phone": "0555", "serviceIds": ["s1"]},
    {"id": "solo", "name": "Мастер Ая", "city": "Бишкек", "solo": true, "phone": "+996 700 1", "serviceIds": ["s1"]},
    {"id": "bare", "name": "Пусто", "city": "Бишкек", "phone": ""}
  ],
  "workers": [{"id": "w1", "name": "Анна Ким", "providerId": "a/b c", "services": ["Маникюр"], "photos": ["w.jpg"]},
              {"id": "w2", "name": "Олег", "providerId": "a/b c"},
              {"id": "w3", "name": "Ая", "providerId": "solo"}],
  "ratings": [
    {"id": "r1", "providerId": "a/b c", "clientName": "Первая", "stars": 4, "createdAt": "2025-03-01T10:00:00Z"},
    {"id": "r2", "providerId": "a/b c", "clientName": "Вторая", "stars": 5, "createdAt": "2025-03-02T10:00:00Z"},
    {"id": "r3", "providerId": "a/b c", "clientName": "<b>Третья</b>", "stars": 5, "createdAt": "2025-03-03T10:00:00Z"},
    {"id": "r4", "providerId": "a/b c", "clientName": "Четвёртая", "stars": 3, "createdAt": "2025-03-04T09:00:00Z"},
    {"id": "r5", "providerId": "a/b c", "clientName": "Пятая", "stars": 5, "createdAt": "2025-02-20T10:00:00Z"},
    {"id": "r6", "providerId": "a/b c", "clientName": "Шестая", "stars": 5, "createdAt": "2025-02-21T10:00:00Z"}
  ]
})";

// The fixture's director (in work mode on the desktop) and a client without a role.
const char* const director = R"({"phone":"0555123456","name":"Айгуль","salonRole":"director","providerId":"p1"})";
const char* const client = R"({"phone":"0700777888","name":"Клиентка"})";

// What the openers were asked for.
struct Opened {
    // For example "a/b c:s2" for a tap on a service row, "a/b c:-" for the booking bar, where no
    // service is chosen.
    QStringList booked; // "<place id>:<service id or ->"
    // The worker and the place as "w1@a/b c", with "+book" added when the master's page may offer
    // booking.
    QStringList masters;
};

// A seventh review of the first branch, the newest, and a pass that brings it.
void addNewestReview(ScreenFrame& s)
{
    // Starts from the file's own state, so changes a test made to the server's data before this
    // call are lost. Dated after r4, r7 becomes the newest of seven and pushes r6 out of the five
    // shown.
    QJsonObject st = obj(state);
    QJsonArray ratings = st.value(u"ratings"_s).toArray();
    ratings.append(obj(R"({"id":"r7","providerId":"a/b c","clientName":"Новая","stars":5,"createdAt":"2025-03-05T10:00:00Z"})"));
    st.insert(u"ratings"_s, ratings);
    s.f.state = st;
    s.f.sync();
}

// True only if the widget exists and neither it nor a parent below the navigator is hidden. A
// widget that was never built and a hidden one give the same answer, so lists of absent parts may
// hold both kinds.
bool visible(ScreenFrame& s, const QString& name)
{
    QWidget* w = s.find<QWidget>(name);
    return w && w->isVisibleTo(s.nav.get());
}

} // namespace

class TestSalonScreen : public QObject {
    Q_OBJECT

    FakeUrlLauncher m_launcher;
    // Both fakes are registered by address for the whole run, so their records are emptied before
    // each test and the objects stay.
    FakeShare m_share;
    // Filled by the openers of withBooking().
    Opened m_opened;

    // Signs in the director. His place, p1, is not among the places of this file, so the pages
    // opened here are not his own.
    static SalonScreen* open(ScreenFrame& s, const QString& id, bool ownerView = false)
    {
        return openAs(s, id, ownerView, director);
    }

    // Signed in as the user, or signed out without one.
    static SalonScreen* openAs(ScreenFrame& s, const QString& id, bool ownerView, const char* user)
    {
        // The frame loads with its own data first; the file's state is then put on the server, and
        // the sign-in or the pass brings it into the store. Only after that can the place be
        // looked up. A failed load or an unknown id gives null, so callers check the result.
        if (!s.load())
            return nullptr;
        s.f.state = obj(state);
        if (user) {
            s.f.me = obj(user);
            s.f.signIn(user);
        } else
            s.f.sync();
        const std::optional<Salon> salon = s.f.store->salonById(id);
        if (!salon)
            return nullptr;
        // The fixed size matters to the scrolling tests, which need the page to be taller than the
        // frame.
        return s.show(new SalonScreen(*s.f.store, *salon, ownerView), QSize(420, 820));
    }

    // The widgets Tab stops at from the screen on, once round.
    static QList<QWidget*> tabWalk(ScreenFrame& s, QWidget* screen)
    {
        // Keyboard focus exists only in the active window; without this there would be no focus
        // widget to send the key to.
        QApplication::setActiveWindow(s.nav.get());
        screen->setFocus(Qt::OtherFocusReason);
        QList<QWidget*> stops;
        // The walk ends when a widget comes round again or the focus is lost. The limit of 60
        // keeps a chain that never closes from hanging the test.
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* at = QApplication::focusWidget();
            if (!at || stops.contains(at))
                break;
            stops << at;
        }
        return stops;
    }

    // Installs openers that note the call and open nothing, so the page stays on top and several
    // taps can follow one another. Tests call it before they build the screen. The openers hold
    // this object, and cleanup() removes them.
    void withBooking()
    {
        PlaceOpeners o;
        o.openBooking = [this](QWidget*, AppStore&, const Salon& salon, std::optional<Service> service) {
            m_opened.booked << salon.id + u':' + (service ? service->id : u"-"_s);
        };
        o.openMaster = [this](QWidget*, AppStore&, const Worker& w, const Salon& salon, bool canBook) {
            m_opened.masters << w.id + u'@' + salon.id + (canBook ? u"+book"_s : QString());
        };
        setPlaceOpeners(o);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Done once for the whole run. The launcher and the share fake stay registered until
        // cleanupTestCase().
        ScreenFrame::keepMapsLocal();
        DS::loadFonts();
        DS::setReduceMotion(true);
        Platform::setUrlLauncher(&m_launcher);
        Platform::setShare(&m_share);
    }
    void init()
    {
        // A test that switches to English leaves the flag changed, and the expected texts are
        // Russian.
        isRussian = true;
        m_launcher.opened.clear();
        m_share.shared.clear();
        m_opened = {};
        // Removes openers that a test recorded with as well as those that addClientScreens()
        // installed, so each test starts with none.
        setPlaceOpeners({});
    }
    void cleanup() { setPlaceOpeners({}); }
    void cleanupTestCase() { Platform::clear(); }

    void sectionsPerPlace_data()
    {
        // Besides the plain cases, the rows fix these rules: a closed branch lists the open ones
        // but is not listed by them, and a branch does not list itself; a solo master's staff is
        // not shown; a place without a phone keeps Share but has no Call.
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        QTest::addRow("network branch, client")
            << "a/b c" << false
            << QStringList{u"pageFavorite"_s, u"call"_s, u"share"_s, u"description"_s, u"services"_s, u"photos"_s,
                           u"specialists"_s, u"reviews"_s, u"branches"_s, u"branch_p2"_s, u"location"_s}
            << QStringList{u"closedBanner"_s, u"branch_p3"_s, u"branch_a/b c"_s, u"noServices"_s, u"noReviews"_s,
                           u"edit"_s, u"message"_s};
        QTest::addRow("closed branch") << "p3" << false
                                       << QStringList{u"closedBanner"_s, u"branches"_s, u"branch_a/b c"_s,
                                                      u"branch_p2"_s, u"noReviews"_s}
                                       << QStringList{u"photos"_s, u"specialists"_s, u"description"_s};
        QTest::addRow("solo master with staff: no specialists")
            << "solo" << false << QStringList{u"services"_s, u"call"_s}
            << QStringList{u"specialists"_s, u"branches"_s, u"closedBanner"_s};
        QTest::addRow("no services, no phone") << "bare" << false << QStringList{u"noServices"_s, u"share"_s}
                                               << QStringList{u"services"_s, u"call"_s, u"specialists"_s};
        QTest::addRow("owner's preview") << "a/b c" << true
                                         << QStringList{u"services"_s, u"specialists"_s, u"branch_p2"_s, u"call"_s}
                                         << QStringList{u"pageFavorite"_s, u"message"_s, u"edit"_s, u"bookingBar"_s,
                                                        u"serviceAdd"_s};
    }

    void sectionsPerPlace()
    {
        QFETCH(QString, id);
        QFETCH(bool, owner);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        ScreenFrame s;
        QVERIFY(open(s, id, owner));
        // Names are printed on failure, since one row checks many sections.
        for (const QString& name : shown)
            QVERIFY2(visible(s, name), qPrintable(name));
        for (const QString& name : absent)
            QVERIFY2(!visible(s, name), qPrintable(name));
    }

    // The tree is read and Tab moves as the page shows: the top bar (Back, the heart, the menu)
    // before the page, the booking bar last.
    void followsTheVisualOrder_data()
    {
        QTest::addColumn<bool>("byTab");
        QTest::addRow("screen reader") << false;
        QTest::addRow("Tab") << true;
    }
    void followsTheVisualOrder()
    {
        QFETCH(bool, byTab);
        // The booking bar needs an opener, and its button is the last point of the order checked
        // here.
        withBooking();
        ScreenFrame s;
        QVERIFY(open(s, u"a/b c"_s));
        auto* screen = s.find<QWidget>(u"salonScreen"_s);
        QList<QObject*> read;
        if (byTab) {
            for (QWidget* stop : tabWalk(s, screen))
                read << stop;
        } else {
            // Reads the accessibility tree from the top down, a node before its children, and
            // leaves out invisible nodes with all they hold. It is a std::function because it
            // calls itself.
            std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
                for (int i = 0; i < node->childCount(); ++i) {
                    QAccessibleInterface* c = node->child(i);
                    if (!c || c->state().invisible)
                        continue;
                    read << c->object();
                    walk(c);
                }
            };
            walk(QAccessible::queryAccessibleInterface(screen));
        }
        auto* scroll = s.find<QWidget>(u"salonScroll"_s);
        const auto at = [&](const QString& name) { return read.indexOf(s.find<QWidget>(name)); };
        // The position of the first thing that belongs to the scrolled page, whichever it is, so
        // the check does not depend on what the page starts with.
        qsizetype page = -1;
        for (qsizetype i = 0; i < read.size() && page < 0; ++i) {
            auto* w = qobject_cast<QWidget*>(read.at(i));
            if (w && (w == scroll || scroll->isAncestorOf(w)))
                page = i;
        }
        const qsizetype back = at(u"back"_s), heart = at(u"pageFavorite"_s), menu = at(u"pageSafetyMenu"_s);
        const qsizetype book = at(u"book"_s);
        // A widget that was not met has position -1 and would pass the comparisons below as the
        // earliest, so all five must be found first. The message prints the five positions.
        QVERIFY2(back >= 0 && heart >= 0 && menu >= 0 && page >= 0 && book >= 0,
                 qPrintable(u"%1 %2 %3 %4 %5"_s.arg(back).arg(heart).arg(menu).arg(page).arg(book)));
        QVERIFY(back < heart && heart < menu);
        QVERIFY(menu < page);
        QVERIFY(page < book);
        // The bar at the foot comes after all of the page, rows made after it included.
        for (qsizetype i = book + 1; i < read.size(); ++i) {
            // A node of the tree may have no widget behind it; such a node cannot lie in the page
            // and is passed over.
            auto* w = qobject_cast<QWidget*>(read.at(i));
            QVERIFY2(!w || !scroll->isAncestorOf(w), qPrintable(w->objectName()));
        }
    }

    // Every node the keyboard stops at is named and shows that it has the focus, on the client's
    // page and on the owner's preview: the photo reads its place among the photos, another branch
    // its name and line. No stop holds others (a focused container shows no ring of its own).
    void everyStopIsNamed_data()
    {
        QTest::addColumn<bool>("ownerView");
        QTest::addRow("client") << false;
        QTest::addRow("owner's preview") << true;
    }
    void everyStopIsNamed()
    {
        QFETCH(bool, ownerView);
        withBooking();
        ScreenFrame s;
        QVERIFY(open(s, u"a/b c"_s, ownerView));
        auto* screen = s.find<QWidget>(u"salonScreen"_s);
        const auto nameOf = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
        // Collected once, before any focus is moved by hand, and then used by the checks below.
        const QList<QWidget*> stops = tabWalk(s, screen);
        const auto what = [](QWidget* at) {
            return qPrintable(at->objectName() + u' ' + QString::fromLatin1(at->metaObject()->className()));
        };
        for (QWidget* at : stops) {
            QVERIFY2(!nameOf(at).isEmpty(), what(at));
            // Each stop is compared with every other one, so a container that takes the focus
            // around a focusable child is found whatever the order.
            for (QWidget* other : stops)
                QVERIFY2(other == at || !at->isAncestorOf(other), what(at));
        }
        // Its ring: the stop looks otherwise once the focus has gone on.
        for (QWidget* at : stops) {
            // The focus arrives with the Tab reason, as it does from the keyboard. The stop is
            // pictured with the focus and again after the focus went back to the screen; two equal
            // pictures mean that nothing marked it.
            at->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(at->hasFocus());
            const QImage focused = at->grab().toImage();
            screen->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY(!at->hasFocus());
            QVERIFY2(at->grab().toImage() != focused, what(at));
        }
        QVERIFY(s.find<QWidget>(u"branch_p2"_s));
        QVERIFY(stops.contains(s.find<QWidget>(u"branch_p2"_s)));
        QVERIFY(nameOf(s.find<QWidget>(u"branch_p2"_s)).startsWith(u"Сеть, юг, "_s));
        bool photo = false;
        for (QWidget* stop : std::as_const(stops)) {
            if (qobject_cast<DSPhoto*>(stop)) {
                photo = true;
                // The place has a single photo, so the name has to read as number 1 of 1, with
                // nothing before or after it.
                QVERIFY2(QRegularExpression(u"^Фото \\d+ из \\d+$"_s).match(nameOf(stop)).hasMatch(),
                         qPrintable(nameOf(stop)));
            }
        }
        // Without this the loop would also pass on a page where no photo can be reached.
        QVERIFY(photo);
    }

    void reviewsShowTheFiveNewestAsPlainText()
    {
        ScreenFrame s;
        QVERIFY(open(s, u"a/b c"_s));
        QStringList shown;
        // With no openers installed, the reviews are plain rows named by id. The list is gathered
        // in the order of these ids, so it tells which reviews are shown, not how they are sorted;
        // reviewsShowAsTiles() checks the sorting.
        for (const char* id : {"r1", "r2", "r3", "r4", "r5", "r6"}) {
            if (s.find<QWidget>(u"review_"_s + QString::fromLatin1(id)))
                shown << QString::fromLatin1(id);
        }
        // By date the five newest are r4, r3, r2, r1 and r6. The oldest, r5 of 20 February, is
        // left out, one day behind r6.
        QCOMPARE(shown, (QStringList{u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s, u"r6"_s}));
        const QList<DSText*> texts = s.find<QWidget>(u"review_r3"_s)->findChildren<DSText*>();
        // The author is searched by the raw text with its tags: had they been taken as markup, the
        // check of the format below would fail.
        const auto author = std::find_if(texts.begin(), texts.end(), [](DSText* t) { return t->plain() == u"<b>Третья</b>"; });
        QVERIFY(author != texts.end());
        QCOMPARE((*author)->textFormat(), Qt::PlainText);
        QCOMPARE(s.find<DSText>(u"description"_s)->textFormat(), Qt::PlainText);
    }

    void serviceRowsShowLengthAndPrice()
    {
        ScreenFrame s;
        QVERIFY(open(s, u"a/b c"_s));
        // Gives "-" both when the row is missing and when the row has no such label, so a label
        // that was not made can be compared like any text.
        auto textOf = [&](const QString& row, const QString& part) -> QString {
            QWidget* r = s.find<QWidget>(u"service_"_s + row);
            auto* t = r ? r->findChild<DSText*>(part) : nullptr;
            return t ? t->plain() : u"-"_s;
        };
        // The service s1 has a duration of 90 and shows it in minutes. The hourly s2 shows its
        // least length instead, 60 minutes as 1 hour, and a price per hour.
        QCOMPARE(textOf(u"s1"_s, u"serviceLength"_s), u"90 мин"_s);
        QCOMPARE(textOf(u"s1"_s, u"servicePrice"_s), u"1 500 сом"_s);
        QCOMPARE(textOf(u"s2"_s, u"serviceLength"_s), u"от 1 ч"_s);
        QCOMPARE(textOf(u"s2"_s, u"servicePrice"_s), u"1 200 сом / час"_s);
        // A free service shows no price.
        QCOMPARE(textOf(u"s3"_s, u"servicePrice"_s), u"-"_s);
        // A row is read as it shows: with its length and price.
        auto readOf = [&](const QString& row) {
            return QAccessible::queryAccessibleInterface(s.find<QWidget>(u"service_"_s + row))->text(QAccessible::Name);
        };
        // The spoken name is the title, the length and the price joined by commas. For the free s3
        // the price falls away together with its comma.
        QCOMPARE(readOf(u"s1"_s), textOf(u"s1"_s, u"serviceTitle"_s) + u", 90 мин, 1 500 сом"_s);
        QCOMPARE(readOf(u"s3"_s), textOf(u"s3"_s, u"serviceTitle"_s) + u", "_s + textOf(u"s3"_s, u"serviceLength"_s));
    }

    void callNeedsDigits_data()
    {
        // The link keeps the digits alone, after a single plus: "+996 555 000 100" loses its
        // spaces, and "0555" gains a plus. The second row is a closed branch, which can still be
        // called.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("link"); // "" when Call is not offered
        QTest::addRow("formatted phone") << "a/b c" << "tel:+996555000100";
        QTest::addRow("short local number") << "p3" << "tel:+0555";
        QTest::addRow("empty phone: no Call") << "bare" << "";
    }

    void callNeedsDigits()
    {
        QFETCH(QString, id);
        QFETCH(QString, link);
        ScreenFrame s;
        QVERIFY(open(s, id));
        // Whether Call is offered is compared for all rows; only those with a link go on to tap
        // it.
        QCOMPARE(visible(s, u"call"_s), !link.isEmpty());
        if (link.isEmpty())
            return;
        QVERIFY(s.tap(u"call"_s));
        QCOMPARE(m_launcher.opened, QList<QUrl>{QUrl(link)});
    }

    void shareEncodesTheIdAsOneSegment()
    {
        ScreenFrame s;
        QVERIFY(open(s, u"a/b c"_s));
        QVERIFY(s.tap(u"share"_s));
        // The id holds a slash and a space. The slash has to become %2F, or the id would split
        // into two path segments and name another place; the space becomes %20. The first line
        // joins the name, the city and the address.
        QCOMPARE(m_share.shared,
                 QStringList{u"Сеть, центр — Бишкек, Чуй, 1\nhttps://ulvo.app/s/a%2Fb%20c"_s});
        // The link leads back to this very place.
        const QString link = m_share.shared.first().section(u'\n', 1);
        // Strict mode takes the link as it stands, without repairing it, so an encoding mistake
        // would not be hidden here.
        QCOMPARE(AppStore::salonIdIn(QUrl(link, QUrl::StrictMode)), std::optional<QString>(u"a/b c"_s));
        QVERIFY(ToastHost::of(s.nav.get())->current());
    }

    void pageFollowsTheStore()
    {
        ScreenFrame s;
        QVERIFY(s.load());
        s.f.state = obj(state);
        s.f.signIn();
        // Opened with a stale record: the store's current one is drawn.
        Salon stale = *s.f.store->salonById(u"p2"_s);
        // The copy is renamed, so the title tells which record is drawn: the store's or the one
        // handed to the screen.
        stale.name = u"Старое имя"_s;
        s.show(new SalonScreen(*s.f.store, stale, false));
        QCOMPARE(s.find<DSText>(u"salonName"_s)->plain(), u"Сеть, юг"_s);
        // The place vanishes from the store: the record it was opened with stays.
        QJsonObject st = obj(state);
        QJsonArray providers = st.value(u"providers"_s).toArray();
        // Index 1 is p2, the place the page shows.
        providers.removeAt(1);
        st.insert(u"providers"_s, providers);
        s.f.state = st;
        s.f.sync();
        // The name returns to the stale one, not to the last the store had: the page falls back to
        // the record it was made with. The review tile differs, as it keeps the last record it
        // read.
        QCOMPARE(s.find<DSText>(u"salonName"_s)->plain(), u"Старое имя"_s);
    }

    void heartOnThePageToggles()
    {
        ScreenFrame s;
        QVERIFY(open(s, u"p2"_s));
        auto* heart = s.find<FavoriteButton>(u"pageFavorite"_s);
        QVERIFY(!heart->isOn());
        QTest::mouseClick(heart, Qt::LeftButton);
        QVERIFY(s.f.store->favorites().contains(u"p2"_s));
        QVERIFY(heart->isOn());
        // Depth 0 means that the tap opened nothing above the page.
        QCOMPARE(s.nav->depth(), 0);
    }

    void otherBranchOpensItsClientPage_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::addRow("client view") << false;
        QTest::addRow("owner's preview") << true;
    }

    void otherBranchOpensItsClientPage()
    {
        QFETCH(bool, owner);
        ScreenFrame s;
        QVERIFY(open(s, u"a/b c"_s, owner));
        QVERIFY(s.tap(u"branch_p2"_s));
        auto* page = qobject_cast<SalonScreen*>(s.nav->top());
        QVERIFY(page);
        QCOMPARE(page->salonId(), u"p2"_s);
        // Holds for both rows: even from the owner's preview, another branch opens as a client
        // sees it.
        QVERIFY(!page->ownerView());
    }

    void bookingOnceTheWizardIsThere()
    {
        withBooking();
        ScreenFrame s;
        QVERIFY(open(s, u"a/b c"_s));
        QVERIFY(visible(s, u"bookingBar"_s));
        // The lowest price above zero: of 1500, 1200 and 0 the bar takes 1200, so the free service
        // does not turn it into "from 0".
        QCOMPARE(s.find<DSText>(u"barPrice"_s)->plain(), u"от 1 200 сом"_s);
        QVERIFY(s.tap(u"book"_s));
        QVERIFY(s.tap(u"service_s2"_s));
        // In the order of the taps: the bar names no service, the row names its own.
        QCOMPARE(m_opened.booked, (QStringList{u"a/b c:-"_s, u"a/b c:s2"_s}));
        QVERIFY(s.tap(u"specialist_w1"_s));
        QCOMPARE(m_opened.masters, QStringList{u"w1@a/b c+book"_s});
    }

    void closedBranchBooksOnlyFromItsRows()
    {
        withBooking();
        ScreenFrame s;
        QVERIFY(open(s, u"p3"_s));
        QVERIFY(!visible(s, u"bookingBar"_s));
        QVERIFY(s.tap(u"service_s1"_s));
        // A closed branch loses the bar, but a tap on its service row still asks for a booking
        // with that service.
        QCOMPARE(m_opened.booked, QStringList{u"p3:s1"_s});
    }

    void ownerPreviewNeverBooks()
    {
        withBooking();
        ScreenFrame s;
        QVERIFY(open(s, u"a/b c"_s, true));
        QVERIFY(!visible(s, u"bookingBar"_s));
        QVERIFY(!visible(s, u"serviceAdd"_s));
        // In the preview a service row takes no tap at all, so the tap itself has to fail.
        QVERIFY(!s.tap(u"service_s1"_s));
        QVERIFY(s.tap(u"specialist_w1"_s));
        // The specialist still opens, but without "+book": the preview passes on that booking is
        // not allowed.
        QCOMPARE(m_opened.masters, QStringList{u"w1@a/b c"_s});
        QVERIFY(m_opened.booked.isEmpty());
    }

    void editNeedsTheRightAndTheEditor_data()
    {
        QTest::addColumn<QByteArray>("me");
        QTest::addColumn<bool>("editor");
        QTest::addColumn<bool>("shown");
        // Edit needs both the right to the page and an installed editor; the other two rows each
        // take one of them away.
        QTest::addRow("director, editor there") << QByteArray(R"({"salonRole":"director","providerId":"p2"})") << true << true;
        QTest::addRow("no page right") << QByteArray(R"({"salonRole":"master","providerId":"p2","permissions":{"page":false}})")
                                       << true << false;
        QTest::addRow("editor not there yet") << QByteArray(R"({"salonRole":"director","providerId":"p2"})") << false
                                              << false;
    }

    void editNeedsTheRightAndTheEditor()
    {
        QFETCH(QByteArray, me);
        QFETCH(bool, editor);
        QFETCH(bool, shown);
        if (editor) {
            PlaceOpeners o;
            // An opener that does nothing is enough, since only its being there decides whether
            // Edit shows.
            o.editPage = [](QWidget*, AppStore&, const Salon&) {};
            setPlaceOpeners(o);
        }
        ScreenFrame s;
        QVERIFY(s.load());
        s.f.state = obj(state);
        s.f.me = obj(me);
        s.f.signIn();
        // The place has to be p2, the one the me object names, and the view the owner's.
        s.show(new SalonScreen(*s.f.store, *s.f.store->salonById(u"p2"_s), true));
        QCOMPARE(visible(s, u"edit"_s), shown);
    }

    void lockedWorkspaceOpensTheOwnersPreview()
    {
        ScreenFrame s;
        QVERIFY(s.load());
        s.f.state = obj(state);
        // The role is there, but access to the workspace waits for approval. The owner may look at
        // the page of his place all the same.
        s.f.me = obj(R"({"salonRole":"director","providerId":"p2","workAccess":"pending_review"})");
        s.f.signIn();
        s.show(new WorkLockedScreen(*s.f.store, s.f.clock, u"pending_review"_s));
        QVERIFY(s.tap(u"row_page"_s));
        auto* page = qobject_cast<SalonScreen*>(s.nav->top());
        QVERIFY(page);
        QCOMPARE(page->salonId(), u"p2"_s);
        QVERIFY(page->ownerView());
    }

    void incomingLinksOpenThePlace_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("id");
        // The encoded slash and space have to be decoded back into the id "a/b c", as one segment.
        QTest::addRow("app link, encoded slash") << "ulvo://salon/a%2Fb%20c" << "a/b c";
        QTest::addRow("web link") << "https://ulvo.app/s/p2" << "p2";
    }

    void incomingLinksOpenThePlace()
    {
        QFETCH(QString, link);
        QFETCH(QString, id);
        StoreFixture f;
        f.state = obj(state);
        f.me = obj(R"({"salonRole":"director","providerId":"p2"})");
        QVERIFY(f.load());
        f.signIn();
        ShellScreens screens;
        addClientScreens(screens);
        UlvoApp app(*f.store, screens);
        app.resize(1280, 820);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // The window's first events and animations are finished before the link comes, so the page
        // opens over a settled window.
        QCoreApplication::processEvents();
        app.finishAnimations();
        QCoreApplication::processEvents();
        app.incomingLink(QUrl(link, QUrl::StrictMode));
        QTRY_VERIFY(qobject_cast<SalonScreen*>(app.navigator()->top()));
        auto* page = qobject_cast<SalonScreen*>(app.navigator()->top());
        QCOMPARE(page->salonId(), id);
        // The user is the director of p2, yet a link to p2 opens the client's page, not his
        // preview.
        QVERIFY(!page->ownerView());
        // The page follows the frame's refresh: a language switch reaches it.
        f.store->setLanguage(false);
        QCOMPARE(page->page().servicesTitle, u"Services"_s);
    }

    // A link handed over while the window shows something opens its place above whatever is on
    // top; while a sheet covers the window it waits for the sheet to go. The link stays pending
    // until the page is open, and going back shows what was there.
    void linksOpenAboveWhateverIsShown_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addRow("the tabs") << "root";
        QTest::addRow("a place page") << "place";
        QTest::addRow("a booking's detail") << "detail";
        QTest::addRow("a sheet") << "sheet";
    }
    void linksOpenAboveWhateverIsShown()
    {
        QFETCH(QString, shown);
        StoreFixture f;
        QJsonObject st = obj(state);
        // One booking is added, so that the row with a booking's detail has something to open.
        st.insert(u"bookings"_s, QJsonArray{obj(R"({"id":"b1","providerId":"p2","clientName":"Нурлан","serviceIds":["s1"],)"
                                                R"("startAt":"2025-03-06T05:00:00Z","status":"booked"})")});
        f.state = st;
        f.me = obj(R"({"salonRole":"director","providerId":"p2"})");
        QVERIFY(f.load());
        f.signIn();
        ShellScreens screens;
        addClientScreens(screens);
        UlvoApp app(*f.store, screens);
        app.resize(1280, 820);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // Waits until neither the navigator nor the switch of tabs is moving; depth and top are
        // compared only at rest.
        const auto settle = [&] {
            QTRY_VERIFY(!app.navigator()->isAnimating() && !app.isSwitching());
            QCoreApplication::processEvents();
        };
        settle();
        // Set in the sheet row alone, so it also tells below whether the link has to wait.
        // Guarded, because the sheet is deleted some time after it closes.
        QPointer<BottomSheet> sheet;
        if (shown == u"place")
            openSalon(*f.store, app.navigator(), *f.store->salonById(u"solo"_s));
        else if (shown == u"detail")
            openBookingDetail(app.navigator(), *f.store, f.store->bookings().first());
        else if (shown == u"sheet")
            sheet = detail::openConfirmSheet(app.navigator(), {{u"Да"_s, false}}, u"Точно?"_s, QString(), {});
        settle();
        // What the user has in front of him and how deep it lies, to be compared after the link
        // and after going back.
        QWidget* before = app.navigator()->top();
        const int depth = app.navigator()->depth();

        app.incomingLink(QUrl(u"ulvo://salon/p2"_s));
        if (sheet) {
            // Nothing opens beneath the sheet; the link waits.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            QCOMPARE(app.navigator()->depth(), depth);
            QCOMPARE(f.store->linkedSalonId(), std::optional<QString>(u"p2"_s));
            sheet->done(BottomSheet::Dismissed);
        }
        // Exactly one level deeper: the page is laid on top and does not replace what was shown.
        QTRY_VERIFY(qobject_cast<SalonScreen*>(app.navigator()->top()) && app.navigator()->depth() == depth + 1);
        QCOMPARE(qobject_cast<SalonScreen*>(app.navigator()->top())->salonId(), u"p2"_s);
        // The pending link is cleared once its page is open; if it stayed, the pass below could
        // open the place again.
        QVERIFY(!f.store->linkedSalonId());
        settle();
        // Once: later passes open nothing more.
        f.sync();
        settle();
        QCOMPARE(app.navigator()->depth(), depth + 1);
        app.navigator()->pop();
        settle();
        // The very same widget has to come back, not a new screen of the same kind.
        QCOMPARE(app.navigator()->top(), before);
        if (shown == u"detail")
            QVERIFY(qobject_cast<BookingDetailScreen*>(app.navigator()->top()));
    }

    // As the app wires them: the bar and a service row open the wizard, a specialist his page.
    void wiredEntriesOpenTheirScreens_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QString>("entry");
        // An empty text and "-" differ: the first expects a wizard with nothing chosen, the second
        // expects the master's page.
        QTest::addColumn<QString>("wizardService"); // the wizard opens with it chosen; "-": no wizard
        QTest::addColumn<bool>("masterBooks");      // the master page's button books with him
        QTest::addRow("booking bar: the wizard, nothing chosen") << false << "book" << "" << false;
        QTest::addRow("service row: the wizard with it chosen") << false << "service_s2" << "s2" << false;
        QTest::addRow("specialist: his page, booking with him") << false << "specialist_w1" << "-" << true;
        QTest::addRow("owner's specialist: his page only to look") << true << "specialist_w1" << "-" << false;
    }

    void wiredEntriesOpenTheirScreens()
    {
        QFETCH(bool, owner);
        QFETCH(QString, entry);
        QFETCH(QString, wizardService);
        QFETCH(bool, masterBooks);
        ShellScreens screens;
        // Called for what it installs: the openers of the place page come with the client screens.
        // The list itself is not used further.
        addClientScreens(screens);
        ScreenFrame s;
        QVERIFY(openAs(s, u"a/b c"_s, owner, client));
        QVERIFY(s.tap(entry));
        QTRY_VERIFY(!s.nav->isAnimating());
        // Joins the ids of the chosen services, so a wizard with none gives an empty text, as the
        // row for the bar expects.
        auto chosenIn = [](const BookingScreen* w) {
            QStringList ids;
            for (const Service& service : w->logic().state().chosen)
                ids << service.id;
            return ids.join(u',');
        };
        if (wizardService != u"-") {
            auto* wizard = qobject_cast<BookingScreen*>(s.nav->top());
            QVERIFY(wizard);
            QCOMPARE(wizard->logic().salon(*s.f.store).id, u"a/b c"_s);
            QCOMPARE(chosenIn(wizard), wizardService);
            return;
        }
        auto* page = qobject_cast<MasterScreen*>(s.nav->top());
        QVERIFY(page);
        QCOMPARE(page->specialist().id, u"w1"_s);
        // The master's page has an action bar only when it may book, so the owner's visit ends at
        // a page without one.
        QCOMPARE(page->actionBar() != nullptr, masterBooks);
        if (!masterBooks)
            return;
        page->actionBar()->primary()->activate();
        QTRY_VERIFY(!s.nav->isAnimating());
        auto* wizard = qobject_cast<BookingScreen*>(s.nav->top());
        QVERIFY(wizard);
        // The wizard holds the master by name, not by id.
        QCOMPARE(wizard->logic().state().worker, std::optional<QString>(u"Анна Ким"_s));
        // The place page lies at 0, the master's page at 1 and the wizard at 2.
        QCOMPARE(s.nav->depth(), 2);
    }

    // As the app wires them, reviews are tiles: the five newest, plain text, and their menu only
    // for a client outside work mode.
    void reviewsShowAsTiles_data()
    {
        QTest::addColumn<QByteArray>("user"); // empty: signed out
        QTest::addColumn<bool>("menus");
        // The client has no role, while the director's sign-in puts the store in work mode, where
        // the tiles lose their menus.
        QTest::addRow("signed-in client") << QByteArray(client) << true;
        QTest::addRow("work mode") << QByteArray(director) << false;
        QTest::addRow("signed out") << QByteArray() << false;
    }

    void reviewsShowAsTiles()
    {
        QFETCH(QByteArray, user);
        QFETCH(bool, menus);
        ShellScreens screens;
        addClientScreens(screens);
        ScreenFrame s;
        // An empty user becomes a null pointer, which openAs() takes as signed out.
        QVERIFY(openAs(s, u"a/b c"_s, false, user.isEmpty() ? nullptr : user.constData()));
        QStringList shown;
        for (ReviewTile* t : s.find<QWidget>(u"reviews"_s)->findChildren<ReviewTile*>()) {
            shown << t->reviewId();
            QCOMPARE(t->menu() != nullptr, menus);
            // The menu says whose review it acts on.
            if (t->menu())
                QCOMPARE(QAccessible::queryAccessibleInterface(t->menu())->text(QAccessible::Name),
                         u"Действия с отзывом: "_s + t->nameLabel()->plain());
        }
        // Newest first, in the order of the tiles on the page; r5 is the one that does not fit.
        QCOMPARE(shown, (QStringList{u"r4"_s, u"r3"_s, u"r2"_s, u"r1"_s, u"r6"_s}));
        // Index 1 is r3, whose author's name holds tags.
        auto* third = s.find<QWidget>(u"reviews"_s)->findChildren<ReviewTile*>().at(1);
        QCOMPARE(third->nameLabel()->plain(), u"<b>Третья</b>"_s);
        QCOMPARE(third->nameLabel()->textFormat(), Qt::PlainText);
    }

    // The report-and-block menu of the top bar: signed in, outside the owner's preview, with the
    // place as both targets and its services; white over the cover, the kit's ink past it.
    void reportMenuOnTheTopBar_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("shown");
        QTest::addRow("signed-in client") << QByteArray(client) << false << true;
        // In work mode this menu stays as long as the page is the client's view, unlike the menus
        // of the review tiles.
        QTest::addRow("work mode, client view") << QByteArray(director) << false << true;
        QTest::addRow("owner's preview") << QByteArray(director) << true << false;
        QTest::addRow("signed out") << QByteArray() << false << false;
    }

    void reportMenuOnTheTopBar()
    {
        QFETCH(QByteArray, user);
        QFETCH(bool, owner);
        QFETCH(bool, shown);
        ScreenFrame s;
        SalonScreen* page = openAs(s, u"a/b c"_s, owner, user.isEmpty() ? nullptr : user.constData());
        QVERIFY(page);
        QCOMPARE(visible(s, u"pageSafetyMenu"_s), shown);
        if (!shown)
            return;
        // A copy of the settings as they are with the page at its top; the scrolling below is
        // checked on settings read anew.
        const SafetyMenuSettings menu = s.find<SafetyMenu>(u"pageSafetyMenu"_s)->settings();
        QCOMPARE(menu.reportTarget.type, u"provider"_s);
        QCOMPARE(menu.reportTarget.id, u"a/b c"_s);
        QVERIFY(menu.blockTarget);
        QCOMPARE(menu.blockTarget->type, u"provider"_s);
        QCOMPARE(menu.blockTarget->id, u"a/b c"_s);
        // The menu of a place carries the place and its services, while the menu of a review
        // leaves both empty.
        QCOMPARE(menu.providerId, std::optional<QString>(u"a/b c"_s));
        QCOMPARE(menu.blockLabel, u"Заблокировать"_s);
        QStringList services;
        for (const Service& service : menu.services)
            services << service.id;
        QCOMPARE(services, (QStringList{u"s1"_s, u"s2"_s, u"s3"_s}));
        QCOMPARE(menu.iconColor, std::optional<QColor>(QColor(Qt::white)));
        QScrollBar* bar = s.find<QScrollArea>(u"salonScroll"_s)->verticalScrollBar();
        bar->setValue(bar->maximum());
        // At the end of the page the cover is out from under the bar and the colour is unset,
        // which leaves it to the kit. Back at the top it is set again.
        QVERIFY(!s.find<SafetyMenu>(u"pageSafetyMenu"_s)->settings().iconColor);
        bar->setValue(0);
        QVERIFY(s.find<SafetyMenu>(u"pageSafetyMenu"_s)->settings().iconColor);
        // The menu follows a sign-out.
        s.f.store->signOut();
        QTRY_VERIFY(!visible(s, u"pageSafetyMenu"_s));
    }

    // The scroll bar floats over the page's right edge: the page (its cover) spans the whole width
    // beside it, and moving the bar scrolls the page.
    void scrollBarFloatsOverThePage()
    {
        ScreenFrame s;
        SalonScreen* page = open(s, u"a/b c"_s);
        QVERIFY(page);
        auto* scroll = s.find<QScrollArea>(u"salonScroll"_s);
        auto* bar = s.find<QScrollBar>(u"salonScrollBar"_s);
        QTRY_VERIFY(bar->isVisible());
        // The content is as wide as the page, so the bar takes no width away from it.
        QCOMPARE(scroll->widget()->width(), page->width());
        QCOMPARE(s.find<QWidget>(u"cover"_s)->width(), page->width());
        // The right edge of a Qt rectangle is its left plus its width less one, so a page 420 wide
        // puts it at 419.
        QCOMPARE(bar->geometry().right(), page->width() - 1);
        QVERIFY(bar->maximum() > 0);
        // The floating bar is a widget of its own beside the scroll area's bar. Their ranges have
        // to agree, and a move of either one has to reach the other; both directions are tried
        // below.
        QCOMPARE(bar->maximum(), scroll->verticalScrollBar()->maximum());
        bar->setValue(bar->maximum());
        QCOMPARE(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
        scroll->verticalScrollBar()->setValue(0);
        QCOMPARE(bar->value(), 0);
    }

    // A pass that changes one part of the page brings only that part in line: the focused service
    // row keeps the focus, the photos their widgets and the page its scroll; an unchanged pass
    // makes no widget at all.
    void passesKeepWhatTheyDoNotChange()
    {
        ScreenFrame s;
        SalonScreen* page = open(s, u"a/b c"_s);
        QVERIFY(page);
        QApplication::setActiveWindow(s.nav.get());
        auto* row = s.find<DSPressable>(u"service_s1"_s);
        QVERIFY(row);
        row->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(row->hasFocus());
        QScrollBar* bar = s.find<QScrollArea>(u"salonScroll"_s)->verticalScrollBar();
        // Half of a range above 100 is a real scroll position, so a jump back to the top would
        // show in the last check.
        QTRY_VERIFY(bar->maximum() > 100);
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        // Turns null if a pass deletes the photo's widget, even if another one takes its place.
        const QPointer<DSPhoto> photo = s.find<QWidget>(u"photos"_s)->findChild<DSPhoto*>();
        QVERIFY(photo);

        // Widgets that wait for deletion are removed before the list is taken and again after the
        // pass, so leftovers from building the page do not count as a difference.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QWidget*> before = page->findChildren<QWidget*>();
        s.f.sync();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Compares the widgets themselves and their order: one that was deleted and made again
        // would show as another pointer.
        QCOMPARE(page->findChildren<QWidget*>(), before);

        addNewestReview(s);
        QVERIFY(s.find<QWidget>(u"review_r7"_s));
        // First the same object has to be found under the name; only then is its focus looked at.
        QCOMPARE(s.find<DSPressable>(u"service_s1"_s), row);
        QVERIFY(row->hasFocus());
        QVERIFY(photo && photo->isVisibleTo(page));
        QCOMPARE(bar->value(), scrolled);
    }

    // The location: the map at the place, kept while the page is redrawn; the route buttons and
    // the route sheet open the outside apps (their web links on a desktop without them).
    void locationShowsTheMapAndTheWayThere()
    {
        ScreenFrame s;
        QVERIFY(open(s, u"a/b c"_s));
        // Kept as a pointer, to be compared with the map found after the page has been redrawn.
        auto* map = s.find<PlaceMap>(u"placeMap"_s);
        QVERIFY(map && map->isVisibleTo(s.nav.get()));
        QCOMPARE(map->latitude(), 42.8746);
        QCOMPARE(map->longitude(), 74.6122);
        QCOMPARE(map->height(), 180);
        QVERIFY(s.find<QWidget>(u"location"_s)->isAncestorOf(map));
        QVERIFY(s.find<QWidget>(u"location"_s)->findChild<RouteButtons*>());

        // A new review redraws the page; the map stays the same one.
        addNewestReview(s);
        QVERIFY(s.find<QWidget>(u"review_r7"_s));
        QCOMPARE(s.find<PlaceMap>(u"placeMap"_s), map);
        QVERIFY(map->isVisibleTo(s.nav.get()));

        QVERIFY(s.tap(u"route_twoGis"_s));
        // The expected links come from the same MapApp and coordinates. The first of the list is
        // left out, as on a desktop only the ones after it get opened.
        const QList<QUrl> twoGis = MapApp(MapApp::twoGis).urls(42.8746, 74.6122);
        QTRY_COMPARE(m_launcher.opened, twoGis.mid(1));

        // Emptied, so that the links of the route button do not mix with those of the sheet.
        m_launcher.opened.clear();
        QVERIFY(s.tap(u"route"_s));
        auto* sheet = s.find<BottomSheet>(u"routeSheet"_s);
        QVERIFY(sheet);
        QVERIFY(s.tap(u"routeRow_yandexTaxi"_s));
        // Choosing a row closes the sheet at once, while the link may open a little later, which
        // is why only the link is waited for.
        QVERIFY(sheet->isFinished());
        const QList<QUrl> taxi = MapApp(MapApp::yandexTaxi).urls(42.8746, 74.6122);
        QTRY_COMPARE(m_launcher.opened, taxi.mid(1));
    }
};

// The class is declared in this .cpp, so its moc output is included below; otherwise Qt Test would
// have no slots to run.
QTEST_MAIN(TestSalonScreen)
#include "test_salon_screen.moc"

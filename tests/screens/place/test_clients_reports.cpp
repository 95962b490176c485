/*
 * Drives the client base, a client's page and the reports through their real widgets, over one
 * small set of bookings in a network of two branches. Each test builds a frame, which puts the
 * places and bookings into the fake server's state, signs in and takes over the opening of links;
 * the test then shows a screen, taps by object name and reads texts, tiles and accessible names.
 * Expected figures are worked out from the seven shared bookings, so changing one of them shifts
 * sums in several tests. A test that alters the state has to sync before the screens can follow.
 */
#include "screens/place/client_detail.h"
#include "screens/place/clients_screen.h"
#include "screens/place/reports_screen.h"
#include "screens/place/reports_widgets.h"

#include "core/values.h"
#include "kit/controls/ds_picker.h"
#include "kit/controls/ds_segmented.h"
#include "kit/controls/ds_tiles.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_layout.h"
#include "kit/list/ds_list.h"
#include "screens/client/booking_screen.h"
#include "screens/screen_fixture.h"
#include "support/fake_platform.h"
#include "support/ui_test_util.h"
#include "ui/platform/platform.h"

#include <QtCore/QJsonArray>
#include <QtGui/QAccessible>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::obj;

namespace {

// A network of two branches; three masters at the first.
const char* const places = R"({
  "services": [{"id": "cut", "title": "Стрижка", "price": 1000}, {"id": "color", "title": "Окрашивание", "price": 500}],
  "providers": [{"id": "p1", "name": "Лак", "networkId": "n1", "serviceIds": ["cut", "color"]},
                {"id": "p2", "name": "Лак, юг", "networkId": "n1", "serviceIds": ["cut"]}],
  "workers": [{"id": "w1", "name": "Анна", "phone": "0555 000 201", "providerId": "p1"},
              {"id": "w2", "name": "Бермет", "phone": "0555 000 202", "providerId": "p1"}]
})";

// One booking as the state sends it.
QJsonObject visit(const QString& id, const QString& client, const QString& phone, const QDateTime& start,
                    const char* status = "completed", const QString& worker = u"Анна"_s, const QString& place = u"p1"_s,
                    const QStringList& services = {u"cut"_s})
{
    // The start is sent in UTC while the tests think in local time, so the texts they expect, such
    // as 12:00, also cover the way back. By default this is a completed haircut at p1 for 1 000.
    return QJsonObject{{u"id"_s, id},
                       {u"providerId"_s, place},
                       {u"clientName"_s, client},
                       {u"clientPhone"_s, phone},
                       {u"serviceIds"_s, QJsonArray::fromStringList(services)},
                       {u"startAt"_s, toUtcIso(start)},
                       {u"worker"_s, worker},
                       {u"status"_s, QString::fromLatin1(status)}};
}

// Counts back from Wednesday 5 March 2025; a negative number lies ahead, so daysAgo(-2) is 7 March
// at noon.
QDateTime daysAgo(int days, int hour = 12) { return QDateTime(QDate(2025, 3, 5).addDays(-days), QTime(hour, 0)); }

// Айгуль comes often, Нурлан once and has a visit booked, a walk-in left no phone.
QJsonArray clientBookings()
{
    // At p1 the completed visits b1, b2, b4 and b6 bring 1 000 + 1 000 + 1 500 + 1 000 = 4 500. b3
    // is a no-show, b5 is still to come and b7 belongs to p2. The phone of b1, b2 and b3 is
    // spelled in three ways on purpose.
    return QJsonArray{visit(u"b1"_s, u"Айгуль"_s, u"0555 000 001"_s, daysAgo(1)),
                      visit(u"b2"_s, u"Айгуль"_s, u"+996 555 000 001"_s, daysAgo(5), "completed", u"Бермет"_s),
                      visit(u"b3"_s, u"Айгуль"_s, u"0555000001"_s, daysAgo(9), "noShow"),
                      visit(u"b4"_s, u"Нурлан"_s, u"0700 123 456"_s, daysAgo(3), "completed", u"Бермет"_s,
                              u"p1"_s, {u"cut"_s, u"color"_s}),
                      visit(u"b5"_s, u"Нурлан"_s, u"0700 123 456"_s, daysAgo(-2), "booked"),
                      visit(u"b6"_s, u"Гость"_s, QString(), daysAgo(2)),
                      visit(u"b7"_s, u"Южанка"_s, u"0700 999 999"_s, daysAgo(2), "completed", u"Чолпон"_s, u"p2"_s)};
}

// What a screen reader reads for a row of a list (its blocks come first).
QString rowName(DSList* list, int row)
{
    // The rows are the last children, so the index is counted from the end: with two blocks and
    // three rows, row 0 is child 5 - 3 + 0 = 2.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list);
    return a->child(a->childCount() - list->count() + row)->text(QAccessible::Name);
}

// Holds what one test needs and replaces the way links are opened for as long as it lives. start()
// has to succeed before a screen is shown.
struct Frame {
    ScreenFrame s;
    FakeUrlLauncher launcher;

    bool start(QJsonArray bookings = clientBookings(), const char* me = nullptr, const char* user = nullptr)
    {
        // Without a loaded fixture nothing else is set up, and the caller's QVERIFY stops the
        // test.
        if (!s.load())
            return false;
        QJsonObject state = obj(places);
        state.insert(u"bookings"_s, bookings);
        // The state goes in before signing in, which is when the store first fetches it.
        s.f.state = state;
        // Null keeps the fixture's own answer; the same goes for the user below, where signIn is
        // then called without an argument.
        if (me)
            s.f.me = obj(me);
        if (user)
            s.f.signIn(user);
        else
            s.f.signIn();
        // Lists tel as a scheme that can be opened, the one the Call button uses.
        launcher.handlers = {u"tel"_s};
        Platform::setUrlLauncher(&launcher);
        return true;
    }

    // The platform holds a plain pointer to the launcher member. It is cleared here because the
    // destructor's body runs before the members are destroyed.
    ~Frame() { Platform::setUrlLauncher(nullptr); }

    QStringList rowNames(SalonClientsScreen* screen) const
    {
        // shown() holds positions in clients(), so the names come out in the order on screen,
        // after search and sorting.
        QStringList out;
        for (const qsizetype i : screen->shown())
            out << screen->clients().at(i).name;
        return out;
    }

    QString emptyTitle() const
    {
        // Gives an empty string when the box is missing or hidden, so comparing with a title also
        // proves that the box can be seen. The title is taken to be the first text inside it.
        auto* empty = s.find<QWidget>(u"clientsEmpty"_s);
        if (!empty || !empty->isVisibleTo(s.nav.get()))
            return {};
        const QList<DSText*> texts = empty->findChildren<DSText*>();
        return texts.isEmpty() ? QString() : texts.first()->plain();
    }

    QString text(const QString& name) const
    {
        // A missing text reads as an empty string, so a wrong object name shows up as a failed
        // comparison and not as a crash.
        auto* t = s.find<DSText>(name);
        return t ? t->plain() : QString();
    }

    // Waits up to two seconds for a page of the given type to come on top. The result of the wait
    // is dropped because the cast after it answers the same question: it gives null if the time
    // ran out.
    template <typename Page>
    Page* pushed() const
    {
        (void)QTest::qWaitFor([this] { return qobject_cast<Page*>(s.nav->top()) != nullptr; }, 2000);
        return qobject_cast<Page*>(s.nav->top());
    }
};

} // namespace

// The haptics recorder is a member because the kit is given its address once, before the first
// test, and it has to outlive them all. It is reset before each test.
class TestClientsReports : public QObject {
    Q_OBJECT

    RecordingHaptics m_haptics;

private Q_SLOTS:
    void initTestCase() { setUpKit(&m_haptics); }
    void init() { resetKit(m_haptics); }

    // ---- the client base ----

    void theBaseSearchesAndSorts()
    {
        Frame f;
        QVERIFY(f.start());
        // The first order is by the latest booking, upcoming ones included: 7 March, then 4 March,
        // then 3 March.
        auto* screen = f.s.show(new SalonClientsScreen(*f.s.f.store));
        QCOMPARE(f.text(u"clientsTitle"_s), u"Клиенты"_s);
        QCOMPARE(f.text(u"clientsCount"_s), u"3 в базе"_s);
        // The other branch's client is not this branch's.
        QCOMPARE(f.rowNames(screen), (QStringList{u"Нурлан"_s, u"Айгуль"_s, u"Гость"_s}));
        QCOMPARE(screen->list()->count(), 3);
        // The booked visit gives the date but is not counted, so the row says one visit although
        // the client has two bookings.
        QCOMPARE(rowName(screen->list(), 0),
                 u"Нурлан, Запись: 7 марта, 12:00, 1 визит"_s);
        QVERIFY(f.s.tap(u"order_1"_s));
        // Two visits against one and one. The extra parentheses keep the commas inside the braces
        // from being read as further arguments of the macro.
        QCOMPARE(f.rowNames(screen), (QStringList{u"Айгуль"_s, u"Нурлан"_s, u"Гость"_s}));
        // By money spent the order is 2 000, 1 500, 1 000, which gives the same names as before;
        // order() at the end of the test confirms which order is set.
        QVERIFY(f.s.tap(u"order_2"_s));
        QCOMPARE(f.rowNames(screen), (QStringList{u"Айгуль"_s, u"Нурлан"_s, u"Гость"_s}));
        // The search ignores the space and finds the digits 1234 inside 0700 123 456.
        f.s.find<DSSearchField>(u"clientSearch"_s)->lineEdit()->setText(u"123 4"_s);
        QCOMPARE(f.rowNames(screen), QStringList{u"Нурлан"_s});
        // The heading counts the whole base, not what the search leaves.
        QCOMPARE(f.text(u"clientsCount"_s), u"3 в базе"_s);
        f.s.find<DSSearchField>(u"clientSearch"_s)->lineEdit()->setText(u"zz"_s);
        QCOMPARE(f.rowNames(screen), QStringList{});
        QCOMPARE(f.emptyTitle(), u"Никого не нашли"_s);
        // A sync keeps the search and the order, and regroups.
        f.s.find<DSSearchField>(u"clientSearch"_s)->lineEdit()->setText(u"айг"_s);
        QJsonObject state = f.s.f.state;
        QJsonArray bookings = state.value("bookings"_L1).toArray();
        // The new booking carries the same phone without spaces and is the client's latest, so it
        // joins the group and gives it its name. The visits become three: b1, b2 and this one,
        // without the no-show b3.
        bookings.append(visit(u"b8"_s, u"Айгуль Н."_s, u"0555000001"_s, daysAgo(0, 9)));
        state.insert(u"bookings"_s, bookings);
        f.s.f.state = state;
        f.s.f.sync();
        QCOMPARE(f.rowNames(screen), QStringList{u"Айгуль Н."_s});
        QCOMPARE(screen->clients().at(screen->shown().first()).visits, 3);
        QCOMPARE(screen->order(), clients::ClientOrder::topSpend);
    }

    void noClientsYet()
    {
        Frame f;
        QVERIFY(f.start(QJsonArray{}));
        f.s.show(new SalonClientsScreen(*f.s.f.store));
        // An empty base has a title of its own, different from that of a search without results.
        QCOMPARE(f.emptyTitle(), u"Клиентов пока нет"_s);
        QCOMPARE(f.text(u"clientsCount"_s), u"0 в базе"_s);
    }

    void addBooksANewClient()
    {
        Frame f;
        QVERIFY(f.start());
        f.s.show(new SalonClientsScreen(*f.s.f.store));
        QVERIFY(f.s.tap(u"addClient"_s));
        auto* wizard = f.pushed<BookingScreen>();
        QVERIFY(wizard);
        QVERIFY(wizard->logic().opening().bySalon);
        QCOMPARE(wizard->logic().opening().salon.id, u"p1"_s);
        // A new client starts with no name in the wizard, whereas booking from a client's page
        // passes one on.
        QVERIFY(!wizard->logic().opening().clientName);
        // Lets the store finish what the wizard set off before the frame is torn down.
        QTRY_VERIFY(f.s.f.store->isIdle());
    }

    void addDoesNothingWithoutAPlace()
    {
        Frame f;
        QVERIFY(f.start(QJsonArray{}));
        // Taking the places away after signing in leaves a user whose own salon is gone, which the
        // check below confirms before the screen is shown.
        QJsonObject state = f.s.f.state;
        state.insert(u"providers"_s, QJsonArray{});
        f.s.f.state = state;
        f.s.f.sync();
        QVERIFY(!f.s.f.store->ownSalon());
        f.s.show(new SalonClientsScreen(*f.s.f.store));
        QVERIFY(f.s.tap(u"addClient"_s));
        // There is no event to wait for when nothing should happen, so a short fixed wait gives a
        // late page the chance to appear.
        QTest::qWait(50);
        QCOMPARE(f.s.nav->depth(), 0);
    }

    // The client's page: figures, history, Call by the phone's digits and Book with the client.
    void theClientsPage()
    {
        Frame f;
        QVERIFY(f.start());
        auto* screen = f.s.show(new SalonClientsScreen(*f.s.f.store));
        // Ordering by visits puts the client with three bookings into row 0, the row activated
        // next.
        QVERIFY(f.s.tap(u"order_1"_s));
        screen->list()->activateRow(0);
        auto* page = f.pushed<ClientDetail>();
        QVERIFY(page);
        QCOMPARE(page->objectName(), u"ClientDetail"_s);
        QCOMPARE(f.text(u"clientName"_s), u"Айгуль"_s);
        // The page writes the phone in full international form, although the client's latest
        // booking has it as 0555 000 001.
        QCOMPARE(f.text(u"clientPhone"_s), u"+996 555 000 001"_s);
        QStringList tiles;
        for (StatTile* t : page->findChildren<StatTile*>())
            tiles << t->value() + u' ' + t->label();
        // The no-show has a tile of its own and adds neither to the visits nor to the money spent.
        QCOMPARE(tiles, (QStringList{u"2 визита"_s, u"2 000 сом потрачено"_s, u"1 неявка"_s}));
        QCOMPARE(page->list()->count(), 3);
        // History runs from newest to oldest, so the last row is b3, nine days before 5 March. A
        // no-show is listed along with the completed visits.
        QCOMPARE(rowName(page->list(), 2),
                 u"Стрижка, 24 февраля, 12:00 · Анна, Не пришёл"_s);

        QVERIFY(f.s.tap(u"callClient"_s));
        // The link holds the plus sign and the digits, without the spaces shown on the page.
        QCOMPARE(f.launcher.opened, QList<QUrl>{QUrl(u"tel:+996555000001"_s)});
        QVERIFY(f.s.tap(u"bookClient"_s));
        auto* wizard = f.pushed<BookingScreen>();
        QVERIFY(wizard);
        QVERIFY(wizard->logic().opening().bySalon);
        QCOMPARE(wizard->logic().opening().clientName, std::optional<QString>(u"Айгуль"_s));
        // The wizard gets the phone as the booking spells it, not as the page formats it.
        QCOMPARE(wizard->logic().opening().clientPhone, std::optional<QString>(u"0555 000 001"_s));
        QTRY_VERIFY(f.s.f.store->isIdle());
    }

    void historyOpensTheBooking()
    {
        Frame f;
        QVERIFY(f.start());
        auto* screen = f.s.show(new SalonClientsScreen(*f.s.f.store));
        screen->list()->activateRow(0);
        auto* page = f.pushed<ClientDetail>();
        QVERIFY(page);
        page->list()->activateRow(0);
        QTRY_COMPARE(f.s.nav->top()->objectName(), u"BookingDetailScreen"_s);
    }

    // Without digits there is no number to call; without an own place no place to book at.
    void callAndBookNeedWhatTheyUse()
    {
        Frame f;
        QVERIFY(f.start());
        auto* screen = f.s.show(new SalonClientsScreen(*f.s.f.store));
        // last() gives a position in clients(), not a row on screen. The guest comes last as the
        // client with the oldest latest booking.
        const qsizetype guest = screen->shown().last();
        QCOMPARE(screen->clients().at(guest).name, u"Гость"_s);
        // Opens the page by the function itself, with the history picked out of the bookings the
        // screen has already grouped.
        pushClientDetail(screen, *f.s.f.store, screen->clients().at(guest),
                         clients::historyOf(screen->clients().at(guest), screen->grouped()));
        QVERIFY(f.pushed<ClientDetail>());
        QVERIFY(!f.s.find<DSButton>(u"callClient"_s)->isInteractive());
        // A missing phone blocks calling but not booking.
        QVERIFY(f.s.find<DSButton>(u"bookClient"_s)->isInteractive());
        QVERIFY(!f.s.find<DSText>(u"clientPhone"_s)->isVisibleTo(f.s.nav.get()));

        QJsonObject state = f.s.f.state;
        state.insert(u"providers"_s, QJsonArray{});
        f.s.f.state = state;
        f.s.f.sync();
        QVERIFY(!f.s.f.store->ownSalon());
        // The open page has to follow the sync: the button goes dead without the page being opened
        // again.
        QVERIFY(!f.s.find<DSButton>(u"bookClient"_s)->isInteractive());
        QVERIFY(f.launcher.opened.isEmpty());
    }

    // ---- reports ----

    void reportsFollowTheSwitches()
    {
        Frame f;
        QVERIFY(f.start());
        auto* screen = f.s.show(new ReportsScreen(*f.s.f.store));
        QCOMPARE(screen->periodDays(), 30);
        // b1, b2, b4 and b6 make 4 500 over four visits, hence the average of 1 125.
        QCOMPARE(f.text(u"revenue"_s), u"4 500 сом"_s);
        QCOMPARE(f.s.find<StatTile>(u"visitsTile"_s)->value(), u"4"_s);
        QCOMPARE(f.s.find<StatTile>(u"averageTile"_s)->value(), u"1 125 сом"_s);
        QCOMPARE(f.s.find<StatTile>(u"clientsTile"_s)->value(), u"3"_s);
        // One no-show against four completed visits is one in five. The visit still to come is
        // outside the period.
        QCOMPARE(f.s.find<StatTile>(u"noShowsTile"_s)->value(), u"20%"_s);
        // The words under the counts agree with them; under the percentage the word stays.
        QCOMPARE(f.s.find<StatTile>(u"visitsTile"_s)->label(), u"визита"_s);
        QCOMPARE(f.s.find<StatTile>(u"clientsTile"_s)->label(), u"клиента"_s);
        QCOMPARE(f.s.find<StatTile>(u"noShowsTile"_s)->label(), u"неявок"_s);
        // No booking lies in the thirty days before the period, so there is nothing to compare the
        // revenue with.
        QVERIFY(!f.s.find<DSText>(u"revenueChange"_s)->isVisibleTo(f.s.nav.get()));
        QCOMPARE(screen->masterRows(), 2);
        // The haircut alone and the haircut with colouring count as two different services.
        QCOMPARE(screen->serviceRows(), 2);

        // A week: the visit nine days ago leaves.
        auto* periods = f.s.find<DSSegmented>(u"periodSwitch"_s);
        periods->part(0)->activate();
        // The four paid visits lie within the last five days, so the revenue stays the same and
        // only the no-show drops out.
        QCOMPARE(screen->periodDays(), 7);
        QCOMPARE(f.text(u"revenue"_s), u"4 500 сом"_s);
        QCOMPARE(f.s.find<StatTile>(u"noShowsTile"_s)->value(), u"0%"_s);

        // Two branches: the switch, and the other branch's visit with all of them.
        auto* branches = f.s.find<DSSegmented>(u"branchSwitch"_s);
        QVERIFY(branches->isVisibleTo(f.s.nav.get()));
        QCOMPARE(branches->part(0)->label(), u"Лак"_s);
        // Adds b7 from p2: 1 000 more, and a third master who is known from the booking alone.
        branches->part(1)->activate();
        QVERIFY(screen->allBranches());
        QCOMPARE(f.text(u"revenue"_s), u"5 500 сом"_s);
        QCOMPARE(screen->figures().masters.size(), 3);
    }

    void aQuietPeriodShowsTheBox()
    {
        Frame f;
        // One visit is booked but not completed, and the other lies forty days back, in the thirty
        // days before the current period.
        QVERIFY(f.start(QJsonArray{visit(u"b1"_s, u"Айгуль"_s, u"0555000001"_s, daysAgo(1), "booked"),
                                   visit(u"b2"_s, u"Нурлан"_s, u"0700123456"_s, daysAgo(40))}));
        auto* screen = f.s.show(new ReportsScreen(*f.s.f.store));
        QCOMPARE(f.text(u"revenue"_s), u"0 сом"_s);
        QVERIFY(f.s.find<QuietBox>(u"noRevenue"_s)->isVisibleTo(f.s.nav.get()));
        QVERIFY(!f.s.find<RevenueChart>(u"revenueChart"_s)->isVisibleTo(f.s.nav.get()));
        // The month before earned: the fall shows.
        QCOMPARE(f.text(u"revenueChange"_s), u" 100%"_s);
        // The accessible name puts the fall into words a screen reader can say, with a true minus
        // sign and not a hyphen.
        QCOMPARE(QAccessible::queryAccessibleInterface(f.s.find<DSText>(u"revenueChange"_s))->text(QAccessible::Name),
                 u"−100%"_s);
        // A booking that is not completed puts no master into the ranking, yet its service is
        // listed below.
        QCOMPARE(screen->masterRows(), 0);
        QVERIFY(!f.s.find<QWidget>(u"masters"_s)->isVisibleTo(f.s.nav.get()));
        QCOMPARE(screen->serviceRows(), 1);
    }

    void theChartReadsAsOneElement()
    {
        Frame f;
        QVERIFY(f.start());
        f.s.show(new ReportsScreen(*f.s.f.store));
        auto* chart = f.s.find<RevenueChart>(u"revenueChart"_s);
        QVERIFY(chart->isVisibleTo(f.s.nav.get()));
        // One amount per day of the period, today last. Yesterday is therefore 28, and the best
        // day, three days ago with 1 500, is 26.
        QCOMPARE(chart->amounts().size(), 30);
        QCOMPARE(chart->amounts().last(), 0);
        QCOMPARE(chart->amounts().at(28), 1000);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(chart);
        // The chart presents itself as one element: its name says what it is and its value gives
        // the best day.
        QCOMPARE(a->role(), QAccessible::Chart);
        QCOMPARE(a->text(QAccessible::Name), u"График выручки по дням"_s);
        QCOMPARE(a->text(QAccessible::Value), u"лучший день: 1 500 сом"_s);
        // The best day fills the chart; an empty day is a sliver.
        QCOMPARE(chart->barRect(26).height(), RevenueChart::chartHeight);
        QCOMPARE(chart->barRect(29).height(), 2.0);
    }

    // The ranking of masters is for a team: not for a master who sees only their own visits,
    // nor for a solo workspace.
    void mastersOnlyForATeam_data()
    {
        // An empty me or user means the fixture's own, the director. Rows with a user are those
        // limited to their own visits.
        QTest::addColumn<QByteArray>("me");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<bool>("solo");
        QTest::addColumn<int>("masters");
        QTest::addColumn<QString>("revenue");
        QTest::addRow("the director") << QByteArray() << QByteArray() << false << 2 << u"4 500 сом"_s;
        // The phone matches the staff record w1, whose completed visits b1 and b6 make 2 000.
        QTest::addRow("a master limited to own visits")
            << QByteArray(R"({"salonRole":"master","providerId":"p1","permissions":{"bookings":false,"reports":true}})")
            << QByteArray(R"({"phone":"0555000201","name":"Анна","salonRole":"master","providerId":"p1"})") << false << 0
            << u"2 000 сом"_s;
        // With no staff record there are no visits to call one's own, so the figures are empty and
        // do not fall back to the whole place.
        QTest::addRow("a user limited to own visits who is on no staff")
            << QByteArray(R"({"salonRole":"admin","providerId":"p1","permissions":{"bookings":false,"reports":true}})")
            << QByteArray(R"({"phone":"0555000999","name":"Дана","salonRole":"admin","providerId":"p1"})") << false << 0
            << u"0 сом"_s;
        QTest::addRow("a solo workspace") << QByteArray() << QByteArray() << true << 0 << u"4 500 сом"_s;
    }

    void mastersOnlyForATeam()
    {
        QFETCH(QByteArray, me);
        QFETCH(QByteArray, user);
        QFETCH(bool, solo);
        QFETCH(int, masters);
        QFETCH(QString, revenue);
        Frame f;
        // The byte arrays are locals of this test, so the pointers stay valid for the whole call.
        QVERIFY(f.start(clientBookings(), me.isEmpty() ? nullptr : me.constData(),
                        user.isEmpty() ? nullptr : user.constData()));
        if (solo) {
            QJsonObject state = f.s.f.state;
            QJsonArray list = state.value("providers"_L1).toArray();
            // Only the first place is put back, so the solo workspace has a single branch as well.
            QJsonObject own = list.at(0).toObject();
            own.insert(u"solo"_s, true);
            state.insert(u"providers"_s, QJsonArray{own});
            f.s.f.state = state;
            f.s.f.sync();
            QVERIFY(f.s.f.store->isSoloWorkspace());
        }
        auto* screen = f.s.show(new ReportsScreen(*f.s.f.store));
        QCOMPARE(screen->masterRows(), masters);
        QCOMPARE(f.text(u"revenue"_s), revenue);
        // A revenue of zero could also come from free visits, so the limited user's clients,
        // visits and services are checked too.
        if (revenue == u"0 сом")
            QCOMPARE(screen->figures().clients + screen->figures().visits + screen->serviceRows(), 0);
        // A single branch, or a master's one: no branch switch.
        QCOMPARE(f.s.find<DSSegmented>(u"branchSwitch"_s)->isVisibleTo(f.s.nav.get()), !solo && user.isEmpty());
    }
};

QTEST_MAIN(TestClientsReports)
#include "test_clients_reports.moc"

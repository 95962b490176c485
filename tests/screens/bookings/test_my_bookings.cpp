/*
 * Drives the bookings screen inside a navigation frame and checks what a client meets there: the
 * card of the next visit, the rows of both segments, the empty titles, the review entry and the
 * Tab order. A test builds its own ScreenFrame, fills it with bookingfix::load and puts a
 * MyBookingsScreen on the frame's store. Where other bookings are needed, the test replaces the
 * "bookings" array in s.f.state and calls s.f.sync() before it makes the screen. Time comes from
 * the fixture's clock, so wordings such as "Сегодня" and the split between upcoming and past do
 * not depend on the day of the run.
 */
#include "screens/bookings/my_bookings_screen.h"

#include "core/app_store.h"
#include "core/values.h"
#include "kit/controls/text_action.h"
#include "screens/bookings/booking_detail_screen.h"
#include "screens/bookings/booking_fixture.h"
#include "screens/client/review_sheet.h"
#include "support/ui_test_util.h"
#include "ui/refresh_on.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// A booking in the JSON form that s.f.state holds. The client's phone is the fixture client's, so
// the visit belongs to the signed-in account; a caller inserts further keys, such as "reviewable",
// into the returned object.
QJsonObject visit(const QString& id, const QDateTime& start, const char* status, const char* place = "p1")
{
    return QJsonObject{{u"id"_s, id},
                       {u"providerId"_s, QString::fromLatin1(place)},
                       {u"clientPhone"_s, QString::fromLatin1(bookingfix::clientPhone)},
                       {u"serviceIds"_s, QJsonArray{u"s1"_s}},
                       {u"startAt"_s, toUtcIso(start)},
                       {u"worker"_s, u"Нуриза Сыдыкова"_s},
                       {u"status"_s, QString::fromLatin1(status)}};
}

} // namespace

class TestMyBookings : public QObject {
    Q_OBJECT

    RecordingHaptics haptics;

private Q_SLOTS:
    // QtTest calls this once before the first test, while init() runs again before each test
    // function and each of its data rows.
    void initTestCase() { setUpKit(&haptics); }
    void init() { resetKit(haptics); }

    // The next visit, the rest of the upcoming ones, and the past latest first.
    void segments()
    {
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::client));
        auto* screen = s.show(new MyBookingsScreen(*s.f.store));
        // b1 sits on the card and is therefore left out of the rows, where "later" alone remains.
        QCOMPARE(screen->nextVisitId(), u"b1"_s);
        QCOMPARE(screen->rowIds(), QStringList{u"later"_s});
        QCOMPARE(screen->nextVisit()->content().when, u"Сегодня, 12:00"_s);
        QCOMPARE(screen->nextVisit()->accessibleText(),
                 u"Следующий визит, Сегодня, 12:00, Женская стрижка + Укладка, Салон «Айсулуу», мастер Айгерим "
                 u"Токтогулова, Подтверждена"_s);
        QVERIFY(s.tap(u"pastSegment"_s));
        // The outer parentheses keep the macro from taking the commas inside the braces as
        // argument separators.
        QCOMPARE(screen->rowIds(), (QStringList{u"h1"_s, u"h2"_s, u"h3"_s, u"h4"_s}));
        // The next visit stays on the past side too.
        QVERIFY(screen->nextVisit()->isVisible());
        QVERIFY(screen->emptyTitle().isEmpty());
        // The row's spoken text is asked from the delegate by index, as a row without a button has
        // no widget of its own to carry it.
        QCOMPARE(screen->list()->delegate()->accessibleText(0),
                 u"10 февраля, 11:00, Женская стрижка, Салон «Айсулуу», Завершена"_s);
    }

    // "Review" only on the past side, as a widget in the row; the other rows show a chevron.
    void reviewEntry()
    {
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::client));
        auto* screen = s.show(new MyBookingsScreen(*s.f.store));
        QTRY_VERIFY(screen->list()->isVisible());
        QVERIFY(!screen->list()->widgetForRow(0));
        screen->showPast(true);
        // The row widgets are looked up after the list has had a turn of the event loop to rebuild
        // for the past side.
        QCoreApplication::processEvents();
        // The cast gives null both for a row without a widget and for a widget of another type, so
        // one check covers both.
        auto* review = qobject_cast<TextAction*>(screen->list()->widgetForRow(0));
        QVERIFY(review);
        QCOMPARE(review->objectName(), u"review_h1"_s);
        QVERIFY(!screen->list()->widgetForRow(2)); // the no-show
        review->activate();
        QTRY_VERIFY(s.nav->findChild<ReviewSheet*>());
        // The sheet is dismissed before the row is activated, so the next step starts from the
        // list again.
        s.nav->findChild<ReviewSheet*>()->sheet()->done(BottomSheet::Dismissed);

        // A tap on a row opens its detail.
        screen->list()->activateRow(1);
        // The cast stays null until the detail screen is on top, which makes it a condition to
        // wait on.
        QTRY_VERIFY(qobject_cast<BookingDetailScreen*>(s.nav->top()));
        QCOMPARE(qobject_cast<BookingDetailScreen*>(s.nav->top())->bookingId(), u"h2"_s);
    }

    void emptyStates_data()
    {
        // "kept" names the fixture's bookings that stay, "past" the side to show, and "title" the
        // text expected in place of the rows.
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("past");
        QTest::addColumn<QString>("title");
        QTest::addRow("no bookings") << QStringList{} << false << "Записей пока нет";
        // b1 goes to the card and leaves no rows, so the title speaks of other bookings; with
        // nothing kept it says there are none yet.
        QTest::addRow("one upcoming") << QStringList{u"b1"_s} << false << "Других записей нет";
        QTest::addRow("no history") << QStringList{u"b1"_s} << true << "История пуста";
        QTest::addRow("rows") << QStringList{u"b1"_s, u"later"_s} << false << "";
    }

    void emptyStates()
    {
        QFETCH(QStringList, kept);
        QFETCH(bool, past);
        QFETCH(QString, title);
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::client));
        QJsonArray list;
        for (const QJsonValue& b : s.f.state.value("bookings"_L1).toArray())
            if (kept.contains(b.toObject().value("id"_L1).toString()))
                list.append(b);
        // Inserting under an existing key replaces the fixture's array, and sync() then brings the
        // cut list to the store.
        s.f.state.insert(u"bookings"_s, list);
        s.f.sync();
        auto* screen = s.show(new MyBookingsScreen(*s.f.store));
        screen->showPast(past);
        QCOMPARE(screen->emptyTitle(), title);
        // isVisibleTo asks about the card relative to the screen, whatever the state of the
        // window. The data rows that keep something keep b1, so a non-empty list means there is a
        // next visit.
        QCOMPARE(screen->nextVisit()->isVisibleTo(screen), !kept.isEmpty());
    }

    // An unchanged pass renders the clock part alone; it moves a visit whose end passed.
    void clockMovesTheSplit()
    {
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::client));
        auto* home = new QWidget;
        s.nav->setHome(home);
        s.nav->resize(420, 820);
        s.nav->show();
        auto* screen = new MyBookingsScreen(*s.f.store, home);
        screen->resize(420, 820);
        screen->show();
        // The two registrations are made by hand so that data changes run the full refresh and
        // passing time runs renderClock, and the renders can be counted apart.
        ui::refreshOn(*s.f.store, screen, Change::session | Change::bookings | Change::catalogue | Change::staff,
                      &MyBookingsScreen::refresh);
        ui::refreshOn(*s.f.store, screen, Change::timePassed, &MyBookingsScreen::renderClock);
        QCOMPARE(screen->nextVisitId(), u"b1"_s);
        // b1 ends at 13:30.
        s.f.clock.advance(qint64(3 * 3600 + 29 * 60) * 1000);
        s.f.sync();
        // At this point b1 has started but not ended, and a visit remains the next one until its
        // end.
        QCOMPARE(screen->nextVisitId(), u"b1"_s);
        QCOMPARE(screen->nextVisit()->content().when, u"Сегодня, 12:00"_s);
        // The steps of 3 h 29 min and 61 s add up to 3 h 30 min 1 s, which takes the clock from
        // just before b1's end to just past it.
        s.f.clock.advance(qint64(61) * 1000);
        const quint64 before = ui::refreshRenders();
        s.f.sync();
        // The counter is a running total, so the difference is taken. A full refresh on top of the
        // clock part would make it 2.
        QCOMPARE(ui::refreshRenders() - before, 1u);
        QCOMPARE(screen->nextVisitId(), u"later"_s);
        // "later" has moved up to the card, which empties the rows; b1 becomes the first row of
        // the past side.
        QVERIFY(screen->rowIds().isEmpty());
        screen->showPast(true);
        QCOMPARE(screen->rowIds().first(), u"b1"_s);
    }

    // The card, both segments and the list are named Tab stops; the review buttons are reached from
    // their rows.
    void keyboardReach()
    {
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::client));
        auto* screen = s.show(new MyBookingsScreen(*s.f.store));
        screen->showPast(true);
        // The window has to be exposed and active before keys are sent, otherwise focusWidget()
        // may be null and the presses reach nothing.
        QVERIFY(QTest::qWaitForWindowExposed(s.nav.get()));
        QApplication::setActiveWindow(s.nav.get());
        screen->setFocus();
        QList<QWidget*> stops;
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* stop = QApplication::focusWidget();
            QVERIFY(stop);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(stop);
            // An unnamed stop fails with its class name, which tells which control lacks an
            // accessible name.
            QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(), stop->metaObject()->className());
            stops << stop;
        }
        // A row's review button is reached from its row.
        for (const char* name : {"nextVisit", "upcomingSegment", "pastSegment", "myBookingsList", "review_h1"}) {
            QWidget* w = s.find<QWidget>(QString::fromLatin1(name));
            QVERIFY2(w && reachedByTab(w, stops), name);
        }
    }

    // Hundreds of visits: widgets only for the rows in view.
    void rowsInViewOnly()
    {
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::client));
        QJsonArray list;
        const QDateTime now = s.f.clock.now();
        // The visits run from one day to 300 days back, so the whole list falls on the past side.
        for (int i = 0; i < 300; ++i) {
            QJsonObject b = visit(u"v%1"_s.arg(i), now.addDays(-1 - i), "completed");
            b.insert(u"reviewable"_s, true);
            list.append(b);
        }
        s.f.state.insert(u"bookings"_s, list);
        s.f.sync();
        auto* screen = s.show(new MyBookingsScreen(*s.f.store));
        screen->showPast(true);
        QCoreApplication::processEvents();
        QCOMPARE(screen->list()->count(), 300);
        // A count above zero shows that the rows do use widgets, and one below 30 for 300 rows
        // shows that they are shared by the rows in view.
        QVERIFY(screen->list()->pooledWidgetCount() > 0);
        QVERIFY(screen->list()->pooledWidgetCount() < 30);
    }
};

QTEST_MAIN(TestMyBookings)
#include "test_my_bookings.moc"

// The schedule against the fake server: answering requests and visit questions with their toasts,
// a failed postponement, quick steps, the day keys, the calendar's loads (one per day and
// synchronisation, stale replies dropped, another day's windows never shown), another branch's
// requests, a master limited to his own visits, the wizard and the detail opened from the rows,
// and a refresh that finds nothing new changing nothing.

#include "screens/screen_fixture.h"
#include "screens/schedule/schedule_fixture.h"

#include "core/format.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_tiles.h"
#include "kit/ds_text.h"
#include "kit/overlays/toast.h"
#include "screens/client/booking_screen.h"
#include "screens/schedule/branch_switcher.h"
#include "screens/schedule/day_board.h"
#include "screens/schedule/day_rows.h"
#include "screens/schedule/schedule_blocks.h"
#include "screens/schedule/schedule_screen.h"
#include "support/ui_test_util.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using namespace Qt::StringLiterals;
using testutil::obj;
namespace fx = schedule_fixture;

namespace {

struct Page {
    ScreenFrame s;
    ScheduleScreen* screen = nullptr;
    // The calendar's replies, by the day asked for (a missing one: the fixture's windows).
    QHash<QString, FakeReply> calendars;

    explicit Page(int width = 420, const char* user = fx::director, const char* me = fx::directorMe)
    {
        QVERIFY(s.load());
        s.f.state = fx::state(s.f.clock.now());
        s.f.me = obj(me);
        s.f.server.on("GET", "/salons/p1/calendar").handle([this](const RecordedRequest& r) {
            const QString day = r.queryValue(u"date"_s);
            return calendars.value(day, FakeReply::json(fx::calendar(QDate::fromString(day, u"yyyy-MM-dd"_s))));
        });
        // Every status the screen sends is taken, and the next state has it.
        s.f.server.setFallback([this](const RecordedRequest& r) {
            if (r.method != "PATCH" || !r.path.startsWith(u"/bookings/"_s))
                return FakeReply::json(404, obj(R"({"error":"not_found"})"));
            const QString id = r.path.section(u'/', 2);
            const QString status = r.json.toObject().value("status"_L1).toString();
            QJsonArray bookings = s.f.state.value("bookings"_L1).toArray();
            for (qsizetype i = 0; i < bookings.size() && !status.isEmpty(); ++i) {
                QJsonObject b = bookings.at(i).toObject();
                if (b.value("id"_L1).toString() == id)
                    b.insert(u"status"_s, status);
                bookings[i] = b;
            }
            s.f.state.insert(u"bookings"_s, bookings);
            return FakeReply::json(QJsonObject{});
        });
        s.f.signIn(user);
        screen = s.show(new ScheduleScreen(*s.f.store), QSize(width, 820));
        QTRY_VERIFY(screen->calendarLoads() > 0);
        settle();
    }

    // Until the store and the calendar have nothing under way.
    void settle()
    {
        QTRY_VERIFY(s.f.store->isIdle() && screen->calendarAnswered() == screen->calendarLoads());
    }

    QList<RecordedRequest> patches(const char* id) const
    {
        return s.f.sent("PATCH", QByteArray("/bookings/") + id);
    }
    const ToastBar* toast() const { return ToastHost::of(s.nav.get())->current(); }
    template <typename W = QWidget>
    W* find(const QString& name) const { return screen->findChild<W*>(name); }
    // The quick steps of a visit's row, scrolled into view (rows out of view hold none).
    schedule::VisitActions* actionsOf(const QString& id)
    {
        const QList<schedule::DayRow>& rows = screen->dayRows();
        for (qsizetype r = 0; r < rows.size(); ++r) {
            if (rows.at(r).kind == schedule::DayRow::Kind::booking && screen->dayBookings().at(rows.at(r).index).id == id)
                screen->list()->scrollToRow(int(r), DSList::ScrollHint::center);
        }
        auto* actions = qobject_cast<schedule::VisitActions*>(screen->list()->widgetForRow(rowOf(id)));
        return actions && actions->isVisible() ? actions : nullptr;
    }
    int rowOf(const QString& id) const
    {
        const QList<schedule::DayRow>& rows = screen->dayRows();
        for (qsizetype r = 0; r < rows.size(); ++r) {
            if (rows.at(r).kind == schedule::DayRow::Kind::booking && screen->dayBookings().at(rows.at(r).index).id == id)
                return int(r);
        }
        return -1;
    }
    QStringList rowIds() const
    {
        QStringList out;
        for (const Booking& b : screen->dayBookings())
            out << b.id;
        return out;
    }
    // Presses a key on the page, as the keyboard does (an auto-repeated one when told).
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
    {
        QApplication::setActiveWindow(s.nav.get());
        screen->list()->setFocus();
        QTest::simulateEvent(screen->list(), true, key, modifiers, QString(), repeat);
        QTest::simulateEvent(screen->list(), false, key, modifiers, QString(), repeat);
    }
};

} // namespace

class TestScheduleScreen : public QObject {
    Q_OBJECT

private:
    RecordingHaptics haptics;

private Q_SLOTS:
    void initTestCase() { setUpKit(&haptics); }
    void init() { resetKit(haptics); }

    void answerRequest_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<ToastKind>("kind");
        QTest::addRow("confirm") << "confirm_b-request" << "booked"
                                 << "Заявка подтверждена: Айпери Садыкова, 5 марта, 12:00" << ToastKind::success;
        QTest::addRow("decline") << "decline_b-request" << "canceled"
                                 << "Заявка отклонена: Айпери Садыкова, 5 марта, 12:00" << ToastKind::info;
    }
    void answerRequest()
    {
        QFETCH(QString, button);
        QFETCH(QString, status);
        QFETCH(QString, toast);
        QFETCH(ToastKind, kind);
        Page t;
        QVERIFY(t.find(u"request_b-request"_s));
        QVERIFY(t.s.tap(button));
        // At once: the toast, and the request leaves the block.
        QVERIFY(t.toast());
        QCOMPARE(t.toast()->message(), toast);
        QCOMPARE(t.toast()->kind(), kind);
        QCOMPARE(haptics.given.count(RecordingHaptics::medium), 1);
        QVERIFY(!t.find(u"request_b-request"_s) || t.find(u"request_b-request"_s)->objectName().isEmpty());
        QTRY_COMPARE(t.patches("b-request").size(), 1);
        QCOMPARE(t.patches("b-request").first().json.toObject().value("status"_L1).toString(), status);
    }

    void visitQuestions_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("booking");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("toast");
        QTest::addRow("came") << "came_b-waiting" << QByteArray("b-waiting") << "status=inProgress" << "";
        QTest::addRow("no-show") << "noShow_b-waiting" << QByteArray("b-waiting") << "status=noShow" << "";
        QTest::addRow("paid") << "paid_b-running" << QByteArray("b-running") << "status=completed" << "";
        QTest::addRow("late") << "late_b-waiting" << QByteArray("b-waiting") << "remind=late"
                              << "Спросим ещё раз через 10 минут";
        QTest::addRow("still working") << "stillWorking_b-running" << QByteArray("b-running") << "remind=working"
                                       << "Спросим ещё раз через 15 минут";
    }
    void visitQuestions()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, booking);
        QFETCH(QString, sent);
        QFETCH(QString, toast);
        Page t;
        QCOMPARE(t.find<schedule::QuestionCard>(u"question_b-waiting"_s) != nullptr, true);
        QCOMPARE(t.find<schedule::QuestionCard>(u"question_b-running"_s) != nullptr, true);
        QVERIFY(t.s.tap(button));
        QTRY_COMPARE(t.patches(booking).size(), 1);
        const QJsonObject body = t.patches(booking).first().json.toObject();
        const QString key = sent.section(u'=', 0, 0);
        QCOMPARE(body.value(key).toString(), sent.section(u'=', 1));
        if (button.startsWith(u"paid"))
            QCOMPARE(body.value("paidAmount"_L1).toInt(), 1200);
        if (toast.isEmpty()) {
            // No toast and no haptic for the status answers.
            QVERIFY(!t.toast());
            QCOMPARE(haptics.given.count(RecordingHaptics::medium), 0);
        } else {
            QTRY_VERIFY(t.toast());
            QCOMPARE(t.toast()->message(), toast);
            QCOMPARE(t.toast()->kind(), ToastKind::info);
        }
    }

    // A synchronisation that changed a visit in question shows it on its card; the others stay.
    void questionCardFollowsItsVisit()
    {
        Page t;
        const auto texts = [&](const QString& id) {
            QStringList out;
            if (auto* card = t.find<schedule::QuestionCard>(u"question_"_s + id)) {
                for (auto* text : card->findChildren<DSText*>())
                    out << text->plain();
            }
            return out.join(u'\n');
        };
        const QString running = texts(u"b-running"_s);
        QVERIFY(texts(u"b-waiting"_s).contains(u"Айпери Садыкова"_s));
        QJsonArray bookings = t.s.f.state.value("bookings"_L1).toArray();
        for (qsizetype i = 0; i < bookings.size(); ++i) {
            QJsonObject b = bookings.at(i).toObject();
            if (b.value("id"_L1).toString() == u"b-waiting") {
                b.insert(u"clientName"_s, u"Айпери Новая"_s);
                b.insert(u"worker"_s, fx::aida);
            }
            bookings[i] = b;
        }
        t.s.f.state.insert(u"bookings"_s, bookings);
        t.s.f.clock.advance(5000);
        t.s.f.sync();
        t.settle();
        const QString waiting = texts(u"b-waiting"_s);
        QVERIFY2(waiting.contains(u"Айпери Новая"_s) && waiting.contains(fx::aida) && !waiting.contains(fx::nuriza),
                 qPrintable(waiting));
        QCOMPARE(texts(u"b-running"_s), running);
    }

    void failedPostponementKeepsTheQuestion()
    {
        Page t;
        t.s.f.answer("PATCH", "/bookings/b-waiting", "drop");
        QVERIFY(t.s.tap(u"late_b-waiting"_s));
        QTRY_VERIFY(t.toast());
        QCOMPARE(t.toast()->message(), u"Не удалось сохранить. Проверьте интернет."_s);
        QCOMPARE(t.toast()->kind(), ToastKind::error);
        t.settle();
        QVERIFY(t.find(u"question_b-waiting"_s));
    }

    // A postponement whose answer comes after the screen went shows nothing.
    void postponementAfterTheScreenIsGone()
    {
        Page t;
        t.s.f.server.on("PATCH", "/bookings/b-waiting").reply(FakeReply::json(QJsonObject{}).held());
        QVERIFY(t.s.tap(u"late_b-waiting"_s));
        QTRY_COMPARE(t.patches("b-waiting").size(), 1);
        t.s.nav->setHome(new QWidget);
        QTest::qWait(0);
        t.s.f.server.releaseHeld();
        QTRY_VERIFY(t.s.f.store->isIdle());
        QVERIFY(!t.toast());
    }

    void quickStep()
    {
        Page t;
        schedule::VisitActions* actions = t.actionsOf(u"b-next"_s);
        QVERIFY(actions);
        QCOMPARE(actions->buttons().size(), 1);
        QCOMPARE(actions->buttons().first()->label(), u"Пришёл"_s);
        actions->buttons().first()->activate();
        QCOMPARE(haptics.given.count(RecordingHaptics::medium), 1);
        // The store shows the step at once; the row offers the next one.
        QCOMPARE(t.s.f.store->bookingById(u"b-next"_s)->status, BookingStatus::inProgress);
        actions = t.actionsOf(u"b-next"_s);
        QVERIFY(actions);
        QCOMPARE(actions->buttons().first()->action().target, BookingStatus::readyForPayment);
        QTRY_COMPARE(t.patches("b-next").size(), 1);
        // Rows without steps hold no widget: only the rows in view have any.
        QVERIFY(!t.screen->list()->widgetForRow(t.rowOf(u"b-done"_s)));
    }

    void dayKeys()
    {
        Page t(1280);
        const QDate today = t.s.f.clock.now().date();
        t.key(Qt::Key_Right);
        QCOMPARE(t.screen->state().day.date(), today.addDays(1));
        t.key(Qt::Key_Right, Qt::NoModifier, true);
        QCOMPARE(t.screen->state().day.date(), today.addDays(2));
        t.key(Qt::Key_Left);
        QCOMPARE(t.screen->state().day.date(), today.addDays(1));
        // With a modifier the arrows are not the day's.
        t.key(Qt::Key_Left, Qt::ShiftModifier);
        t.key(Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(t.screen->state().day.date(), today.addDays(1));
        // Whole weeks in week mode; Today brings today back.
        QVERIFY(t.s.tap(u"mode_week"_s));
        t.key(Qt::Key_Right);
        QCOMPARE(t.screen->state().day.date(), today.addDays(8));
        t.key(Qt::Key_Left, Qt::NoModifier, true);
        QCOMPARE(t.screen->state().day.date(), today.addDays(1));
        QVERIFY(t.find(u"todayButton"_s)->isVisible());
        QVERIFY(t.s.tap(u"todayButton"_s));
        QCOMPARE(t.screen->state().day.date(), today);
        QVERIFY(!t.find(u"todayButton"_s)->isVisible());
    }

    // Left and Right go first to the focused control that uses them: a chip row moves the focus
    // along its chips (the middle ones too); elsewhere they step the day.
    void arrowsGoToTheFocusedControl_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to"); // "" for the day step, the focus kept
        QTest::addColumn<int>("days");
        QTest::addRow("wide modes to the list") << 1280 << u"mode_masters"_s << int(Qt::Key_Right) << u"mode_day"_s << 0;
        QTest::addRow("wide modes back") << 1280 << u"mode_week"_s << int(Qt::Key_Left) << u"mode_day"_s << 0;
        QTest::addRow("middle master") << 420 << u"master_w-bermet"_s << int(Qt::Key_Right) << u"master_w-nuriza"_s << 0;
        QTest::addRow("the last chip keeps it") << 420 << u"master_w-aida"_s << int(Qt::Key_Right) << u"master_w-aida"_s
                                                << 0;
        QTest::addRow("a request's button") << 420 << u"confirm_b-request"_s << int(Qt::Key_Right) << QString() << 1;
        QTest::addRow("the board") << 1280 << u"dayBoard"_s << int(Qt::Key_Left) << QString() << -1;
    }
    void arrowsGoToTheFocusedControl()
    {
        QFETCH(int, width);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        QFETCH(int, days);
        Page t(width);
        QApplication::setActiveWindow(t.s.nav.get());
        const QDate today = t.s.f.clock.now().date();
        QWidget* start = t.find(from);
        QVERIFY(start);
        start->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), start);
        QTest::keyClick(start, Qt::Key(key));
        QCOMPARE(t.screen->state().day.date(), today.addDays(days));
        QCOMPARE(QApplication::focusWidget(), to.isEmpty() ? start : t.find(to));
        // The board keeps a block to show its focus on once the new day's blocks are in.
        if (auto* board = qobject_cast<schedule::DayBoard*>(start)) {
            QTRY_VERIFY(board->input().day.date() == today.addDays(days) && !board->boardLayout().blocks.isEmpty());
            QVERIFY(board->currentBlock() >= 0);
            QVERIFY(board->isFocused(board->currentBlock()));
        }
    }

    // The day strip's chips read their weekday and date and move the focus, not the day; a visit's
    // row reaches its quick steps with Right and comes back with Left; a row without steps steps
    // the day.
    void arrowsInTheStripAndTheRows()
    {
        Page t;
        QApplication::setActiveWindow(t.s.nav.get());
        const QDate today = t.s.f.clock.now().date();
        QWidget* chip = t.find(u"day_"_s + dateKey(today));
        QVERIFY(chip);
        // A reader hears the weekday with the date.
        QCOMPARE(static_cast<DSDayChip*>(chip)->accessibleText(),
                 weekdayText(today.startOfDay(), true) + u", "_s + dateText(today.startOfDay(), true));
        chip->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), chip);
        QTest::keyClick(chip, Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), t.find(u"day_"_s + dateKey(today.addDays(1))));
        QCOMPARE(t.screen->state().day.date(), today);

        schedule::VisitActions* actions = t.actionsOf(u"b-next"_s);
        QVERIFY(actions);
        DSList* list = t.screen->list();
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentRow(t.rowOf(u"b-next"_s));
        QTest::keyClick(list, Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), actions->buttons().first());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->currentRow(), t.rowOf(u"b-next"_s));
        QCOMPARE(t.screen->state().day.date(), today);

        list->setCurrentRow(t.rowOf(u"b-done"_s));
        QTest::keyClick(list, Qt::Key_Right);
        QCOMPARE(t.screen->state().day.date(), today.addDays(1));
    }

    void modesFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("modes");
        QTest::addColumn<QString>("dayLabel");
        QTest::addRow("1000 is wide") << 1000 << QStringList{u"mode_masters"_s, u"mode_day"_s, u"mode_week"_s} << "Список";
        QTest::addRow("999 is narrow") << 999 << QStringList{u"mode_day"_s, u"mode_week"_s} << "День";
    }
    void modesFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(QStringList, modes);
        QFETCH(QString, dayLabel);
        Page t(width);
        QStringList shown;
        for (DSChip* c : t.find(u"modeChips"_s)->findChildren<DSChip*>())
            shown << c->objectName();
        std::sort(shown.begin(), shown.end());
        std::sort(modes.begin(), modes.end());
        QCOMPARE(shown, modes);
        QCOMPARE(t.find<DSChip>(u"mode_day"_s)->accessibleText(), dayLabel);
        QCOMPARE(t.screen->list()->columnRect().width() > 800, width >= 1000);
    }

    // One load per day and synchronisation; a sync loads again, a repaint does not.
    void calendarLoadsOncePerKey()
    {
        Page t;
        const int loads = int(t.s.f.sent("GET", "/salons/p1/calendar").size());
        QCOMPARE(loads, 1);
        t.screen->refresh();
        t.screen->refresh();
        QTest::qWait(20);
        QCOMPARE(t.s.f.sent("GET", "/salons/p1/calendar").size(), 1);
        t.s.f.clock.advance(5000);
        t.s.f.sync();
        t.settle();
        QCOMPARE(t.s.f.sent("GET", "/salons/p1/calendar").size(), 2);
        QCOMPARE(t.s.f.sent("GET", "/salons/p1/calendar").last().queryValue(u"date"_s), u"2025-03-05"_s);
        // The windows are rows and figures: four merged windows of the day.
        QCOMPARE(t.find<StatTile>(u"windowsFigure"_s)->value(), u"4"_s);
    }

    // Another day's windows never stand for the shown day's: they go at once, the skeleton shows
    // until the reply, and a reply for a day no longer shown is dropped.
    void anotherDaysWindowsNeverShow()
    {
        Page t;
        QVERIFY(!t.screen->dayWindows().isEmpty());
        const QDate today = t.s.f.clock.now().date();
        const QString sunday = dateKey(today.addDays(4));
        const QString saturday = dateKey(today.addDays(3));
        t.calendars.insert(sunday, FakeReply::json(obj(R"({"closed":true})")).held());
        t.calendars.insert(saturday, FakeReply::json(obj(R"({"closed":true})")));
        t.screen->showDay(today.addDays(4));
        QTRY_VERIFY(t.screen->state().loading);
        QVERIFY(t.screen->state().windows.isEmpty());
        QCOMPARE(t.screen->body(), schedule::Body::skeleton);
        // The held Sunday reply comes after Saturday was chosen: Saturday's stands.
        t.screen->showDay(today.addDays(3));
        QTRY_COMPARE(t.screen->body(), schedule::Body::dayOff);
        t.calendars.insert(sunday, FakeReply::json(fx::calendar(today.addDays(4))));
        t.s.f.server.releaseHeld();
        QTest::qWait(50);
        QCOMPARE(t.screen->state().day.date(), today.addDays(3));
        QVERIFY(t.screen->state().windows.isEmpty());
        QCOMPARE(t.screen->body(), schedule::Body::dayOff);
    }

    // A failed load keeps what the same day showed; the next synchronisation asks again.
    void failedLoadKeepsTheDay()
    {
        Page t;
        const int windows = int(t.screen->state().windows.size());
        t.calendars.insert(u"2025-03-05"_s, FakeReply::dropConnection());
        t.s.f.clock.advance(5000);
        t.s.f.sync();
        t.settle();
        QCOMPARE(t.screen->state().windows.size(), windows);
        QVERIFY(!t.screen->state().loading);
    }

    void otherBranchCardSwitches()
    {
        Page t;
        auto* card = t.find<schedule::BranchRequestsCard>(u"branchRequests_p2"_s);
        QVERIFY(card);
        QCOMPARE(card->accessibleText(), u"Заявки в «Айгуль Восток»: 1, Открыть"_s);
        QVERIFY(t.s.tap(u"branchRequests_p2"_s));
        QCOMPARE(t.s.f.store->ownSalon()->id, u"p2"_s);
        QCOMPARE(t.find<BranchSwitcher>(u"branchSwitcher"_s)->label(), u"Айгуль Восток"_s);
        // In that branch, the first one's requests have a card.
        QTRY_VERIFY(t.find(u"branchRequests_p1"_s) && t.find(u"branchRequests_p1"_s)->isVisible());
        QTRY_COMPARE(t.s.f.sent("GET", "/salons/p2/calendar").size(), 1);
    }

    void branchSwitcherMenu()
    {
        Page t;
        auto* switcher = t.find<BranchSwitcher>(u"branchSwitcher"_s);
        QVERIFY(switcher->switches());
        switcher->openMenu();
        QVERIFY(switcher->menu());
        const QList<DSPickerOption*> options = switcher->menu()->options();
        QCOMPARE(options.size(), 2);
        QCOMPARE(options.at(0)->label(), u"Салон «Айгуль»"_s);
        options.at(1)->activate();
        QCOMPARE(t.s.f.store->ownSalon()->id, u"p2"_s);
    }

    void limitedMasterSeesHisOwnVisits()
    {
        Page t(420, fx::master, fx::masterMe);
        QCOMPARE(t.screen->state().master, std::optional(fx::bermet));
        QCOMPARE(t.rowIds(), (QStringList{u"b-running"_s, u"b-next"_s, u"b-request"_s}));
        QVERIFY(!t.find(u"masterChips"_s)->isVisible());
        QVERIFY(!t.find(u"staffNow"_s)->isVisible());
        // His windows only, and the figures are his.
        for (const schedule::DayWindow& w : t.screen->dayWindows())
            QCOMPARE(w.names, QStringList{fx::bermet});
        QCOMPARE(t.find<StatTile>(u"bookingsFigure"_s)->value(), u"3"_s);
        // No other request than his own, no question about another master's visit.
        QVERIFY(t.find(u"request_b-request"_s));
        QVERIFY(!t.find(u"request_b-request-2"_s));
        QVERIFY(!t.find(u"question_b-waiting"_s));
    }

    void masterChipsFilter()
    {
        Page t;
        QVERIFY(t.s.tap(u"master_w-nuriza"_s));
        QCOMPARE(t.screen->state().master, std::optional(fx::nuriza));
        QCOMPARE(t.rowIds(), (QStringList{u"b-done"_s, u"b-waiting"_s, u"b-moved"_s}));
        // The questions ignore the filter.
        QVERIFY(t.find(u"question_b-running"_s));
        QVERIFY(t.s.tap(u"master_w-nuriza"_s));
        QCOMPARE(t.screen->state().master, std::nullopt);
    }

    void rowsOpenTheDetailAndTheWizard()
    {
        Page t;
        DSList* list = t.screen->list();
        const QList<schedule::DayRow> rows = t.screen->dayRows();
        const auto windowRow = std::find_if(rows.begin(), rows.end(), [](const schedule::DayRow& r) {
            return r.kind == schedule::DayRow::Kind::window;
        });
        QVERIFY(windowRow != rows.end());
        list->activateRow(int(windowRow - rows.begin()));
        auto* wizard = qobject_cast<BookingScreen*>(t.s.nav->top());
        QVERIFY(wizard);
        const schedule::DayWindow w = t.screen->dayWindows().at(windowRow->index);
        QCOMPARE(wizard->logic().opening().start, std::optional(w.start));
        QCOMPARE(wizard->logic().opening().worker, std::optional(w.names.first()));
        QVERIFY(wizard->logic().opening().bySalon);
        t.s.nav->pop();
        QTRY_COMPARE(t.s.nav->depth(), 0);
        list->activateRow(0);
        QTRY_VERIFY(t.s.nav->top() && t.s.nav->top()->objectName() == u"BookingDetailScreen"_s);
    }

    void rowsAreNamedForScreenReaders()
    {
        Page t;
        DSList* list = t.screen->list();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list);
        QStringList names;
        QStringList hints;
        for (int i = 0; i < a->childCount(); ++i) {
            QAccessibleInterface* c = a->child(i);
            if (c && c->object() == nullptr) {
                names << c->text(QAccessible::Name);
                hints << c->text(QAccessible::Description);
            }
        }
        QVERIFY(names.contains(u"08:00–09:00, Элина Осмонова, Женская стрижка, мастер Нуриза Сыдыкова, 1 200 сом, "
                               u"Завершена"_s));
        QVERIFY(names.contains(u"Свободно с 10:00 до 13:00, Аида"_s));
        QVERIFY(hints.contains(u"Открыть запись"_s));
        QVERIFY(hints.contains(u"Записать клиента на это время"_s));
    }

    // What an unchanged synchronisation brings changes nothing on the page; a changed booking its
    // row; the clock moving past a visit's start its quick steps.
    void refreshChangesOnlyWhatDiffers()
    {
        Page t;
        const quint64 before = t.screen->updates();
        t.s.f.sync();
        t.settle();
        t.screen->refresh();
        QCOMPARE(t.screen->updates(), before);
        QJsonObject state = t.s.f.state;
        QJsonArray bookings = state.value("bookings"_L1).toArray();
        for (qsizetype i = 0; i < bookings.size(); ++i) {
            QJsonObject b = bookings.at(i).toObject();
            if (b.value("id"_L1).toString() == u"b-moved")
                b.insert(u"clientName"_s, u"Асель Ж."_s);
            bookings[i] = b;
        }
        state.insert(u"bookings"_s, bookings);
        t.s.f.state = state;
        t.s.f.sync();
        t.settle();
        QVERIFY(t.screen->updates() > before);
        QVERIFY(std::any_of(t.screen->dayBookings().begin(), t.screen->dayBookings().end(),
                            [](const Booking& b) { return b.clientName == u"Асель Ж."_s; }));
        // 13:00: the moved visit of 14:00 offers Arrived.
        QVERIFY(!t.actionsOf(u"b-moved"_s));
        t.s.f.clock.advance(3 * 3600 * 1000);
        QVERIFY(t.actionsOf(u"b-moved"_s));
        QCOMPARE(t.actionsOf(u"b-moved"_s)->buttons().first()->action().target, BookingStatus::inProgress);
    }

    void everyTabStopIsNamed()
    {
        Page t(1280);
        QApplication::setActiveWindow(t.s.nav.get());
        t.screen->list()->setFocus();
        QSet<QWidget*> seen;
        // The masters board takes one stop per block before the list.
        for (int i = 0; i < 160; ++i) {
            QWidget* from = QApplication::focusWidget();
            QVERIFY(from);
            QTest::keyClick(from, Qt::Key_Tab);
            QWidget* stop = QApplication::focusWidget();
            QVERIFY(stop);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(stop);
            QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(), stop->metaObject()->className());
            seen.insert(stop);
        }
        QVERIFY(seen.contains(t.find(u"bookButton"_s)));
        QVERIFY(seen.contains(t.find(u"confirm_b-request"_s)));
        QVERIFY(reachedByTab(t.find(u"mode_week"_s), seen.values()));
        // With the board shown the day's rows are not listed: the list holds only its header blocks,
        // whose controls are the stops, and the board is the stop for the visits.
        QCOMPARE(t.screen->list()->count(), 0);
        QVERIFY(!seen.contains(t.screen->list()));
        QVERIFY(seen.contains(t.screen->board()));
    }
};

QTEST_MAIN(TestScheduleScreen)
#include "test_schedule_screen.moc"

// The masters board on a wide schedule against the fake server: a visit dragged to another
// master's column and time (the confirmation, the move sent, the toasts of success and of a busy
// slot, nothing moved before the answer), a drop that changes nothing, drops the board did not
// start, a free block's click opening the wizard at the picked time with its master, Enter on the
// blocks, the trailing column of visits without a known master, the blocks read to screen
// readers, and the free windows panel beside the board.

#include "screens/screen_fixture.h"
#include "screens/schedule/schedule_fixture.h"

#include "kit/controls/ds_button.h"
#include "kit/ds_text.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/toast.h"
#include "screens/client/booking_screen.h"
#include "screens/schedule/board_area.h"
#include "screens/schedule/day_board.h"
#include "screens/schedule/free_windows_panel.h"
#include "screens/schedule/schedule_screen.h"
#include "support/ui_test_util.h"

#include <QtCore/QMimeData>
#include <QtGui/QAccessible>
#include <QtGui/QDrag>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using namespace Qt::StringLiterals;
using testutil::obj;
using schedule::BoardBlock;
using schedule::DayBoard;
namespace fx = schedule_fixture;

namespace {

// Name and description are joined so that a test can look for a text without knowing which of the
// two holds it. A widget with no accessible interface gives an empty string.
QString acc(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) + u' ' + a->text(QAccessible::Description) : QString();
}

// A schedule page loaded and at rest, with lookups that turn booking ids and master names into
// block and column indexes. Those indexes belong to the current layout, so they must be looked up
// again after the day changes.
struct Board {
    ScreenFrame s;
    ScheduleScreen* screen = nullptr;

    // The change is applied to the server's state before the sign-in, so the first load already
    // contains it. The default width gives the board; narrowFreeWindowsSheet passes 420 to get the
    // page without it.
    explicit Board(const std::function<void(QJsonObject&)>& change = {}, int width = 1280)
    {
        QVERIFY(s.load());
        s.f.state = fx::state(s.f.clock.now());
        if (change)
            change(s.f.state);
        s.f.me = obj(fx::directorMe);
        // The calendar may be asked for more than once, so the answer is a standing one.
        s.f.server.on("GET", "/salons/p1/calendar").always(FakeReply::json(fx::calendar(s.f.clock.now().date())));
        s.f.signIn(fx::director);
        screen = s.show(new ScheduleScreen(*s.f.store), QSize(width, 820));
        // At least one calendar load has started, as many have been answered, and the store is
        // idle. Without this a late answer could lay the board out anew and make a test's block
        // indexes stale.
        QTRY_VERIFY(screen->calendarLoads() > 0 && screen->calendarAnswered() == screen->calendarLoads() &&
                    s.f.store->isIdle());
        // A wide page must also have its board on screen with free windows in it, since the tests
        // look up both visits and free blocks.
        if (width >= 1000)
            QTRY_VERIFY(board() && board()->isVisible() && !board()->input().windows.isEmpty());
    }

    DayBoard* board() const { return screen->board(); }
    // A block's index points into the visits or the windows depending on its kind, so the kind is
    // tested before the list is read. The result is the block's position in the layout, or -1 when
    // the booking is not shown.
    int visit(const QString& id) const
    {
        const schedule::BoardLayout& l = board()->boardLayout();
        for (int i = 0; i < l.blocks.size(); ++i) {
            if (l.blocks.at(i).kind == BoardBlock::Kind::visit && board()->input().visits.at(l.blocks.at(i).index).booking.id == id)
                return i;
        }
        return -1;
    }
    // Gives the master's first free block in layout order, even when the day has several, or -1 if
    // there is none.
    int freeBlock(const QString& master) const
    {
        const schedule::BoardLayout& l = board()->boardLayout();
        for (int i = 0; i < l.blocks.size(); ++i) {
            if (l.blocks.at(i).kind == BoardBlock::Kind::free &&
                board()->input().windows.at(l.blocks.at(i).index).name == master)
                return i;
        }
        return -1;
    }
    int column(const std::optional<QString>& key) const
    {
        const auto& columns = board()->boardLayout().columns;
        for (int c = 0; c < columns.size(); ++c) {
            if (columns.at(c).key == key)
                return c;
        }
        return -1;
    }
    // A list of one title or none, so a missing visit is not mistaken for a column with an empty
    // title.
    QStringList columnOf(const QString& id) const
    {
        const int b = visit(id);
        return b < 0 ? QStringList() : QStringList{board()->boardLayout().columns.at(board()->boardLayout().blocks.at(b).column).title};
    }
    // Drags the visit from its centre to the point, as the board's own drag delivers it.
    bool drag(const QString& id, const QPointF& to)
    {
        const int b = visit(id);
        if (b < 0)
            return false;
        // The board itself prepares the drag, or returns null for a visit that cannot move. No
        // native drag is run: the events are delivered by hand. The QDrag owns its mime data and
        // therefore has to live until deliver has returned.
        std::unique_ptr<QDrag> d(board()->prepareDrag(b, board()->blockRect(b).center()));
        return d && deliver(d->mimeData(), to);
    }
    // Sends enter, move and drop in the order a real drag does, to the viewport, where a scroll
    // area receives such events. The result is whether the drop itself was accepted, whatever
    // happened to the first two.
    bool deliver(const QMimeData* data, const QPointF& to)
    {
        QWidget* view = board()->viewport();
        QDragEnterEvent enter(to.toPoint(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        QDragMoveEvent move(to.toPoint(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QDropEvent drop(to, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &drop);
        return drop.isAccepted();
    }
    BottomSheet* sheet() const
    {
        for (auto* b : s.nav->findChildren<BottomSheet*>()) {
            if (!b->isFinished())
                return b;
        }
        return nullptr;
    }
    // The question is the first text found in the sheet; with no sheet open the title is empty.
    QString sheetTitle() const
    {
        BottomSheet* b = sheet();
        const QList<DSText*> texts = b ? b->findChildren<DSText*>() : QList<DSText*>();
        return texts.isEmpty() ? QString() : texts.first()->plain();
    }
    // Picks by label rather than by position, so a test fails when the wording or the choice is
    // missing. False covers both no open sheet and no such button.
    bool choose(const QString& label) const
    {
        if (BottomSheet* b = sheet()) {
            for (auto* button : b->findChildren<DSButton*>()) {
                if (button->label() == label) {
                    button->activate();
                    return true;
                }
            }
        }
        return false;
    }
    // Null while no toast is shown, so callers test the pointer before reading the message.
    const ToastBar* toast() const { return ToastHost::of(s.nav.get())->current(); }
};

// Whole hours of one fixed day: window(10, 11, "Ann") is 10:00 to 11:00 with Ann. A null name
// makes a window without a master, which differs from one with an empty name.
FreeWindow window(int from, int to, const char* name)
{
    const QDate day(2025, 3, 5);
    return FreeWindow{QDateTime(day, QTime(from, 0)), QDateTime(day, QTime(to, 0)),
                      name ? std::optional(QString::fromUtf8(name)) : std::nullopt};
}

// The state with the booking's worker set to `worker`.
std::function<void(QJsonObject&)> withWorker(const QString& id, const QString& worker)
{
    // The id and worker are captured by value because the function runs later, inside Board's
    // constructor. Each JSON level is a copy, so the booking is replaced in the list and the list
    // put back into the state.
    return [id, worker](QJsonObject& state) {
        QJsonArray list = state.value("bookings"_L1).toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            QJsonObject b = list.at(i).toObject();
            if (b.value("id"_L1).toString() == id) {
                b.insert(u"worker"_s, worker);
                list.replace(i, b);
            }
        }
        state.insert(u"bookings"_s, list);
    };
}

// The rows shared by the tests that must behave alike whether a booking names its master by name
// or by id.
void workerForms()
{
    QTest::addColumn<QString>("worker");
    QTest::addRow("by name") << fx::bermet;
    QTest::addRow("by id") << u"w-bermet"_s;
}

} // namespace

// Lets a whole list of windows be a data column in panelCards.
Q_DECLARE_METATYPE(QList<FreeWindow>)

class TestDayBoard : public QObject {
    Q_OBJECT

private:
    // A member, so that it lives through all the tests and init() can reset it.
    RecordingHaptics haptics;

private Q_SLOTS:
    void initTestCase() { setUpKit(&haptics); }
    // Qt Test calls this before every test function and before each of its data rows, so feedback
    // recorded by one does not reach the next.
    void init() { resetKit(haptics); }

    // The three outcomes of one and the same move. Only the busy slot has its own error text;
    // another failure gets the general one.
    void dragToAnotherMaster_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<ToastKind>("kind");
        QTest::addRow("moved") << QByteArray("200 {}") << "Перенесено: Динара Ким, 11:30" << ToastKind::success;
        QTest::addRow("slot busy") << QByteArray(R"(409 {"error":"slot_busy"})") << "Это время уже занято"
                                   << ToastKind::error;
        QTest::addRow("server error") << QByteArray("html 500") << "Не удалось перенести. Попробуйте ещё раз."
                                 << ToastKind::error;
    }
    void dragToAnotherMaster()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, toast);
        QFETCH(ToastKind, kind);
        Board t;
        // The answer is set before the drag, because the request leaves as soon as the question is
        // confirmed.
        t.s.f.answer("PATCH", "/bookings/b-next", reply);
        // Динара at 10:30 with Бермет, an hour later in Нуриза's column.
        const int b = t.visit(u"b-next"_s);
        QVERIFY(b >= 0);
        const QRectF from = t.board()->blockRect(b);
        const QRectF target = t.board()->columnRect(t.column(fx::nuriza));
        // The horizontal position picks the master and the vertical one the time. At 1.3 px a
        // minute, 78 px down is 60 minutes, so 10:30 becomes 11:30.
        QVERIFY(t.drag(u"b-next"_s, QPointF(target.center().x(), from.center().y() + 78)));
        QTRY_VERIFY(t.sheet());
        QCOMPARE(t.sheetTitle(), u"Перенести Динара Ким на 11:30, мастер Нуриза Сыдыкова?"_s);
        // The drop alone only asks; the request may leave after the confirmation and not before.
        QVERIFY(t.s.f.sent("PATCH", "/bookings/b-next").isEmpty());
        QVERIFY(t.choose(u"Перенести"_s));
        QTRY_VERIFY(t.toast() && t.toast()->message() == toast);
        QCOMPARE(t.toast()->kind(), kind);
        const QList<RecordedRequest> sent = t.s.f.sent("PATCH", "/bookings/b-next");
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent.first().json.toObject();
        // The request names the master of the target column, not the one the visit had.
        QCOMPARE(body.value("worker"_L1).toString(), fx::nuriza);
        QCOMPARE(body.value("status"_L1).toString(), u"moved"_s);
        const QDateTime start = QDateTime(t.s.f.clock.now().date(), QTime(11, 30));
        // Compared as a moment and not as text, so the exact spelling of the date in the request
        // does not matter.
        QCOMPARE(QDateTime::fromString(body.value("startAt"_L1).toString(), Qt::ISODate), start);
        // The visit stays where it was until the server's state says otherwise.
        if (kind == ToastKind::error) {
            // Any refresh after the failure has to finish first; then the visit must still be in
            // its first master's column.
            QTRY_VERIFY(t.s.f.store->isIdle());
            QCOMPARE(t.columnOf(u"b-next"_s), QStringList{fx::bermet});
        }
    }

    // The visit's master as its name or as its id: the board shows it in that master's column.
    void cancelledMoveSendsNothing_data() { workerForms(); }
    void cancelledMoveSendsNothing()
    {
        QFETCH(QString, worker);
        Board t(withWorker(u"b-next"_s, worker));
        // Checked before the drag: both spellings of the worker must lead to the same column, or
        // the question below would be about another case.
        QCOMPARE(t.columnOf(u"b-next"_s), QStringList{fx::bermet});
        const int b = t.visit(u"b-next"_s);
        const QRectF from = t.board()->blockRect(b);
        // The same column, a quarter later: the question has no master part.
        QVERIFY(t.drag(u"b-next"_s, from.center() + QPointF(0, 19.5)));
        QTRY_VERIFY(t.sheet());
        // 19.5 px at 1.3 px a minute is 15 minutes, hence 10:45. The column did not change, so no
        // master is named.
        QCOMPARE(t.sheetTitle(), u"Перенести Динара Ким на 10:45?"_s);
        QVERIFY(t.choose(u"Отмена"_s));
        QTRY_VERIFY(!t.sheet());
        // The sheet is gone, but its answer may still be in the event queue; one turn of the loop
        // lets it act before the requests are checked.
        QTest::qWait(0);
        QVERIFY(t.s.f.sent("PATCH", "/bookings/b-next").isEmpty());
    }

    void dropOnItsOwnPlaceAsksNothing_data() { workerForms(); }
    void dropOnItsOwnPlaceAsksNothing()
    {
        QFETCH(QString, worker);
        Board t(withWorker(u"b-next"_s, worker));
        const int b = t.visit(u"b-next"_s);
        // 3 px is a little over two minutes, which comes to the same start. The drop is still
        // accepted, but with neither time nor master changed there is nothing to ask.
        QVERIFY(t.drag(u"b-next"_s, t.board()->blockRect(b).center() + QPointF(0, 3)));
        QTest::qWait(20);
        QVERIFY(!t.sheet());
        QVERIFY(t.s.f.sent("PATCH", "/bookings/b-next").isEmpty());
    }

    // A drop needs both the board's own type and a drag the board has begun. The first row has
    // only the type, the last only the drag, and the middle one neither.
    void dropsNotStartedHereAreRefused_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("dragging");
        QTest::addRow("another program, the board's type") << QString::fromLatin1(DayBoard::mimeType) << false;
        QTest::addRow("plain text") << "text/plain" << false;
        QTest::addRow("plain text while dragging") << "text/plain" << true;
    }
    void dropsNotStartedHereAreRefused()
    {
        QFETCH(QString, type);
        QFETCH(bool, dragging);
        Board t;
        std::unique_ptr<QDrag> own;
        const int b = t.visit(u"b-next"_s);
        // Preparing a drag is what tells the board that one of its visits is under way. The
        // pointer keeps that drag alive while the foreign data is delivered.
        if (dragging)
            own.reset(t.board()->prepareDrag(b, t.board()->blockRect(b).center()));
        QMimeData data;
        data.setData(type, "b-next");
        const QRectF target = t.board()->columnRect(t.column(fx::nuriza));
        QVERIFY(!t.deliver(&data, target.center()));
        // A refused drag must not leave a column marked as its target either.
        QCOMPARE(t.board()->dropColumn(), -1);
        QTest::qWait(20);
        QVERIFY(!t.sheet());
    }

    void visitsThatCannotMove_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addRow("completed") << "b-done";
        QTest::addRow("in progress") << "b-running";
    }
    void visitsThatCannotMove()
    {
        QFETCH(QString, id);
        Board t;
        const int b = t.visit(id);
        // Proves that the visit is on the board, so the null drag below means a refusal and not a
        // failed lookup.
        QVERIFY(b >= 0);
        QVERIFY(!t.board()->prepareDrag(b, t.board()->blockRect(b).center()));
    }

    void freeBlockBooksThePickedTime()
    {
        Board t;
        // Аида is free 10:00–13:00; 20 px into the block is 10:15.
        const int b = t.freeBlock(fx::aida);
        QVERIFY(b >= 0);
        const QRectF r = t.board()->blockRect(b);
        // At 1.3 px a minute, 20 px is about 15.4 minutes after 10:00, which is taken as 10:15.
        const QPoint at = QPointF(r.center().x(), r.top() + 20).toPoint();
        // The pointer is brought over the block before the click, as it would be with a real
        // mouse.
        QTest::mouseMove(t.board()->viewport(), at);
        QTest::mouseClick(t.board()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY(qobject_cast<BookingScreen*>(t.s.nav->top()));
        auto* wizard = qobject_cast<BookingScreen*>(t.s.nav->top());
        // The wizard must open with the clicked time, not the window's start, together with the
        // master of the column and marked as booked by the salon.
        QCOMPARE(wizard->logic().opening().start, std::optional(QDateTime(t.s.f.clock.now().date(), QTime(10, 15))));
        QCOMPARE(wizard->logic().opening().worker, std::optional(fx::aida));
        QVERIFY(wizard->logic().opening().bySalon);
    }

    // A press and release on one spot opens the visit's details; without movement it does not
    // count as a drag.
    void clickOpensTheVisit()
    {
        Board t;
        const QPoint at = t.board()->blockRect(t.visit(u"b-next"_s)).center().toPoint();
        QTest::mouseClick(t.board()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY(t.s.nav->top() && t.s.nav->top()->objectName() == u"BookingDetailScreen"_s);
    }

    void enterOnTheBlocks()
    {
        Board t;
        // Qt gives keyboard focus only to widgets of the active window, so the window is activated
        // before the board is focused.
        QApplication::setActiveWindow(t.s.nav.get());
        t.board()->setFocus(Qt::TabFocusReason);
        // Tab's order: column by column, top down; the first block is the director's or Бермет's.
        t.board()->setCurrentBlock(t.freeBlock(fx::aida));
        // Return is pressed here and the keypad's Enter further down, so both keys are covered,
        // one on a free block and one on a visit.
        QTest::keyClick(t.board(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<BookingScreen*>(t.s.nav->top()));
        auto* wizard = qobject_cast<BookingScreen*>(t.s.nav->top());
        // The window's start.
        QCOMPARE(wizard->logic().opening().start, std::optional(QDateTime(t.s.f.clock.now().date(), QTime(10, 0))));
        t.s.nav->pop();
        // Popping may take a while to finish. The board takes the focus again only when nothing is
        // left above it.
        QTRY_COMPARE(t.s.nav->depth(), 0);
        t.board()->setFocus(Qt::TabFocusReason);
        t.board()->setCurrentBlock(t.visit(u"b-next"_s));
        QTest::keyClick(t.board(), Qt::Key_Enter);
        QTRY_VERIFY(t.s.nav->top() && t.s.nav->top()->objectName() == u"BookingDetailScreen"_s);
    }

    void tabGoesThroughTheBlocks()
    {
        Board t;
        QApplication::setActiveWindow(t.s.nav.get());
        // What the first frame started (loads, a late layout) ends before the walk.
        QTest::qWait(100);
        QTRY_VERIFY(t.s.f.store->isIdle());
        t.board()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(t.board()->hasFocus());
        const int blocks = int(t.board()->boardLayout().blocks.size());
        // Arriving by Tab already selects a block, so that one is noted first and one press fewer
        // than the number of blocks completes the walk.
        QList<int> walked{t.board()->currentBlock()};
        for (int i = 1; i < blocks; ++i) {
            QTest::keyClick(t.board(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), t.board());
            walked.append(t.board()->currentBlock());
        }
        // As many different indexes as blocks means that none was skipped and none visited twice.
        QCOMPARE(int(QSet<int>(walked.begin(), walked.end()).size()), blocks);
        // Past the last block the focus leaves the board.
        QTest::keyClick(t.board(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != t.board());

        // Shift+Tab walks them back, from the last block to the first, then leaves.
        t.board()->setFocus(Qt::BacktabFocusReason);
        QTRY_VERIFY(t.board()->hasFocus());
        QCOMPARE(t.board()->currentBlock(), walked.last());
        // The last block is current on arrival, so the way back starts one before it: with 5
        // blocks it checks positions 3, 2, 1 and 0 of the first walk.
        for (int i = blocks - 2; i >= 0; --i) {
            QTest::keyClick(t.board(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), t.board());
            QCOMPARE(t.board()->currentBlock(), walked.at(i));
        }
        QTest::keyClick(t.board(), Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget() != t.board());
    }

    void blocksAreNamedForScreenReaders()
    {
        Board t;
        QAccessibleInterface* board = QAccessible::queryAccessibleInterface(t.board());
        QVERIFY(board);
        QCOMPARE(board->text(QAccessible::Name), u"Мастера"_s);
        // One accessible child for each block, visits and free windows alike.
        QCOMPARE(board->childCount(), int(t.board()->boardLayout().blocks.size()));
        QStringList names;
        for (int i = 0; i < board->childCount(); ++i) {
            QAccessibleInterface* child = board->child(i);
            QCOMPARE(child->role(), QAccessible::Button);
            // Looking a child up must lead back to the position it was taken from, since screen
            // readers go both ways.
            QCOMPARE(board->indexOfChild(child), i);
            names << child->text(QAccessible::Name);
        }
        // Each with the master of its column.
        QVERIFY(names.contains(u"10:30, Динара Ким, Бермет Ким"_s));
        QVERIFY(names.contains(u"Свободно 10:00–13:00, Аида Токтогулова"_s));
    }

    void visitsWithoutAKnownMaster()
    {
        // Three kinds of worker are added: a name not on the staff, none at all, and an id. The
        // function receives only the state, so the day is written out; it has to be the day the
        // board shows, or the visits would not appear.
        Board t([](QJsonObject& state) {
            QJsonArray bookings = state.value("bookings"_L1).toArray();
            const QDate day = QDate(2025, 3, 5);
            bookings.append(fx::visit(u"b-gone"_s, "p1", u"Алия Бекова"_s, u"0555100900"_s, "s1",
                                      QDateTime(day, QTime(11, 0)), u"Ушла Давно"_s, "booked"));
            bookings.append(fx::visit(u"b-nobody"_s, "p1", u"Бегимай Ким"_s, u"0555100901"_s, "s4",
                                      QDateTime(day, QTime(12, 0)), QString(), "booked"));
            // Named by the master's id.
            bookings.append(fx::visit(u"b-by-id"_s, "p1", u"Чынара Ким"_s, u"0555100902"_s, "s4",
                                      QDateTime(day, QTime(15, 0)), u"w-aida"_s, "booked"));
            state.insert(u"bookings"_s, bookings);
        });
        const auto& columns = t.board()->boardLayout().columns;
        // The column for visits without a known master comes after those of the masters.
        QCOMPARE(columns.last().title, u"Без мастера"_s);
        QVERIFY(columns.last().orphans);
        QCOMPARE(t.columnOf(u"b-gone"_s), QStringList{u"Без мастера"_s});
        QCOMPARE(t.columnOf(u"b-nobody"_s), QStringList{u"Без мастера"_s});
        QCOMPARE(t.columnOf(u"b-by-id"_s), QStringList{fx::aida});
        // Dropped in that column, a visit keeps its own master.
        const QRectF from = t.board()->blockRect(t.visit(u"b-gone"_s));
        QVERIFY(t.drag(u"b-gone"_s, from.center() + QPointF(0, 39)));
        QTRY_VERIFY(t.sheet());
        // 39 px is 30 minutes, so 11:00 becomes 11:30. No master is named, because this column
        // does not stand for one.
        QCOMPARE(t.sheetTitle(), u"Перенести Алия Бекова на 11:30?"_s);
    }

    void noMasterColumnOnlyWhenNeeded()
    {
        // The unchanged fixture, where no visit needs the extra column.
        Board t;
        for (const schedule::BoardColumn& c : t.board()->boardLayout().columns)
            QVERIFY(!c.orphans);
    }

    void panelBesideTheBoard()
    {
        Board t;
        auto* area = t.screen->findChild<schedule::BoardArea*>();
        QVERIFY(area && area->beside());
        schedule::FreeWindowsPanel* panel = t.screen->freePanel();
        QCOMPARE(panel->width(), 300);
        QCOMPARE(panel->geometry().top(), t.board()->geometry().top());
        // QRect's right() is the last pixel inside the rectangle, so 1 is added to reach the edge,
        // and 16 is the gap.
        QCOMPARE(panel->geometry().left(), t.board()->geometry().right() + 1 + 16);
        // The whole place's parts first, then each master's own windows.
        QStringList chips;
        for (schedule::FreeChip* c : panel->chips())
            chips << c->accessibleText();
        // The place's free time is split where the set of free masters changes: Аида is free from
        // 10:00 to 13:00, alone until 12:00 and with two others afterwards, which gives two chips.
        QCOMPARE(chips.first(), u"10:00–12:00, Аида"_s);
        QVERIFY(chips.contains(u"12:00–13:00, 3 мастера"_s));
        // A chip books its start with its master.
        panel->chips().first()->activate();
        QTRY_VERIFY(qobject_cast<BookingScreen*>(t.s.nav->top()));
        QCOMPARE(qobject_cast<BookingScreen*>(t.s.nav->top())->logic().opening().worker, std::optional(fx::aida));
    }

    // The chip a booking was opened from keeps its place when the panel shows other windows (the
    // booking took part of one): the focus comes back to it, not to the page's start.
    void panelChipTakesTheFocusBack()
    {
        Board t;
        QApplication::setActiveWindow(t.s.nav.get());
        schedule::FreeWindowsPanel* panel = t.screen->freePanel();
        QVERIFY(panel->chips().size() >= 2);
        // The second chip, not the first: otherwise a focus that simply fell back to the start of
        // the panel would pass as well.
        schedule::FreeChip* chip = panel->chips().at(1);
        chip->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), chip);
        QTest::keyClick(chip, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<BookingScreen*>(t.s.nav->top()));
        // The panel gets other windows while the wizard covers it. With one master there is no
        // card for the whole place, so exactly these three windows become chips, and true reports
        // that the content changed.
        QVERIFY(panel->render({window(10, 11, "Аида"), window(12, 13, "Аида"), window(15, 16, "Аида")}, std::nullopt,
                              {u"Аида"_s}, true));
        t.s.nav->pop();
        QTRY_COMPARE(t.s.nav->depth(), 0);
        // The cast gives null if the focus went to some other kind of widget, and the next check
        // requires the chip to be in this panel.
        auto* back = qobject_cast<schedule::FreeChip*>(QApplication::focusWidget());
        QVERIFY(back && panel->isAncestorOf(back));
        QCOMPARE(back, panel->chips().at(1));
        QCOMPARE(back->accessibleText(), u"12:00–13:00"_s);
    }

    void panelCards_data()
    {
        QTest::addColumn<QStringList>("staff");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QList<FreeWindow>>("windows");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("chips");
        // The start and master each chip books ("" for no master).
        QTest::addColumn<QStringList>("masters");
        // With a single master the card for the whole place would repeat the same windows, so it
        // is left out.
        QTest::addRow("one master, no whole place")
            << QStringList{u"Ann"_s} << "" << QList<FreeWindow>{window(10, 11, "Ann")} << QStringList{u"Ann"_s}
            << QStringList{u"10:00–11:00"_s} << QStringList{u"10:00 Ann"_s};
        // A filter shows the chosen master's card and drops the whole place, though the staff has
        // two.
        QTest::addRow("filtered: that master alone")
            << QStringList{u"Ann"_s, u"Bob"_s} << "Bob" << QList<FreeWindow>{window(12, 13, "Bob")}
            << QStringList{u"Bob"_s} << QStringList{u"12:00–13:00"_s} << QStringList{u"12:00 Bob"_s};
        // Without staff there are no cards to sort windows into: they follow one another without
        // headings and book no master, even where the window names one.
        QTest::addRow("no staff: every window")
            << QStringList{} << "" << QList<FreeWindow>{window(10, 11, "Ann"), window(12, 13, nullptr)} << QStringList{}
            << QStringList{u"10:00–11:00"_s, u"12:00–13:00"_s} << QStringList{u"10:00 "_s, u"12:00 "_s};
        // A window of nobody on the staff counts for the whole place only.
        QTest::addRow("unknown master")
            << QStringList{u"Ann"_s, u"Bob"_s} << "" << QList<FreeWindow>{window(10, 11, "Ann"), window(12, 13, "Zed")}
            << QStringList{u"Весь салон"_s, u"хотя бы один мастер свободен"_s, u"Ann"_s, u"Bob"_s, u"Окон нет"_s}
            << QStringList{u"10:00–11:00, Ann"_s, u"12:00–13:00, Zed"_s, u"10:00–11:00"_s}
            << QStringList{u"10:00 Ann"_s, u"12:00 Zed"_s, u"10:00 Ann"_s};
    }
    void panelCards()
    {
        QFETCH(QStringList, staff);
        QFETCH(QString, master);
        QFETCH(QList<FreeWindow>, windows);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, chips);
        QFETCH(QStringList, masters);
        QStringList booked;
        // Stands in for opening the wizard: it notes the start and the master, with an empty name
        // for none. The list is declared before the panel and so outlives the callback that refers
        // to it.
        schedule::FreeWindowsPanel panel([&](const QDateTime& start, const std::optional<QString>& m) {
            booked.append(start.toString(u"HH:mm"_s) + u' ' + m.value_or(QString()));
        });
        // The data rows write "no filter" as an empty string; the panel expects an empty optional.
        const std::optional<QString> filter = master.isEmpty() ? std::nullopt : std::optional(master);
        QVERIFY(panel.render(windows, filter, staff, true));
        // The same input a second time must report no change.
        QVERIFY(!panel.render(windows, filter, staff, true));
        QStringList gotTexts;
        for (DSText* t : panel.findChildren<DSText*>())
            gotTexts << t->plain();
        QCOMPARE(gotTexts.first(), u"Свободные окна"_s);
        // The panel's heading comes first and is the same in all rows, so the rows list only what
        // follows it.
        QCOMPARE(gotTexts.mid(1), texts);
        QStringList gotChips;
        for (schedule::FreeChip* c : panel.chips())
            gotChips << c->accessibleText();
        QCOMPARE(gotChips, chips);
        // Each chip books its start with the master it stands for (none for the place's own).
        for (schedule::FreeChip* c : panel.chips())
            c->activate();
        // The chips were activated from first to last, so the order of the bookings is checked
        // along with their contents.
        QCOMPARE(booked, masters);
    }

    void narrowFreeWindowsSheet()
    {
        Board t({}, 420);
        // Both are acceptable on a narrow page: a board never created and one that is hidden.
        QVERIFY(!t.board() || !t.board()->isVisible());
        // The card sums the free time: 3 h, 1 h 30 min and 3 h make 7 h 30 min.
        auto* card = t.screen->findChild<DSPressable*>(u"freeWindowsCard"_s);
        QVERIFY(card && card->isVisible());
        // Every master's free time, whatever the filter: 10–13, 15:30–17 and 17–20.
        QVERIFY(acc(card).contains(u"7 ч 30 мин"_s));
        card->activate();
        QTRY_VERIFY(t.sheet());
        auto* panel = t.sheet()->findChild<schedule::FreeWindowsPanel*>();
        QVERIFY(panel && !panel->chips().isEmpty());
        panel->chips().first()->activate();
        // The choice has to close the sheet as well as open the wizard; the sheet must not stay
        // over it.
        QTRY_VERIFY(!t.sheet());
        QTRY_VERIFY(qobject_cast<BookingScreen*>(t.s.nav->top()));
        auto* wizard = qobject_cast<BookingScreen*>(t.s.nav->top());
        QCOMPARE(wizard->logic().opening().start, std::optional(QDateTime(t.s.f.clock.now().date(), QTime(10, 0))));
        QCOMPARE(wizard->logic().opening().worker, std::optional(fx::aida));
    }

    // A day that changed one visit shows it as it now is: a new client name in the same block (the
    // keyboard stays on it), a new start in a block moved down; the other visits as they were.
    void changedVisit_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::addRow("client") << false;
        QTest::addRow("start") << true;
    }
    void changedVisit()
    {
        QFETCH(bool, moved);
        Board t;
        DayBoard* board = t.board();
        const int block = t.visit(u"b-waiting"_s);
        QVERIFY(block >= 0);
        // Copied, because the layout changes with setDay and the old position is still needed for
        // comparison.
        const QRectF before = board->boardLayout().blocks.at(block).rect;
        const QString otherText = board->blockText(t.visit(u"b-running"_s));
        QVERIFY(board->blockText(block).contains(u"Айпери Садыкова"_s));
        board->setCurrentBlock(block);
        schedule::BoardInput input = board->input();
        // Found through the block's index into the visits. It refers to the local copy of the
        // input, so the board knows nothing of the change until setDay.
        Booking& b = input.visits[board->boardLayout().blocks.at(block).index].booking;
        b.clientName = u"Айпери Новая"_s;
        if (moved)
            b.startAt = b.startAt.addSecs(90 * 60);
        QVERIFY(board->setDay(input, t.s.f.clock.now(), true));
        // Moving a visit can change the order of the blocks, so its index is looked up again
        // instead of reusing the old one.
        const int after = t.visit(u"b-waiting"_s);
        QVERIFY(after >= 0);
        const QRectF rect = board->boardLayout().blocks.at(after).rect;
        QVERIFY(board->blockText(after).contains(u"Айпери Новая"_s));
        QCOMPARE(board->blockText(t.visit(u"b-running"_s)), otherText);
        if (moved) {
            // 90 minutes later must be exactly 90 minutes lower: at 1.3 px a minute, 117 px.
            QCOMPARE(rect.top() - before.top(), 90 * schedule::board::pixelsPerMinute);
        } else {
            QCOMPARE(rect, before);
            QCOMPARE(board->currentBlock(), after);
        }
    }

    // A renamed or repriced service shows on every visit of it, though no visit changed.
    void renamedServiceShows()
    {
        Board t;
        DayBoard* board = t.board();
        const int block = t.visit(u"b-waiting"_s);
        QVERIFY(block >= 0);
        const QStringList before = board->visitLines(block);
        // The lines are used by position below: the second holds the service, and the third is the
        // one that must differ after the new price. Checking the count first makes those accesses
        // valid.
        QCOMPARE(before.size(), 3);
        QVERIFY(before.at(1).contains(u"Оформление бровей"_s));
        QJsonArray services = t.s.f.state.value(u"services"_s).toArray();
        for (qsizetype i = 0; i < services.size(); ++i) {
            QJsonObject s = services.at(i).toObject();
            if (s.value(u"id"_s) == u"s4"_s) {
                s[u"title"_s] = u"Коррекция бровей"_s;
                s[u"price"_s] = 1900;
                // The service was changed in a copy and has to be written back into the array, as
                // the array is into the state below.
                services[i] = s;
            }
        }
        t.s.f.state[u"services"_s] = services;
        t.s.f.sync();
        // The block is looked up anew on each attempt, and value(1) gives an empty text if the
        // visit has fewer lines at that moment, so waiting does not fail too early.
        QTRY_VERIFY(board->visitLines(t.visit(u"b-waiting"_s)).value(1).contains(u"Коррекция бровей"_s));
        const QStringList after = board->visitLines(t.visit(u"b-waiting"_s));
        // The first line does not depend on the service and must stay as it was.
        QCOMPARE(after.at(0), before.at(0));
        QVERIFY(after.at(2) != before.at(2));
    }

    void unchangedRefreshRedrawsNothing()
    {
        Board t;
        // Repaints still pending from the first show are let through before the count is taken.
        QTest::qWait(20);
        const quint64 paints = t.board()->paints();
        // Two ways to an unchanged day are tried: the same input given to the board directly, and
        // a refresh of the whole page. Neither may cause a repaint.
        QVERIFY(!t.board()->setDay(t.board()->input(), t.s.f.clock.now(), true));
        t.screen->refresh();
        QTest::qWait(20);
        QCOMPARE(t.board()->paints(), paints);
    }
};

// Creates the application and runs the test slots. The included moc output belongs to the class
// declared in this same source file.
QTEST_MAIN(TestDayBoard)
#include "test_day_board.moc"

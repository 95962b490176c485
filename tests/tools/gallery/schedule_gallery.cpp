// The screen gallery's sets of the schedule feature: the day list (its rows, and the top of the
// page with the visit questions and the requests), the week, a day off, and the branches.

#include "tools/gallery/gallery.h"

#include "core/values.h"
#include "kit/ds_focus.h"
#include "screens/schedule/branches_screen.h"
#include "screens/schedule/day_board.h"
#include "screens/schedule/schedule_fixture.h"
#include "screens/schedule/schedule_screen.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

namespace fx = schedule_fixture;

QSize sizeOf(int width) { return QSize(width, 820); }
// The day from the mode chips down to the first rows.
QSize tallSizeOf(int width) { return QSize(width, 1500); }

// The director's schedule on the fixture's day, its calendar loaded.
ScheduleScreen* showSchedule(ScreenFrame& s, bool dark, bool russian, QSize size, const QJsonObject& calendar)
{
    s.load();
    gallery::prepare(s, dark, russian);
    s.f.state = fx::state(s.f.clock.now());
    s.f.me = testutil::obj(fx::directorMe);
    s.f.server.on("GET", "/salons/p1/calendar").always(FakeReply::json(calendar));
    s.f.signIn(fx::director);
    auto* screen = s.show(new ScheduleScreen(*s.f.store), size);
    (void)QTest::qWaitFor([&] {
        return screen->calendarLoads() > 0 && screen->calendarAnswered() == screen->calendarLoads() &&
               s.f.store->isIdle();
    }, 3000);
    QTest::qWait(50);
    return screen;
}

// Scrolls the page to the block of that name.
void scrollTo(ScheduleScreen* screen, const QString& block)
{
    DSList* list = screen->list();
    QWidget* w = screen->findChild<QWidget*>(block);
    list->verticalScrollBar()->setValue(w->mapTo(list->viewport(), QPoint(0, 0)).y() - DS::Space::m +
                                        list->verticalScrollBar()->value());
    QTest::qWait(50);
}

void daySet(bool dark, bool russian, int width)
{
    {
        ScreenFrame s;
        showSchedule(s, dark, russian, sizeOf(width), fx::calendar(s.f.clock.now().date()));
        gallery::save(s, u"schedule_requests"_s, dark, russian, width);
    }
    {
        ScreenFrame s;
        auto* screen = showSchedule(s, dark, russian, tallSizeOf(width), fx::calendar(s.f.clock.now().date()));
        scrollTo(screen, u"modeChips"_s);
        gallery::save(s, u"schedule_day"_s, dark, russian, width);
    }
    {
        ScreenFrame s;
        auto* screen = showSchedule(s, dark, russian, sizeOf(width), fx::calendar(s.f.clock.now().date()));
        screen->findChild<DSPressable*>(u"mode_week"_s)->activate();
        QTest::qWait(50);
        scrollTo(screen, u"modeChips"_s);
        gallery::save(s, u"schedule_week"_s, dark, russian, width);
    }
    {
        ScreenFrame s;
        auto* screen = showSchedule(s, dark, russian, sizeOf(width), testutil::obj(R"({"closed":true})"));
        // A Sunday without visits.
        screen->showDay(s.f.clock.now().date().addDays(4));
        (void)QTest::qWaitFor([screen] { return screen->body() == schedule::Body::dayOff; }, 3000);
        QTest::qWait(50);
        screen->list()->verticalScrollBar()->setValue(screen->list()->verticalScrollBar()->maximum());
        gallery::save(s, u"schedule_day_off"_s, dark, russian, width);
    }
    {
        // The master chips by the keyboard: Right takes the ring along to a middle chip.
        ScreenFrame s;
        auto* screen = showSchedule(s, dark, russian, sizeOf(width), fx::calendar(s.f.clock.now().date()));
        scrollTo(screen, u"modeChips"_s);
        QApplication::setActiveWindow(s.nav.get());
        QWidget* chip = screen->findChild<QWidget*>(u"master_all"_s);
        chip->setFocus(Qt::TabFocusReason);
        QTest::keyClick(chip, Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::qWait(50);
        gallery::save(s, u"schedule_focus_chips"_s, dark, russian, width);
        DS::setKeyboardInUse(false);
    }
}

// The narrow day's blocks are the list's rows: a visit's row by the keyboard, Right taking the
// focus to its quick step.
void focusVisitRow(bool dark, bool russian, int width)
{
    ScreenFrame s;
    auto* screen = showSchedule(s, dark, russian, sizeOf(width), fx::calendar(s.f.clock.now().date()));
    int row = -1;
    for (qsizetype r = 0; r < screen->dayRows().size(); ++r) {
        const schedule::DayRow& dayRow = screen->dayRows().at(r);
        if (dayRow.kind == schedule::DayRow::Kind::booking && screen->dayBookings().at(dayRow.index).id == u"b-next")
            row = int(r);
    }
    DSList* list = screen->list();
    list->scrollToRow(row, DSList::ScrollHint::center);
    QApplication::setActiveWindow(s.nav.get());
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentRow(row);
    QTest::keyClick(list, Qt::Key_Right);
    QTest::qWait(50);
    gallery::save(s, u"board_focus_block"_s, dark, russian, width);
    DS::setKeyboardInUse(false);
}

// The masters board (and the free windows panel beside it) at 1280 and 1600, and a block reached
// by Tab; at 420 the narrow schedule's free windows sheet and a visit's row by the keyboard.
void boardSet(bool dark, bool russian, int width)
{
    if (width < schedule::wideWindow) {
        ScreenFrame s;
        auto* screen = showSchedule(s, dark, russian, sizeOf(width), fx::calendar(s.f.clock.now().date()));
        scrollTo(screen, u"freeWindowsSlot"_s);
        if (auto* card = screen->findChild<DSPressable*>(u"freeWindowsCard"_s))
            card->activate();
        QTest::qWait(400);
        gallery::save(s, u"free_windows"_s, dark, russian, width);
        focusVisitRow(dark, russian, width);
        return;
    }
    for (const int w : {1280, 1600}) {
        {
            ScreenFrame s;
            auto* screen = showSchedule(s, dark, russian, sizeOf(w), fx::calendar(s.f.clock.now().date()));
            scrollTo(screen, u"boardArea"_s);
            // The pointer over the tallest free block in view: the time it would book.
            schedule::DayBoard* board = screen->board();
            QRectF tallest;
            for (int i = 0; i < board->boardLayout().blocks.size(); ++i) {
                const QRectF r = board->blockRect(i);
                if (board->boardLayout().blocks.at(i).kind == schedule::BoardBlock::Kind::free &&
                    r.bottom() < board->viewport()->height() && r.height() > tallest.height())
                    tallest = r;
            }
            const QPointF at(tallest.center().x(), tallest.top() + 60);
            QMouseEvent move(QEvent::MouseMove, at, board->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(board->viewport(), &move);
            QTest::qWait(50);
            gallery::save(s, u"schedule_board"_s, dark, russian, w);
        }
        {
            ScreenFrame s;
            auto* screen = showSchedule(s, dark, russian, sizeOf(w), fx::calendar(s.f.clock.now().date()));
            scrollTo(screen, u"boardArea"_s);
            schedule::DayBoard* board = screen->board();
            // Динара's visit held over the next column, an hour later.
            int block = -1;
            for (int i = 0; i < board->boardLayout().blocks.size(); ++i) {
                const schedule::BoardBlock& b = board->boardLayout().blocks.at(i);
                if (b.kind == schedule::BoardBlock::Kind::visit && board->input().visits.at(b.index).booking.id == u"b-next")
                    block = i;
            }
            const QRectF from = board->blockRect(block);
            const QPointF grab = from.center();
            std::unique_ptr<QDrag> drag(board->prepareDrag(block, grab));
            const QPointF to(board->columnRect(board->boardLayout().blocks.at(block).column + 1).center().x(),
                             grab.y() + 78);
            QDragEnterEvent enter(to.toPoint(), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(board->viewport(), &enter);
            // The drag image as the platform draws it under the pointer.
            auto* image = new QLabel(board->viewport());
            image->setAttribute(Qt::WA_TransparentForMouseEvents);
            image->setPixmap(drag->pixmap());
            image->move((to - QPointF(drag->hotSpot())).toPoint());
            image->show();
            QTest::qWait(50);
            gallery::save(s, u"schedule_board_drag"_s, dark, russian, w);
        }
        {
            ScreenFrame s;
            auto* screen = showSchedule(s, dark, russian, sizeOf(w), fx::calendar(s.f.clock.now().date()));
            scrollTo(screen, u"freeWindowsPanel"_s);
            gallery::save(s, u"free_windows"_s, dark, russian, w);
        }
        if (w == 1280) {
            // A block reached by Tab: the second of the walk rings.
            ScreenFrame s;
            auto* screen = showSchedule(s, dark, russian, sizeOf(w), fx::calendar(s.f.clock.now().date()));
            scrollTo(screen, u"boardArea"_s);
            QApplication::setActiveWindow(s.nav.get());
            schedule::DayBoard* board = screen->board();
            board->setFocus(Qt::TabFocusReason);
            QTest::keyClick(board, Qt::Key_Tab);
            QTest::qWait(50);
            gallery::save(s, u"board_focus_block"_s, dark, russian, w);
            DS::setKeyboardInUse(false);
        }
    }
}

void branchesSet(bool dark, bool russian, int width)
{
    ScreenFrame s;
    s.load();
    gallery::prepare(s, dark, russian);
    s.f.state = fx::state(s.f.clock.now());
    s.f.signIn(fx::director);
    s.show(new BranchesScreen(*s.f.store), sizeOf(width));
    gallery::save(s, u"branches"_s, dark, russian, width);
}

} // namespace

QList<gallery::Set> scheduleGallery()
{
    return {{"schedule", daySet}, {"board", boardSet}, {"branches", branchesSet}};
}

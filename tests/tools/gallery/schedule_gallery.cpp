// The screen gallery's sets of the schedule feature: the day list (its rows, and the top of the
// page with the visit questions and the requests), the week, a day off, and the branches.

#include "tools/gallery/gallery.h"

#include "core/values.h"
#include "screens/schedule/branches_screen.h"
#include "screens/schedule/schedule_fixture.h"
#include "screens/schedule/schedule_screen.h"

#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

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
    return {{"schedule", daySet}, {"branches", branchesSet}};
}

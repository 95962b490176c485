// The schedule on a large place: what a refresh costs the event loop after a synchronisation that
// changed one booking, what one that changed nothing redraws, what the next day's key costs with
// the list painted, how many row widgets the day list holds, and how long the calendar's largest
// reply read on the event loop takes.
//   schedule           40 masters, 1,200 visits on the shown day, 20,000 in all; best of rounds
//   schedule --quick   the same place, one round (a smoke run)

#include "goal_line.h"
#include "thread_time.h"
#include "core/store_fixture.h"

#include "core/day_calendar.h"
#include "core/values.h"
#include "kit/ds.h"
#include "screens/schedule/schedule_screen.h"

#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Half a 60 Hz frame.
constexpr double frameShareMs = 1000.0 / 60.0 / 2.0;
constexpr int masters = 40;
constexpr int visitsOnTheDay = 1200;
constexpr int visitsInAll = 20000;
constexpr int days = 120;
// The largest calendar reply read on the event loop (the screen reads larger ones on a worker).
constexpr int windowsOnTheLoop = 400;

const char* statuses[] = {"booked", "completed", "inProgress", "moved", "readyForPayment", "noShow", "canceled"};

QString masterName(int m) { return u"Мастер%1 Фамилия"_s.arg(m); }

QJsonObject placeState(const QDate& today)
{
    QJsonArray services;
    QJsonArray ids;
    for (int i = 0; i < 12; ++i) {
        const QString id = u"s%1"_s.arg(i);
        services.append(QJsonObject{{u"id"_s, id}, {u"title"_s, u"Услуга %1"_s.arg(i)}, {u"duration"_s, 30 + i % 4 * 15},
                                    {u"price"_s, 500 + 100 * i}});
        ids.append(id);
    }
    QJsonArray workers;
    workers.append(QJsonObject{{u"id"_s, u"owner"_s}, {u"name"_s, u"Владелица"_s}, {u"phone"_s, u"0555123456"_s},
                               {u"providerId"_s, u"p1"_s}, {u"salonRole"_s, u"director"_s}});
    for (int m = 0; m < masters; ++m)
        workers.append(QJsonObject{{u"id"_s, u"w%1"_s.arg(m)}, {u"name"_s, masterName(m)}, {u"providerId"_s, u"p1"_s}});
    QJsonArray bookings;
    for (int i = 0; i < visitsInAll; ++i) {
        // The shown day holds its share; the rest spread over four months around it.
        const bool shown = i < visitsOnTheDay;
        const QDate day = shown ? today : today.addDays(i % days - days / 2 + (i % days == days / 2 ? 1 : 0));
        const QTime at(8 + i % 12, (i / 12) % 4 * 15);
        // The past is done, the future booked with a few requests, the shown day in every state.
        const char* status = day < today ? (i % 9 == 0 ? "noShow" : i % 13 == 0 ? "canceled" : "completed")
                             : day > today ? (i % 1000 == 7 ? "pendingApproval" : i % 5 == 0 ? "moved" : "booked")
                                           : statuses[i % 7];
        bookings.append(QJsonObject{{u"id"_s, u"b%1"_s.arg(i)},
                                    {u"providerId"_s, u"p1"_s},
                                    {u"clientName"_s, u"Клиент %1"_s.arg(i)},
                                    {u"clientPhone"_s, u"0700%1"_s.arg(100000 + i % 5000)},
                                    {u"serviceIds"_s, QJsonArray{u"s%1"_s.arg(i % 12)}},
                                    {u"startAt"_s, toUtcIso(QDateTime(day, at))},
                                    {u"worker"_s, masterName(i % masters)},
                                    {u"status"_s, QString::fromLatin1(status)}});
    }
    return QJsonObject{{u"services"_s, services},
                       {u"providers"_s, QJsonArray{QJsonObject{{u"id"_s, u"p1"_s}, {u"name"_s, u"Большой салон"_s},
                                                               {u"serviceIds"_s, ids}}}},
                       {u"workers"_s, workers},
                       {u"bookings"_s, bookings}};
}

QJsonObject calendarReply(const QDate& day, int windows)
{
    QJsonArray workers;
    for (int m = 0; m < masters; ++m) {
        QJsonArray free;
        for (int w = 0; w < windows / masters; ++w) {
            const QDateTime from(day, QTime(9 + w % 10, 0));
            free.append(QJsonObject{{u"startAt"_s, toUtcIso(from)}, {u"endAt"_s, toUtcIso(from.addSecs(45 * 60))}});
        }
        workers.append(QJsonObject{{u"name"_s, masterName(m)}, {u"freeWindows"_s, free}});
    }
    return QJsonObject{{u"closed"_s, false}, {u"workers"_s, workers}};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DS::setReduceMotion(true);
    const bool quick = app.arguments().contains(u"--quick"_s);
    const int rounds = quick ? 1 : 7;

    StoreFixture f;
    const QDate today = f.clock.now().date();
    f.state = placeState(today);
    f.server.on("GET", "/salons/p1/calendar").always(FakeReply::json(calendarReply(today, 120)));
    if (!f.load()) {
        std::fprintf(stderr, "the store did not load\n");
        return 1;
    }
    f.signIn();

    auto* screen = new ScheduleScreen(*f.store);
    screen->resize(1280, 900);
    screen->show();
    // What the shell does: the page renders on the store's announcements.
    double lastRefresh = 0;
    QObject::connect(f.store.get(), &AppStore::changed, screen, [&] { lastRefresh = threadMs([&] { screen->refresh(); }); });
    (void)QTest::qWaitFor([&] { return screen->calendarLoads() > 0 && screen->calendarAnswered() == screen->calendarLoads(); },
                          10000);
    QApplication::processEvents();

    // A synchronisation that changed one booking of the shown day.
    double changed = 1e300;
    QJsonArray bookings = f.state.value("bookings"_L1).toArray();
    for (int r = 0; r < rounds; ++r) {
        QJsonObject b = bookings.at(r).toObject();
        b.insert(u"clientName"_s, u"Клиентка %1"_s.arg(r));
        bookings[r] = b;
        f.state.insert(u"bookings"_s, bookings);
        f.sync();
        changed = std::min(changed, lastRefresh);
        (void)QTest::qWaitFor([&] { return screen->calendarAnswered() == screen->calendarLoads(); }, 5000);
    }
    goal("refresh after a synchronisation that changed one booking", changed, "ms", frameShareMs);

    // One that changed nothing: nothing on the page is drawn again.
    const quint64 before = screen->updates();
    double unchanged = 1e300;
    for (int r = 0; r < rounds; ++r) {
        f.sync();
        unchanged = std::min(unchanged, lastRefresh);
    }
    goal("parts redrawn after a synchronisation that changed nothing", double(screen->updates() - before), "parts", 0);
    goal("refresh after a synchronisation that changed nothing", unchanged, "ms", frameShareMs);

    // The next day's key, with the list painted as the next frame paints it.
    double nextDay = 1e300;
    for (int r = 0; r < std::max(rounds, 2); ++r) {
        const double ms = threadMs([&] {
            screen->stepDay(r % 2 == 0 ? 1 : -1);
            screen->list()->viewport()->repaint();
        });
        nextDay = std::min(nextDay, ms);
    }
    goal("next day's key, list painted", nextDay, "ms", frameShareMs);

    // The day list holds widgets for the rows in view only.
    (void)QTest::qWaitFor([&] { return screen->calendarAnswered() == screen->calendarLoads(); }, 5000);
    screen->list()->scrollToRow(visitsOnTheDay / 2, DSList::ScrollHint::center);
    QApplication::processEvents();
    std::printf("rows of the shown day: %lld\n", qlonglong(screen->dayRows().size()));
    goal("row widgets made for the day list", screen->list()->pooledWidgetCount(), "widgets", 40);

    // The largest calendar reply the screen reads on the event loop.
    const QJsonObject reply = calendarReply(today, windowsOnTheLoop);
    double read = 1e300;
    for (int r = 0; r < rounds; ++r)
        read = std::min(read, threadMs([&] { (void)readDayCalendar(reply, f.clock.now()); }));
    goal("calendar reply of 400 windows read on the event loop", read, "ms", frameShareMs);

    delete screen;
    return 0;
}

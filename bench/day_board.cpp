// The masters day board on a large place: what laying the board out costs the event loop after a
// synchronisation that changed one visit, one paint of the area in view, what a drag paints per
// mouse move, and what a synchronisation that changed nothing re-creates and paints.
//   day_board           40 masters with 30 visits and 10 free windows each on the shown day; best of rounds
//   day_board --quick   the same day, one round (a smoke run)

#include "goal_line.h"
#include "core/store_fixture.h"
#include "thread_time.h"

#include "core/values.h"
#include "kit/ds.h"
#include "screens/schedule/day_board.h"
#include "screens/schedule/schedule_screen.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr double frameMs = 1000.0 / 60.0;
constexpr int masters = 40;
constexpr int visitsEach = 30;
constexpr int windowsEach = 10;

const char* statuses[] = {"booked", "completed", "inProgress", "moved", "readyForPayment", "noShow", "booked"};

QString masterName(int m) { return u"Мастер%1 Фамилия"_s.arg(m); }

QJsonObject placeState(const QDate& day)
{
    QJsonArray services;
    QJsonArray ids;
    QJsonArray titles;
    for (int i = 0; i < 6; ++i) {
        const QString id = u"s%1"_s.arg(i);
        services.append(QJsonObject{{u"id"_s, id}, {u"title"_s, u"Услуга %1"_s.arg(i)}, {u"duration"_s, 30 + i % 4 * 15},
                                    {u"price"_s, 500 + 100 * i}});
        ids.append(id);
        titles.append(u"Услуга %1"_s.arg(i));
    }
    QJsonArray workers;
    for (int m = 0; m < masters; ++m)
        workers.append(QJsonObject{{u"id"_s, u"w%1"_s.arg(m)}, {u"name"_s, masterName(m)}, {u"providerId"_s, u"p1"_s},
                                   {u"services"_s, titles}});
    QJsonArray bookings;
    for (int m = 0; m < masters; ++m) {
        for (int v = 0; v < visitsEach; ++v) {
            // Every 22 minutes from 08:00: lanes overlap where the services run longer.
            const QDateTime at = QDateTime(day, QTime(8, 0)).addSecs(qint64(v) * 22 * 60);
            const int i = m * visitsEach + v;
            bookings.append(QJsonObject{{u"id"_s, u"b%1"_s.arg(i)},
                                        {u"providerId"_s, u"p1"_s},
                                        {u"clientName"_s, u"Клиент %1"_s.arg(i)},
                                        {u"clientPhone"_s, u"0700%1"_s.arg(100000 + i)},
                                        {u"serviceIds"_s, QJsonArray{u"s%1"_s.arg(i % 6)}},
                                        {u"startAt"_s, toUtcIso(at)},
                                        {u"worker"_s, masterName(m)},
                                        // One request per master.
                                        {u"status"_s, QString::fromLatin1(v == 5 ? "pendingApproval" : statuses[i % 7])}});
        }
    }
    return QJsonObject{{u"services"_s, services},
                       {u"providers"_s, QJsonArray{QJsonObject{{u"id"_s, u"p1"_s}, {u"name"_s, u"Большой салон"_s},
                                                               {u"serviceIds"_s, ids}}}},
                       {u"workers"_s, workers},
                       {u"bookings"_s, bookings}};
}

QJsonObject calendarReply(const QDate& day)
{
    QJsonArray workers;
    for (int m = 0; m < masters; ++m) {
        QJsonArray free;
        for (int w = 0; w < windowsEach; ++w) {
            const QDateTime from = QDateTime(day, QTime(8, 0)).addSecs(qint64(w) * 66 * 60);
            free.append(QJsonObject{{u"startAt"_s, toUtcIso(from)}, {u"endAt"_s, toUtcIso(from.addSecs(45 * 60))}});
        }
        workers.append(QJsonObject{{u"name"_s, masterName(m)}, {u"freeWindows"_s, free}});
    }
    return QJsonObject{
        {u"closed"_s, false},
        {u"workingHours"_s, QJsonObject{{u"open"_s, u"08:00"_s}, {u"close"_s, u"21:00"_s}, {u"breakStart"_s, u"13:00"_s},
                                        {u"breakEnd"_s, u"14:00"_s}}},
        {u"workers"_s, workers}};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DS::setReduceMotion(true);
    const bool quick = app.arguments().contains(u"--quick"_s);
    const int rounds = quick ? 1 : 9;

    StoreFixture f;
    // Tomorrow: every window lies ahead of now.
    const QDate day = f.clock.now().date().addDays(1);
    f.state = placeState(day);
    f.server.on("GET", "/salons/p1/calendar").always(FakeReply::json(calendarReply(day)));
    if (!f.load()) {
        std::fprintf(stderr, "the store did not load\n");
        return 1;
    }
    f.signIn();

    auto* screen = new ScheduleScreen(*f.store);
    screen->resize(1600, 1000);
    screen->show();
    screen->showDay(day);
    double lastRefresh = 0;
    QObject::connect(f.store.get(), &AppStore::changed, screen, [&] { lastRefresh = threadMs([&] { screen->refresh(); }); });
    (void)QTest::qWaitFor([&] {
        return screen->calendarLoads() > 0 && screen->calendarAnswered() == screen->calendarLoads() && screen->board() &&
               !screen->board()->input().windows.isEmpty();
    }, 10000);
    QApplication::processEvents();
    schedule::DayBoard* board = screen->board();
    if (!board || board->boardLayout().blocks.size() < masters * (visitsEach + windowsEach)) {
        std::fprintf(stderr, "the board is not shown in full\n");
        return 1;
    }
    std::printf("blocks on the board: %lld\n", qlonglong(board->boardLayout().blocks.size()));
    // The page scrolled to the board, as a salon keeps it all day.
    const auto toBoard = [&] {
        QScrollBar* bar = screen->list()->verticalScrollBar();
        bar->setValue(bar->value() + board->mapTo(screen->list()->viewport(), QPoint(0, 0)).y());
        QApplication::processEvents();
    };
    toBoard();

    // A synchronisation that changed one visit of the day: the page, the board laid out anew.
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
    goal("board laid out after a synchronisation that changed one visit", changed, "ms", frameMs / 2);

    // One paint of the area in view.
    toBoard();
    const double paint = bestThreadMs(rounds, [&] { board->viewport()->repaint(); });
    goal("one paint of the board's visible area", paint, "ms", frameMs / 4);

    // A drag across the columns: each move tints another column.
    int block = -1;
    for (int i = 0; i < board->boardLayout().blocks.size() && block < 0; ++i) {
        const schedule::BoardBlock& b = board->boardLayout().blocks.at(i);
        if (b.kind == schedule::BoardBlock::Kind::visit && schedule::canDrag(board->input().visits.at(b.index).booking) &&
            board->blockRect(i).top() > board->viewport()->height() / 3)
            block = i;
    }
    std::unique_ptr<QDrag> drag(board->prepareDrag(block, board->blockRect(block).center()));
    double worst = 0;
    double total = 0;
    const int moves = quick ? 20 : 200;
    const double y = board->blockRect(block).center().y();
    for (int m = 0; m < moves; ++m) {
        const QPoint at(int(board->columnRect(m % 6).center().x()) + m % 7, int(y) + m % 11);
        const double ms = threadMs([&] {
            QDragMoveEvent e(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(board->viewport(), &e);
            // What the move marked, painted as the next frame paints it: the column left and the one entered.
            board->viewport()->repaint(QRegion(board->columnRect(m % 6).toAlignedRect()) +
                                       QRegion(board->columnRect((m + 5) % 6).toAlignedRect()));
        });
        worst = std::max(worst, ms);
        total += ms;
    }
    goal("paint per mouse move of a drag", total / moves, "ms", frameMs / 4);
    std::printf("the slowest mouse move of the drag: %.2f ms\n", worst);
    QDragLeaveEvent leave;
    QApplication::sendEvent(board->viewport(), &leave);
    drag.reset();

    // One that changed nothing: nothing is laid out or painted again.
    QApplication::processEvents();
    const quint64 parts = screen->updates();
    const quint64 paints = board->paints();
    double unchanged = 1e300;
    for (int r = 0; r < rounds; ++r) {
        f.sync();
        unchanged = std::min(unchanged, lastRefresh);
    }
    QApplication::processEvents();
    goal("parts re-created after a synchronisation that changed nothing", double(screen->updates() - parts), "parts", 0);
    goal("board paints after a synchronisation that changed nothing", double(board->paints() - paints), "paints", 0);
    goal("refresh after a synchronisation that changed nothing", unchanged, "ms", frameMs / 2);

    delete screen;
    return 0;
}

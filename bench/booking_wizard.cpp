// The booking wizard on a large place: what one selection (a service, a master, a day, a time)
// costs from the tap to a refreshed page, with the derived values worked out again.
//   booking_wizard           60 services, 30 masters, 30 days of 40 free times; ten rounds of
//                            selections on a new page, the whole sequence repeated (goal_line.h)
//   booking_wizard --quick   one round (a smoke run)
//   booking_wizard --scale N N times the services and the masters

#include "goal_line.h"
#include "scale_arg.h"
#include "thread_time.h"
#include "core/store_fixture.h"
#include "kit/controls/ds_choice.h"
#include "kit/ds.h"
#include "kit/ds_pressable.h"
#include "screens/client/booking_screen.h"

#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A quarter of a 60 Hz frame.
constexpr double budgetMs = 1000.0 / 60.0 / 4.0;
int services = 60;
int masters = 30;
constexpr int days = 30;
constexpr int perDay = 40;

QJsonObject placeState()
{
    QJsonArray catalogue;
    QJsonArray ids;
    for (int i = 0; i < services; ++i) {
        const QString id = u"s%1"_s.arg(i);
        catalogue.append(QJsonObject{{u"id"_s, id}, {u"title"_s, u"Услуга %1"_s.arg(i)}, {u"duration"_s, 30 + i % 4 * 15},
                                     {u"price"_s, 500 + 100 * i}});
        ids.append(id);
    }
    QJsonArray workers;
    for (int m = 0; m < masters; ++m) {
        QJsonArray does;
        for (int i = 0; i < services; ++i) {
            if ((i + m) % 3 != 0)
                does.append(u"Услуга %1"_s.arg(i));
        }
        workers.append(QJsonObject{{u"id"_s, u"w%1"_s.arg(m)}, {u"name"_s, u"Мастер %1 Фамилия"_s.arg(m)},
                                   {u"providerId"_s, u"p1"_s}, {u"services"_s, does}});
    }
    return QJsonObject{{u"services"_s, catalogue},
                       {u"providers"_s, QJsonArray{QJsonObject{{u"id"_s, u"p1"_s}, {u"name"_s, u"Большой салон"_s},
                                                               {u"serviceIds"_s, ids}}}},
                       {u"workers"_s, workers}};
}

QJsonArray slotsAnswer(const QDate& from)
{
    QJsonArray out;
    for (int d = 0; d < days; ++d) {
        const QDate date = from.addDays(d);
        QJsonArray slots;
        for (int k = 0; k < perDay; ++k) {
            const QDateTime start(date, QTime(8, 0).addSecs(k * 15 * 60));
            QJsonArray free;
            for (int m = 0; m < masters; m += 1 + k % 4)
                free.append(u"Мастер %1 Фамилия"_s.arg(m));
            slots.append(QJsonObject{{u"startAt"_s, start.toUTC().toString(Qt::ISODateWithMs)},
                                     {u"available"_s, true},
                                     {u"workers"_s, free}});
        }
        out.append(QJsonObject{{u"date"_s, date.toString(u"yyyy-MM-dd"_s)}, {u"slots"_s, slots}});
    }
    return out;
}

// The event loop thread's own time: a wait for a core on a busy machine is not the page's cost.
double timed(const std::function<void()>& f)
{
    return threadMs(f);
}

// A tap on the named control, timed from the tap (finding the control among the page's widgets
// is not part of it).
double tapMs(QWidget* root, const QString& name)
{
    auto* p = root->findChild<DSPressable*>(name);
    if (!p || !p->isInteractive())
        return 0;
    return timed([&] { p->activate(); });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DS::setReduceMotion(true);
    const bool quick = app.arguments().contains(u"--quick"_s);
    const int rounds = quick ? 1 : 10;
    const double scale = scaleArg(app.arguments());
    services = scaled(services, scale);
    masters = scaled(masters, scale);

    StoreFixture f;
    f.state = placeState();
    if (!f.load()) {
        std::fprintf(stderr, "the store did not load\n");
        return 1;
    }
    f.signIn(R"({"phone":"0700777888","name":"Клиентка"})");
    const QDate today = f.clock.now().date();
    f.server.on("GET", "/salons/p1/slots").always(FakeReply::json(slotsAnswer(today)));

    booking::Opening opening;
    opening.salon = *f.store->salonById(u"p1"_s);
    const int repeats = quick ? 1 : worstRepeats;
    double idle = 1e300;
    double worstService = 0, worstMaster = 0, worstDay = 0, worstTime = 0;
    double firstService = 0;
    // Every selection of every repeat; a repeat is the whole sequence on a new page.
    WorstSamples selections;
    QList<double> all;
    // The values the page reads after a selection, from the logic alone (no widgets).
    QList<double> derived;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        auto* screen = new BookingScreen(*f.store, opening);
        screen->resize(1280, 900);
        screen->show();
        QObject::connect(f.store.get(), &AppStore::changed, screen, &BookingScreen::refresh);
        screen->refresh();
        (void)QTest::qWaitFor([&] { return screen->loadsStarted() > 0 && f.store->isIdle(); }, 5000);

        for (int r = 0; r < 5; ++r)
            idle = std::min(idle, timed([&] { screen->refresh(); }));
        const auto derive = [&] {
            const booking::WizardLogic& l = screen->logic();
            const QDateTime now = f.clock.now();
            (void)l.blocks(*f.store, now);
            for (const booking::Step s : {booking::Step::client, booking::Step::branch, booking::Step::services,
                                          booking::Step::master, booking::Step::day, booking::Step::time})
                (void)l.numberOf(s, *f.store);
            (void)l.visibleServices(*f.store);
            (void)l.masterTiles(*f.store, true);
            (void)l.dayChips(now, true);
            (void)l.free(l.state().day, now);
            (void)l.bottomBar(now, true);
        };
        const auto selected = [&](double ms, double& worst) {
            all.append(ms);
            selections.add(ms);
            worst = std::max(worst, ms);
        };
        for (int r = 0; r < rounds; ++r) {
            const QString service = u"service:s%1"_s.arg(2 * r + 1);
            const double serviceMs = tapMs(screen, service);
            if (repeat == 0 && r == 0)
                firstService = serviceMs;
            selected(serviceMs, worstService);
            if (app.arguments().contains(u"--each"_s))
                std::printf("  repeat %d round %d: service %.3f ms\n", repeat, r, serviceMs);
            (void)QTest::qWaitFor([&] { return f.store->isIdle() && !screen->logic().state().slots.isEmpty(); }, 5000);
            const QString master = u"master:Мастер %1 Фамилия"_s.arg(r % 2 == 0 ? 1 : 2);
            derived.append(timed(derive));
            selected(tapMs(screen, master), worstMaster);
            derived.append(timed(derive));
            const QString day = u"day:"_s + today.addDays(1 + r % 5).toString(u"yyyy-MM-dd"_s);
            selected(tapMs(screen, day), worstDay);
            derived.append(timed(derive));
            QApplication::processEvents();
            auto chips = screen->findChildren<DSTimeChip*>();
            const QString time =
                chips.isEmpty() ? QString() : chips.at(std::min<int>(r, int(chips.size()) - 1))->objectName();
            selected(tapMs(screen, time), worstTime);
            derived.append(timed(derive));
            QApplication::processEvents();
            // Back to no service for the next round.
            tapMs(screen, service);
            (void)QTest::qWaitFor([&] { return f.store->isIdle(); }, 5000);
        }
        selections.endRepeat();
        delete screen;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("place: %d services, %d masters, %d days of %d free times (scale %g)\n", services, masters, days, perDay,
                scale);
    std::printf("  a refresh that changes nothing %.3f ms\n", idle);
    std::printf("  worst taps: service %.3f ms, master %.3f ms, day %.3f ms, time %.3f ms\n", worstService, worstMaster,
                worstDay, worstTime);
    std::sort(derived.begin(), derived.end());
    std::printf("  the values a selection derives, logic alone, median %.3f ms, worst %.3f ms\n",
                derived.at(derived.size() / 2), derived.last());
    std::sort(all.begin(), all.end());
    const double median = all.at(all.size() / 2);
    std::printf("selection re-derived and page refreshed, median: %.3f ms (goal: at most %.2f ms)\n", median, budgetMs);
    worstGoal("worst selection, the first of each kind included", selections, "ms", budgetMs, 3);
    goal("first service tap (the later steps come in)", firstService, "ms", budgetMs, 3);
    return 0;
}

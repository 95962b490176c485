// The explore list on a large catalogue: what one keystroke in the search field costs (keeping the
// choices valid, filtering, the top-rated strip and the texts of the cards in view; then the same
// through the screen itself, with the list refreshed and painted), what a scroll step through the
// results paints (and the turn of the event loop after it), what the map's regrouping costs on a
// zoom step, and the event loop's longest turn while a changed catalogue is prepared on its worker
// and swapped in.
//   explore            2,000 places with 20,000 services, best of several rounds per keystroke
//   explore --quick    a small catalogue, one round (a smoke run)
//   explore --scale N  the catalogue N times as large
//   explore --slow-turns[=MS]  also prints what each turn between scroll steps over MS (default the
//                        goal) held: its events, slowest first
// A keystroke's rounds each start from the catalogue as the keystroke finds it (the searches
// typed before it and not this one); on the screen the text is typed once per screen. Each worst
// is read over repeats of its whole sequence (goal_line.h).

#include "goal_line.h"
#include "scale_arg.h"
#include "state_gen.h"
#include "thread_time.h"
#include "turn_probe.h"
#include "support/test_util.h"

#include "core/app_store.h"
#include "core/prefs.h"
#include "core/salon.h"
#include "core/state_reader.h"
#include "core/values.h"
#include "kit/controls/ds_picker.h"
#include "kit/ds.h"
#include "kit/map/tile_map_view.h"
#include "kit/map/tile_source.h"
#include "screens/client/explore_logic.h"
#include "screens/client/explore_map_logic.h"
#include "screens/client/explore_screen.h"
#include "screens/client/map_screen.h"
#include "screens/client/place_logic.h"
#include "support/fake_secure_store.h"
#include "support/fake_server.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A quarter of a 60 Hz frame.
constexpr double budgetMs = 1000.0 / 60.0 / 4.0;
constexpr double frameMs = 1000.0 / 60.0;
// Cards a wide window shows at once.
constexpr int cardsInView = 8;

double bestMs(int rounds, const std::function<void()>& f)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

struct Typing {
    const char* what;
    explore::Filters start;
    QString text;
};


struct ScreenFigures {
    WorstSamples regroup;
    int regroupZoom = 0;
    int markerWidgets = 0;
    WorstSamples keystrokes;
    WorstSamples scrollSteps;
    WorstSamples scrollTurns;
    int cardWidgets = 0;
    qsizetype rows = 0;
    // A new catalogue from a pass: the refresh it calls, and every turn of the event loop until
    // the list shows it.
    WorstSamples changeBlocks;
    double changeRefresh = 0;
    bool changeShown = true;
};

// Until the screen's first catalogue, prepared on its worker, is shown.
void waitForCatalogue(ExploreScreen& screen)
{
    QCoreApplication::processEvents();
    while (screen.isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents();
}

// Turns between scroll steps whose events are printed (none when negative).
double slowTurnMs = -1;

// The screen over a store that holds the state: keystrokes typed and erased, then the results
// scrolled through from top to bottom, each step painted at once.
ScreenFigures screenFigures(const QByteArray& state, const QByteArray& changed, int rounds, int repeats, bool quick)
{
    ScreenFigures out;
    FakeServer server;
    if (!server.start())
        return out;
    server.on("GET", "/state").always(FakeReply::raw(200, state, "application/json"));
    server.setFallback(FakeReply::json(QJsonObject()));
    AppStoreDeps deps;
    deps.prefs = std::make_unique<MemoryPrefs>();
    deps.secure = std::make_unique<FakeSecureStore>();
    deps.apiBase = server.baseUrl();
    std::unique_ptr<AppStore> store;
    testutil::await([&]() -> QCoro::Task<void> { store = co_await AppStore::load(std::move(deps)); }());
    testutil::await(store->sync());

    isRussian = true;
    DS::applyTheme(false);
    {
        // The map of every place in a wide window, centred on the middle of the catalogue: each
        // whole zoom step regroups, places its markers and makes the widgets of those in view.
        TileSource tiles(u"http://tiles.invalid/{z}/{x}/{y}.png"_s);
        const QList<Salon> salons = store->salons();
        MapScreen map(*store, salons, nullptr, &tiles);
        map.resize(1280, 820);
        map.show();
        QCoreApplication::processEvents();
        // Painting is the map view's own cost (bench map_view); here only what a step adds.
        map.setUpdatesEnabled(false);
        const Salon& mid = salons.at(salons.size() / 2);
        const GeoPoint centre{mid.latitude, mid.longitude};
        TileMapView* view = map.map();
        // A step in or out across a whole zoom, and what the next turn of the event loop does for
        // it (the events of new markers, the deletion of those that left); painting not included.
        const auto step = [&](double from, double to) {
            view->jumpTo(centre, from);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return threadMs([&] {
                view->jumpTo(centre, to);
                QCoreApplication::sendPostedEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            });
        };
        double slowest = 0;
        for (int repeat = 0; repeat < repeats; ++repeat) {
            for (int zoom = 4; zoom <= 18; ++zoom) {
                double best = 1e300;
                for (int r = 0; r < rounds; ++r)
                    best = std::min(best, std::max(step(zoom - 0.5, zoom + 0.5), step(zoom + 0.5, zoom - 0.5)));
                out.regroup.add(best);
                if (best > slowest) {
                    slowest = best;
                    out.regroupZoom = zoom;
                }
                out.markerWidgets = std::max(out.markerWidgets, int(view->findChildren<QWidget*>().size()));
            }
            out.regroup.endRepeat();
        }
    }
    auto* probe = static_cast<ProbedApplication*>(QCoreApplication::instance());
    for (int repeat = 0; repeat < repeats; ++repeat) {
        // A new screen each time: a screen remembers its searches, so typing the text again would
        // time remembered answers.
        ExploreScreen screen(*store);
        screen.resize(420, 820);
        screen.show();
        waitForCatalogue(screen);
        QLineEdit* edit = screen.findChild<DSSearchField*>()->lineEdit();
        DSList* list = screen.list();
        const QString text = u"маникюр с покрытием"_s;
        QStringList steps;
        for (qsizetype n = 1; n <= text.size(); ++n)
            steps.append(text.left(n));
        for (qsizetype n = text.size() - 1; n >= 0; --n)
            steps.append(text.left(n));
        for (const QString& query : steps) {
            out.keystrokes.add(threadMs([&] {
                edit->setText(query);
                list->viewport()->repaint();
            }));
        }
        out.keystrokes.endRepeat();
        edit->clear();
        QCoreApplication::processEvents();
        out.rows = list->count();
        QScrollBar* bar = list->verticalScrollBar();
        const int step = 120;
        const int stepsToEnd = quick ? 20 : bar->maximum() / step + 1;
        // A turn of the event loop after each step, as between the frames of a real scroll; what
        // the turn does (the rows painted ahead) is timed on its own.
        QCoreApplication::processEvents();
        for (int i = 0; i < stepsToEnd && bar->value() < bar->maximum(); ++i) {
            const int from = bar->value();
            out.scrollSteps.add(threadMs([&] {
                bar->setValue(from + step);
                list->viewport()->repaint();
            }));
            probe->setProbing(slowTurnMs >= 0);
            probe->beginTurn();
            QElapsedTimer wall;
            wall.start();
            const double turn = threadMs([] { QCoreApplication::processEvents(); });
            probe->setProbing(false);
            if (slowTurnMs >= 0)
                probe->endTurn("after scroll step", i, turn, double(wall.nsecsElapsed()) / 1e6, slowTurnMs);
            out.scrollTurns.add(turn);
        }
        out.scrollSteps.endRepeat();
        out.scrollTurns.endRepeat();
        out.cardWidgets = std::max(out.cardWidgets, list->pooledWidgetCount());
    }

    {
        // A pass brings a catalogue with one place more, and the next one the catalogue before it
        // again: the refresh it calls, then every turn of the event loop until the list has the
        // other catalogue, and on until the worker that prepares it has freed the last one (a
        // little after the swap).
        ExploreScreen screen(*store);
        screen.resize(420, 820);
        screen.show();
        waitForCatalogue(screen);
        DSList* list = screen.list();
        for (int repeat = 0; repeat < repeats; ++repeat) {
            server.on("GET", "/state").always(FakeReply::raw(200, repeat % 2 ? state : changed, "application/json"));
            testutil::await(store->sync());
            const qsizetype before = list->count();
            const double refresh = threadMs([&] { screen.refresh(); });
            out.changeRefresh = std::max(out.changeRefresh, refresh);
            out.changeBlocks.add(refresh);
            QElapsedTimer waited;
            waited.start();
            // Turns that deliver something: the loop waits for events, with a tick now and then.
            QTimer tick;
            tick.start(20);
            qsizetype turns = 0;
            const auto turn = [&] {
                probe->setProbing(slowTurnMs >= 0);
                probe->beginTurn();
                QElapsedTimer wall;
                wall.start();
                const double ms = threadMs([] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); });
                probe->setProbing(false);
                if (slowTurnMs >= 0)
                    probe->endTurn("after a catalogue change, turn", turns, ms, double(wall.nsecsElapsed()) / 1e6,
                                   slowTurnMs);
                ++turns;
                out.changeBlocks.add(ms);
            };
            while (list->count() == before && waited.elapsed() < 60000)
                turn();
            out.changeShown = out.changeShown && list->count() != before;
            QElapsedTimer shown;
            shown.start();
            while ((shown.elapsed() < 500 || explore::catalogueThread().activeThreadCount() > 0)
                   && waited.elapsed() < 60000)
                turn();
            out.changeBlocks.endRepeat();
        }
    }
    // The store goes only once nothing is in flight.
    while (!store->isIdle())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    ProbedApplication app(argc, argv);
    DS::loadFonts();
    pinLocalTimeZone();
    const bool quick = app.arguments().contains(u"--quick"_s);
    const double scale = scaleArg(app.arguments());
    int rounds = quick ? 1 : 15;
    const int repeats = quick ? 1 : worstRepeats;
    for (const QString& a : app.arguments()) {
        if (a.startsWith(u"--rounds="))
            rounds = std::max(1, a.mid(9).toInt());
        if (a == u"--slow-turns"_s)
            slowTurnMs = budgetMs;
        else if (a.startsWith(u"--slow-turns="))
            slowTurnMs = a.mid(13).toDouble();
    }
    StateSizes sizes{2000, 20000, 1000, 0, 0, 2000, 0};
    if (quick)
        sizes = StateSizes{200, 2000, 100, 0, 0, 200, 0};
    sizes = sizes.scaledBy(scale);

    const Industries industries;
    StateRead read = readStateBytes(makeState(sizes), industries, QDateTime::currentDateTime());
    if (read.failed || !read.salons || !read.reviews) {
        std::fprintf(stderr, "the state did not read\n");
        return 1;
    }
    // Spread the places over a few cities, so that the city menu means something.
    const QStringList cities{u"Бишкек"_s, u"Ош"_s, u"Каракол"_s, u"Джалал-Абад"_s, u"Нарын"_s};
    QList<Salon> salons = *read.salons;
    qsizetype serviceRows = 0;
    for (qsizetype i = 0; i < salons.size(); ++i) {
        salons[i].city = cities.at(i % cities.size());
        serviceRows += salons.at(i).services.size();
    }
    const QList<Review> reviews = *read.reviews;

    explore::Catalogue catalogue;
    const double build = bestMs(rounds, [&] { catalogue = explore::Catalogue(salons, reviews, industries.all()); });
    // The first view of a new catalogue works out the industries and categories on offer.
    double firstView = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const explore::Catalogue fresh(salons, reviews, industries.all());
        firstView = std::min(firstView, bestMs(1, [&] {
            explore::Filters f;
            (void)explore::viewOf(fresh, f);
        }));
    }

    const QList<Typing> typings{
        {"browsing all cities", {}, u"маникюр с покрытием"_s},
        {"in one city", {u"Ош"_s, std::nullopt, std::nullopt, {}}, u"окрашивание"_s},
        {"one industry", {std::nullopt, Industry::dental(), std::nullopt, {}}, u"лечение кариеса"_s},
        {"nothing matches", {}, u"zzzzzz"_s},
    };
    WorstSamples keystrokeSamples;
    double total = 0;
    int keystrokes = 0;
    QList<double> allKeystrokes;
    qsizetype results = 0;
    const explore::Catalogue untouched = catalogue;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        // Each repeat from the catalogue as it was made, with no search remembered.
        catalogue = untouched;
        for (const Typing& typing : typings) {
            // Typed in, then erased again, one keystroke at a time.
            QStringList steps;
            for (qsizetype n = 1; n <= typing.text.size(); ++n)
                steps.append(typing.text.left(n));
            for (qsizetype n = typing.text.size() - 1; n >= 0; --n)
                steps.append(typing.text.left(n));
            double worstHere = 0;
            QString worstText;
            const auto search = [&](const explore::Catalogue& on, const QString& query) {
                explore::Filters f = typing.start;
                f.query = query;
                const explore::View view = explore::viewOf(on, f);
                for (qsizetype i = 0; i < view.results.size() && i < cardsInView; ++i) {
                    const qsizetype p = view.results.at(i);
                    (void)place::salonCardOf(on.places().at(p), on.ratingOf(p), on.reviewCountOf(p), true);
                }
                results = view.results.size();
            };
            // The view of the choices before the first keystroke, as the screen showed it.
            search(catalogue, QString());
            for (const QString& query : steps) {
                // Each round on a copy of the catalogue as the keystroke finds it, with the searches
                // typed before it and not this one.
                double ms = 1e300;
                explore::Catalogue after;
                for (int r = 0; r < rounds; ++r) {
                    explore::Catalogue trial = catalogue;
                    ms = std::min(ms, bestMs(1, [&] { search(trial, query); }));
                    after = std::move(trial);
                }
                catalogue = std::move(after);
                if (ms > worstHere)
                    worstText = query;
                worstHere = std::max(worstHere, ms);
                keystrokeSamples.add(ms);
                if (repeat == 0) {
                    total += ms;
                    allKeystrokes.append(ms);
                    ++keystrokes;
                }
            }
            if (repeat == 0)
                std::printf("  %-20s worst keystroke %.3f ms (to \"%s\")\n", typing.what, worstHere,
                            qPrintable(worstText));
        }
        keystrokeSamples.endRepeat();
    }
    (void)results;

    QList<GeoPoint> points;
    for (const Salon& s : std::as_const(salons))
        points.append({s.latitude, s.longitude});
    // A zoom step's grouping: the first at each whole zoom works the zoom's cells out, later ones
    // find them; either way only the groups in a wide window's view are picked.
    const double indexBuild = bestMs(rounds, [&] { (void)explore::GroupIndex(points); });
    const GeoPoint middle = points.at(points.size() / 2);
    const auto inView = [&](const explore::GroupIndex& index, int zoom) {
        const QPointF c = explore::worldPixel(middle, zoom);
        return index.groupsIn(zoom, QRectF(c - QPointF(900, 900), QSizeF(1800, 1800))).size();
    };
    WorstSamples regroup;
    WorstSamples regroupAgain;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        for (int zoom = 3; zoom <= 18; ++zoom) {
            double first = 1e300;
            for (int r = 0; r < rounds; ++r) {
                const explore::GroupIndex index(points);
                first = std::min(first, bestMs(1, [&] { (void)inView(index, zoom); }));
            }
            regroup.add(first);
            const explore::GroupIndex index(points);
            (void)inView(index, zoom);
            regroupAgain.add(bestMs(rounds, [&] { (void)inView(index, zoom); }));
        }
        regroup.endRepeat();
        regroupAgain.endRepeat();
    }
    const double nearby = bestMs(rounds, [&] { (void)explore::nearbyOf(explore::defaultCenter, points); });

    std::printf("scale %g\n", scale);
    std::printf("catalogue: %lld places, %lld service rows (%d services), %lld reviews\n",
                static_cast<long long>(salons.size()), static_cast<long long>(serviceRows), sizes.services,
                static_cast<long long>(reviews.size()));
    std::printf("catalogue prepared once per state: %.2f ms\n", build);
    std::printf("first view of a new catalogue, beyond its preparing: %.2f ms (goal: at most %.2f ms)\n", firstView,
                frameMs);
    std::sort(allKeystrokes.begin(), allKeystrokes.end());
    std::printf("keystrokes timed: %d, mean %.3f ms, median %.3f ms\n", keystrokes, total / keystrokes,
                allKeystrokes.at(allKeystrokes.size() / 2));
    std::printf("nearby strip on %lld places: %.3f ms\n", static_cast<long long>(points.size()), nearby);
    worstGoal("search keystroke (filter, sort, cards in view), worst", keystrokeSamples, "ms", budgetMs, 3);
    std::printf("map grouping index built once per catalogue: %.3f ms\n", indexBuild);
    std::printf("map regrouping on a zoom step back to a zoom seen before, worst: %.3f ms\n", regroupAgain.raw());
    worstGoal("map regrouping on a zoom step, worst", regroup, "ms", budgetMs, 3);

    StateSizes more = sizes;
    ++more.places;
    const ScreenFigures screen = screenFigures(makeState(sizes), makeState(more), rounds, repeats, quick);
    if (screen.rows == 0) {
        std::fprintf(stderr, "the screen showed no places\n");
        return 1;
    }
    std::printf("explore screen: %lld result rows, %d card widgets made\n", static_cast<long long>(screen.rows),
                screen.cardWidgets);
    std::printf("map: at most %d widgets on the map, the slowest step into zoom %d\n", screen.markerWidgets,
                screen.regroupZoom);
    worstGoal(qPrintable(u"map regroup on a zoom step, %1 places"_s.arg(salons.size())), screen.regroup, "ms", budgetMs,
              3);
    // The screen's figures are the UI thread's own time.
    std::vector<double> typed = screen.keystrokes.all();
    std::sort(typed.begin(), typed.end());
    std::printf("search keystrokes on the screen: %zu, median %.3f ms\n", typed.size(),
                typed.empty() ? 0.0 : typed.at(typed.size() / 2));
    worstGoal("search keystroke on the screen (list refreshed and painted), worst", screen.keystrokes, "ms", budgetMs,
              3);
    std::printf("scroll steps painted: %zu, median %.3f ms, 95th percentile %.3f ms\n", screen.scrollSteps.all().size(),
                screen.scrollSteps.percentile(50), screen.scrollSteps.percentile(95));
    worstGoal("scroll step through the results, painted, worst", screen.scrollSteps, "ms", budgetMs, 3);
    std::printf("event loop turns between scroll steps: median %.3f ms, 95th percentile %.3f ms\n",
                screen.scrollTurns.percentile(50), screen.scrollTurns.percentile(95));
    worstGoal("event loop turn between scroll steps, worst", screen.scrollTurns, "ms", budgetMs, 3);
    if (!screen.changeShown) {
        std::fprintf(stderr, "the screen never showed the new catalogue\n");
        return 1;
    }
    std::printf("catalogue change on the screen: refresh %.3f ms, longest turn after it %.3f ms\n",
                screen.changeRefresh, screen.changeBlocks.raw());
    worstGoal("event loop blocked by a catalogue change, worst", screen.changeBlocks, "ms", budgetMs, 3);
    return 0;
}

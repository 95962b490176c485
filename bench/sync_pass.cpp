// One synchronisation pass against a local server that serves a large state reply.
//   sync_pass             the full state (about 10 MB), several passes
//   sync_pass --changing  the same, with every record changed from one pass to the next (the
//                         server alternates between two states), so nothing is taken over
//   sync_pass --quick     a small state (a smoke run)
//   sync_pass --scale N   every list N times as long (the goal above 1x: peak RSS at most 5 times
//                         the state's bytes)
//   sync_pass --pages     only the pages rendered after an unchanged pass, with the client's
//                         pages alive (run by the others in a child process, which shows widgets)
//   sync_pass --turns     the same as without it, and every slow loop turn during a pass printed
//                         with the events it held
// The store's end while a pass reads the state or the cache is written is timed in child
// processes (this program with --quit), which end without turning the loop again.
// The server runs in a child process (this program with --serve), so the figures are the
// client's alone.

#include "busy_turns.h"
#include "director_shell.h"
#include "goal_line.h"
#include "scale_arg.h"
#include "state_gen.h"
#include "turn_probe.h"
#include "support/test_util.h"

#include "core/app_store.h"
#include "core/store_keys.h"
#include "screens/client/booking_screen.h"
#include "screens/client/map_screen.h"
#include "screens/client/review_sheet.h"
#include "screens/client/salon_cards.h"
#include "screens/feature_screens.h"
#include "support/fake_secure_store.h"
#include "support/fake_server.h"
#include "ui/map/map_settings.h"
#include "ui/refresh_on.h"
#include "ui/shell/root_tabs.h"
#include "ui/shell/ulvo_app.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <qcoro/qcorotask.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Resident memory now, in MB.
double rssNowMb()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

StateSizes sizesFor(bool quick, double scale)
{
    return (quick ? StateSizes::quick() : StateSizes{}).scaledBy(scale);
}

// This thread's CPU time, in ms.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A state larger than the default cap is read whole.
void allowState(Prefs& prefs, qint64 bytes)
{
    if (2 * bytes > Api::defaultStateCap)
        prefs.setWhole(Keys::stateCapBytes, 2 * bytes);
}

int serve(bool quick, bool changing, double scale)
{
    FakeServer server;
    if (!server.start())
        return 1;
    const QByteArray state = makeState(sizesFor(quick, scale));
    if (changing) {
        // Every record has another id in the other state.
        const QByteArray other = QByteArray(state).replace("\"id\":\"", "\"id\":\"x");
        auto served = std::make_shared<int>(0);
        server.on("GET", "/state").handle([state, other, served](const RecordedRequest&) {
            return FakeReply::raw(200, (*served)++ % 2 ? other : state, "application/json");
        });
    } else {
        server.on("GET", "/state").always(FakeReply::raw(200, state, "application/json"));
    }
    server.setFallback(FakeReply::json(QJsonObject()));
    std::printf("%d %lld\n", int(server.port()), static_cast<long long>(state.size()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// A director with every section built, a place's page, the map of places, the booking wizard and
// a review sheet above them; of those only the wizard shows the clock (its late text).
int pages(bool quick, double scale)
{
    const QByteArray state = makeState(sizesFor(quick, scale));
    DirectorShell shell;
    if (!shell.open(state, [&](Prefs& prefs) { allowState(prefs, state.size()); }))
        return 1;
    AppStore* store = shell.store.get();
    UlvoApp& frame = *shell.frame;
    RootTabs* tabs = shell.tabs;
    const Salon salon = store->salons().first();
    {
        int alive = 0;
        for (const QString& id : {u"clients"_s, u"reports"_s, u"payroll"_s, u"chats"_s, u"profile"_s, u"services"_s,
                                  u"team"_s, u"schedule"_s}) {
            tabs->selectSection(id);
            alive += tabs->pageOf(id) ? 1 : 0;
        }
        openSalon(*store, tabs, salon);
        MapScreen::push(*store, tabs, store->salons().mid(0, 20));
        BookingArgs args;
        args.bySalon = true;
        openBooking(tabs, *store, salon, args);
        alive += 3;
        if (!store->bookings().isEmpty() && showReviewSheet(tabs, *store, store->bookings().first()))
            ++alive;
        QCoreApplication::processEvents();
        frame.finishAnimations();
        QCoreApplication::processEvents();
        testutil::await(store->sync());
        QCoreApplication::processEvents();

        const quint64 before = ui::refreshRenders();
        testutil::await(store->sync());
        QCoreApplication::processEvents();
        const quint64 rendered = ui::refreshRenders() - before;
        constexpr int clockPages = 1;
        std::printf("pages rendered after an unchanged pass, with %d pages alive: %llu pages (goal: at most %d)\n",
                    alive, static_cast<unsigned long long>(rendered), clockPages);
    }
    (void)QTest::qWaitFor([&] { return store->isIdle(); }, 3000);
    return 0;
}

// A store on the local server at `port`, its prefs in `dir`.
std::unique_ptr<AppStore> storeOn(int port, qint64 stateBytes, const QTemporaryDir& dir)
{
    AppStoreDeps deps;
    deps.prefs = SqlitePrefs::open(dir.filePath(u"prefs.sqlite3"_s));
    deps.secure = std::make_unique<FakeSecureStore>();
    deps.apiBase = u"http://127.0.0.1:%1"_s.arg(port);
    allowState(*deps.prefs, stateBytes);
    std::unique_ptr<AppStore> store;
    auto load = [&]() -> QCoro::Task<void> { store = co_await AppStore::load(std::move(deps)); };
    testutil::await(load());
    return store;
}

// How long after a pass the store starts writing its cache.
constexpr int cacheWriteDelayMs = 1000;

// After a first pass, the store ends `offsetMs` into the next pass ("read") or into the cache
// write that follows the first pass ("cache"); prints how long its end took, in ms. The process
// ends at once, as the app's does after its store: the pass left behind never resumes.
int quitRun(const QStringList& fields)
{
    // --quit=<port>,<state bytes>,<read|cache>,<offset ms>
    const int port = fields.value(0).toInt();
    const qint64 stateBytes = fields.value(1).toLongLong();
    const bool cache = fields.value(2) == u"cache";
    const int offsetMs = fields.value(3).toInt();
    QTemporaryDir dir;
    std::unique_ptr<AppStore> store = storeOn(port, stateBytes, dir);
    testutil::await(store->sync());
    std::optional<QCoro::Task<void>> pass;
    if (cache) {
        QTest::qWait(cacheWriteDelayMs + offsetMs);
    } else {
        pass.emplace(store->sync());
        QTest::qWait(offsetMs);
    }
    QElapsedTimer end;
    end.start();
    store.reset();
    std::printf("%.1f\n", double(end.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
    _exit(0);
}

// The quit line: the store's end at a few offsets into a pass's read and into the cache write,
// each in a child process of its own; the worst counts.
void printQuitLine(int port, qint64 stateBytes, const AppStore::PassTimes& times)
{
    QList<std::pair<QString, int>> trials;
    for (const double at : {0.2, 0.5, 0.8})
        trials.append({u"read"_s, int(times.fetch + at * times.read)});
    for (const int at : {10, 40, 100})
        trials.append({u"cache"_s, at});
    double worst = -1;
    QStringList each;
    for (const auto& [mode, offset] : trials) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--quit=%1,%2,%3,%4"_s.arg(port).arg(stateBytes).arg(mode).arg(offset)});
        bool ok = false;
        const double ms = child.waitForFinished(120000) ? child.readAllStandardOutput().trimmed().toDouble(&ok) : 0;
        if (!ok) {
            std::printf("store's end while a large state is read or cached: not measured (a run failed)\n");
            return;
        }
        worst = std::max(worst, ms);
        each.append(u"%1 %2 ms in: %3 ms"_s.arg(mode).arg(offset).arg(ms, 0, 'f', 1));
    }
    std::printf("  the store's end, by where it came: %s\n", qPrintable(each.join(u"; "_s)));
    goal(qPrintable(u"store's end while a large state is read or cached, worst of %1"_s.arg(trials.size())), worst,
         "ms", 200, 1);
}

// The pages line, from a child process with a widget application.
void printPagesLine(bool quick, double scale)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(u"QT_QPA_PLATFORM"_s))
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{u"--pages"_s};
    if (quick)
        args << u"--quick"_s;
    args << u"--scale=%1"_s.arg(scale);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        std::printf("pages rendered after an unchanged pass: not measured (the page run failed)\n");
        return;
    }
    std::fputs(child.readAllStandardOutput().constData(), stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const bool pagesOnly = std::any_of(argv + 1, argv + argc, [](const char* a) { return qstrcmp(a, "--pages") == 0; });
    if (pagesOnly) {
        QApplication widgets(argc, argv);
        return pages(widgets.arguments().contains(u"--quick"_s), scaleArg(widgets.arguments()));
    }
    const auto quitArg = std::find_if(argv + 1, argv + argc, [](const char* a) { return qstrncmp(a, "--quit=", 7) == 0; });
    if (quitArg != argv + argc) {
        QCoreApplication app(argc, argv);
        return quitRun(QString::fromLatin1(*quitArg + 7).split(u','));
    }
    const bool turns = std::any_of(argv + 1, argv + argc, [](const char* a) { return qstrcmp(a, "--turns") == 0; });
    if (turns && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        turns ? std::make_unique<ProbedApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    auto* probed = dynamic_cast<ProbedApplication*>(application.get());
    const QStringList args = QCoreApplication::arguments();
    const bool quick = args.contains(u"--quick"_s);
    const bool changing = args.contains(u"--changing"_s);
    const double scale = scaleArg(args);
    if (args.contains(u"--serve"_s))
        return serve(quick, changing, scale);

    QProcess child;
    QStringList childArgs{u"--serve"_s};
    if (quick)
        childArgs << u"--quick"_s;
    if (changing)
        childArgs << u"--changing"_s;
    childArgs << u"--scale=%1"_s.arg(scale);
    child.start(QCoreApplication::applicationFilePath(), childArgs);
    if (!child.waitForReadyRead(60000)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const QList<QByteArray> served = child.readLine().trimmed().split(' ');
    const int port = served.value(0).toInt();
    const qint64 stateBytes = served.value(1).toLongLong();

    QTemporaryDir dir;
    std::unique_ptr<AppStore> store = storeOn(port, stateBytes, dir);

    const double rssLoaded = rssNowMb();
    // A first pass fills the store; the next ones are what the periodic synchronisation costs.
    testutil::await(store->sync());
    const double rssFilled = rssNowMb();
    const int rounds = quick ? 1 : 5;
    double bestWall = 1e300, bestCpu = 1e300;
    AppStore::PassTimes times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        testutil::await(store->sync());
        const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        const double w = double(wall.nsecsElapsed()) / 1e9;
        if (w < bestWall) {
            bestWall = w;
            times = store->lastPassTimes();
        }
        bestCpu = std::min(bestCpu, cpu);
    }

    // The longest the event loop went without turning while a pass ran: the loop thread's own CPU
    // between two turns (what the pass costs the UI, whatever else the machine is busy with), and
    // the wall time.
    WorstSamples blocks;
    double longestWallGap = 0;
    for (int i = 0; i < std::max(rounds, quick ? 1 : worstRepeats); ++i) {
        QElapsedTimer gap;
        gap.start();
        double cpuAt = threadCpuMs();
        QTimer probe;
        probe.setInterval(0);
        BusyTurns busy(&probe);
        qsizetype turn = 0;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const double cpu = threadCpuMs();
            const double wall = double(gap.nsecsElapsed()) / 1e6;
            if (busy.busySinceLast())
                blocks.add(cpu - cpuAt);
            longestWallGap = std::max(longestWallGap, wall);
            if (probed) {
                probed->endTurn(changing ? "all-changed pass, turn" : "unchanged pass, turn", turn, cpu - cpuAt, wall, 2);
                probed->beginTurn();
            }
            ++turn;
            cpuAt = cpu;
            gap.restart();
        });
        if (probed) {
            std::printf("pass %d:\n", i + 1);
            probed->setProbing(true);
            probed->beginTurn();
        }
        probe.start();
        testutil::await(store->sync());
        if (probed)
            probed->setProbing(false);
        blocks.endRepeat();
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double rssMb = double(usage.ru_maxrss) / 1024.0;

    // The bare parse of the same bytes, on this thread.
    const QByteArray bytes = makeState(sizesFor(quick, scale));
    double bareParse = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        bareParse = std::min(bareParse, cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0);
    }


    const double stateMb = double(bytes.size()) / (1024.0 * 1024.0);
    const bool large = scale > 1;
    const double ratioGoal = changing ? 1.5 : 0.5;
    const double rssGoal = large ? 5 * stateMb : 120;
    std::printf("state: %.2f MB (scale %g), %lld bookings in the store%s\n", stateMb, scale,
                static_cast<long long>(store->bookings().size()),
                changing ? ", every record changed from pass to pass" : "");
    if (store->stateTooLarge() || store->bookings().isEmpty())
        std::printf("the state was not read: the figures are of failed passes\n");
    std::printf("pass: %.1f ms wall, %.1f ms CPU (fetch %.1f ms, parse and read %.1f ms off the loop, apply %.1f ms)\n",
                bestWall * 1e3, bestCpu * 1e3, times.fetch, times.read, times.apply);
    std::printf("bare parse: %.1f ms CPU\n", bareParse * 1e3);
    std::printf("ratio of a pass's CPU to a bare parse%s: %.2f times (goal: at most %.1f)\n",
                changing ? ", every record changed" : ", nothing changed", bestCpu / bareParse, ratioGoal);
    std::printf("longest event-loop block during a pass, wall: %.1f ms\n", longestWallGap);
    worstGoal("longest event-loop block during a pass, loop thread CPU", blocks, "ms", 4, 1);
    std::printf("resident %.1f MB before the first pass, %.1f MB after it\n", rssLoaded, rssFilled);
    std::printf("peak RSS: %.1f MB (goal: at most %.0f MB)\n", rssMb, rssGoal);
    std::fflush(stdout);
    printQuitLine(port, stateBytes, times);
    child.kill();
    child.waitForFinished();
    std::fflush(stdout);
    printPagesLine(quick, scale);
    return 0;
}

// One synchronisation pass against a local server that serves a large state reply.
//   sync_pass             the full state (about 10 MB), several passes
//   sync_pass --changing  the same, with every record changed from one pass to the next (the
//                         server alternates between two states), so nothing is taken over
//   sync_pass --quick     a small state (a smoke run)
// The server runs in a child process (this program with --serve), so the figures are the
// client's alone.

#include "support/test_util.h"
#include "state_gen.h"

#include "core/app_store.h"
#include "support/fake_secure_store.h"
#include "support/fake_server.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <qcoro/qcorotask.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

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

int serve(bool quick, bool changing)
{
    FakeServer server;
    if (!server.start())
        return 1;
    const QByteArray state = makeState(quick ? StateSizes::quick() : StateSizes{});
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
    std::printf("%d\n", int(server.port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}


} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = args.contains(u"--quick"_s);
    const bool changing = args.contains(u"--changing"_s);
    if (args.contains(u"--serve"_s))
        return serve(quick, changing);

    QProcess child;
    QStringList childArgs{u"--serve"_s};
    if (quick)
        childArgs << u"--quick"_s;
    if (changing)
        childArgs << u"--changing"_s;
    child.start(QCoreApplication::applicationFilePath(), childArgs);
    if (!child.waitForReadyRead(60000)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const int port = child.readLine().trimmed().toInt();

    QTemporaryDir dir;
    AppStoreDeps deps;
    deps.prefs = SqlitePrefs::open(dir.filePath(u"prefs.sqlite3"_s));
    deps.secure = std::make_unique<FakeSecureStore>();
    deps.apiBase = u"http://127.0.0.1:%1"_s.arg(port);
    std::unique_ptr<AppStore> store;
    {
        auto load = [&]() -> QCoro::Task<void> { store = co_await AppStore::load(std::move(deps)); };
        testutil::await(load());
    }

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

    // The longest time the event loop went without turning while a pass ran.
    double longestBlock = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer gap;
        gap.start();
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longestBlock = std::max(longestBlock, double(gap.nsecsElapsed()) / 1e6);
            gap.restart();
        });
        probe.start();
        testutil::await(store->sync());
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double rssMb = double(usage.ru_maxrss) / 1024.0;

    // The bare parse of the same bytes, on this thread.
    const QByteArray bytes = makeState(quick ? StateSizes::quick() : StateSizes{});
    double bareParse = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        bareParse = std::min(bareParse, cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0);
    }

    child.kill();
    child.waitForFinished();

    std::printf("state: %.2f MB, %lld bookings in the store%s\n", double(bytes.size()) / (1024.0 * 1024.0),
                static_cast<long long>(store->bookings().size()),
                changing ? ", every record changed from pass to pass" : "");
    std::printf("pass: %.1f ms wall, %.1f ms CPU (fetch %.1f ms, parse and read %.1f ms off the loop, apply %.1f ms)\n",
                bestWall * 1e3, bestCpu * 1e3, times.fetch, times.read, times.apply);
    std::printf("bare parse: %.1f ms CPU; ratio pass CPU / bare parse: %.2f (goal: at most 2.00)\n", bareParse * 1e3,
                bestCpu / bareParse);
    std::printf("longest event-loop block during a pass: %.1f ms (goal: at most 8)\n", longestBlock);
    std::printf("peak RSS: %.1f MB (goal: at most 120); resident %.1f MB before the first pass, %.1f MB after it\n",
                rssMb, rssLoaded, rssFilled);
    return 0;
}

// Start-up and quit of the app, as a user sees them.
//  - Start-up: milliseconds from the exec of the program to the first frame drawn in its shown window
//    (the runner's ULVO_STARTUP_LOG checkpoint), for the app and for a bare Qt Widgets window
//    (startup_floor), offscreen, against a local demo server, in throw-away profiles; and the app's
//    resident memory about 2 s after the checkpoint.
//  - Quit: milliseconds from the end of the app's event loop (it quits 3 s after its first frame, as
//    after a screenshot) to the end of its process: against the demo server, and against a server
//    whose large state reply (about 10 MB) arrives just before the quit, so that the state is being
//    read or its cache written when the app ends.
//   startup            7 runs of each, medians (the large-state quit: the worst of 3 timings)
//   startup --quick    one run of each (a smoke run)
//   startup --runner <program> --floor <program>   measures other builds of the two
//   startup --serve-state <delay ms>   (internal) the large-state server
//  - First visits: in a new process each time, a director's work area in the shell, signed in
//    and synchronised; each section of the side navigation is chosen once, and the milliseconds
//    from the choice to the page's first frame (laid out and painted) are its first visit.
//   startup --sections   (internal) one such process, a line "<section> <ms>" per section

#include "director_shell.h"
#include "state_gen.h"
#include "support/fake_server.h"

#include "kit/ds.h"
#include "ui/shell/root_key.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int checkpointTimeoutMs = 30000;
constexpr int idleDelayMs = 2000;

double monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

struct Log {
    std::optional<double> shownAt; // steady clock, ms
    std::optional<double> quitAt;
};

// The runner's lines: "<ms from main> <steady ms>" at the first frame, "quit <steady ms>" at the loop's end.
Log readLog(const QString& path)
{
    Log log;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return log;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        bool ok = false;
        if (f.size() == 2 && f.at(0) == "quit") {
            const double at = f.at(1).toDouble(&ok);
            if (ok)
                log.quitAt = at;
        } else if (f.size() == 2 && !log.shownAt) {
            const double at = f.at(1).toDouble(&ok);
            if (ok)
                log.shownAt = at;
        } else if (f.size() == 1 && !f.at(0).isEmpty() && !log.shownAt) {
            log.shownAt = -1; // a runner that logs no clock: the bench times the line's appearance
        }
    }
    return log;
}

// VmRSS of the process in MB, or -1.
double residentMb(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            return parts.size() >= 2 ? parts.at(1).toDouble() / 1024.0 : -1;
        }
    }
    return -1;
}

struct Run {
    double startMs = -1; // exec to the shown window
    double quitMs = -1;  // end of the event loop to the end of the process
    double rssMb = -1;
};

// The moment of the child's exec, written by the child itself just before it.
struct ExecClock {
    double* at = static_cast<double*>(
        mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ~ExecClock() { munmap(at, sizeof(double)); }
};

// Starts the program in a fresh profile and waits for its checkpoint; with `sampleRss`, reads its
// resident memory a while later. Then waits for it to end (the runner quits after its screenshot).
std::optional<Run> runOnce(const QString& program, const QString& apiBase, bool sampleRss)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return std::nullopt;
    const QString log = dir.filePath(u"startup.log"_s);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"data"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
    env.insert(u"XDG_CACHE_HOME"_s, dir.filePath(u"cache"_s));
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent"_s);
    env.insert(u"ULVO_API_BASE"_s, apiBase);
    env.insert(u"ULVO_STARTUP_LOG"_s, log);
    env.insert(u"ULVO_SCREENSHOT"_s, dir.filePath(u"shot.png"_s));

    ExecClock exec;
    QProcess child;
    child.setProcessEnvironment(env);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    child.setChildProcessModifier([at = exec.at] { *at = monotonicMs(); });
    child.start(program, {});
    if (!child.waitForStarted(10000)) {
        std::fprintf(stderr, "startup: cannot start %s\n", qPrintable(program));
        return std::nullopt;
    }

    Run run;
    QDeadlineTimer deadline(checkpointTimeoutMs);
    Log seen;
    while (!(seen = readLog(log)).shownAt && !deadline.hasExpired() && child.state() == QProcess::Running)
        QThread::msleep(2);
    if (!seen.shownAt)
        seen = readLog(log);
    if (!seen.shownAt) {
        std::fprintf(stderr, "startup: %s wrote no checkpoint\n", qPrintable(program));
        child.kill();
        child.waitForFinished(5000);
        return std::nullopt;
    }
    run.startMs = (*seen.shownAt >= 0 ? *seen.shownAt : monotonicMs()) - *exec.at;
    if (sampleRss) {
        QThread::msleep(idleDelayMs);
        run.rssMb = residentMb(child.processId());
    }
    // A runner that logs no quit: from the screenshot's appearance (it quits right after saving it).
    const QString shot = env.value(u"ULVO_SCREENSHOT"_s);
    std::optional<double> shotAt;
    const QDeadlineTimer end(20000);
    while (child.state() == QProcess::Running && !end.hasExpired()) {
        if (!shotAt && QFile::exists(shot))
            shotAt = monotonicMs();
        child.waitForFinished(2);
    }
    if (child.state() == QProcess::Running) {
        child.kill();
        child.waitForFinished(5000);
        return std::nullopt;
    }
    const double endedAt = monotonicMs();
    if (const std::optional<double> quitAt = readLog(log).quitAt)
        run.quitMs = endedAt - *quitAt;
    else if (shotAt)
        run.quitMs = endedAt - *shotAt;
    return run;
}

// The large-state server: the state reply waits `delayMs` before its headers go out.
int serveState(int delayMs)
{
    FakeServer server;
    if (!server.start())
        return 1;
    server.on("GET", "/state").always(FakeReply::raw(200, makeState(StateSizes{}), "application/json").delayHeaders(delayMs));
    server.setFallback(FakeReply::json(QJsonObject()));
    std::printf("ULVO_API_BASE=%s\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// Starts a server program and reads its address from its first line.
std::optional<QString> startServer(QProcess& server, const QString& program, const QStringList& args)
{
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(program, args);
    const QDeadlineTimer deadline(60000);
    while (!server.canReadLine() && !deadline.hasExpired() && server.state() != QProcess::NotRunning)
        server.waitForReadyRead(100);
    const QByteArray first = server.canReadLine() ? server.readLine().trimmed() : QByteArray();
    if (!first.startsWith("ULVO_API_BASE=")) {
        server.kill();
        server.waitForFinished(5000);
        return std::nullopt;
    }
    return QString::fromUtf8(first.mid(int(sizeof("ULVO_API_BASE=")) - 1));
}

void stopServer(QProcess& server)
{
    server.kill();
    server.waitForFinished(5000);
}

// One process's first visits: a director of the default state's first place in a wide window.
int visitSections(bool quick)
{
    DS::loadFonts();
    DS::applyTheme(false);
    DirectorShell shell;
    if (!shell.open(makeState(quick ? StateSizes::quick() : StateSizes{})))
        return 1;
    RootTabs* tabs = shell.tabs;
    const QString first = tabs->currentId();
    for (const SectionInfo& section : sideSections(SectionRules::of(*shell.store))) {
        if (section.id == first)
            continue;
        QElapsedTimer t;
        t.start();
        tabs->selectSection(section.id);
        // The page's first frame: what the choice posted (its layout, then its paint).
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        std::printf("%s %.3f\n", qPrintable(section.id), ms);
        std::fflush(stdout);
        shell.frame->finishAnimations();
        QCoreApplication::processEvents();
    }
    shell.close();
    return 0;
}

// The first visits of one process, by section; empty when the process failed.
QList<std::pair<QString, double>> sectionRun(bool quick)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    QTemporaryDir dir;
    env.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"data"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
    env.insert(u"XDG_CACHE_HOME"_s, dir.filePath(u"cache"_s));
    child.setProcessEnvironment(env);
    child.setStandardErrorFile(QProcess::nullDevice());
    QStringList args{u"--sections"_s};
    if (quick)
        args << u"--quick"_s;
    child.start(QCoreApplication::applicationFilePath(), args);
    QList<std::pair<QString, double>> out;
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return out;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        bool ok = false;
        const double ms = f.size() == 2 ? f.at(1).toDouble(&ok) : 0;
        if (ok)
            out.append({QString::fromUtf8(f.at(0)), ms});
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (std::any_of(argv + 1, argv + argc, [](const char* a) { return qstrcmp(a, "--sections") == 0; })) {
        QApplication widgets(argc, argv);
        return visitSections(widgets.arguments().contains(u"--quick"_s));
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(u"--serve-state"_s); i >= 0 && i + 1 < args.size())
        return serveState(args.at(i + 1).toInt());
    const bool quick = args.contains(u"--quick"_s);
    const int rounds = quick ? 1 : 7;
    // Other builds of the runner and the bare window can be measured the same way.
    const auto option = [&](const QString& name, const char* fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString::fromUtf8(fallback);
    };
    const QString runner = option(u"--runner"_s, ULVO_BENCH_RUNNER);
    const QString floor = option(u"--floor"_s, ULVO_BENCH_FLOOR);

    QProcess demo;
    const std::optional<QString> apiBase = startServer(demo, QString::fromUtf8(ULVO_BENCH_DEMO_SERVER), {});
    if (!apiBase) {
        std::fprintf(stderr, "startup: the demo server gave no address\n");
        return 1;
    }

    QList<double> appMs, floorMs, rssMb, quitMs;
    int failures = 0;
    for (int i = 0; i < rounds; ++i) {
        if (const std::optional<Run> r = runOnce(runner, *apiBase, true)) {
            appMs.append(r->startMs);
            if (r->rssMb >= 0)
                rssMb.append(r->rssMb);
            if (r->quitMs >= 0)
                quitMs.append(r->quitMs);
        } else {
            ++failures;
        }
        if (const std::optional<Run> r = runOnce(floor, *apiBase, false))
            floorMs.append(r->startMs);
        else
            ++failures;
        std::printf("run %d: app %.1f ms, bare window %.1f ms, idle RSS %.1f MB, quit %.1f ms\n", i + 1,
                    appMs.isEmpty() ? -1.0 : appMs.last(), floorMs.isEmpty() ? -1.0 : floorMs.last(),
                    rssMb.isEmpty() ? -1.0 : rssMb.last(), quitMs.isEmpty() ? -1.0 : quitMs.last());
        std::fflush(stdout);
    }
    stopServer(demo);

    // The large state arrives shortly before the quit, at a few offsets, since how long the reply
    // takes to read depends on the machine; the worst quit counts.
    QList<double> busyQuitMs;
    const QList<int> delays = quick ? QList<int>{2850} : QList<int>{2600, 2850, 3100};
    for (const int delay : delays) {
        QProcess state;
        const std::optional<QString> base =
            startServer(state, QCoreApplication::applicationFilePath(), {u"--serve-state"_s, QString::number(delay)});
        double quit = -1;
        if (base) {
            if (const std::optional<Run> r = runOnce(runner, *base, false))
                quit = r->quitMs;
        }
        stopServer(state);
        if (quit >= 0) {
            busyQuitMs.append(quit);
            std::printf("quit with the large state %d ms late: %.1f ms\n", delay, quit);
        } else {
            ++failures;
        }
    }

    // First visits, each in a process of its own.
    QList<QString> sectionIds;
    QHash<QString, QList<double>> visits;
    for (int i = 0; i < rounds; ++i) {
        const QList<std::pair<QString, double>> run = sectionRun(quick);
        if (run.isEmpty())
            ++failures;
        for (const auto& [id, ms] : run) {
            if (!sectionIds.contains(id))
                sectionIds.append(id);
            visits[id].append(ms);
        }
    }

    if (failures || appMs.isEmpty() || floorMs.isEmpty() || rssMb.isEmpty() || quitMs.isEmpty() ||
        busyQuitMs.isEmpty() || sectionIds.isEmpty()) {
        std::fprintf(stderr, "startup: %d runs failed\n", failures);
        return 1;
    }
    const double appMedian = median(appMs);
    const double floorMedian = median(floorMs);
    std::printf("start-up, exec to first frame, median of %d: %.1f ms (goal: at most 150)\n", rounds, appMedian);
    std::printf("bare window, exec to first frame, median of %d: %.1f ms\n", rounds, floorMedian);
    std::printf("start-up ratio, app / bare window: %.2f (goal: at most 1.5)\n", appMedian / floorMedian);
    std::printf("idle RSS, median of %d: %.1f MB (goal: at most 70)\n", rounds, median(rssMb));
    std::printf("quit, median of %d: %.1f ms (goal: at most 200)\n", rounds, median(quitMs));
    std::printf("quit while a large state is read or cached, worst of %lld: %.1f ms (goal: at most 200)\n",
                static_cast<long long>(busyQuitMs.size()), *std::max_element(busyQuitMs.cbegin(), busyQuitMs.cend()));
    for (const QString& id : std::as_const(sectionIds)) {
        std::printf("first visit to the %s section, to its first frame, median of %lld: %.1f ms (goal: at most 50)\n",
                    qPrintable(id), static_cast<long long>(visits.value(id).size()), median(visits.value(id)));
    }
    return 0;
}

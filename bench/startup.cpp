// Start-up of the app: milliseconds from the start of the runner's main to the window shown after the
// root's first frame (the runner's ULVO_STARTUP_LOG checkpoint), beside a bare Qt Widgets window run in
// the same loop (startup_floor), and the runner's resident memory about 2 s after the checkpoint. Both
// run offscreen against a local demo server in throw-away profiles.
//   startup            7 runs of each, medians
//   startup --quick    one run of each (a smoke run)

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int checkpointTimeoutMs = 30000;
constexpr int idleDelayMs = 2000;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// The first line of the file as milliseconds, when there is one.
std::optional<double> readCheckpoint(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readLine();
    if (!line.endsWith('\n'))
        return std::nullopt;
    bool ok = false;
    const double ms = line.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(ms) : std::nullopt;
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
    double ms = -1;
    double rssMb = -1;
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
    env.insert(u"ULVO_API_BASE"_s, apiBase);
    env.insert(u"ULVO_STARTUP_LOG"_s, log);
    env.insert(u"ULVO_SCREENSHOT"_s, dir.filePath(u"shot.png"_s));

    QProcess child;
    child.setProcessEnvironment(env);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(program, {});
    if (!child.waitForStarted(10000)) {
        std::fprintf(stderr, "startup: cannot start %s\n", qPrintable(program));
        return std::nullopt;
    }

    Run run;
    QDeadlineTimer deadline(checkpointTimeoutMs);
    std::optional<double> ms;
    while (!(ms = readCheckpoint(log)) && !deadline.hasExpired() && child.state() == QProcess::Running)
        QThread::msleep(2);
    if (!ms)
        ms = readCheckpoint(log);
    if (!ms) {
        std::fprintf(stderr, "startup: %s wrote no checkpoint\n", qPrintable(program));
        child.kill();
        child.waitForFinished(5000);
        return std::nullopt;
    }
    run.ms = *ms;
    if (sampleRss) {
        QThread::msleep(idleDelayMs);
        run.rssMb = residentMb(child.processId());
    }
    if (!child.waitForFinished(20000)) {
        child.kill();
        child.waitForFinished(5000);
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(u"--quick"_s);
    const int rounds = quick ? 1 : 7;

    QProcess server;
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(QString::fromUtf8(ULVO_BENCH_DEMO_SERVER), {});
    QByteArray first;
    const QDeadlineTimer serverDeadline(10000);
    while (!server.canReadLine() && !serverDeadline.hasExpired() && server.state() != QProcess::NotRunning)
        server.waitForReadyRead(100);
    if (server.canReadLine())
        first = server.readLine().trimmed();
    if (!first.startsWith("ULVO_API_BASE=")) {
        std::fprintf(stderr, "startup: the demo server gave no address\n");
        server.kill();
        server.waitForFinished(5000);
        return 1;
    }
    const QString apiBase = QString::fromUtf8(first.mid(int(sizeof("ULVO_API_BASE=")) - 1));

    QList<double> appMs, floorMs, rssMb;
    int failures = 0;
    for (int i = 0; i < rounds; ++i) {
        if (const std::optional<Run> r = runOnce(QString::fromUtf8(ULVO_BENCH_RUNNER), apiBase, true)) {
            appMs.append(r->ms);
            if (r->rssMb >= 0)
                rssMb.append(r->rssMb);
        } else {
            ++failures;
        }
        if (const std::optional<Run> r = runOnce(QString::fromUtf8(ULVO_BENCH_FLOOR), apiBase, false))
            floorMs.append(r->ms);
        else
            ++failures;
        std::printf("run %d: app %.1f ms, floor %.1f ms, idle RSS %.1f MB\n", i + 1,
                    appMs.isEmpty() ? -1.0 : appMs.last(), floorMs.isEmpty() ? -1.0 : floorMs.last(),
                    rssMb.isEmpty() ? -1.0 : rssMb.last());
        std::fflush(stdout);
    }
    server.kill();
    server.waitForFinished(5000);

    if (failures || appMs.isEmpty() || floorMs.isEmpty() || rssMb.isEmpty()) {
        std::fprintf(stderr, "startup: %d runs failed\n", failures);
        return 1;
    }
    const double appMedian = median(appMs);
    const double floorMedian = median(floorMs);
    std::printf("start to first frame, median of %d: %.1f ms (goal <= 150)\n", rounds, appMedian);
    std::printf("bare window floor, median of %d:    %.1f ms\n", rounds, floorMedian);
    std::printf("ratio:                              %.2f (goal <= 5)\n", appMedian / floorMedian);
    std::printf("idle RSS, median:                   %.1f MB (max %.1f; goal <= 70)\n", median(rssMb),
                *std::max_element(rssMb.cbegin(), rssMb.cend()));
    return 0;
}

// A large photo arriving while the event loop keeps turning, and the paint of a cover from the
// picture cache.
//   pictures           a 12-megapixel JPEG, five rounds (medians)
//   pictures --quick   a small JPEG, one round (a smoke run)
// The photo comes from a local server in a child process (this program with --serve FILE), so the
// server's writes are not counted, or as a data text; a cover, a photo tile and an avatar show
// it, and then the full-window photo viewer.

#include "busy_turns.h"
#include "goal_line.h"
#include "kit/controls/ds_avatar.h"
#include "kit/ds.h"
#include "kit/pictures/data_image.h"
#include "kit/pictures/ds_picture.h"
#include "kit/pictures/photo_pager.h"
#include "support/fake_server.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>

#include <ctime>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr double frameMs = 1000.0 / 60.0;
constexpr double blockGoalMs = frameMs / 4;

// A photo-like picture: soft gradients with grain, so it compresses as a photo does.
QByteArray makeJpeg(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int grain = int(random.bounded(24u)) - 12;
            const int r = qBound(0, 60 + 150 * x / w + grain, 255);
            const int g = qBound(0, 90 + 120 * y / h + grain, 255);
            const int b = qBound(0, 200 - 120 * (x + y) / (w + h) + grain, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

int serve(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray jpeg = f.readAll();
    FakeServer server;
    if (!server.start())
        return 1;
    server.setFallback([jpeg](const RecordedRequest&) { return FakeReply::raw(200, jpeg, "image/jpeg"); });
    std::printf("%d\n", int(server.port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The longest time the event loop went without turning while `start` runs and until `done` holds:
// as the loop thread's CPU time (the work put on the loop, which is what the goal is about) and as
// wall time (which on a loaded machine also holds the time the thread waited for a core).
struct Blocking {
    // Every turn's CPU time; the longest below.
    std::vector<double> turnsMs;
    double longestMs = 0;
    double longestWallMs = 0;
    double shownAfterMs = 0;
    bool shown = false;
};

Blocking measure(const std::function<void()>& start, const std::function<bool()>& done, int timeoutMs = 30000)
{
    Blocking result;
    QElapsedTimer gap;
    double gapCpu = 0;
    BusyTurns* busy = nullptr;
    const auto tick = [&] {
        const double cpu = threadCpuMs();
        if (busy && busy->busySinceLast())
            result.turnsMs.push_back(cpu - gapCpu);
        result.longestMs = std::max(result.longestMs, cpu - gapCpu);
        result.longestWallMs = std::max(result.longestWallMs, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
        gapCpu = cpu;
    };
    QTimer probe;
    probe.setInterval(0);
    BusyTurns counted(&probe);
    busy = &counted;
    QObject::connect(&probe, &QTimer::timeout, tick);
    probe.start();
    gap.start();
    // Let the probe settle before the picture comes.
    QElapsedTimer warm;
    warm.start();
    while (warm.elapsed() < 50)
        QCoreApplication::processEvents();
    result = {};
    QElapsedTimer total;
    total.start();
    gap.restart();
    gapCpu = threadCpuMs();
    start();
    tick();
    while (total.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done() && Pictures::isIdle()) {
            result.shown = true;
            result.shownAfterMs = double(total.nsecsElapsed()) / 1e6;
            break;
        }
    }
    // A few more turns: the repaint of what arrived.
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 30)
        QCoreApplication::processEvents();
    probe.stop();
    return result;
}

// A shown card with a cover, a photo tile and an avatar, which then get one picture text.
struct Card {
    std::unique_ptr<QWidget> window;
    DSCover* cover = nullptr;
    DSPhoto* photo = nullptr;
    DSAvatar* avatar = nullptr;

    Card()
    {
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        cover = new DSCover(u"s1"_s, u"Маникюр"_s, 240);
        photo = new DSPhoto({}, 96);
        avatar = new DSAvatar(u"Анна"_s, 40);
        column->addWidget(cover);
        column->addWidget(photo);
        column->addWidget(avatar);
        window->resize(400, 420);
        window->show();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 100)
            QCoreApplication::processEvents();
    }
    void show(const QString& text)
    {
        cover->setPhotoUrl(text);
        photo->setUrl(text);
        avatar->setPhotoUrl(text);
    }
    bool shown() const { return cover->showsPicture() && photo->showsPicture() && avatar->showsPhoto(); }
};

struct Round {
    Blocking web;
    Blocking data;
    Blocking viewer;
};

Round runRound(int round, const QString& base, const QByteArray& jpeg)
{
    Round r;
    Pictures::clear();
    const QString address = u"%1/photo.jpg?round=%2"_s.arg(base).arg(round);
    {
        Card card;
        r.web = measure([&] { card.show(address); }, [&] { return card.shown(); });
    }

    Pictures::clear();
    // Another text per round, so that each round decodes afresh.
    const QString text = u"data:image/jpeg;round=%1;base64,"_s.arg(round) + QString::fromLatin1(jpeg.toBase64());
    Card card;
    r.data = measure([&] { card.show(text); }, [&] { return card.shown(); });

    // The full-window viewer on the same photo: a new size, from the kept text.
    QWidget window;
    window.resize(1280, 820);
    window.show();
    PhotoPager* pager = nullptr;
    r.viewer = measure([&] { pager = showPhotos(&window, {text}, 0); },
                       [&] { return pager && pager->page(0)->hasPicture(); });
    delete pager;
    return r;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The paint of a cover whose picture is cached, through the widget's own paint.
double coverPaintMs(const QString& text, int reps)
{
    Card card;
    card.show(text);
    QElapsedTimer wait;
    wait.start();
    while (!(card.cover->showsPicture() && Pictures::isIdle()) && wait.elapsed() < 20000)
        QCoreApplication::processEvents();
    QImage target(card.cover->size(), QImage::Format_ARGB32_Premultiplied);
    QList<double> times;
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer t;
        t.start();
        card.cover->render(&target);
        times.append(double(t.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// For comparison, the way without the pipeline: decoding the whole photo on the event loop, then
// a paint that scales all of it to the cover.
double fullScalePaintMs(const QByteArray& jpeg, QSize box, double& decodeMs)
{
    QElapsedTimer d;
    d.start();
    const QImage full = DataImage::decode(jpeg);
    decodeMs = double(d.nsecsElapsed()) / 1e6;
    QImage target(box, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer t;
    t.start();
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal scale = qMax(qreal(box.width()) / full.width(), qreal(box.height()) / full.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    p.drawImage(QRectF(QPointF(), QSizeF(box)), full,
                QRectF((full.width() - shown.width()) / 2, (full.height() - shown.height()) / 2, shown.width(),
                       shown.height()));
    p.end();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype serveAt = args.indexOf(u"--serve"_s);
    if (serveAt >= 0 && serveAt + 1 < args.size())
        return serve(args.at(serveAt + 1));
    const bool quick = args.contains(u"--quick"_s);
    DS::loadFonts();

    const QSize size = quick ? QSize(1200, 900) : QSize(4000, 3000);
    const QByteArray jpeg = makeJpeg(size.width(), size.height());
    QTemporaryDir dir;
    const QString file = dir.filePath(u"photo.jpg"_s);
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size())
            return 1;
    }
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {u"--serve"_s, file});
    if (!child.waitForReadyRead(60000)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const QString base = u"http://127.0.0.1:%1"_s.arg(child.readLine().trimmed().toInt());

    const int rounds = quick ? 1 : worstRepeats;
    QList<Round> results;
    for (int i = 0; i < rounds; ++i)
        results.append(runRound(i, base, jpeg));
    child.kill();
    child.waitForFinished();

    // The median round, and the worst one beside it.
    const auto medianOf = [&](Blocking Round::*which, double Blocking::*field) {
        QList<double> values;
        for (const Round& r : results)
            values.append((r.*which).*field);
        return median(values);
    };
    // Every turn of every round, a round as a repeat.
    const auto turnsOf = [&](Blocking Round::*which) {
        WorstSamples turns;
        for (const Round& r : results) {
            for (const double ms : (r.*which).turnsMs)
                turns.add(ms);
            turns.endRepeat();
        }
        return turns;
    };
    for (const Round& r : results) {
        if (!r.web.shown || !r.data.shown || !r.viewer.shown) {
            std::fprintf(stderr, "a picture was not shown\n");
            return 1;
        }
    }

    const QString text = u"data:image/jpeg;paint;base64,"_s + QString::fromLatin1(jpeg.toBase64());
    const double paint = coverPaintMs(text, quick ? 20 : 400);
    double decodeBefore = 0;
    const double before = fullScalePaintMs(jpeg, QSize(400, 240), decodeBefore);

    std::printf("photo: %dx%d JPEG, %.2f MB; medians of %d rounds\n", size.width(), size.height(),
                double(jpeg.size()) / (1024.0 * 1024.0), rounds);
    struct Line {
        const char* what;
        Blocking Round::*which;
    };
    for (const Line& l : {Line{"arriving from the server", &Round::web}, Line{"arriving as a data text", &Round::data},
                          Line{"opening in the viewer", &Round::viewer}}) {
        worstGoal((std::string("longest event-loop block, photo ") + l.what).c_str(), turnsOf(l.which), "ms",
                  blockGoalMs);
        std::printf("  median round: longest block %.2f ms, wall time %.2f ms; shown after %.0f ms\n",
                    medianOf(l.which, &Blocking::longestMs), medianOf(l.which, &Blocking::longestWallMs),
                    medianOf(l.which, &Blocking::shownAfterMs));
    }
    std::printf("paint of a 400x240 cover from the cache, median: %.3f ms (goal: at most 0.5)\n", paint);
    std::printf("for comparison, on the event loop: decoding the whole photo %.1f ms, one paint scaling it to the "
                "cover %.1f ms\n",
                decodeBefore, before);
    return 0;
}

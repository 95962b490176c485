// The tile map's costs: painting a 1280x820 view whose tiles are all in memory (at a whole zoom,
// between zoom levels, and turned), the heap over a 2 s drag, and the bound of the tile cache.
// map_view [--quick]. The goals are fractions of the 16.7 ms frame of a 60 Hz display.

#include "goal_line.h"
#include "kit/ds.h"
#include "kit/map/tile_map_view.h"
#include "kit/map/tile_source.h"
#include "kit/pictures/picture_cache.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr double frameMs = 1000.0 / 60.0;
constexpr int zoom = 16;
constexpr int firstX = 46340;
constexpr int firstY = 24100;
constexpr int span = 24; // tiles cached in each direction

// A tile with some detail, so painting it is not a plain fill, encoded as a server sends it.
QByteArray tileImage(int x, int y)
{
    // Opaque, as decoded tiles are.
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((x * 37 + y * 91) % 360, 40, 240));
    QPainter p(&image);
    p.setPen(QColor(0x99, 0x99, 0x99));
    for (int i = 0; i < 256; i += 32) {
        p.drawLine(i, 0, i, 255);
        p.drawLine(0, i, 255, i);
    }
    p.drawText(QRect(0, 0, 256, 256), Qt::AlignCenter, QString::number(x) + u'/' + QString::number(y));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs the event loop until the source has decoded everything put in.
void waitForDecodes(TileSource& source)
{
    while (source.decodesPending() > 0 || !Pictures::isIdle())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void fillSource(TileSource& source)
{
    // Zoom 16.4 draws these level-16 tiles too, scaled.
    for (int dx = 0; dx < span; ++dx)
        for (int dy = 0; dy < span; ++dy)
            source.insert({zoom, firstX + dx, firstY + dy}, tileImage(firstX + dx, firstY + dy));
    waitForDecodes(source);
}

MapCamera cameraAt(double x, double y, double z, double rotation = 0)
{
    return {WebMercator::unproject({x * 256 * std::exp2(z - zoom), y * 256 * std::exp2(z - zoom)}, z), z, rotation};
}

// Milliseconds per paint of the whole view into an image, the mean over `rounds`.
double paintMs(TileMapView& view, QImage& target, int rounds)
{
    QPainter painter(&target);
    for (int i = 0; i < 5; ++i)
        view.render(&painter);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rounds; ++i)
        view.render(&painter);
    return t.nsecsElapsed() / 1e6 / rounds;
}

// Runs the event loop until the view's camera has been still long enough to settle.
void settle()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < TileMapView::settleMs + 60)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void mouse(QWidget& w, QEvent::Type type, const QPointF& pos)
{
    QMouseEvent e(type, pos, w.mapToGlobal(pos), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// 120 frames (2 s at 60 Hz) of a drag left and back, each frame painted.
void drag(TileMapView& view, QImage& target)
{
    QPainter painter(&target);
    QPointF at(640, 410);
    mouse(view, QEvent::MouseButtonPress, at);
    for (int frame = 0; frame < 120; ++frame) {
        at += QPointF(frame < 60 ? -12 : 12, frame < 60 ? 5 : -5);
        mouse(view, QEvent::MouseMove, at);
        view.render(&painter);
    }
    // Held still before letting go: no fling.
    QApplication::processEvents();
    mouse(view, QEvent::MouseButtonRelease, at);
}

// Milliseconds per frame of a drag (the move and the paint), the mean over `frames`; each frame's
// time goes to `each`.
double dragFrameMs(TileMapView& view, QImage& target, const MapCamera& camera, int frames, std::vector<double>& each)
{
    view.setCamera(camera);
    QPainter painter(&target);
    QPointF at(640, 410);
    mouse(view, QEvent::MouseButtonPress, at);
    QElapsedTimer t;
    t.start();
    for (int frame = 0; frame < frames; ++frame) {
        const qint64 from = t.nsecsElapsed();
        at += QPointF((frame / 30) % 2 ? 6 : -6, 2);
        mouse(view, QEvent::MouseMove, at);
        view.render(&painter);
        each.push_back(double(t.nsecsElapsed() - from) / 1e6);
    }
    const double ms = t.nsecsElapsed() / 1e6 / frames;
    QApplication::processEvents();
    mouse(view, QEvent::MouseButtonRelease, at);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    QApplication app(argc, argv);
    DS::loadFonts();
    DS::setReduceMotion(true);
    const int rounds = quick ? 20 : 400;

    TileSource source(QString{}); // nothing is fetched: every tile is put in memory
    Pictures::setBudget(qint64(1) << 30);
    fillSource(source);
    TileMapView view(nullptr, &source);
    view.resize(1280, 820);
    view.show();
    QApplication::processEvents();
    QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);

    const double centreX = firstX + span / 2.0 + 0.5;
    const double centreY = firstY + span / 2.0 + 0.5;
    struct Case {
        const char* what;
        MapCamera camera;
    };
    const Case cases[] = {
        {"whole zoom", cameraAt(centreX, centreY, zoom)},
        {"between zoom levels", cameraAt(centreX, centreY, zoom + 0.4)},
        {"turned 30 degrees", cameraAt(centreX, centreY, zoom, 30)},
    };
    for (const Case& c : cases) {
        // Still: the camera has settled; repaints (a marker, the attribution) reuse the picture.
        view.setCamera(c.camera);
        settle();
        // Something in the picture changes (a tile arrives, the theme): it is drawn filtered once.
        double settleMs = 0;
        {
            QPainter painter(&target);
            view.render(&painter);
            const int redraws = quick ? 3 : 20;
            QElapsedTimer first;
            first.start();
            for (int i = 0; i < redraws; ++i) {
                view.setBackgroundColor(QColor(i % 2 ? 0xE0 : 0xE1, 0xE0, 0xE0));
                view.render(&painter);
            }
            settleMs = first.nsecsElapsed() / 1e6 / redraws;
        }
        const double still = paintMs(view, target, rounds);
        if (qEnvironmentVariableIsSet("MAP_VIEW_SHOTS"))
            target.save(qEnvironmentVariable("MAP_VIEW_SHOTS") + u'/' + QString::number(&c - cases) + u".png"_s);
        // Moving: every frame of a drag draws the tiles again.
        std::vector<double> frames;
        const double moving = dragFrameMs(view, target, c.camera, quick ? 30 : 240, frames);
        std::sort(frames.begin(), frames.end());
        std::printf("%s: a new filtered picture at rest: %.2f ms (%.2f frame)\n", c.what, settleMs, settleMs / frameMs);
        std::printf("%s: drag frames median %.2f ms, 95th percentile %.2f ms, slowest %.2f ms\n", c.what,
                    frames.at(frames.size() / 2), frames.at(frames.size() * 95 / 100), frames.back());
        goal((std::string("paint 1280x820, tiles in memory, still, ") + c.what).c_str(), still / frameMs, "frame",
             0.25);
        goal((std::string("paint 1280x820, tiles in memory, dragging, ") + c.what).c_str(), moving / frameMs,
             "frame", 0.25);
    }

    // The heap over a 2 s drag, after one drag to warm every cache up.
    view.setCamera(cameraAt(centreX, centreY, zoom));
    drag(view, target);
    view.setCamera(cameraAt(centreX, centreY, zoom));
    QApplication::processEvents();
    const size_t before = heapInUse();
    drag(view, target);
    QApplication::processEvents();
    const size_t after = heapInUse();
    const double growthKiB = (double(after) - double(before)) / 1024.0;
    goal("heap growth over a 2 s drag", std::max(0.0, growthKiB), "KiB", 0);

    // The picture cache stays within its budget however many tiles pass through it.
    Pictures::clear();
    Pictures::setBudget(Pictures::defaultBudget);
    TileSource many(QString{});
    const int passing = quick ? 300 : 1000;
    for (int i = 0; i < passing; ++i)
        many.insert({18, 1000 + i, 2000}, tileImage(i, 0));
    waitForDecodes(many);
    std::printf("tiles kept in memory after %d: %d\n", passing, Pictures::count());
    goal("picture cache after many tiles", Pictures::usedBytes() / 1048576.0, "MiB",
         Pictures::defaultBudget / 1048576.0);
    return 0;
}

// The kit's virtualised list with 20,000 client rows of mixed heights (day titles, one to three
// lines, rows with a real control), in a 420 x 760 window:
//   kit_list          the figures
//   kit_list --quick  a small list and a few rounds (a smoke run)
// A scroll step is one wheel notch followed by a full paint of the view (the worst case: no part
// of the old frame is reused); creating is everything up to the first frame painted. The goals
// are on the event-loop thread's CPU time, so a busy machine does not count against them; the
// wall-clock figures follow.

#include "list_sample.h"

#include "kit/ds.h"
#include "kit/list/ds_list.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <QtGui/QImage>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr double frameMs = 1000.0 / 60.0;

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// One frame of the list, as the window's backing store would take it.
void paintFrame(DSList& list, QImage& frame)
{
    list.viewport()->render(&frame);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    DS::loadFonts();
    DS::applyTheme(false);
    isRussian = true;

    const int rows = quick ? 2000 : 20000;
    SampleClients clients;
    clients.entries = SampleClients::make(rows);

    // Creating: a list, its delegate and the first frame, from nothing.
    QImage frame(420, 760, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> create;
    std::vector<double> createWall;
    for (int round = 0; round < (quick ? 3 : 40); ++round) {
        // A delegate of its own each time, so no text laid out for an earlier list is reused.
        SampleClients fresh;
        fresh.entries = clients.entries;
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        auto list = std::make_unique<DSList>();
        list->resize(420, 760);
        list->setDelegate(&fresh);
        list->show();
        paintFrame(*list, frame);
        create.push_back(threadCpuMs() - cpu);
        createWall.push_back(msSince(t));
        list.reset();
        QCoreApplication::processEvents();
    }

    DSList list;
    list.resize(420, 760);
    list.setDelegate(&clients);
    list.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = list.verticalScrollBar();
    const int notch = QApplication::wheelScrollLines() * bar->singleStep();

    // Scroll steps: runs of notches down and up from places spread over the list.
    std::vector<double> steps;
    std::vector<double> stepsWall;
    const int places = quick ? 4 : 40;
    const int run = quick ? 10 : 30;
    for (int place = 0; place < places; ++place) {
        bar->setValue(int(qint64(bar->maximum()) * place / std::max(1, places - 1)));
        QCoreApplication::processEvents();
        const int direction = bar->value() + run * notch > bar->maximum() ? -1 : 1;
        for (int i = 0; i < run; ++i) {
            QElapsedTimer t;
            t.start();
            const double cpu = threadCpuMs();
            bar->setValue(bar->value() + direction * notch);
            paintFrame(list, frame);
            steps.push_back(threadCpuMs() - cpu);
            stepsWall.push_back(msSince(t));
            QCoreApplication::processEvents();
        }
    }

    const double createMedian = percentile(create, 0.5);
    const double stepP95 = percentile(steps, 0.95);
    std::printf("rows: %d, of %d heights in all %d px; %zu scroll steps of %d px\n", rows, list.count(),
                list.layout().totalHeight(), steps.size(), notch);
    std::printf("scroll step, CPU: median %.2f ms, slowest %.2f ms; wall clock: median %.2f ms, 95th percentile "
                "%.2f ms\n",
                percentile(steps, 0.5), *std::max_element(steps.begin(), steps.end()), percentile(stepsWall, 0.5),
                percentile(stepsWall, 0.95));
    std::printf("scroll step paint, 95th percentile: %.2f ms (goal: at most %.2f)\n", stepP95, frameMs / 4);
    std::printf("creating the list to its first frame, median: %.2f ms (goal: at most %.2f)\n", createMedian,
                frameMs / 2);
    std::printf("creating, CPU: slowest %.2f ms; wall clock: median %.2f ms; pooled widgets made: %d\n",
                *std::max_element(create.begin(), create.end()), percentile(createWall, 0.5),
                list.pooledWidgetCount());
    return 0;
}

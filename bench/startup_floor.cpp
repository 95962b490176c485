// startup_floor: a bare Qt Widgets window, the floor for bench/startup. With ULVO_STARTUP_LOG=<file> it
// appends "<ms from the start of main> <steady clock in ms>" at its first paint, as the runner does at
// its reveal, then quits.

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

std::chrono::steady_clock::time_point startedAt;

class FloorWindow final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), palette().window());
        if (m_painted)
            return;
        m_painted = true;
        const auto now = std::chrono::steady_clock::now();
        const std::chrono::duration<double, std::milli> elapsed = now - startedAt;
        const std::chrono::duration<double, std::milli> clock = now.time_since_epoch();
        const char* path = std::getenv("ULVO_STARTUP_LOG");
        if (path && *path) {
            if (std::FILE* f = std::fopen(path, "a")) {
                std::fprintf(f, "%.2f %.3f\n", elapsed.count(), clock.count());
                std::fclose(f);
            }
        }
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    startedAt = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    FloorWindow window;
    window.setGeometry(10, 10, 1280, 820);
    window.show();
    return app.exec();
}

// ulvo: the Linux runner. Loads data/app.so beside the program into a 1280x820 window (smaller on a
// screen without room for it) that shows once the application's first frame is ready to draw.

#include "ulvo_embedding.h"

#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include "ui/platform/platform_rules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Read at the top of main; the start-up checkpoint counts from here.
std::chrono::steady_clock::time_point startedAt;

double monotonicMs(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

// With ULVO_STARTUP_LOG=<file>, appends a line to it: the first frame drawn in the shown window as
// "<ms from the start of main> <steady clock in ms>", and the end of the event loop as
// "quit <steady clock in ms>" (the steady clock is CLOCK_MONOTONIC, so a parent can measure from its
// exec or to its exit).
void logLine(const char* line)
{
    const char* path = std::getenv("ULVO_STARTUP_LOG");
    if (!path || !*path)
        return;
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fputs(line, f);
        std::fclose(f);
    }
}

void startupCheckpoint()
{
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double, std::milli> elapsed = now - startedAt;
    char line[64];
    std::snprintf(line, sizeof line, "%.2f %.3f\n", elapsed.count(), monotonicMs(now));
    logLine(line);
}

void quitCheckpoint()
{
    char line[64];
    std::snprintf(line, sizeof line, "quit %.3f\n", monotonicMs(std::chrono::steady_clock::now()));
    logLine(line);
}

struct NativePlugin {
    const char* registrarName;
    void (*registerWith)(UlvoPluginRegistrar*);
};

constexpr std::array<NativePlugin, 6> nativePlugins{{
    {ULVO_PLUGIN_APP_LINKS, ulvo_app_links_register},
    {ULVO_PLUGIN_FILE_SELECTOR, ulvo_file_selector_register},
    {ULVO_PLUGIN_SECURE_STORAGE, ulvo_secure_storage_register},
    {ULVO_PLUGIN_GEOLOCATION, ulvo_geolocation_register},
    {ULVO_PLUGIN_SHARE, ulvo_share_register},
    {ULVO_PLUGIN_URL_LAUNCHER, ulvo_url_launcher_register},
}};

void registerNativePlugins(UlvoEngine* engine)
{
    for (const NativePlugin& plugin : nativePlugins)
        plugin.registerWith(ulvo_engine_plugin_registrar(engine, plugin.registrarName));
}

void say(const char* what)
{
    std::fprintf(stderr, "ulvo: %s\n", what);
    std::fflush(stderr);
}

// The argument as UTF-8 bytes, or "" when it is not valid UTF-8.
std::string utf8OrEmpty(const char* arg)
{
    return platform_rules::isValidUtf8(QByteArrayView(arg)) ? std::string(arg) : std::string();
}

// The folder of this program, from /proc/self/exe (never the current directory).
std::string programDir()
{
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size() - 1)
        return {};
    std::string path(buffer.data(), static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

bool hasDisplay(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "-platform" || std::string(argv[i]) == "--platform")
            return true;
    }
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// The brand icon's pictures in the sizes the window system picks from (the program's resources),
// decoded on another thread while the application library loads. Read by the PNG format alone: a
// reader free to detect the format first asks, and so loads, every image-format plug-in.
std::future<QList<QImage>> readBrandIcon()
{
    return std::async(std::launch::async, [] {
        QList<QImage> pictures;
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            QImageReader reader(u":/ulvo-runner/icons/ulvo_%1.png"_s.arg(size), "png");
            reader.setAutoDetectImageFormat(false);
            // In the format pixmaps keep, so that making them copies nothing.
            pictures.append(reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
        return pictures;
    });
}

QIcon brandIcon(QList<QImage> pictures)
{
    QIcon icon;
    for (QImage& picture : pictures)
        icon.addPixmap(QPixmap::fromImage(std::move(picture)));
    return icon;
}

class EngineWindow final : public QWidget {
public:
    EngineWindow(UlvoProject project, std::future<QList<QImage>> icon) : m_project(project), m_icon(std::move(icon))
    {
        setWindowTitle(u"Ulvo"_s);
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    ~EngineWindow() override { tearDown(); }

    // Creates the engine and its view inside the window; false when either is missing.
    bool open()
    {
        const qreal dpr = devicePixelRatioF();
        m_controller = ulvo_view_controller_create(static_cast<int32_t>(width() * dpr),
                                                   static_cast<int32_t>(height() * dpr), &m_project);
        UlvoEngine* engine = ulvo_view_controller_engine(m_controller);
        UlvoView* view = ulvo_view_controller_view(m_controller);
        if (!engine || !view)
            return false;
        registerNativePlugins(engine);
        if (ulvo_engine_handed_off(engine)) {
            m_handedOff = true;
            return true;
        }
        auto* content = reinterpret_cast<QWidget*>(ulvo_view_native_window(view));
        content->setParent(this);
        layout()->addWidget(content);
        ulvo_engine_after_next_frame(engine, &EngineWindow::revealLater, this);
        ulvo_view_controller_redraw(m_controller);
        return true;
    }

    bool handedOff() const { return m_handedOff; }
    void tearDown()
    {
        ulvo_view_controller_destroy(m_controller);
        m_controller = nullptr;
    }

private:
    static void shownFrame(void*) { startupCheckpoint(); }

    static void revealLater(void* self)
    {
        auto* window = static_cast<EngineWindow*>(self);
        QTimer::singleShot(0, window, [window] { window->reveal(); });
    }

    void reveal()
    {
        if (m_icon.valid())
            setWindowIcon(brandIcon(m_icon.get()));
        ensurePolished();
        if (layout())
            layout()->activate();
        keepWithinScreen();
        showNormal();
        // The start-up ends with the first frame drawn in the shown window.
        ulvo_engine_after_next_frame(ulvo_view_controller_engine(m_controller), &EngineWindow::shownFrame, this);
        const QByteArray shot = qgetenv("ULVO_SCREENSHOT");
        if (!shot.isEmpty()) {
            // Developer aid: a picture of the running window, then quit.
            QTimer::singleShot(3000, this, [this, path = QString::fromLocal8Bit(shot)] {
                const bool saved = grab().save(path, "PNG");
                if (!saved)
                    say("could not write the screenshot");
                QCoreApplication::exit(saved ? 0 : 1);
            });
        }
    }

protected:
    bool event(QEvent* e) override
    {
        const bool handled = QWidget::event(e);
        // The content's least size changed (its screen did, a new root): follow it, within the screen.
        if (e->type() == QEvent::LayoutRequest && m_revealed)
            keepLeastSizeWithinScreen();
        return handled;
    }

private:
    // Whatever least size the content asks for, the window's own stays within the screen's
    // available area (a small screen, a large scale factor). Returns that area.
    QRect keepLeastSizeWithinScreen()
    {
        const QScreen* s = screen();
        if (!s)
            return {};
        const QRect available = s->availableGeometry();
        const QSize least = minimumSizeHint().expandedTo(QSize(0, 0)).boundedTo(available.size());
        if (least != minimumSize())
            setMinimumSize(least);
        return available;
    }

    // The first showing: a size that the content's least size has grown is cut to the screen.
    void keepWithinScreen()
    {
        const QRect available = keepLeastSizeWithinScreen();
        m_revealed = true;
        if (!available.isEmpty() && (width() > available.width() || height() > available.height()))
            setGeometry(platform_rules::fittedWindow(size(), available));
    }

    UlvoProject m_project;
    std::future<QList<QImage>> m_icon;
    UlvoViewController* m_controller = nullptr;
    bool m_handedOff = false;
    bool m_revealed = false;
};

} // namespace

int main(int argc, char** argv)
{
    startedAt = std::chrono::steady_clock::now();
    // The arguments go on as given, before Qt takes its own options out of argv.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(utf8OrEmpty(argv[i]));
    std::vector<const char*> argumentPointers;
    for (const std::string& a : arguments)
        argumentPointers.push_back(a.c_str());

    const std::string dir = programDir();
    if (dir.empty()) {
        say("cannot find the program's folder");
        return 1;
    }
    const std::string dataDir = dir + (dir == "/" ? "" : "/") + "data";
    const std::string assets = dataDir + "/flutter_assets";
    const std::string icu = dataDir + "/icudtl.dat";
    const std::string library = dataDir + "/app.so";

    if (!hasDisplay(argc, argv)) {
        say("no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset)");
        return 1;
    }
    // The application library loads on another thread while the window system starts (loading it
    // runs only its static initialisers); the engine's own load of it then finds it loaded, or
    // reports why it cannot be.
    const std::jthread preload([&library] { dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL); });
    if (!ulvo_application_start(&argc, argv)) {
        say("cannot start the window system");
        return 1;
    }
    std::future<QList<QImage>> icon = readBrandIcon();
    QCoreApplication::setApplicationName(u"Ulvo"_s);
    QCoreApplication::setOrganizationName(u"jor.kestravon"_s);
    QGuiApplication::setDesktopFileName(QString(platform_rules::desktopId));

    UlvoProject project{};
    project.structSize = sizeof(UlvoProject);
    project.assetsPath = assets.c_str();
    project.icuDataPath = icu.c_str();
    project.applicationPath = library.c_str();
    project.entrypoint = "";
    project.entrypointArgc = static_cast<int>(argumentPointers.size());
    project.entrypointArgv = argumentPointers.data();

    int code = 0;
    {
        EngineWindow window(project, std::move(icon));
        // 1280 x 820 where the screen has room, else what it has (a laptop, a scale factor of 2).
        const QScreen* screen = QGuiApplication::primaryScreen();
        window.setGeometry(platform_rules::fittedWindow(QSize(1280, 820), screen ? screen->availableGeometry() : QRect()));
        if (!window.open())
            code = 1;
        else if (!window.handedOff()) {
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { quitCheckpoint(); });
            code = ulvo_application_run();
        }
        window.tearDown();
    }
    ulvo_application_end();
    return code;
}

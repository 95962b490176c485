// The Linux engine: Qt Widgets in-process. The view is a QWidget the runner puts into its window; the
// application library fills it through its entry (ulvo_app_entry.h).

#include "ulvo_app_entry.h"
#include "ulvo_embedding.h"

#include "portal_appearance.h"

#include <QtCore/QByteArray>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <dlfcn.h>

#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct UlvoPluginRegistrar {
    UlvoEngine* engine = nullptr;
    std::string name;
    void* service = nullptr;
    UlvoCallback destroy = nullptr;
};

struct UlvoEngine {
    std::vector<std::string> arguments;
    std::vector<const char*> argumentPointers;
    std::map<std::string, std::unique_ptr<UlvoPluginRegistrar>> registrars;
    std::vector<std::pair<UlvoCallback, void*>> afterFrame;
    std::unique_ptr<PortalAppearance> appearance;
    void* library = nullptr;
    UlvoAppEntry entry = nullptr;
    UlvoAppHost host{};
    bool handedOff = false;
    bool entered = false;
    bool framed = false;  // a frame with content has been drawn, or was ready while hidden
    bool framePending = false;
};

struct UlvoView {
    QPointer<QWidget> widget;
};

struct UlvoViewController {
    std::unique_ptr<UlvoEngine> engine;
    std::unique_ptr<UlvoView> view;
    std::unique_ptr<QObject> watcher;
};

namespace {

std::unique_ptr<QApplication> application;
// The system's fonts, read into the font database on another thread while the runner and the
// application load (font database calls are thread-safe): the first text drawn finds them ready.
std::future<void> systemFonts;

void fail(const std::string& why)
{
    std::fprintf(stderr, "ulvo: %s\n", why.c_str());
    std::fflush(stderr);
}

void* lookupService(void* context, const char* name)
{
    auto* engine = static_cast<UlvoEngine*>(context);
    if (!engine || !name)
        return nullptr;
    if (std::string(name) == ULVO_SERVICE_APPEARANCE)
        return static_cast<Appearance*>(engine->appearance.get());
    const auto it = engine->registrars.find(name);
    return it == engine->registrars.end() ? nullptr : it->second->service;
}

void runAfterFrame(UlvoEngine* engine)
{
    auto callbacks = std::move(engine->afterFrame);
    engine->afterFrame.clear();
    for (const auto& [callback, userData] : callbacks)
        callback(userData);
}

// The view's next frame, once it has content. A shown view draws through its own paint events (see
// FrameWatcher). A hidden one is not drawn apart: it is ready, the callbacks run now, and its first
// frame is the first paint of the window the runner then shows.
void drawFrame(UlvoEngine* engine, QWidget* view)
{
    engine->framePending = false;
    if (!view || view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
        return;
    if (view->isVisible()) {
        view->update();
        return;
    }
    view->ensurePolished();
    engine->framed = true;
    runAfterFrame(engine);
}

void scheduleFrame(UlvoEngine* engine, QWidget* view)
{
    if (engine->framePending)
        return;
    engine->framePending = true;
    QPointer<QWidget> guard(view);
    QTimer::singleShot(0, view, [engine, guard] { drawFrame(engine, guard); });
}

// Watches the view: content arriving asks for a frame; a shown view's frames are its window's paints.
// The window paints its widgets while it handles an expose or update request (the view itself gets
// no paint event under opaque content), so the callbacks run once that handling is over.
class FrameWatcher final : public QObject {
public:
    FrameWatcher(UlvoEngine* engine, QWidget* view) : m_engine(engine), m_view(view) { view->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_view)
            return false;
        if (watched == m_window) {
            if (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest)
                framePainted();
            return false;
        }
        if (watched != m_view)
            return false;
        switch (event->type()) {
        case QEvent::ChildAdded:
        case QEvent::LayoutRequest:
            if (!m_engine->framed && !m_view->isVisible())
                scheduleFrame(m_engine, m_view);
            break;
        case QEvent::Show:
            if (QWindow* window = m_view->window()->windowHandle(); window && window != m_window) {
                if (m_window)
                    m_window->removeEventFilter(this);
                m_window = window;
                window->installEventFilter(this);
            }
            break;
        case QEvent::Paint:
            framePainted();
            break;
        default:
            break;
        }
        return false;
    }

    bool event(QEvent* event) override
    {
        if (event->type() != framePaintedEvent())
            return QObject::event(event);
        runAfterFrame(m_engine);
        return true;
    }

private:
    // The callbacks come first among the events waiting once the paint is over: the frame is on the
    // screen then, whatever else has arrived meanwhile.
    void framePainted()
    {
        if (!m_view->isVisible() || m_view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
            return;
        m_engine->framed = true;
        if (!m_engine->afterFrame.empty())
            QCoreApplication::postEvent(this, new QEvent(framePaintedEvent()), Qt::HighEventPriority);
    }

    static QEvent::Type framePaintedEvent()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    UlvoEngine* m_engine;
    QPointer<QWidget> m_view;
    QPointer<QWindow> m_window;
};

void enter(UlvoEngine* engine, QWidget* view)
{
    if (engine->entered || engine->handedOff || !view)
        return;
    engine->entered = true;
    engine->host.structSize = sizeof(UlvoAppHost);
    engine->host.view = view;
    engine->host.argc = static_cast<int>(engine->arguments.size());
    engine->host.argv = engine->argumentPointers.data();
    engine->host.serviceContext = engine;
    engine->host.lookupService = lookupService;
    const int result = engine->entry(&engine->host);
    if (result != 0) {
        fail("the application's entry failed (" + std::to_string(result) + ")");
        QCoreApplication::exit(1);
        return;
    }
    scheduleFrame(engine, view);
}

std::string utf8Path(const UlvoPathChar* p) { return p ? std::string(p) : std::string(); }

} // namespace

extern "C" {

int ulvo_application_start(int* argc, char** argv)
{
    if (application)
        return 1;
    if (!argc || !argv)
        return 0;
    application = std::make_unique<QApplication>(*argc, argv);
    systemFonts = std::async(std::launch::async, [] { QFontDatabase::families(); });
    return 1;
}

int ulvo_application_run(void)
{
    return application ? QApplication::exec() : 1;
}

void ulvo_application_end(void)
{
    if (systemFonts.valid())
        systemFonts.wait();
    application.reset();
}

UlvoViewController* ulvo_view_controller_create(int32_t width, int32_t height, const UlvoProject* project)
{
    if (!QApplication::instance()) {
        fail("the engine was not started");
        return nullptr;
    }
    auto controller = new UlvoViewController;
    if (!project || project->structSize < offsetof(UlvoProject, rendererOption)) {
        fail("no project");
        return controller;
    }
    const std::string libraryPath = utf8Path(project->applicationPath);
    if (libraryPath.empty() || libraryPath.front() != '/') {
        fail("the application library path is not absolute: " + libraryPath);
        return controller;
    }
    void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        fail("cannot load the application library: " + std::string(why ? why : libraryPath.c_str()));
        return controller;
    }
    const std::string entryName =
        project->entrypoint && *project->entrypoint ? project->entrypoint : ULVO_APP_DEFAULT_ENTRY;
    dlerror();
    auto entry = reinterpret_cast<UlvoAppEntry>(dlsym(library, entryName.c_str()));
    if (!entry) {
        fail("the application library has no entry " + entryName);
        dlclose(library);
        return controller;
    }

    auto engine = std::make_unique<UlvoEngine>();
    engine->library = library;
    engine->entry = entry;
    for (int i = 0; i < project->entrypointArgc; ++i) {
        const char* a = project->entrypointArgv ? project->entrypointArgv[i] : nullptr;
        engine->arguments.emplace_back(a ? a : "");
    }
    for (const std::string& a : engine->arguments)
        engine->argumentPointers.push_back(a.c_str());
    engine->argumentPointers.push_back(nullptr);
    engine->appearance = std::make_unique<PortalAppearance>();

    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("ulvo_view"));
    widget->setAttribute(Qt::WA_DontCreateNativeAncestors);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpr = screen ? screen->devicePixelRatio() : 1.0;
    widget->resize(qMax(1, qRound(width / dpr)), qMax(1, qRound(height / dpr)));
    controller->watcher = std::make_unique<FrameWatcher>(engine.get(), widget);
    controller->view = std::make_unique<UlvoView>();
    controller->view->widget = widget;
    controller->engine = std::move(engine);

    // The entry runs from the event loop, once the runner has registered the plug-ins and adopted the view.
    UlvoEngine* raw = controller->engine.get();
    QPointer<QWidget> guard(widget);
    QTimer::singleShot(0, widget, [raw, guard] { enter(raw, guard); });
    return controller;
}

void ulvo_view_controller_destroy(UlvoViewController* controller)
{
    if (!controller)
        return;
    controller->watcher.reset();
    if (controller->view)
        delete controller->view->widget.data();
    controller->view.reset();
    if (UlvoEngine* engine = controller->engine.get()) {
        for (auto& [name, registrar] : engine->registrars) {
            if (registrar->service && registrar->destroy)
                registrar->destroy(registrar->service);
            registrar->service = nullptr;
        }
        engine->appearance.reset();
        // The library stays loaded: objects it made (metatypes, static destructors) may still be referenced.
    }
    controller->engine.reset();
    delete controller;
}

UlvoEngine* ulvo_view_controller_engine(UlvoViewController* controller)
{
    return controller ? controller->engine.get() : nullptr;
}

UlvoView* ulvo_view_controller_view(UlvoViewController* controller)
{
    return controller && controller->view && controller->view->widget ? controller->view.get() : nullptr;
}

// On Linux the "native window" is the view's QWidget*, which the runner re-parents into its window.
UlvoNativeWindow ulvo_view_native_window(UlvoView* view)
{
    return view ? reinterpret_cast<UlvoNativeWindow>(view->widget.data()) : 0;
}

void ulvo_view_controller_redraw(UlvoViewController* controller)
{
    if (!controller || !controller->engine || !controller->view || !controller->view->widget)
        return;
    scheduleFrame(controller->engine.get(), controller->view->widget);
}

int ulvo_view_controller_handle_message(UlvoViewController*, UlvoNativeWindow, uint32_t, uintptr_t, intptr_t,
                                        intptr_t*)
{
    return 0; // Qt receives its window system's events itself
}

UlvoPluginRegistrar* ulvo_engine_plugin_registrar(UlvoEngine* engine, const char* pluginName)
{
    if (!engine || !pluginName)
        return nullptr;
    auto& slot = engine->registrars[pluginName];
    if (!slot) {
        slot = std::make_unique<UlvoPluginRegistrar>();
        slot->engine = engine;
        slot->name = pluginName;
    }
    return slot.get();
}

void ulvo_engine_after_next_frame(UlvoEngine* engine, UlvoCallback callback, void* userData)
{
    if (engine && callback)
        engine->afterFrame.emplace_back(callback, userData);
}

void ulvo_engine_reload_system_fonts(UlvoEngine*)
{
    if (!QCoreApplication::instance())
        return;
    QEvent change(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    for (QWidget* w : QApplication::topLevelWidgets())
        w->update();
}

uint32_t ulvo_monitor_dpi(UlvoNativeMonitor monitor)
{
    const auto* screen = reinterpret_cast<const QScreen*>(monitor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<uint32_t>(qRound(96.0 * screen->devicePixelRatio())) : 96u;
}

void ulvo_rebind_output_streams(void) {}

void ulvo_plugin_registrar_set_service(UlvoPluginRegistrar* registrar, void* service, UlvoCallback destroy)
{
    if (!registrar)
        return;
    if (registrar->service && registrar->destroy && registrar->service != service)
        registrar->destroy(registrar->service);
    registrar->service = service;
    registrar->destroy = destroy;
}

int ulvo_plugin_registrar_arguments(UlvoPluginRegistrar* registrar, const char* const** argv)
{
    if (!registrar || !registrar->engine) {
        if (argv)
            *argv = nullptr;
        return 0;
    }
    if (argv)
        *argv = registrar->engine->argumentPointers.data();
    return static_cast<int>(registrar->engine->arguments.size());
}

void ulvo_plugin_registrar_hand_off(UlvoPluginRegistrar* registrar)
{
    if (registrar && registrar->engine)
        registrar->engine->handedOff = true;
}

int ulvo_engine_handed_off(UlvoEngine* engine)
{
    return engine && engine->handedOff ? 1 : 0;
}

} // extern "C"

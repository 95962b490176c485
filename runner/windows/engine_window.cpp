/*
 * Hosts the engine's view inside a plain top-level window and ties the engine's life to that
 * window. Opening reaches afterOpen, which creates the controller at the size of the client area,
 * registers the plug-ins and adopts the engine's native view as content. While the controller
 * exists, onMessage offers messages to the engine before the base class. beforeTearDown ends the
 * controller while its window still exists.
 */
#include "engine_window.h"

#include "native_plugins.h"

namespace {

void revealWindow(void* window) {
    static_cast<EngineWindow*>(window)->reveal();
}

}  // namespace

EngineProject projectInFolder(const std::wstring& dataFolder) {
    EngineProject project;
    project.assetsPath = dataFolder + L"\\assets";
    project.icuDataPath = dataFolder + L"\\icudtl.dat";
    project.applicationPath = dataFolder + L"\\app.so";
    return project;
}

EngineWindow::EngineWindow(const EngineProject& project) : project(project) {}

EngineWindow::~EngineWindow() {
    // When ~Win32Window calls tearDown, the derived part is gone and beforeTearDown resolves to
    // the base version, so the controller has to be released here.
    viewController.reset();
}

bool EngineWindow::afterOpen() {
    if (!Win32Window::afterOpen()) {
        return false;
    }

    // Holds borrowed pointers into the strings of the `project` member; neither may change until
    // the create call below has returned.
    std::vector<const char*> arguments;
    for (const std::string& argument : project.entrypointArguments) {
        arguments.push_back(argument.c_str());
    }
    UlvoProject description{};
    description.structSize = sizeof(description);
    description.assetsPath = project.assetsPath.c_str();
    description.icuDataPath = project.icuDataPath.c_str();
    description.applicationPath = project.applicationPath.c_str();
    description.entrypoint = project.entrypoint.c_str();
    description.entrypointArgc = static_cast<int>(arguments.size());
    description.entrypointArgv = arguments.data();
    description.rendererOption = project.rendererOption;
    description.threadingOption = project.threadingOption;

    const RECT frame = clientBounds();
    viewController.reset(
        ulvo_view_controller_create(frame.right - frame.left, frame.bottom - frame.top, &description));
    if (!viewController) {
        return false;
    }
    UlvoEngine* engine = ulvo_view_controller_engine(viewController.get());
    UlvoView* view = ulvo_view_controller_view(viewController.get());
    if (!engine || !view) {
        return false;
    }
    registerNativePlugins(engine);
    adoptContent(reinterpret_cast<HWND>(ulvo_view_native_window(view)));
    // Hidden until the application has drawn its first frame.
    ulvo_engine_after_next_frame(engine, revealWindow, this);
    // Requested after the callback is set, so the frame this brings cannot pass before
    // revealWindow is registered.
    ulvo_view_controller_redraw(viewController.get());
    return true;
}

LRESULT EngineWindow::onMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (viewController) {
        intptr_t result = 0;
        // A message the engine reports as handled ends here, and the base class never sees it.
        if (ulvo_view_controller_handle_message(viewController.get(), reinterpret_cast<UlvoNativeWindow>(window),
                                                message, wparam, lparam, &result)) {
            return result;
        }
    }
    if (message == WM_FONTCHANGE && viewController) {
        if (UlvoEngine* engine = ulvo_view_controller_engine(viewController.get())) {
            ulvo_engine_reload_system_fonts(engine);
        }
    }
    return Win32Window::onMessage(window, message, wparam, lparam);
}

// Can run repeatedly: open() tears down first, and destroying a live window re-enters tearDown
// through WM_DESTROY. The null check makes the later runs do nothing.
void EngineWindow::beforeTearDown() {
    if (viewController) {
        // Clear the field before the engine shuts down, so nothing reaches a controller being destroyed.
        ulvo_view_controller_destroy(viewController.release());
    }
    Win32Window::beforeTearDown();
}

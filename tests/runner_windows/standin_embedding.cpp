// A stand-in for the engine's desktop embedding, for running the Windows runner without a real engine.
// It records every call as one JSON line in the file named by ULVO_STANDIN_TRACE, draws its "first frame"
// on a timer, and closes the runner's window by itself, so every run ends on its own.
//
// Behaviour is set through environment variables, read when needed:
//   ULVO_STANDIN_FAIL            none | no-controller | no-engine | no-view
//   ULVO_STANDIN_DPI             the DPI every monitor reports (96)
//   ULVO_STANDIN_FRAME_DELAY_MS  delay from the redraw request to the first frame (50)
//   ULVO_STANDIN_CLOSE_AFTER_MS  delay from the first frame to closing the window (100; -1: never)
//   ULVO_STANDIN_SEND            messages (decimal, comma-separated) sent to the window before closing
//   ULVO_STANDIN_CLAIM           a message the engine handles itself ...
//   ULVO_STANDIN_CLAIM_RESULT    ... returning this result (0)
//   ULVO_STANDIN_QUIT_CODE       instead of closing the window, post the quit message with this code
//   ULVO_STANDIN_PROBE_DLL       a DLL name to load by bare name while starting, as an engine would
#include "standin.h"
#include "trace_line.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The engine's map owns each registrar and callers get a plain pointer to it, so the pointer is
// good only while that engine lives.
struct UlvoPluginRegistrar {
    std::string name;
};

// The registrars are held by pointer, so the address handed out for a name stays the same while
// further names are added.
struct UlvoEngine {
    std::map<std::string, std::unique_ptr<UlvoPluginRegistrar>> registrars;
    // One slot, not a queue: a second registration before the frame replaces the first, and
    // drawFrame empties it before calling.
    UlvoCallback afterFrame = nullptr;
    void* afterFrameData = nullptr;
};

// The window's user data holds the address of this struct, so the struct must outlive the window.
// The engine pointer is borrowed and is null when the run was told to have no engine.
struct UlvoView {
    HWND window = nullptr;
    UlvoEngine* engine = nullptr;
};

// Owns both parts, and either may be null under ULVO_STANDIN_FAIL. Members are destroyed in
// reverse order, so the view goes before the engine it points to.
struct UlvoViewController {
    std::unique_ptr<UlvoEngine> engine;
    std::unique_ptr<UlvoView> view;
};

namespace {

constexpr const wchar_t* kViewClass = L"UlvoStandinView";
constexpr const wchar_t* kRunnerClass = L"DESKTOP_RUNNER_WINDOW";
// Both timers belong to the view window, and viewProcedure tells them apart by this id in wparam.
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT_PTR kCloseTimer = 2;

// Set by DllMain on attach. The view class is registered and looked up under this module, not
// under the executable.
HMODULE thisModule = nullptr;
// Goes up for each controller handed out and down for each one destroyed, so a balanced run
// reports 0 in the "detach" line.
int liveControllers = 0;
// Null until the first watchWindows call, which makes that function safe to call again.
HHOOK messageHook = nullptr;

// A value may have at most 1023 characters, as the buffer also takes the terminator. Unset, empty
// and longer values all come back as an empty string, so callers cannot tell them apart.
std::wstring environment(const wchar_t* name) {
    wchar_t buffer[1024];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 1024);
    return length > 0 && length < 1024 ? std::wstring(buffer, length) : std::wstring();
}

// The fallback is used only for an empty value. Text that is not a number is parsed as 0, so "abc"
// gives 0 and not the fallback.
long long environmentNumber(const wchar_t* name, long long fallback) {
    const std::wstring value = environment(name);
    return value.empty() ? fallback : std::wcstoll(value.c_str(), nullptr, 10);
}

// Splits at commas: "26,126" gives 26 and 126. A trailing comma adds nothing, but an empty item
// between two commas is parsed as message 0.
std::vector<UINT> environmentMessages(const wchar_t* name) {
    std::vector<UINT> messages;
    const std::wstring value = environment(name);
    size_t start = 0;
    while (start < value.size()) {
        size_t end = value.find(L',', start);
        if (end == std::wstring::npos) {
            end = value.size();
        }
        messages.push_back(static_cast<UINT>(std::wcstoul(value.substr(start, end - start).c_str(), nullptr, 10)));
        start = end + 1;
    }
    return messages;
}

// Goes through the exported function, so the engine's lines and the plug-ins' lines share one file
// and one time stamp.
void trace(const TraceLine& line) {
    ulvo_standin_trace(line.str().c_str());
}

std::wstring className(HWND window) {
    // Zeroed first, so a failed call leaves an empty name that matches no class.
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

// Returning FALSE ends the enumeration, so the first window of the runner's class wins.
BOOL CALLBACK findRunnerWindow(HWND window, LPARAM found) {
    if (className(window) == kRunnerClass) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// The runner's top-level window on this thread, if there is one.
HWND runnerWindow() {
    HWND found = nullptr;
    // Looks at the calling thread's windows only; called from another thread it would report no
    // runner window.
    EnumThreadWindows(GetCurrentThreadId(), findRunnerWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

RECT windowRect(HWND window) {
    // Starts as zeros, which is what the trace shows when the handle is null or no longer a
    // window.
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

RECT clientRect(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

// Notes every showing of the runner's window, whoever shows it.
LRESULT CALLBACK watchMessages(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lparam);
        // A non-zero wParam means the window is being shown; hiding it sends the same message with
        // 0. The hook runs before the window's own procedure gets the message.
        if (message->message == WM_SHOWWINDOW && message->wParam && className(message->hwnd) == kRunnerClass) {
            trace(TraceLine("shown"));
        }
    }
    // Passed on in every case, so other hooks on the thread still run.
    return CallNextHookEx(messageHook, code, wparam, lparam);
}

// Both the DPI query and the controller's creation call this, so watching starts with whichever
// comes first. The hook covers only the calling thread, which therefore has to be the one that
// owns the runner's window.
void watchWindows() {
    if (!messageHook) {
        messageHook = SetWindowsHookExW(WH_CALLWNDPROC, watchMessages, nullptr, GetCurrentThreadId());
    }
}

// Runs from the close timer. The configured messages go first, while the window still exists, and
// then the run ends either by a quit message or by WM_CLOSE, not both.
void closeRunnerWindow(HWND root) {
    for (UINT message : environmentMessages(L"ULVO_STANDIN_SEND")) {
        // Sent, not posted, so the result is known here and the message is fully handled before
        // the closing starts.
        const LRESULT result = SendMessageW(root, message, 0, 0);
        trace(TraceLine("sent").number("message", message).number("result", result));
    }
    const std::wstring quitCode = environment(L"ULVO_STANDIN_QUIT_CODE");
    // Tested as text, so a code of "0" still takes this path.
    if (!quitCode.empty()) {
        const int code = static_cast<int>(std::wcstol(quitCode.c_str(), nullptr, 10));
        trace(TraceLine("post_quit").number("code", code));
        PostQuitMessage(code);
        return;
    }
    trace(TraceLine("close"));
    // Posted, so the close is handled after the timer message has returned. Sent directly, it
    // could destroy the view window while its own procedure is still running.
    PostMessageW(root, WM_CLOSE, 0, 0);
}

// Visibility is traced before and after the callback, so the trace shows whether the callback is
// what made the window visible.
void drawFrame(UlvoView* view) {
    HWND root = GetAncestor(view->window, GA_ROOT);
    trace(TraceLine("frame").flag("root_visible", IsWindowVisible(root) != 0));
    UlvoEngine* engine = view->engine;
    if (engine && engine->afterFrame) {
        const UlvoCallback callback = engine->afterFrame;
        // Emptied before the call: the callback runs once, and if it registers another one from
        // inside, that registration is kept for the next frame.
        engine->afterFrame = nullptr;
        callback(engine->afterFrameData);
        trace(TraceLine("after_frame_called")
                  .flag("root_visible", IsWindowVisible(root) != 0)
                  .flag("view_is_child", GetParent(view->window) == root)
                  .flag("view_has_focus", GetFocus() == view->window)
                  .flag("zoomed", IsZoomed(root) != 0)
                  .flag("iconic", IsIconic(root) != 0)
                  .rect("window", windowRect(root))
                  .rect("client", clientRect(root))
                  .rect("view", clientRect(view->window)));
    }
    const long long closeAfter = environmentNumber(L"ULVO_STANDIN_CLOSE_AFTER_MS", 100);
    // A negative delay sets no timer, and the window then stays open until something else closes
    // it. The timer is set whether or not a callback was waiting.
    if (closeAfter >= 0) {
        SetTimer(view->window, kCloseTimer, static_cast<UINT>(closeAfter), nullptr);
    }
}

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Null until WM_NCCREATE has stored the pointer, which is why the timer case checks it.
    auto* view = reinterpret_cast<UlvoView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE:
        // lpCreateParams is the last argument of CreateWindowExW, here the view. The case then
        // goes on to DefWindowProcW, whose result lets the creation continue.
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
        break;
    case WM_TIMER:
        if (!view) {
            break;
        }
        // Windows timers repeat. Stopping this one before the work makes it fire once, even if the
        // work runs a message loop of its own.
        KillTimer(window, wparam);
        if (wparam == kFrameTimer) {
            drawFrame(view);
        } else if (wparam == kCloseTimer) {
            closeRunnerWindow(GetAncestor(window, GA_ROOT));
        }
        return 0;
    case WM_PAINT: {
        // BeginPaint also marks the area as painted; without it WM_PAINT would keep coming.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        FillRect(paint.hdc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        EndPaint(window, &paint);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND createViewWindow(UlvoView* view, int width, int height) {
    WNDCLASSW viewClass{};
    // The class is registered for the first view only; later controllers in the same process find
    // it and reuse it.
    if (!GetClassInfoW(thisModule, kViewClass, &viewClass)) {
        viewClass.lpfnWndProc = viewProcedure;
        viewClass.hInstance = thisModule;
        viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        viewClass.lpszClassName = kViewClass;
        RegisterClassW(&viewClass);
    }
    // A child of no window yet: the runner gives it its parent.
    return CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE,
                           nullptr, thisModule, view);
}

// Adds the runner window's state at the moment of the call to the caller's line. Without a window
// the line gets the single flag "runner_window": false and none of the other fields.
void recordRunnerWindow(TraceLine& line) {
    HWND root = runnerWindow();
    line.flag("runner_window", root != nullptr);
    if (!root) {
        return;
    }
    // Room for 63 characters; a longer title is cut.
    wchar_t title[64] = {};
    GetWindowTextW(root, title, 64);
    const LONG_PTR style = GetWindowLongPtrW(root, GWL_STYLE);
    // The style flag needs all bits of WS_OVERLAPPEDWINDOW, as a plain non-zero test would also
    // pass for a window with just a caption. A top-level window has the desktop as its ancestor,
    // so any other ancestor counts as a parent. The DPI flag describes the calling thread, not the
    // window.
    line.text("title", title)
        .rect("window", windowRect(root))
        .rect("client", clientRect(root))
        .flag("visible", IsWindowVisible(root) != 0)
        .flag("overlapped_style", (style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW)
        .flag("has_parent", GetAncestor(root, GA_PARENT) != GetDesktopWindow())
        .number("class_style", static_cast<long long>(GetClassLongPtrW(root, GCL_STYLE)))
        .flag("class_icon", GetClassLongPtrW(root, GCLP_HICON) != 0)
        .flag("class_arrow_cursor",
              GetClassLongPtrW(root, GCLP_HCURSOR) == reinterpret_cast<ULONG_PTR>(LoadCursorW(nullptr, IDC_ARROW)))
        .flag("class_no_brush", GetClassLongPtrW(root, GCLP_HBRBACKGROUND) == 0)
        .flag("per_monitor_v2", AreDpiAwarenessContextsEqual(GetThreadDpiAwarenessContext(),
                                                             DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) != 0);
}

}  // namespace

extern "C" {

// Opens, appends and closes for each line, so the lines written so far remain if the process ends
// abruptly. Without a path, or when the file cannot be opened, the line is dropped silently.
void ulvo_standin_trace(const char* line) {
    const std::wstring path = environment(L"ULVO_STANDIN_TRACE");
    if (path.empty()) {
        return;
    }
    // Append access puts each write at the end of the file, and the share flags let others read or
    // write it meanwhile. OPEN_ALWAYS creates the file for the first line.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    // Milliseconds since the process started, to see where a slow run spends its time.
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Joins the two halves of a FILETIME into one count of 100-nanosecond ticks; 10000 of them
    // make a millisecond, so a difference of 1250000 ticks is written as 125.
    const auto ticks = [](FILETIME t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    std::string text(line);
    // Reopens the object to add the time: {"call":"redraw"} becomes {"call":"redraw","ms":125}.
    // Text that does not end in a brace is written as it came.
    if (!text.empty() && text.back() == '}') {
        text.pop_back();
        text += ",\"ms\":" + std::to_string((ticks(now) - ticks(created)) / 10000) + "}";
    }
    text += "\n";
    DWORD written = 0;
    // Text and newline go in one write, so nothing else can be appended between them.
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// The text belongs to the registrar and must not be freed or kept after the engine is gone. Null
// gives an empty string.
const char* ulvo_standin_registrar_name(const UlvoPluginRegistrar* registrar) {
    return registrar ? registrar->name.c_str() : "";
}

// The "create" line is traced before any configured failure takes effect, so a failing run still
// shows what it was asked for. A returned controller belongs to the caller until
// ulvo_view_controller_destroy.
UlvoViewController* ulvo_view_controller_create(int32_t width, int32_t height, const UlvoProject* project) {
    watchWindows();
    const std::wstring fail = environment(L"ULVO_STANDIN_FAIL");

    std::vector<std::string> arguments;
    for (int i = 0; i < project->entrypointArgc; ++i) {
        // Hex keeps arguments that are not valid UTF-8 readable byte for byte in the JSON.
        arguments.push_back(TraceLine::hex(project->entrypointArgv[i]));
    }
    TraceLine line("create");
    line.number("width", width)
        .number("height", height)
        .number("struct_size", static_cast<long long>(project->structSize))
        .text("assets", project->assetsPath)
        .text("icu_data", project->icuDataPath)
        .text("application", project->applicationPath)
        .text("entrypoint", project->entrypoint ? project->entrypoint : "")
        .texts("arguments_hex", arguments)
        .number("renderer_option", project->rendererOption)
        .number("threading_option", project->threadingOption);
    recordRunnerWindow(line);
    const std::wstring probe = environment(L"ULVO_STANDIN_PROBE_DLL");
    if (!probe.empty()) {
        // A bare name goes through the process's DLL search order, so the flag tells whether that
        // order finds the file. It is freed at once because only the lookup matters.
        HMODULE loaded = LoadLibraryW(probe.c_str());
        line.flag("probe_loaded", loaded != nullptr);
        if (loaded) {
            FreeLibrary(loaded);
        }
    }
    trace(line);

    // Returns before the count goes up, so the caller has nothing to destroy.
    if (fail == L"no-controller") {
        std::fputs("stand-in engine: cannot create the view controller\n", stderr);
        return nullptr;
    }
    auto controller = std::make_unique<UlvoViewController>();
    if (fail != L"no-engine") {
        controller->engine = std::make_unique<UlvoEngine>();
    }
    if (fail != L"no-view") {
        controller->view = std::make_unique<UlvoView>();
        // The engine has to be made first for this pointer to be set; it stays null in a
        // "no-engine" run, and drawFrame checks for that.
        controller->view->engine = controller->engine.get();
        controller->view->window = createViewWindow(controller->view.get(), width, height);
    }
    // The controller is still returned with a part missing. The caller learns of it from a null
    // engine or view and still has to destroy the controller.
    if (!controller->engine || !controller->view) {
        std::fputs("stand-in engine: the engine did not start\n", stderr);
    }
    ++liveControllers;
    return controller.release();
}

void ulvo_view_controller_destroy(UlvoViewController* controller) {
    if (!controller) {
        return;
    }
    // Looked up before anything is destroyed, to record whether the runner's window outlived the
    // controller.
    HWND root = runnerWindow();
    trace(TraceLine("destroy")
              .flag("runner_window_exists", root != nullptr && IsWindow(root))
              .flag("has_view", controller->view != nullptr));
    // The window goes before the delete, because its user data points at the view that the delete
    // frees.
    if (controller->view && controller->view->window) {
        DestroyWindow(controller->view->window);
    }
    --liveControllers;
    delete controller;
}

UlvoEngine* ulvo_view_controller_engine(UlvoViewController* controller) {
    trace(TraceLine("engine").flag("present", controller->engine != nullptr));
    return controller->engine.get();
}

UlvoView* ulvo_view_controller_view(UlvoViewController* controller) {
    trace(TraceLine("view").flag("present", controller->view != nullptr));
    return controller->view.get();
}

UlvoNativeWindow ulvo_view_native_window(UlvoView* view) {
    trace(TraceLine("native_window"));
    return reinterpret_cast<UlvoNativeWindow>(view->window);
}

// Draws nothing itself: the frame comes from the timer once the thread's message loop runs.
// Another request before then restarts the same timer, so it does not add a second frame.
void ulvo_view_controller_redraw(UlvoViewController* controller) {
    trace(TraceLine("redraw"));
    if (controller->view) {
        SetTimer(controller->view->window, kFrameTimer,
                 static_cast<UINT>(environmentNumber(L"ULVO_STANDIN_FRAME_DELAY_MS", 50)), nullptr);
    }
}

int ulvo_view_controller_handle_message(UlvoViewController*, UlvoNativeWindow, uint32_t message, uintptr_t,
                                        intptr_t, intptr_t* result) {
    const long long claimed = environmentNumber(L"ULVO_STANDIN_CLAIM", -1);
    // The default of -1 claims no message. A claimed one gets the configured result; otherwise 0
    // is returned and the caller's result is left untouched.
    const bool handled = claimed >= 0 && message == static_cast<uint32_t>(claimed);
    // Only these messages are traced besides the claimed one, which keeps ordinary window traffic
    // out of the file.
    if (handled || message == WM_FONTCHANGE || message == WM_CLOSE || message == WM_DESTROY) {
        trace(TraceLine("message").number("message", message).flag("handled", handled));
    }
    if (handled) {
        *result = static_cast<intptr_t>(environmentNumber(L"ULVO_STANDIN_CLAIM_RESULT", 0));
    }
    return handled ? 1 : 0;
}

UlvoPluginRegistrar* ulvo_engine_plugin_registrar(UlvoEngine* engine, const char* pluginName) {
    trace(TraceLine("registrar").text("name", pluginName));
    // Indexing adds an empty entry for a new name, filled just below. Asking again under the same
    // name gives the same registrar.
    std::unique_ptr<UlvoPluginRegistrar>& registrar = engine->registrars[pluginName];
    if (!registrar) {
        registrar = std::make_unique<UlvoPluginRegistrar>();
        registrar->name = pluginName;
    }
    return registrar.get();
}

// Only stores the pair; drawFrame calls it later. The visibility traced here shows whether the
// window was still hidden when the runner asked.
void ulvo_engine_after_next_frame(UlvoEngine* engine, UlvoCallback callback, void* userData) {
    HWND root = runnerWindow();
    trace(TraceLine("after_next_frame").flag("root_visible", root && IsWindowVisible(root)));
    engine->afterFrame = callback;
    engine->afterFrameData = userData;
}

void ulvo_engine_reload_system_fonts(UlvoEngine*) {
    trace(TraceLine("reload_fonts"));
}

// The monitor only affects the trace, as the configured DPI applies to all of them.
uint32_t ulvo_monitor_dpi(UlvoNativeMonitor monitor) {
    watchWindows();
    const auto dpi = static_cast<uint32_t>(environmentNumber(L"ULVO_STANDIN_DPI", 96));
    trace(TraceLine("monitor_dpi").flag("monitor", monitor != 0).number("dpi", dpi));
    return dpi;
}

void ulvo_rebind_output_streams(void) {
    trace(TraceLine("rebind_output_streams"));
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        thisModule = module;
    } else if (reason == DLL_PROCESS_DETACH) {
        WNDCLASSEXW runnerClass{};
        runnerClass.cbSize = sizeof(runnerClass);
        // The runner's class belongs to the executable, so it is looked up under that module.
        // Finding it at detach means the runner has not unregistered it.
        const bool registered = GetClassInfoExW(GetModuleHandleW(nullptr), kRunnerClass, &runnerClass) != 0;
        trace(TraceLine("detach").flag("class_registered", registered).number("live_controllers", liveControllers));
    }
    return TRUE;
}

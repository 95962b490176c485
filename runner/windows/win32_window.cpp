/*
 * Wraps one system window in an object and routes its messages to virtual methods. open() passes
 * the object to CreateWindowExW, and windowProcedure stores it in the window's user data during
 * WM_NCCREATE, so later messages find their way to onMessage. Teardown can start from the object
 * or from the system's WM_DESTROY, and both paths meet in tearDown. The window class is shared
 * between objects: the first open registers it and the last object's destructor unregisters it.
 */
#include "win32_window.h"

#include "resources/resource.h"
#include "ulvo_embedding.h"

#include <dwmapi.h>

namespace {

constexpr DWORD kImmersiveDarkModeAttribute = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE

// Counts objects, not system windows: an object counts from its constructor on, whether or not it
// was ever opened.
int liveWindowCount = 0;

// tearDown clears the flag when it unregisters the class, so a window opened afterwards registers
// it again.
struct WindowClassRecord {
    bool windowClassRegistered = false;
};

WindowClassRecord& windowClassRecord() {
    static WindowClassRecord record;
    return record;
}

HINSTANCE programModule() {
    return GetModuleHandleW(nullptr);
}

void registerWindowClass() {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = Win32Window::windowProcedure;
    windowClass.hInstance = programModule();
    windowClass.hIcon = LoadIconW(programModule(), MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClassName;
    RegisterClassW(&windowClass);
}

}  // namespace

WindowAttributeSetter setWindowAttribute = DwmSetWindowAttribute;

// At 120 DPI the scale is 1.25, so 1280 becomes 1600 and 10 becomes 12 (from 12.5).
int scaleLogical(int value, double scale) {
    return static_cast<int>(value * scale);
}

Win32Window::Win32Window() {
    ++liveWindowCount;
}

Win32Window::~Win32Window() {
    // Must come before tearDown, which unregisters the class only when it sees a count of zero.
    --liveWindowCount;
    tearDown();
}

bool Win32Window::open(const std::wstring& title, Point origin, Size size) {
    // Opening an object again replaces its earlier window. The class stays registered, because
    // this object is still counted.
    tearDown();

    WindowClassRecord& record = windowClassRecord();
    if (!record.windowClassRegistered) {
        registerWindowClass();
        record.windowClassRegistered = true;
    }

    const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    // At 144 DPI the scale is 1.5: a 1280 by 820 window at (10, 10) is created as 1920 by 1230 at
    // (15, 15). The size is that of the whole window, so the client area is smaller.
    const double scale = ulvo_monitor_dpi(reinterpret_cast<UlvoNativeMonitor>(monitor)) / 96.0;

    // The style lacks WS_VISIBLE, so the window stays hidden until reveal(). The last argument,
    // `this`, is what windowProcedure picks up in WM_NCCREATE.
    HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                  scaleLogical(origin.x, scale), scaleLogical(origin.y, scale),
                                  scaleLogical(size.width, scale), scaleLogical(size.height, scale),
                                  nullptr, nullptr, programModule(), this);
    if (!window) {
        return false;
    }
    applyTitleBarTheme(window);
    return afterOpen();
}

bool Win32Window::reveal() {
    // ShowWindow reports whether the window was visible before, so the first showing of a hidden
    // window returns false.
    return ShowWindow(windowHandle, SW_SHOWNORMAL) != 0;
}

void Win32Window::tearDown() {
    beforeTearDown();
    if (windowHandle) {
        // Sends WM_DESTROY before it returns, so onMessage clears windowHandle and runs tearDown a
        // second time inside this call; that inner run finds no handle and does not destroy again.
        DestroyWindow(windowHandle);
        windowHandle = nullptr;
    }
    // A child window goes with its parent; never keep a handle the system may give out again.
    contentHandle = nullptr;
    // Comes after DestroyWindow because a class cannot be unregistered while a window of it
    // exists.
    if (liveWindowCount == 0) {
        UnregisterClassW(kWindowClassName, programModule());
        windowClassRecord().windowClassRegistered = false;
    }
}

void Win32Window::adoptContent(HWND content) {
    contentHandle = content;
    // Has to precede MoveWindow, whose coordinates for a child are relative to the parent's client
    // area.
    SetParent(content, windowHandle);
    const RECT frame = clientBounds();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(content);
}

void Win32Window::setQuitWhenClosed(bool quit) {
    quitWhenClosed = quit;
}

RECT Win32Window::clientBounds() const {
    RECT frame{};
    GetClientRect(windowHandle, &frame);
    return frame;
}

LRESULT CALLBACK Win32Window::windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientScaling(window);
        // Set here, before CreateWindowExW returns, so that handlers running during creation can
        // already use the handle.
        self->windowHandle = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that arrive before WM_NCCREATE, or after WM_NCDESTROY has cleared the slot, have no
    // object and get the default handling.
    if (!self) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (message == WM_NCDESTROY) {
        // The last message of the window: nothing after it may reach the object.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    return self->onMessage(window, message, wparam, lparam);
}

LRESULT Win32Window::onMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY:
        // The system is already destroying the window, so the handle is cleared first to keep
        // tearDown from calling DestroyWindow on it.
        windowHandle = nullptr;
        tearDown();
        if (quitWhenClosed) {
            PostQuitMessage(0);
        }
        return 0;
    case WM_DPICHANGED: {
        // The system supplies a rectangle already fitted to the new DPI. Applying it changes the
        // size, which brings WM_SIZE and so resizes the content too.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (contentHandle) {
            const RECT frame = clientBounds();
            MoveWindow(contentHandle, frame.left, frame.top, frame.right - frame.left,
                       frame.bottom - frame.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (contentHandle) {
            SetFocus(contentHandle);
        }
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyTitleBarTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::afterOpen() {
    return true;
}

void Win32Window::beforeTearDown() {}

void enableNonClientScaling(HWND window) {
    // Looked up at run time because older Windows versions lack the function; linking to it
    // directly would keep the program from starting there.
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32) {
        return;
    }
    using EnableScaling = BOOL(WINAPI*)(HWND);
    // Through void(*)() so that the cast from FARPROC is not taken for a type mistake.
    const auto enable = reinterpret_cast<EnableScaling>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable) {
        enable(window);
    }
    // Gives back the reference taken by LoadLibraryA, and only after the last use of `enable`.
    FreeLibrary(user32);
}

std::optional<bool> prefersDarkTitleBar() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The registry value is phrased for light, so 0 means dark and any other number light.
    return value == 0;
}

void applyTitleBarTheme(HWND window) {
    const std::optional<bool> dark = prefersDarkTitleBar();
    if (!dark) {
        return;
    }
    // The attribute is read as a four-byte BOOL, so a one-byte C++ bool must not be passed by
    // address.
    const BOOL enabled = *dark ? TRUE : FALSE;
    setWindowAttribute(window, kImmersiveDarkModeAttribute, &enabled, sizeof(enabled));
}

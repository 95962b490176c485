// The runner's plain top-level window: one window class per run, DPI-scaled creation, a title bar that
// follows the user's light or dark app mode, and one hosted child window that fills the client area.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int width = 0;
    int height = 0;
};

class Win32Window {
public:
    Win32Window();
    virtual ~Win32Window();

    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window, hidden, at `origin` and `size` given in logical units (96 DPI) and scaled to the
    // DPI of the monitor nearest to `origin`. True when the window exists and `afterOpen` agreed.
    bool open(const std::wstring& title, Point origin, Size size);

    // Shows the window in its normal state.
    bool reveal();

    // Ends the window: runs `beforeTearDown`, destroys a window that still exists and, when no window
    // object is left, unregisters the window class.
    void tearDown();

    // Makes `content` the hosted child: filling the client area and holding the keyboard focus.
    void adoptContent(HWND content);

    void setQuitWhenClosed(bool quit);

    RECT clientBounds() const;

    HWND handle() const { return windowHandle; }
    HWND content() const { return contentHandle; }

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

protected:
    virtual LRESULT onMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool afterOpen();
    virtual void beforeTearDown();

private:
    bool quitWhenClosed = false;
    HWND windowHandle = nullptr;
    HWND contentHandle = nullptr;
};

inline constexpr const wchar_t* kWindowClassName = L"DESKTOP_RUNNER_WINDOW";

// A logical length at `scale` (DPI / 96), truncated toward zero.
int scaleLogical(int value, double scale);

// Turns on the scaling of the non-client area where the system offers it.
void enableNonClientScaling(HWND window);

// True for dark, false for light, nothing when "AppsUseLightTheme" is missing or not a DWORD.
std::optional<bool> prefersDarkTitleBar();

// Sets the window's immersive dark-mode attribute from `prefersDarkTitleBar`, or leaves it alone.
void applyTitleBarTheme(HWND window);

// The call that sets a DWM window attribute (DwmSetWindowAttribute); replaceable so that tests can see
// what the theme logic asks for, since not every system applies it visibly.
using WindowAttributeSetter = HRESULT(WINAPI*)(HWND window, DWORD attribute, LPCVOID value, DWORD size);
extern WindowAttributeSetter setWindowAttribute;

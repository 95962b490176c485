// Tests of the Windows runner against the real Win32 API (run under wine): text conversion and
// argument splitting, the top-level window's class, creation, messages and title-bar theme, the message
// loop, the debug console and the resources of Ulvo.exe, which sits in the same folder.
//
//   runner_windows_tests.exe                  all tests
//   runner_windows_tests.exe --open-console   (internal) opens the debug console and reports on it
#include "check.h"
#include "program_entry.h"
#include "win32_window.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Beside RECT itself, so that the checks find them.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// checkEqual streams both values when they differ, so CHECK_EQ on rectangles needs this as well as
// the comparison. A rectangle prints as [10,10,1290,830].
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << '[' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ']';
}

namespace {

// Expected texts are compared as hex, so the test tables stay plain ASCII and a failure prints
// readably whatever code page the console uses.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps bytes from 0x80 up positive, so both table indexes stay in 0 to 15:
    // 0xc3 gives digits 12 and 3, written "c3".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string joinedHex(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) {
        // Each text adds at least one character, because an empty one is written as <empty>. So
        // out is empty only before the first text, and an empty argument keeps a visible place: ""
        // and "x" give "<empty> 78".
        out += (out.empty() ? "" : " ") + (text.empty() ? std::string("<empty>") : hex(text));
    }
    return out;
}

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        // The conversion loses everything outside ASCII, which is enough for row names and failure
        // details. Do not use it for a value under test.
        out += c < 128 ? static_cast<char>(c) : '?';
    }
    return out;
}

// Handles what is already queued and returns without waiting.
void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessageW hands over a quit message like any other. It is dropped here, so a quit
        // left by one test cannot reach the next.
        if (message.message == WM_QUIT) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Takes a pending quit message off the queue, so a second call answers false unless another was
// posted. The exit code is written only when the answer is true.
bool quitPosted(WPARAM* code) {
    MSG message;
    if (!PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        return false;
    }
    *code = message.wParam;
    return true;
}

// Asks Windows itself whether the class is registered for this module, so the answer does not rest
// on any bookkeeping inside Win32Window.
bool classRegistered() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    return GetClassInfoExW(GetModuleHandleW(nullptr), kWindowClassName, &windowClass) != 0;
}

// The result is in screen coordinates and starts as zeros.
RECT windowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// The content's rectangle in its parent's client coordinates.
RECT placement(HWND content) {
    RECT rect = windowRect(content);
    // A RECT is laid out as two POINTs, so a count of 2 converts both corners at once.
    // HWND_DESKTOP as the source means the input is in screen coordinates.
    MapWindowPoints(HWND_DESKTOP, GetParent(content), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// A WS_CHILD window cannot be created without a parent, so this one starts under HWND_MESSAGE. Its
// 10 by 10 size differs from any client area used here, so filling the host is a visible change.
HWND makeContent() {
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// Messages from WM_APP up are left to applications, so the system does not send this one by itself
// and the probe counts stay exact.
constexpr UINT kProbeMessage = WM_APP + 7;

// A window that notes what reaches its hooks.
class ProbeWindow : public Win32Window {
public:
    bool afterOpenAnswer = true;
    int probeMessages = 0;
    int tearDownHooks = 0;
    HWND openedWindow = nullptr;
    bool windowAliveInHook = false;

protected:
    // The answer 77 is unlike the usual 0, so a sender that gets it back knows this override ran
    // and its result was passed on. Other messages must go on to the base class, which does the
    // real window work.
    LRESULT onMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override {
        if (message == kProbeMessage) {
            ++probeMessages;
            return 77;
        }
        return Win32Window::onMessage(window, message, wparam, lparam);
    }

    // The handle is kept in a separate field so that the tear-down hook can still ask about the
    // window. The returned flag lets a test make open fail after the window exists.
    bool afterOpen() override {
        openedWindow = handle();
        return afterOpenAnswer;
    }

    void beforeTearDown() override {
        ++tearDownHooks;
        // The hook can run on an object that never opened a window, hence the test. Each later run
        // overwrites windowAliveInHook, so read it right after the destruction being examined.
        if (openedWindow) {
            windowAliveInHook = IsWindow(openedWindow) != 0;
        }
        Win32Window::beforeTearDown();
    }
};

bool openSmall(Win32Window& window, const wchar_t* title = L"test") {
    return window.open(title, Point{40, 40}, Size{320, 200});
}

// ---------------------------------------------------------------------------------------------------------

void testToUtf8(Suite& s) {
    struct Case {
        const char* name;
        const wchar_t* text;
        const char* expectedHex;
    };
    static const wchar_t loneHigh[] = {0xD83D, 0};
    static const wchar_t loneLow[] = {L'a', 0xDE00, L'b', 0};
    static const wchar_t pair[] = {0xD83D, 0xDE00, 0};
    // The pair D83D DE00 is the code point 1F600, which is f0 9f 98 80 in UTF-8. A lone surrogate
    // makes the whole result empty: the valid letters a and b around it are lost too, and no
    // replacement character appears.
    const Case cases[] = {
        {"null", nullptr, ""},
        {"empty", L"", ""},
        {"ascii", L"a", "61"},
        {"two-byte", L"\u00fc", "c3bc"},
        {"mixed", L"a\u00fc\u20ac", "61c3bce282ac"},
        {"surrogate pair", pair, "f09f9880"},
        {"lone high surrogate", loneHigh, ""},
        {"lone low surrogate inside", loneLow, ""},
    };
    for (const Case& c : cases) {
        s.row(c.name);
        CHECK_EQ(s, hex(toUtf8(c.text)), std::string(c.expectedHex));
    }
}

void testArgumentsFrom(Suite& s) {
    struct Case {
        const char* name;
        std::wstring commandLine;
        const char* expected;  // hex of each argument, space-separated
    };
    const std::wstring unpaired = std::wstring(L"Ulvo.exe ") + wchar_t(0xD800) + L" b";
    // The program name is never part of the result. In the escaped quote row, a\"b becomes a"b, or
    // 612262. Before a closing quote, two backslashes become one and the quote still closes,
    // giving 615c. An argument that cannot be converted stays as an empty entry, so later
    // arguments keep their positions.
    const Case cases[] = {
        {"program name alone", L"Ulvo.exe", ""},
        {"program name quoted with spaces", L"\"C:\\Program Files\\Ulvo\\Ulvo.exe\"", ""},
        {"a and u-umlaut in order", L"Ulvo.exe a \u00fc", "61 c3bc"},
        {"quoted argument keeps its space", L"Ulvo.exe \"a b\" c", "612062 63"},
        {"escaped quote", L"Ulvo.exe a\\\"b", "612262"},
        {"backslashes before a closing quote", L"Ulvo.exe \"a\\\\\" b", "615c 62"},
        {"empty quoted argument", L"Ulvo.exe \"\" x", "<empty> 78"},
        {"unpaired surrogate becomes empty in its place", unpaired, "<empty> 62"},
    };
    for (const Case& c : cases) {
        s.row(c.name);
        CHECK_EQ(s, joinedHex(argumentsFrom(c.commandLine.c_str())), std::string(c.expected));
    }
}

void testCreationScalesToMonitorDpi(Suite& s) {
    struct Case {
        const wchar_t* dpi;
        RECT expected;
    };
    // Position and size are each scaled by dpi/96 and cut to whole pixels, then added. At 110, x
    // is 10*110/96 = 11.45, so 11, and the width is 1280*110/96 = 1466.67, so 1466; the right edge
    // is 1477. Scaling the edge 1290 directly would give 1478, so this row tells the two methods
    // apart.
    const Case cases[] = {
        {L"96", {10, 10, 1290, 830}},
        {L"120", {12, 12, 1612, 1037}},
        {L"144", {15, 15, 1935, 1245}},
        {L"168", {17, 17, 2257, 1452}},
        {L"110", {11, 11, 1477, 950}},
    };
    for (const Case& c : cases) {
        s.row("dpi " + narrow(c.dpi));
        // The variable must be set before open, which is where the scaling under test happens.
        SetEnvironmentVariableW(L"ULVO_STANDIN_DPI", c.dpi);
        Win32Window window;
        CHECK(s, window.open(L"scaled", Point{10, 10}, Size{1280, 820}));
        CHECK_EQ(s, windowRect(window.handle()), c.expected);
        // Opening leaves the window hidden; testContent covers reveal, which shows it.
        CHECK(s, !IsWindowVisible(window.handle()));
    }
    // A null value removes the variable, so the sizes in later tests are not affected by the last
    // row.
    SetEnvironmentVariableW(L"ULVO_STANDIN_DPI", nullptr);
}

void testClassLifecycle(Suite& s) {
    // This holds only if no earlier test left a Win32Window object alive, since the class stays
    // registered as long as one that opened a window exists.
    CHECK(s, !classRegistered());
    auto first = std::make_unique<Win32Window>();
    auto second = std::make_unique<Win32Window>();
    CHECK(s, openSmall(*first));
    CHECK(s, classRegistered());
    CHECK(s, openSmall(*second));
    // Two objects share one class, so the first to go must leave it for the second. Only the last
    // one may unregister it.
    first.reset();
    CHECK(s, classRegistered());
    CHECK(s, IsWindow(second->handle()));
    second.reset();
    CHECK(s, !classRegistered());

    // The next window registers the class again.
    {
        Win32Window third;
        CHECK(s, openSmall(third));
        CHECK(s, classRegistered());
    }
    CHECK(s, !classRegistered());

    // An object whose window is gone still keeps the class until the object goes.
    {
        Win32Window fourth;
        CHECK(s, openSmall(fourth));
        // The window is destroyed behind the object's back, so handle() can become null only
        // through the messages the window receives.
        DestroyWindow(fourth.handle());
        CHECK(s, fourth.handle() == nullptr);
        CHECK(s, classRegistered());
    }
    CHECK(s, !classRegistered());
}

void testOpenAgainReplacesWindow(Suite& s) {
    Win32Window window;
    CHECK(s, openSmall(window, L"old"));
    // The old handle has to be saved before the second open, because handle() then answers with
    // the new window.
    HWND old = window.handle();
    CHECK(s, openSmall(window, L"new"));
    CHECK(s, !IsWindow(old));
    CHECK(s, IsWindow(window.handle()));
    CHECK(s, classRegistered());
}

void testHooks(Suite& s) {
    s.row("afterOpen refusal keeps the window until the object goes");
    // Declared outside the block, so the handle can still be checked after the object's destructor
    // has run.
    HWND refused = nullptr;
    {
        ProbeWindow window;
        window.afterOpenAnswer = false;
        CHECK(s, !openSmall(window));
        refused = window.handle();
        CHECK(s, IsWindow(refused));
    }
    CHECK(s, !IsWindow(refused));

    s.row("messages reach the derived handler");
    {
        ProbeWindow window;
        CHECK(s, openSmall(window));
        // SendMessageW calls the window procedure directly and returns its answer, so no message
        // pump is needed.
        CHECK_EQ(s, SendMessageW(window.handle(), kProbeMessage, 0, 0), 77);
        CHECK_EQ(s, window.probeMessages, 1);
    }

    s.row("beforeTearDown runs while the window still exists");
    {
        ProbeWindow window;
        CHECK(s, openSmall(window));
        DestroyWindow(window.handle());
        // The number of calls is not fixed, only that there is at least one. The checks run before
        // the object goes out of scope, so they cover the destruction of the window and not that
        // of the object.
        CHECK(s, window.tearDownHooks >= 1);
        CHECK(s, window.windowAliveInHook);
        CHECK(s, window.handle() == nullptr);
    }
}

void testDestroyPostsQuitOnlyWhenAsked(Suite& s) {
    for (bool quit : {false, true}) {
        s.row(quit ? "quitWhenClosed on" : "quitWhenClosed off");
        // A quit message still queued from earlier would make the "off" row fail, so the queue is
        // emptied first.
        pumpMessages();
        Win32Window window;
        CHECK(s, openSmall(window));
        window.setQuitWhenClosed(quit);
        DestroyWindow(window.handle());
        // The start value differs from the expected 0, so the later check shows that the code
        // really came from the message.
        WPARAM code = 99;
        CHECK_EQ(s, quitPosted(&code), quit);
        if (quit) {
            CHECK_EQ(s, code, WPARAM(0));
        }
    }
}

// A window procedure receives no pointer to test data, so the observer and its test share these
// two variables.
WNDPROC runnerProcedure = nullptr;
// The value -1 means nothing was observed; it cannot be mistaken for the cleared value 0.
LONG_PTR userDataAfterNcDestroy = -1;

LRESULT CALLBACK observeNcDestroy(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The runner's procedure must go first, because the question is what it leaves behind.
    // CallWindowProcW is needed since the stored value may be a special handle rather than a plain
    // function address.
    const LRESULT result = CallWindowProcW(runnerProcedure, window, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
        // This is the last chance to look. After WM_NCDESTROY the window is gone, and
        // GetWindowLongPtrW would return 0 for failure, which looks the same as cleared data.
        userDataAfterNcDestroy = GetWindowLongPtrW(window, GWLP_USERDATA);
    }
    return result;
}

void testUserDataClearedOnNcDestroy(Suite& s) {
    Win32Window window;
    CHECK(s, openSmall(window));
    CHECK(s, GetWindowLongPtrW(window.handle(), GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(&window));
    // The call returns the procedure it replaces, which the observer needs to pass messages on.
    runnerProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window.handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(observeNcDestroy)));
    userDataAfterNcDestroy = -1;
    DestroyWindow(window.handle());
    CHECK_EQ(s, userDataAfterNcDestroy, LONG_PTR(0));
}

void testContent(Suite& s) {
    Win32Window window;
    // The rows below share one window and one content, and each builds on the state the previous
    // one left, so their order matters. A failure before the first row is still reported, as a
    // result under the test's own name.
    CHECK(s, openSmall(window));
    HWND content = makeContent();

    s.row("adopted content is a child filling the client area");
    window.adoptContent(content);
    CHECK(s, GetParent(content) == window.handle());
    CHECK(s, window.content() == content);
    CHECK_EQ(s, placement(content), window.clientBounds());

    s.row("reveal shows the window in its normal state");
    CHECK(s, !window.reveal());  // ShowWindow answers whether the window was visible before
    pumpMessages();
    CHECK(s, IsWindowVisible(window.handle()));
    CHECK(s, !IsZoomed(window.handle()) && !IsIconic(window.handle()));
    CHECK(s, window.reveal());

    s.row("size message makes the content fill the new client area");
    // The size message is handled before SetWindowPos returns, so the content can be checked at
    // once without pumping messages.
    SetWindowPos(window.handle(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT client = window.clientBounds();
    // The whole window was 320 wide when opened at 96 DPI, so a client area wider than that proves
    // the new size was applied.
    CHECK(s, client.right > 320);
    CHECK_EQ(s, placement(content), client);

    s.row("activation gives the content the keyboard focus");
    // Clearing the focus first ensures that the next check sees the effect of the activation
    // message and not focus gained when the window was shown.
    SetFocus(nullptr);
    CHECK(s, GetFocus() != content);
    SendMessageW(window.handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    CHECK(s, GetFocus() == content);

    s.row("DPI change applies the suggested rectangle and the content follows");
    // The rectangle runs from 100,120 to 820,660. Passing a pointer to this local is fine because
    // SendMessageW returns only after the message has been handled.
    RECT suggested{100, 120, 100 + 720, 120 + 540};
    CHECK_EQ(s, SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                             reinterpret_cast<LPARAM>(&suggested)),
             0);
    CHECK_EQ(s, windowRect(window.handle()), suggested);
    CHECK_EQ(s, placement(content), window.clientBounds());
}

struct AttributeCall {
    HWND window;
    DWORD attribute;
    BOOL value;
};
std::vector<AttributeCall> attributeCalls;

// Takes the place of the real attribute setter and notes each call. The value is copied because
// the pointer is known to be good only during the call.
HRESULT WINAPI recordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    // The -1 stays when the size is not that of a BOOL, and then matches neither TRUE nor FALSE in
    // the checks.
    BOOL flag = -1;
    if (size == sizeof(BOOL)) {
        std::memcpy(&flag, value, sizeof(flag));
    }
    attributeCalls.push_back({window, attribute, flag});
    return S_OK;
}

constexpr const wchar_t* kPersonalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// RegSetKeyValueW creates the key if it does not exist, so the tests need no prepared registry.
void setThemeDword(DWORD value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_DWORD, &value, sizeof(value));
}

void testTitleBarTheme(Suite& s) {
    enum class Stored { Dword, Text, Missing };
    struct Case {
        const char* name;
        Stored stored;
        DWORD value;
        bool expectCall;
        BOOL expectDark;
    };
    // Only a stored number 0 means dark. Where expectCall is false, expectDark is not looked at.
    const Case cases[] = {
        {"dark apps (0)", Stored::Dword, 0, true, TRUE},
        {"light apps (1)", Stored::Dword, 1, true, FALSE},
        {"any other value is light", Stored::Dword, 0xFFFFFFFF, true, FALSE},
        {"missing value leaves the title bar alone", Stored::Missing, 0, false, FALSE},
        {"a text value leaves the title bar alone", Stored::Text, 0, false, FALSE},
    };
    // The setter is a program-wide variable, so it must be put back at the end. Keep the code
    // between free of early returns, or later tests would go on recording.
    const WindowAttributeSetter original = setWindowAttribute;
    setWindowAttribute = recordAttribute;
    for (const Case& c : cases) {
        s.row(c.name);
        // Removes what the previous row stored; the row with a missing value depends on this.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme");
        if (c.stored == Stored::Dword) {
            setThemeDword(c.value);
        } else if (c.stored == Stored::Text) {
            // The text "0" would count as dark if the value's type were ignored. Its size includes
            // the closing zero, as REG_SZ data requires.
            const wchar_t text[] = L"0";
            RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_SZ, text, sizeof(text));
        }
        // The list must be emptied before open, because opening a window already applies the
        // theme.
        attributeCalls.clear();
        Win32Window window;
        CHECK(s, openSmall(window));
        CHECK_EQ(s, attributeCalls.size(), size_t(c.expectCall ? 1 : 0));
        // A failed check does not stop the test, so the count is tested again before the element
        // is read.
        if (c.expectCall && attributeCalls.size() == 1) {
            CHECK(s, attributeCalls[0].window == window.handle());
            CHECK_EQ(s, attributeCalls[0].attribute, DWORD(20));
            CHECK_EQ(s, attributeCalls[0].value, c.expectDark);
        }
    }

    s.row("the colourisation message applies the new choice");
    setThemeDword(1);
    attributeCalls.clear();
    {
        Win32Window window;
        CHECK(s, openSmall(window));
        setThemeDword(0);
        CHECK_EQ(s, SendMessageW(window.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0), 0);
        // The first call comes from opening with the light setting, the second from the message
        // after the setting became dark.
        CHECK_EQ(s, attributeCalls.size(), size_t(2));
        if (attributeCalls.size() == 2) {
            CHECK_EQ(s, attributeCalls[0].value, FALSE);
            CHECK_EQ(s, attributeCalls[1].value, TRUE);
        }
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme");
    setWindowAttribute = original;
}

std::vector<BOOL> sourceScript;
size_t sourceCalls = 0;
HWND loopTarget = nullptr;

// Has the shape of GetMessageW and plays back prepared answers: positive for a message, 0 for
// quit, -1 for an error.
BOOL WINAPI scriptedSource(LPMSG message, HWND, UINT, UINT) {
    // Past the end of the script the answer is 0, so a loop that misses its stop still ends and
    // the test reports a wrong count rather than hanging.
    const BOOL answer = sourceCalls < sourceScript.size() ? sourceScript[sourceCalls] : 0;
    ++sourceCalls;
    *message = MSG{};
    // The message is filled in for every answer, so a loop that dispatched after 0 or -1 would
    // show up in probeMessages.
    message->hwnd = loopTarget;
    message->message = kProbeMessage;
    return answer;
}

void testMessageLoop(Suite& s) {
    struct Case {
        const char* name;
        std::vector<BOOL> script;
        size_t calls;
        int dispatched;
    };
    // In the last row the first answer dispatches one message and the second is the error, which
    // gives 2 calls and 1 dispatch. A loop treating -1 as true would go on to the 0 and make 4
    // calls.
    const Case cases[] = {
        {"dispatches until the quit message", {1, 1, 0}, 3, 2},
        {"an error ends the loop", {-1, 1, 1, 0}, 1, 0},
        {"an error after messages ends the loop", {1, -1, 1, 0}, 2, 1},
    };
    for (const Case& c : cases) {
        s.row(c.name);
        ProbeWindow window;
        CHECK(s, openSmall(window));
        loopTarget = window.handle();
        sourceScript = c.script;
        sourceCalls = 0;
        runMessageLoop(scriptedSource);
        CHECK_EQ(s, sourceCalls, c.calls);
        CHECK_EQ(s, window.probeMessages, c.dispatched);
    }
}

// With 0 as the number, GetTempFileNameW picks an unused name and also creates the empty file, so
// the caller has to delete it.
std::wstring tempFile(const wchar_t* prefix) {
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, prefix, 0, path);
    return path;
}

std::string readFile(const std::wstring& path) {
    std::string content;
    // Sharing for writing lets the file be read even if another process still has it open. A file
    // that cannot be opened gives the same empty text as an empty file.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return content;
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        content.append(buffer, got);
    }
    CloseHandle(file);
    return content;
}

// Run in a child process that has no console. Under wine the C runtime cannot re-open a stream that never
// had a descriptor, so the streams themselves are not checked here: a console must exist afterwards and
// the embedding must have been told to re-bind its own streams (the trace shows that).
int openConsoleAndReport() {
    // The exit codes tell the parent what happened: 2 if a console was there from the start, 3 if
    // none is usable afterwards, 0 for success.
    if (GetConsoleWindow() != nullptr) {
        return 2;
    }
    openDebugConsole();
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console handle, so standard output pointing to a file or
    // to nothing does not pass.
    const bool console = GetConsoleWindow() != nullptr && GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
    return console ? 0 : 3;
}

void testDebugConsole(Suite& s) {
    const std::wstring trace = tempFile(L"ulv");
    // The child copies the environment when it starts, so the variable has to be set before
    // CreateProcessW. It is removed right afterwards to keep this process out of the trace.
    SetEnvironmentVariableW(L"ULVO_STANDIN_TRACE", trace.c_str());
    // The quotes keep a folder with spaces in one piece. CreateProcessW may write into the command
    // line, so it gets the string's own buffer and not a constant.
    std::wstring commandLine = L"\"" + programFolder() + L"\\runner_windows_tests.exe\" --open-console";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // DETACHED_PROCESS starts the child without a console; otherwise it would inherit this one and
    // answer 2.
    const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                                        nullptr, nullptr, &startup, &process) != 0;
    SetEnvironmentVariableW(L"ULVO_STANDIN_TRACE", nullptr);
    CHECK(s, started);
    if (!started) {
        return;
    }
    // The wait is limited to 30 seconds, so a stuck child becomes a failed check and not a hanging
    // test run.
    const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(process.hProcess, 9);
    }
    // Starting from 1 keeps a failed query from looking like success.
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CHECK(s, ended);
    CHECK_EQ(s, code, DWORD(0));
    CHECK(s, readFile(trace).find("\"rebind_output_streams\"") != std::string::npos);
    DeleteFileW(trace.c_str());
}

void testCurrentDirectoryDllSearchControl(Suite& s) {
    // The runner scenarios start Ulvo.exe in a folder that holds this DLL and expect it not to load; this
    // shows that a process which does not restrict its DLL search would load it.
    HMODULE probe = LoadLibraryW(L"ulvo_dll_probe.dll");
    CHECK(s, probe != nullptr);
    if (probe) {
        FreeLibrary(probe);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Resources of Ulvo.exe

#pragma pack(push, 2)
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
// An entry takes 14 bytes in the resource. Without the packing, the DWORD would make the compiler
// round the size up to 16, and every entry after the first would be read from the wrong place.
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

std::wstring programPath() {
    return programFolder() + L"\\Ulvo.exe";
}

// Points into the loaded module and owns nothing, so it must not be used after FreeLibrary. A null
// pointer means the resource was not found.
struct Resource {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

Resource findResource(HMODULE module, LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) {
        return {};
    }
    return {static_cast<const BYTE*>(LockResource(LoadResource(module, found))), SizeofResource(module, found)};
}

void testIconGroup(Suite& s) {
    // Loading as a data file maps the program for its resources only; none of its code runs.
    HMODULE exe = LoadLibraryExW(programPath().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!CHECK(s, exe != nullptr)) {
        return;
    }
    const Resource group = findResource(exe, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    if (!CHECK(s, group.data != nullptr && group.size >= sizeof(IconGroupHeader))) {
        FreeLibrary(exe);
        return;
    }
    const auto* header = reinterpret_cast<const IconGroupHeader*>(group.data);
    CHECK_EQ(s, header->count, WORD(7));
    const auto* entries = reinterpret_cast<const IconGroupEntry*>(header + 1);
    const int sides[] = {16, 24, 32, 48, 64, 128, 256};
    // The count was already checked, but a failed check does not stop the test. The second bound
    // keeps a shorter group from being read past its end.
    for (int i = 0; i < 7 && i < header->count; ++i) {
        const int side = sides[i];
        s.row(std::to_string(side) + " pixels");
        const IconGroupEntry& entry = entries[i];
        // One byte cannot hold 256, so the icon format stores that side as 0.
        CHECK_EQ(s, int(entry.width == 0 ? 256 : entry.width), side);
        CHECK_EQ(s, int(entry.height == 0 ? 256 : entry.height), side);
        CHECK_EQ(s, entry.bitCount, WORD(32));
        const Resource image = findResource(exe, MAKEINTRESOURCEW(entry.id), RT_ICON);
        // More than 40 bytes are needed so that either header below can be read in full: a
        // BITMAPINFOHEADER is 40 bytes, and the PNG fields used end before byte 26.
        if (!CHECK(s, image.data != nullptr && image.size > 40)) {
            continue;
        }
        static const BYTE pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // An icon image may be stored as PNG or as a bitmap. In a PNG, 8 signature bytes, a 4-byte
        // length and the 4-byte name IHDR come first, so the width starts at byte 16.
        if (std::memcmp(image.data, pngSignature, sizeof(pngSignature)) == 0) {
            // IHDR: width, height (big-endian), bit depth 8, colour type 6 (RGBA) = 32 bits a pixel.
            const BYTE* ihdr = image.data + 16;
            // The bytes 00 00 01 00 give 256.
            const int width = (ihdr[0] << 24) | (ihdr[1] << 16) | (ihdr[2] << 8) | ihdr[3];
            CHECK_EQ(s, width, side);
            CHECK_EQ(s, int(ihdr[8]), 8);
            CHECK_EQ(s, int(ihdr[9]), 6);
        } else {
            BITMAPINFOHEADER bitmap;
            std::memcpy(&bitmap, image.data, sizeof(bitmap));
            CHECK_EQ(s, int(bitmap.biWidth), side);
            // An icon's bitmap header counts the colour image and the mask below it, so a 16-pixel
            // icon states a height of 32.
            CHECK_EQ(s, int(bitmap.biHeight), side * 2);
            CHECK_EQ(s, int(bitmap.biBitCount), 32);
        }
        // The fields can be right while the pixel data is not, so Windows is also asked to build a
        // real icon from the image.
        HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(image.data), image.size, TRUE, 0x00030000, side,
                                              side, LR_DEFAULTCOLOR);
        CHECK(s, icon != nullptr);
        if (icon) {
            DestroyIcon(icon);
        }
    }
    FreeLibrary(exe);
}

void testManifest(Suite& s) {
    HMODULE exe = LoadLibraryExW(programPath().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!CHECK(s, exe != nullptr)) {
        return;
    }
    const Resource manifest = findResource(exe, MAKEINTRESOURCEW(1), RT_MANIFEST);
    CHECK(s, manifest.data != nullptr);
    // Resource data has no closing zero, so the length must come from the resource size.
    const std::string text = manifest.data ? std::string(reinterpret_cast<const char*>(manifest.data), manifest.size)
                                           : std::string();
    const char* required[] = {
        "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
        ">PerMonitorV2</dpiAwareness>",
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
    };
    for (const char* part : required) {
        // Calls check directly and not through the macro, so that a failure prints the missing
        // text itself instead of a variable name.
        s.check(text.find(part) != std::string::npos, part, __FILE__, __LINE__, "missing from the manifest");
    }
    const size_t first = text.find("<supportedOS");
    // Exactly one supportedOS entry is allowed: the first must be found and a search from just
    // after it must find nothing.
    CHECK(s, first != std::string::npos && text.find("<supportedOS", first + 1) == std::string::npos);
    FreeLibrary(exe);
}

void testVersionBlock(Suite& s) {
    const std::wstring path = programPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (!CHECK(s, size > 0)) {
        return;
    }
    // The pointers returned by VerQueryValueW lead into this block, so it has to live as long as
    // they are used.
    std::vector<BYTE> block(size);
    CHECK(s, GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (CHECK(s, VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed)) {
        CHECK_EQ(s, fixed->dwFileVersionMS, DWORD(0x00010000));
        CHECK_EQ(s, fixed->dwFileVersionLS, DWORD(0x00040005));
        CHECK_EQ(s, fixed->dwProductVersionMS, DWORD(0x00010000));
        CHECK_EQ(s, fixed->dwProductVersionLS, DWORD(0x00040005));
        CHECK_EQ(s, fixed->dwFileType, DWORD(VFT_APP));
    }
    struct Value {
        const wchar_t* name;
        const wchar_t* expected;
    };
    const Value values[] = {
        {L"FileVersion", L"1.0.4+5"},   {L"ProductVersion", L"1.0.4+5"}, {L"ProductName", L"Ulvo"},
        {L"FileDescription", L"Ulvo"},  {L"InternalName", L"Ulvo"},      {L"CompanyName", L"jor.kestravon"},
        {L"OriginalFilename", L"Ulvo.exe"},
    };
    for (const Value& value : values) {
        // The strings are looked up in one fixed table, so a value stored only under another
        // language or code page counts as missing.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + value.name;
        wchar_t* text = nullptr;
        UINT chars = 0;
        const bool found = VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &chars);
        // The value's name is passed as the expression, so a failure says which entry differs. The
        // temporary string behind c_str() lives until the call has finished.
        s.check(found && text && std::wstring(text) == value.expected, narrow(value.name).c_str(), __FILE__,
                __LINE__, found && text ? "is \"" + narrow(text) + "\"" : "missing");
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // This must come before the suite. Otherwise the child started by testDebugConsole would run
    // all tests and start a child of its own.
    if (argc > 1 && std::wstring(argv[1]) == L"--open-console") {
        return openConsoleAndReport();
    }
    Suite suite;
    suite.run("toUtf8", testToUtf8);
    suite.run("argumentsFrom", testArgumentsFrom);
    suite.run("creation scales to the monitor DPI", testCreationScalesToMonitorDpi);
    suite.run("window class lifecycle", testClassLifecycle);
    suite.run("opening again replaces the window", testOpenAgainReplacesWindow);
    suite.run("hooks", testHooks);
    suite.run("destroy posts quit only when asked", testDestroyPostsQuitOnlyWhenAsked);
    suite.run("user data is cleared on WM_NCDESTROY", testUserDataClearedOnNcDestroy);
    suite.run("content", testContent);
    suite.run("title bar theme", testTitleBarTheme);
    suite.run("message loop", testMessageLoop);
    suite.run("debug console", testDebugConsole);
    suite.run("current directory DLL search (control)", testCurrentDirectoryDllSearchControl);
    suite.run("icon group 101", testIconGroup);
    suite.run("manifest", testManifest);
    suite.run("version block", testVersionBlock);
    // The exit code is 0 only when nothing failed and at least one result passed.
    return suite.finish();
}

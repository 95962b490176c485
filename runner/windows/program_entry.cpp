/*
 * Supplies the steps around the window: a console for output, the command line as UTF-8, the
 * program's folder and the message loop. The text functions form a chain in which programArguments
 * passes the process's command line to argumentsFrom, which converts the pieces through toUtf8.
 * Failures in that chain and in programFolder come back as empty results rather than errors.
 */
#include "program_entry.h"

#include "ulvo_embedding.h"

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <io.h>
#include <iostream>

void openDebugConsole() {
    if (!AllocConsole()) {
        return;
    }
    if (!std::freopen("CONOUT$", "w", stdout)) {
        _dup2(_fileno(stdout), 1);
    }
    if (!std::freopen("CONOUT$", "w", stderr)) {
        _dup2(_fileno(stdout), 2);
    }
    std::ios::sync_with_stdio(true);
    ulvo_rebind_output_streams();
}

std::vector<std::string> programArguments() {
    return argumentsFrom(GetCommandLineW());
}

std::vector<std::string> argumentsFrom(const wchar_t* commandLine) {
    int count = 0;
    wchar_t** split = CommandLineToArgvW(commandLine, &count);
    if (!split) {
        return {};
    }
    std::vector<std::string> arguments;
    // Index 0 is the program name.
    for (int i = 1; i < count; ++i) {
        arguments.push_back(toUtf8(split[i]));
    }
    // The system returns the pointer array and its texts as one block, so a single call frees
    // both.
    LocalFree(split);
    return arguments;
}

std::string toUtf8(const wchar_t* text) {
    if (!text) {
        return {};
    }
    // Length -1 makes the count include the terminator, hence the minus 1: "aé" reports 4 and
    // needs 3. An empty text gives 0 and a failed conversion -1, and both return early.
    const int needed =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr) - 1;
    if (needed <= 0) {
        return {};
    }
    std::string converted(static_cast<size_t>(needed), '\0');
    // An explicit length keeps the terminator out of the output, which has room for exactly
    // `needed` bytes.
    const int length = static_cast<int>(std::wcslen(text));
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, converted.data(), needed, nullptr,
                            nullptr) == 0) {
        return {};
    }
    return converted;
}

std::wstring programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        // A truncated path reports the full buffer size, so only a smaller length proves the path
        // complete. Otherwise the buffer doubles, from 260 to 520 to 1040, and the call is
        // repeated.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

void runMessageLoop(MessageSource next) {
    MSG message;
    // GetMessageW returns -1 on error, so a test for nonzero would keep dispatching after a
    // failure.
    while (next(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

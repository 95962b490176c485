// What the program does around its window at start-up: console, arguments, folders and the message loop.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Gives the process a new console and points the standard output and error streams at it.
void openDebugConsole();

// The process's arguments without the program name, as UTF-8 texts in command-line order.
std::vector<std::string> programArguments();

// The arguments of `commandLine` split by the system's rules, without the first (the program name).
// Empty when the line cannot be split; an element that is not valid UTF-16 becomes the empty text.
std::vector<std::string> argumentsFrom(const wchar_t* commandLine);

// `text` as UTF-8; the empty text for a null text or one that is not valid UTF-16.
std::string toUtf8(const wchar_t* text);

// The folder that holds the program file, without a trailing separator.
std::wstring programFolder();

// Where the message loop takes its messages from (GetMessageW, or a stand-in in tests).
using MessageSource = BOOL(WINAPI*)(LPMSG message, HWND window, UINT first, UINT last);

// Dispatches messages until the source reports the quit message (0) or an error (-1).
void runMessageLoop(MessageSource next = GetMessageW);

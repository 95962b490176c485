// Ulvo's Windows entry: console, COM, the engine project, the window and the message loop.
#include "engine_window.h"
#include "program_entry.h"

#include <objbase.h>

#include <memory>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Never look for DLLs in the current directory.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);

    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
        openDebugConsole();
    }

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    // The data folder beside the program file, wherever the program was started from.
    EngineProject project = projectInFolder(programFolder() + L"\\data");
    project.entrypointArguments = programArguments();

    auto window = std::make_unique<EngineWindow>(project);
    if (!window->open(L"Ulvo", Point{10, 10}, Size{1280, 820})) {
        window.reset();
        return 1;
    }
    window->setQuitWhenClosed(true);

    runMessageLoop();

    CoUninitialize();
    window.reset();
    return 0;
}

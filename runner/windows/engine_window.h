// The top-level window that hosts the engine's view as its content.
#pragma once

#include "ulvo_embedding.h"
#include "win32_window.h"

#include <memory>
#include <string>
#include <vector>

// What the engine runs, as the runner hands it to the embedding.
struct EngineProject {
    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring applicationPath;
    std::string entrypoint;  // empty: the application's default entry point
    std::vector<std::string> entrypointArguments;
    int32_t rendererOption = 0;
    int32_t threadingOption = 0;
};

// The project whose three files live in `dataFolder`: the asset bundle "assets", the locale data
// "icudtl.dat" and the application library "app.so".
EngineProject projectInFolder(const std::wstring& dataFolder);

struct ViewControllerDeleter {
    void operator()(UlvoViewController* controller) const { ulvo_view_controller_destroy(controller); }
};

class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const EngineProject& project);
    ~EngineWindow() override;

protected:
    LRESULT onMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool afterOpen() override;
    void beforeTearDown() override;

private:
    EngineProject project;
    std::unique_ptr<UlvoViewController, ViewControllerDeleter> viewController;
};

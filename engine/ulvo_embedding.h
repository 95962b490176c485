/*
 * The desktop embedding of the Ulvo engine: the C interface a native runner uses to start the engine inside
 * one of its windows, and the registration functions of the six native plug-ins.
 *
 * The interface is plain C so that any runner and any engine build can meet on it: the Windows runner calls
 * it through import libraries, and other platforms implement the same functions. Handles are opaque. Texts
 * are UTF-8 unless a declaration says otherwise; paths use `UlvoPathChar` (UTF-16 on Windows, UTF-8
 * elsewhere). Every function must be called on the thread that runs the runner's message loop.
 *
 * Stability: functions are only ever added. `UlvoProject` starts with its own size, so fields can be
 * appended without breaking callers built against an older header.
 */
#ifndef ULVO_EMBEDDING_H
#define ULVO_EMBEDDING_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  define ULVO_EXPORT_SYMBOL __declspec(dllexport)
#  define ULVO_IMPORT_SYMBOL __declspec(dllimport)
#else
#  define ULVO_EXPORT_SYMBOL __attribute__((visibility("default")))
#  define ULVO_IMPORT_SYMBOL
#endif

/* The engine library defines ULVO_EMBEDDING_BUILD, each plug-in library ULVO_PLUGIN_BUILD. */
#if defined(ULVO_EMBEDDING_BUILD)
#  define ULVO_EMBEDDING_API ULVO_EXPORT_SYMBOL
#else
#  define ULVO_EMBEDDING_API ULVO_IMPORT_SYMBOL
#endif
#if defined(ULVO_PLUGIN_BUILD)
#  define ULVO_PLUGIN_API ULVO_EXPORT_SYMBOL
#else
#  define ULVO_PLUGIN_API ULVO_IMPORT_SYMBOL
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
typedef wchar_t UlvoPathChar;
#else
typedef char UlvoPathChar;
#endif

/* A window of the platform's window system (an HWND on Windows). */
typedef uintptr_t UlvoNativeWindow;
/* A monitor of the platform's window system (an HMONITOR on Windows). */
typedef uintptr_t UlvoNativeMonitor;

typedef struct UlvoViewController UlvoViewController;
typedef struct UlvoEngine UlvoEngine;
typedef struct UlvoView UlvoView;
typedef struct UlvoPluginRegistrar UlvoPluginRegistrar;

typedef void (*UlvoCallback)(void* userData);

/* What the engine runs: where the application and its files are, and how to enter it. */
typedef struct UlvoProject {
    size_t structSize;                     /* sizeof(UlvoProject) as the caller knows it */
    const UlvoPathChar* assetsPath;        /* the application's asset bundle folder */
    const UlvoPathChar* icuDataPath;       /* the ICU data file */
    const UlvoPathChar* applicationPath;   /* the application library */
    const char* entrypoint;                /* NULL or empty: the application's default entry point */
    int entrypointArgc;                    /* number of entries in entrypointArgv */
    const char* const* entrypointArgv;     /* arguments handed to the entry point, in order */
    int32_t rendererOption;                /* 0: the engine's default */
    int32_t threadingOption;               /* 0: the engine's default */
} UlvoProject;

/*
 * Starts an engine for `project` and creates a view controller whose view is `width` x `height` physical
 * pixels. The project is copied; it need not outlive the call. Returns NULL when nothing could be created;
 * a returned controller may still lack an engine or a view when the engine did not start, in which case the
 * embedding has written its reason to the error stream.
 */
ULVO_EMBEDDING_API UlvoViewController* ulvo_view_controller_create(int32_t width, int32_t height,
                                                                   const UlvoProject* project);

/* Destroys the controller, its view and its engine (which shuts the engine down). NULL is ignored. */
ULVO_EMBEDDING_API void ulvo_view_controller_destroy(UlvoViewController* controller);

/* The controller's engine, or NULL when it has none. The controller owns it. */
ULVO_EMBEDDING_API UlvoEngine* ulvo_view_controller_engine(UlvoViewController* controller);

/* The controller's view, or NULL when it has none. The controller owns it. */
ULVO_EMBEDDING_API UlvoView* ulvo_view_controller_view(UlvoViewController* controller);

/* The platform window that shows the view; the runner makes it a child of its own window. */
ULVO_EMBEDDING_API UlvoNativeWindow ulvo_view_native_window(UlvoView* view);

/* Asks the view to draw a frame now. */
ULVO_EMBEDDING_API void ulvo_view_controller_redraw(UlvoViewController* controller);

/*
 * Offers a message of the runner's top-level window to the engine before the runner handles it. Returns
 * nonzero when the engine handled it; then `*result` holds the value to return for the message.
 */
ULVO_EMBEDDING_API int ulvo_view_controller_handle_message(UlvoViewController* controller,
                                                           UlvoNativeWindow window, uint32_t message,
                                                           uintptr_t wparam, intptr_t lparam,
                                                           intptr_t* result);

/* The registrar the plug-in named `pluginName` registers itself with; owned by the engine. */
ULVO_EMBEDDING_API UlvoPluginRegistrar* ulvo_engine_plugin_registrar(UlvoEngine* engine,
                                                                     const char* pluginName);

/* Calls `callback(userData)` once, on the runner's thread, after the engine has drawn its next frame;
   for a view not shown yet, as soon as that frame is ready to draw (the window shown then draws it). */
ULVO_EMBEDDING_API void ulvo_engine_after_next_frame(UlvoEngine* engine, UlvoCallback callback,
                                                     void* userData);

/* Makes the engine reload the fonts installed on the system. */
ULVO_EMBEDDING_API void ulvo_engine_reload_system_fonts(UlvoEngine* engine);

/* The DPI of a monitor (96 is a scale of 1). */
ULVO_EMBEDDING_API uint32_t ulvo_monitor_dpi(UlvoNativeMonitor monitor);

/* Re-binds the engine's own output streams after the runner has given the process a new console. */
ULVO_EMBEDDING_API void ulvo_rebind_output_streams(void);

/* Additions used by the Linux engine, its runner and its plug-ins (the Windows runner needs none). */

/* Creates the QApplication from the runner's argc/argv (Qt removes its own options from them). Returns
 * 0 when no display could be opened. Call once, before ulvo_view_controller_create. */
ULVO_EMBEDDING_API int ulvo_application_start(int* argc, char** argv);

/* Runs the event loop until the application quits; returns its exit code. */
ULVO_EMBEDDING_API int ulvo_application_run(void);

/* Destroys the QApplication; call after the last view controller is destroyed. */
ULVO_EMBEDDING_API void ulvo_application_end(void);

/* Registers the plug-in's service object under the registrar's name; `destroy(service)` is called when
 * the engine shuts down (after the view is gone). A second registration replaces the first. */
ULVO_EMBEDDING_API void ulvo_plugin_registrar_set_service(UlvoPluginRegistrar* registrar, void* service,
                                                          UlvoCallback destroy);

/* The entry-point arguments of the engine's project; `*argv` receives the list. Returns the count. */
ULVO_EMBEDDING_API int ulvo_plugin_registrar_arguments(UlvoPluginRegistrar* registrar,
                                                       const char* const** argv);

/* Tells the engine that another running instance has taken over this launch: the application is not
 * entered and ulvo_engine_handed_off answers nonzero, so the runner ends with 0 without a window. */
ULVO_EMBEDDING_API void ulvo_plugin_registrar_hand_off(UlvoPluginRegistrar* registrar);
ULVO_EMBEDDING_API int ulvo_engine_handed_off(UlvoEngine* engine);

/* Registrar names of the six native plug-ins, in the order the runner registers them. */
#define ULVO_PLUGIN_APP_LINKS "ulvo.app_links"
#define ULVO_PLUGIN_FILE_SELECTOR "ulvo.file_selector"
#define ULVO_PLUGIN_SECURE_STORAGE "ulvo.secure_storage"
#define ULVO_PLUGIN_GEOLOCATION "ulvo.geolocation"
#define ULVO_PLUGIN_SHARE "ulvo.share"
#define ULVO_PLUGIN_URL_LAUNCHER "ulvo.url_launcher"

/* Registration functions, one per plug-in library: each takes the registrar fetched under its name. */
ULVO_PLUGIN_API void ulvo_app_links_register(UlvoPluginRegistrar* registrar);      /* incoming links */
ULVO_PLUGIN_API void ulvo_file_selector_register(UlvoPluginRegistrar* registrar);  /* file selection */
ULVO_PLUGIN_API void ulvo_secure_storage_register(UlvoPluginRegistrar* registrar); /* secure key storage */
ULVO_PLUGIN_API void ulvo_geolocation_register(UlvoPluginRegistrar* registrar);    /* geolocation */
ULVO_PLUGIN_API void ulvo_share_register(UlvoPluginRegistrar* registrar);          /* sharing */
ULVO_PLUGIN_API void ulvo_url_launcher_register(UlvoPluginRegistrar* registrar);   /* URL launching */

#ifdef __cplusplus
}
#endif

#endif

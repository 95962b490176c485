/*
 * The entry of the application library (data/app.so) as the Linux engine calls it.
 *
 * The library exports one `extern "C"` function of type `UlvoAppEntry`, named ULVO_APP_DEFAULT_ENTRY
 * unless the project names another. The engine calls it once, on the Qt thread, with a running
 * QApplication, after the runner has registered the plug-ins and before the window is shown. The
 * entry fills `view` with the application's root widget (it may do so later, from the event loop);
 * the window is shown after the view's first frame with content.
 *
 * Stability: `UlvoAppHost` starts with its own size; fields are only ever appended.
 */
#ifndef ULVO_APP_ENTRY_H
#define ULVO_APP_ENTRY_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ULVO_APP_DEFAULT_ENTRY "ulvo_app_main"

/* The service registered under `name`, or NULL when there is none. `context` is the host's. */
typedef void* (*UlvoServiceLookup)(void* context, const char* name);

typedef struct UlvoAppHost {
    size_t structSize;              /* sizeof(UlvoAppHost) as the engine knows it */
    void* view;                     /* QWidget*: the view to fill; owned by the engine */
    int argc;                       /* number of entries in argv */
    const char* const* argv;        /* the program's arguments without its name, UTF-8, as given
                                       (Qt's own options such as "-platform" included) */
    void* serviceContext;           /* passed back to lookupService */
    UlvoServiceLookup lookupService;
} UlvoAppHost;

/* Returns 0 when the application started; anything else makes the program end with exit code 1. */
typedef int (*UlvoAppEntry)(const UlvoAppHost* host);

/*
 * Services, by name, and the C++ type of the pointer the lookup returns (src/ui/platform/platform.h,
 * src/core/secure_store.h). The engine owns them; they live until the view is destroyed.
 */
#define ULVO_SERVICE_APP_LINKS "ulvo.app_links"             /* LinkSource* */
#define ULVO_SERVICE_FILE_SELECTOR "ulvo.file_selector"     /* PhotoPicker* */
#define ULVO_SERVICE_SECURE_STORAGE "ulvo.secure_storage"   /* SecureStore* */
#define ULVO_SERVICE_GEOLOCATION "ulvo.geolocation"         /* Geolocator* */
#define ULVO_SERVICE_SHARE "ulvo.share"                     /* Share* */
#define ULVO_SERVICE_URL_LAUNCHER "ulvo.url_launcher"       /* UrlLauncher* */
#define ULVO_SERVICE_APPEARANCE "ulvo.appearance"           /* Appearance* (the engine's own) */

#ifdef __cplusplus
}
#endif

#endif

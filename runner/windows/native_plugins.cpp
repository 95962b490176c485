/*
 * Pairs registrar names with register functions in one table and walks it, passing the registrar
 * the engine returns for a name straight to the function beside it.
 */
#include "native_plugins.h"

const std::array<NativePlugin, 6>& nativePlugins() {
    // The size is also part of the type in the header; with fewer than six entries the rest would
    // hold null function pointers, which the loop would call.
    static const std::array<NativePlugin, 6> plugins{{
        {ULVO_PLUGIN_APP_LINKS, ulvo_app_links_register},
        {ULVO_PLUGIN_FILE_SELECTOR, ulvo_file_selector_register},
        {ULVO_PLUGIN_SECURE_STORAGE, ulvo_secure_storage_register},
        {ULVO_PLUGIN_GEOLOCATION, ulvo_geolocation_register},
        {ULVO_PLUGIN_SHARE, ulvo_share_register},
        {ULVO_PLUGIN_URL_LAUNCHER, ulvo_url_launcher_register},
    }};
    return plugins;
}

void registerNativePlugins(UlvoEngine* engine) {
    for (const NativePlugin& plugin : nativePlugins()) {
        plugin.registerWith(ulvo_engine_plugin_registrar(engine, plugin.registrarName));
    }
}

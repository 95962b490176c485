// The six native plug-ins the engine hosts, registered in a fixed order.
#pragma once

#include "ulvo_embedding.h"

#include <array>

struct NativePlugin {
    const char* registrarName;
    void (*registerWith)(UlvoPluginRegistrar* registrar);
};

// Incoming links, file selection, secure key storage, geolocation, sharing, URL launching.
const std::array<NativePlugin, 6>& nativePlugins();

// Hands each plug-in the registrar the engine keeps under the plug-in's name, in `nativePlugins` order.
void registerNativePlugins(UlvoEngine* engine);

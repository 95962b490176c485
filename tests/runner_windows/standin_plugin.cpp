// A stand-in native plug-in: records its registration in the stand-in engine's trace. Built once per
// plug-in, with ULVO_STANDIN_PLUGIN set to the plug-in's short name (app_links, share, ...).
#include "standin.h"
#include "trace_line.h"

#define ULVO_STANDIN_NAME_TEXT(name) #name
#define ULVO_STANDIN_NAME(name) ULVO_STANDIN_NAME_TEXT(name)
#define ULVO_STANDIN_FUNCTION_OF(name) ulvo_##name##_register
#define ULVO_STANDIN_FUNCTION(name) ULVO_STANDIN_FUNCTION_OF(name)

extern "C" void ULVO_STANDIN_FUNCTION(ULVO_STANDIN_PLUGIN)(UlvoPluginRegistrar* registrar) {
    const std::string line = TraceLine("plugin_register")
                                 .text("plugin", ULVO_STANDIN_NAME(ULVO_STANDIN_PLUGIN))
                                 .text("registrar", ulvo_standin_registrar_name(registrar))
                                 .str();
    ulvo_standin_trace(line.c_str());
}

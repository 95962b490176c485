// Extra exports of the stand-in embedding that only the stand-in plug-ins use.
#pragma once

#include "ulvo_embedding.h"

#ifdef __cplusplus
extern "C" {
#endif

// Appends one line (a JSON object) to the trace file named by ULVO_STANDIN_TRACE.
ULVO_EMBEDDING_API void ulvo_standin_trace(const char* line);

// The plug-in name a registrar was fetched under.
ULVO_EMBEDDING_API const char* ulvo_standin_registrar_name(const UlvoPluginRegistrar* registrar);

#ifdef __cplusplus
}
#endif

#pragma once

#include "host/engine_host_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// The library's only export: the engine host calls it once per engine with the plug-in's registrar.
__attribute__((visibility("default"))) void TessalyCoreWindowsRegisterWithRegistrar(TessalyPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

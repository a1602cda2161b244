// The shared library's entry point. It lives in main.cpp so that the static library of the
// plug-in's code (which the tests link) does not carry the export.
#include "plugin/plugin_export.h"
#include "plugin/tessaly_core_windows.h"

extern "C" void TessalyCoreWindowsRegisterWithRegistrar(TessalyPluginRegistrarRef registrar)
{
    tessaly::plugin::RegisterPlugin(registrar);
}

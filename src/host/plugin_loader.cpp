/*
 * Loads a shared library, looks up one exported function by name and hands that function to the
 * host, turning a failed load or a failed lookup into an exception that carries the library's own
 * error text.
 */
#include "host/plugin_loader.h"

#include <QLibrary>

#include "host/engine_host.h"

namespace tessaly {

QString PluginLoader::pluginPath()
{
    const QString configured = qEnvironmentVariable("TESSALY_PLUGIN_PATH");
    return configured.isEmpty() ? QStringLiteral(TESSALY_PLUGIN_BUILD_PATH) : configured;
}

void PluginLoader::load(EngineHost& host, const QString& path, const char* exportName)
{
    QLibrary library(path);
    // The plug-in keeps process-wide values for the whole run; it is never unloaded.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load())
        throw PluginLoadException("Cannot load the plug-in library: " + library.errorString().toStdString());
    // The lookup gives an untyped function pointer, so the export must have exactly this signature
    // for the cast to hold.
    const auto registerFunction = reinterpret_cast<TessalyPluginRegisterFunction>(library.resolve(exportName));
    if (!registerFunction)
        throw PluginLoadException("The plug-in library has no " + std::string(exportName) + ": " +
                                  library.errorString().toStdString());
    host.registerPlugin(registerFunction);
}

}  // namespace tessaly

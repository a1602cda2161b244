#pragma once

#include <stdexcept>

#include <QString>

namespace tessaly {

class EngineHost;

class PluginLoadException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens the native plug-in library at run time and registers it with the engine host.
class PluginLoader {
public:
    // TESSALY_PLUGIN_PATH when set and not empty, else where the build put the library.
    static QString pluginPath();

    // Loads the library (it then stays loaded for the rest of the process), resolves its export
    // and calls it with a registrar of the host. Raises PluginLoadException on failure.
    static void load(EngineHost& host, const QString& path = pluginPath(),
                     const char* exportName = "TessalyCoreWindowsRegisterWithRegistrar");
};

}  // namespace tessaly

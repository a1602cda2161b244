#pragma once

#include <memory>

#include <QString>

namespace tessaly {

class EngineHost;
class HostPlatformChannel;

// The app's native side for one run: the engine host with the host executable's channel, the
// loaded plug-in, and the facades registered on them (TessalyCoreWindows, TessalyPlatformChannel
// with its session-lock listener, the string-key cipher of SafariCompatibleCryptography).
// Create it on the GUI thread after the QApplication and keep it until the event loop has ended;
// destroying it puts the facades back to their unregistered state.
class NativeServices {
public:
    // Raises PluginLoadException when the plug-in cannot be loaded (nothing stays registered).
    explicit NativeServices(const QString& pluginPath);
    ~NativeServices();
    NativeServices(const NativeServices&) = delete;
    NativeServices& operator=(const NativeServices&) = delete;

    // Start-up of the app: the plug-in of PluginLoader::pluginPath(). A plug-in that cannot be
    // loaded is logged; the app then runs with the facades unregistered (nothing returned).
    static std::unique_ptr<NativeServices> start();

    EngineHost& host() { return *m_host; }

private:
    std::unique_ptr<EngineHost> m_host;
    std::unique_ptr<HostPlatformChannel> m_hostChannel;
};

}  // namespace tessaly

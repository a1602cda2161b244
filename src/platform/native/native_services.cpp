/*
 * Brings up the native side in order and takes it down again. The host and its channel come first,
 * then the plug-in, then the facades that reach the host; destruction detaches the facades before
 * the host goes.
 */
#include "platform/native/native_services.h"

#include <QDebug>

#include "host/engine_host.h"
#include "host/host_platform_channel.h"
#include "host/plugin_loader.h"
#include "platform/crypto/safari_compatible_cryptography.h"
#include "platform/native/platform_string_key_cipher.h"
#include "platform/native/tessaly_core_platform.h"
#include "platform/native/tessaly_core_windows.h"
#include "platform/native/tessaly_platform_channel.h"

namespace tessaly {

NativeServices::NativeServices(const QString& pluginPath)
    : m_host(std::make_unique<EngineHost>()), m_hostChannel(std::make_unique<HostPlatformChannel>(*m_host))
{
    // Loading comes before any registration: if it throws, the destructor does not run, so nothing
    // registered earlier would be undone.
    PluginLoader::load(*m_host, pluginPath);
    TessalyCoreWindows::registerWith(*m_host);
    TessalyPlatformChannel::setMessenger(m_host.get());
    TessalyPlatformChannel::addPlatformSessionLockListener();
    SafariCompatibleCryptography::setStringKeyCipher(std::make_shared<PlatformStringKeyCipher>());
}

NativeServices::~NativeServices()
{
    SafariCompatibleCryptography::setStringKeyCipher(nullptr);
    // The messenger was given as a raw pointer to the host, so it must be cleared before m_host is
    // reset.
    TessalyPlatformChannel::setMessenger(nullptr);
    TessalyCorePlatform::setInstance(std::make_shared<MethodChannelTessalyCore>());
    // The channel was built on a reference to the host and therefore goes first.
    m_hostChannel.reset();
    m_host.reset();
}

std::unique_ptr<NativeServices> NativeServices::start()
{
    try {
        // Only PluginLoadException becomes nullptr; other exceptions reach the caller, who must
        // also handle the null result.
        return std::make_unique<NativeServices>(PluginLoader::pluginPath());
    } catch (const PluginLoadException& e) {
        qCritical() << "The native plug-in could not be loaded:" << e.what();
        return nullptr;
    }
}

}  // namespace tessaly

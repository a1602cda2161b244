/*
 * Loads the plug-in into a host and later puts a new MethodChannelTessalyCore in place.
 */
#include "support/local_personal_server.h"

#include <memory>

#include "host/plugin_loader.h"
#include "platform/native/tessaly_core_windows.h"
#include "support/source_dir.h"

namespace tessaly::testing {

PluginNativePath::PluginNativePath()
{
    PluginLoader::load(m_host);
    TessalyCoreWindows::registerWith(m_host);
}

PluginNativePath::~PluginNativePath()
{
    // Runs before m_host is destroyed, as members go after this body.
    TessalyCorePlatform::setInstance(std::make_shared<MethodChannelTessalyCore>());
}

}  // namespace tessaly::testing

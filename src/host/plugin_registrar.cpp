/*
 * Keeps one wrapper object per registrar handle, made at the first request and erased by a
 * destruction callback that the same request installs.
 */
#include "host/plugin_registrar.h"

namespace tessaly {

PluginRegistrarManager& PluginRegistrarManager::instance()
{
    static PluginRegistrarManager manager;
    return manager;
}

PluginRegistrar* PluginRegistrarManager::getRegistrar(TessalyPluginRegistrarRef registrar)
{
    // Indexing inserts an empty pointer for a new handle, so a null slot means first use.
    auto& slot = m_registrars[registrar];
    if (!slot) {
        slot = std::make_unique<PluginRegistrar>(registrar);
        registrar->api->registrar_set_destruction_handler(registrar, &PluginRegistrarManager::onRegistrarDestroyed);
    }
    return slot.get();
}

void PluginRegistrarManager::onRegistrarDestroyed(TessalyPluginRegistrarRef registrar)
{
    instance().m_registrars.erase(registrar);
}

}  // namespace tessaly

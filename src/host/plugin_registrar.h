#pragma once

#include <map>
#include <memory>
#include <vector>

#include "host/engine_host_api.h"

namespace tessaly {

// A plug-in object owned by its registrar until the engine shuts down.
class Plugin {
public:
    virtual ~Plugin() = default;
};

// The native side's view of one registrar handle, over the C interface only.
class PluginRegistrar {
public:
    explicit PluginRegistrar(TessalyPluginRegistrarRef registrar) : m_registrar(registrar) {}
    PluginRegistrar(const PluginRegistrar&) = delete;
    PluginRegistrar& operator=(const PluginRegistrar&) = delete;

    const TessalyEngineHostApi* api() const { return m_registrar->api; }
    TessalyMessengerRef messenger() const { return api()->registrar_get_messenger(m_registrar); }
    TessalyViewRef view() const { return api()->registrar_get_view(m_registrar); }

    void addPlugin(std::unique_ptr<Plugin> plugin) { m_plugins.push_back(std::move(plugin)); }

private:
    TessalyPluginRegistrarRef m_registrar;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
};

// One PluginRegistrar per handle, destroyed (with its plug-ins) when the engine destroys the
// handle. Each library that compiles this in has its own manager.
class PluginRegistrarManager {
public:
    static PluginRegistrarManager& instance();

    PluginRegistrar* getRegistrar(TessalyPluginRegistrarRef registrar);

private:
    static void onRegistrarDestroyed(TessalyPluginRegistrarRef registrar);

    std::map<TessalyPluginRegistrarRef, std::unique_ptr<PluginRegistrar>> m_registrars;
};

}  // namespace tessaly

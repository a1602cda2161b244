#pragma once

#include <memory>
#include <string>

#include "host/engine_host_api.h"
#include "host/method_call.h"
#include "host/method_result.h"
#include "host/plugin_method_channel.h"
#include "host/plugin_registrar.h"
#include "plugin/winapi/dispatcher_queue.h"

namespace tessaly::plugin {

// The channel "tessaly_core_windows"; set at registration and never released.
extern PluginMethodChannel* g_channel;
// The platform thread's dispatcher queue (empty when it could not be had).
extern winapi::DispatcherQueue g_dispatcherQueue;
// The resource name of the legacy password-vault items.
extern const std::string g_vaultResourceName;

// The plug-in object; handlers keep no state in it.
class TessalyCoreWindows : public Plugin {
public:
    ~TessalyCoreWindows() override = default;

    static void RegisterWithRegistrar(PluginRegistrar* registrar);

    void HandleMethodCall(const MethodCall& call, const std::shared_ptr<MethodResult>& result);
};

// What the library's export does: finds the registrar object of the handle and registers.
void RegisterPlugin(TessalyPluginRegistrarRef registrar);

}  // namespace tessaly::plugin

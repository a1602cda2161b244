/*
 * Connects the plug-in to an engine: RegisterPlugin sets the host API, finds the registrar, and
 * RegisterWithRegistrar builds the channel whose calls go to the method table. The channel and the
 * dispatcher queue are process-wide, so a later registration replaces both.
 */
#include "plugin/tessaly_core_windows.h"

#include "plugin/channel_methods.h"
#include "plugin/winapi/host_api.h"

namespace tessaly::plugin {

PluginMethodChannel* g_channel = nullptr;
winapi::DispatcherQueue g_dispatcherQueue;
const std::string g_vaultResourceName = "Tessaly";

void TessalyCoreWindows::RegisterWithRegistrar(PluginRegistrar* registrar)
{
    delete g_channel;  // only when an earlier engine registered this library
    g_channel = new PluginMethodChannel(registrar->api(), registrar->messenger(), "tessaly_core_windows");

    // Emptied first, so that a failed lookup does not leave the queue of an earlier registration.
    g_dispatcherQueue = {};
    try {
        g_dispatcherQueue = winapi::DispatcherQueue::GetForCurrentThread();
    } catch (...) {
        // Only the store update's progress needs the queue; registration goes on without it.
    }

    auto plugin = std::make_unique<TessalyCoreWindows>();
    // Taken before the move below empties the unique_ptr; the channel's handler relies on the
    // registrar keeping the object alive.
    TessalyCoreWindows* handler = plugin.get();
    g_channel->setMethodCallHandler([handler](const MethodCall& call, std::shared_ptr<MethodResult> result) {
        handler->HandleMethodCall(call, result);
    });
    registrar->addPlugin(std::move(plugin));
}

void TessalyCoreWindows::HandleMethodCall(const MethodCall& call, const std::shared_ptr<MethodResult>& result)
{
    DispatchMethodCall(ChannelMethods(), call, result);
}

void RegisterPlugin(TessalyPluginRegistrarRef registrar)
{
    // Comes first because registration already calls into winapi for the queue.
    winapi::setHostApi(registrar->api);
    TessalyCoreWindows::RegisterWithRegistrar(PluginRegistrarManager::instance().getRegistrar(registrar));
}

}  // namespace tessaly::plugin

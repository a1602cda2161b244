#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/engine_host_api.h"
#include "host/method_call.h"
#include "host/method_reply.h"
#include "host/method_result.h"

namespace tessaly {

// A method channel with the standard method codec on the native side, over the engine host's C
// interface only (plug-in libraries compile it in). Incoming calls arrive on the platform thread.
class PluginMethodChannel {
public:
    using CallHandler = std::function<void(const MethodCall& call, std::shared_ptr<MethodResult> result)>;
    using ReplyHandler = std::function<void(MethodReply reply)>;

    PluginMethodChannel(const TessalyEngineHostApi* api, TessalyMessengerRef messenger, std::string name);
    // Removes the call handler; the messenger reference is released.
    ~PluginMethodChannel();
    PluginMethodChannel(const PluginMethodChannel&) = delete;
    PluginMethodChannel& operator=(const PluginMethodChannel&) = delete;

    const std::string& name() const { return m_name; }

    // An empty handler removes it; calls then get the empty (not-implemented) reply.
    void setMethodCallHandler(CallHandler handler);

    // Calls a method of the app; onReply (optional) runs on the platform thread.
    void invokeMethod(const std::string& method, const ChannelValue& arguments, ReplyHandler onReply = {});

private:
    static void onMessage(TessalyMessengerRef messenger, const TessalyPlatformMessage* message, void* userData);

    const TessalyEngineHostApi* m_api;
    TessalyMessengerRef m_messenger;
    std::string m_name;
    std::unique_ptr<CallHandler> m_handler;
};

}  // namespace tessaly

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/engine_host.h"
#include "host/method_call.h"
#include "host/method_reply.h"
#include "host/plugin_method_channel.h"

namespace tessaly::testing {

// A native side of our own on a real engine host: a channel on the platform thread that answers
// each method with a scripted reply and records every call. Unscripted methods are answered
// not-implemented.
class FakeNativeChannel {
public:
    // Runs on the platform thread; may call the app through the channel before it answers.
    using Handler = std::function<MethodReply(const ChannelValue& arguments, PluginMethodChannel& channel)>;

    FakeNativeChannel(EngineHost& host, std::string name);
    ~FakeNativeChannel();
    FakeNativeChannel(const FakeNativeChannel&) = delete;
    FakeNativeChannel& operator=(const FakeNativeChannel&) = delete;

    void on(const std::string& method, Handler handler);
    // Answers the method with this success value.
    void answer(const std::string& method, ChannelValue value);

    std::vector<MethodCall> calls() const;
    // The arguments of every call of the method, in order.
    std::vector<ChannelValue> argumentsOf(const std::string& method) const;
    // The method names called, in order.
    std::vector<std::string> methodsCalled() const;

    // Calls the app's side of the channel from the platform thread and spins the GUI event loop
    // until the app's reply is back.
    MethodReply callApp(const std::string& method, ChannelValue arguments);

private:
    void handle(const MethodCall& call, MethodResult& result);

    EngineHost& m_host;
    std::unique_ptr<PluginMethodChannel> m_channel;
    mutable std::mutex m_mutex;
    std::map<std::string, Handler> m_handlers;
    std::vector<MethodCall> m_calls;
};

}  // namespace tessaly::testing

/*
 * Scripts and records the native end of a method channel. Incoming calls enter handle(), which
 * records them, looks up the handler set with on() or answer(), and turns its MethodReply into a
 * result. The channel is created, used and destroyed on the platform thread, while tests set
 * scripts and read calls from their own thread; m_mutex guards the handlers and the record they
 * share.
 */
#include "fake_native_channel.h"

#include <optional>

#include "host/platform_thread.h"
#include "support/run_task.h"

namespace tessaly::testing {

FakeNativeChannel::FakeNativeChannel(EngineHost& host, std::string name) : m_host(host)
{
    host.platformThread().runAndWait([&] {
        m_channel = std::make_unique<PluginMethodChannel>(host.api(), host.messenger(), name);
        m_channel->setMethodCallHandler(
            [this](const MethodCall& call, std::shared_ptr<MethodResult> result) { handle(call, *result); });
    });
}

FakeNativeChannel::~FakeNativeChannel()
{
    // Waits for the reset, so no handler holding this pointer is left when the members are
    // destroyed.
    m_host.platformThread().runAndWait([this] { m_channel.reset(); });
}

void FakeNativeChannel::on(const std::string& method, Handler handler)
{
    const std::lock_guard lock(m_mutex);
    m_handlers[method] = std::move(handler);
}

void FakeNativeChannel::answer(const std::string& method, ChannelValue value)
{
    on(method, [value](const ChannelValue&, PluginMethodChannel&) { return MethodReply(MethodSuccess{value}); });
}

std::vector<MethodCall> FakeNativeChannel::calls() const
{
    const std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<ChannelValue> FakeNativeChannel::argumentsOf(const std::string& method) const
{
    std::vector<ChannelValue> arguments;
    for (const MethodCall& call : calls())
        if (call.method == method) arguments.push_back(call.arguments);
    return arguments;
}

std::vector<std::string> FakeNativeChannel::methodsCalled() const
{
    std::vector<std::string> methods;
    for (const MethodCall& call : calls()) methods.push_back(call.method);
    return methods;
}

MethodReply FakeNativeChannel::callApp(const std::string& method, ChannelValue arguments)
{
    // Shared with the callback, so a reply arriving after this function has been left still has
    // somewhere to go.
    auto reply = std::make_shared<std::optional<MethodReply>>();
    auto mutex = std::make_shared<std::mutex>();
    m_host.platformThread().runAndWait([&] {
        m_channel->invokeMethod(method, arguments, [reply, mutex](MethodReply answer) {
            const std::lock_guard lock(*mutex);
            *reply = std::move(answer);
        });
    });
    spinUntil([&] {
        const std::lock_guard lock(*mutex);
        return reply->has_value();
    });
    const std::lock_guard lock(*mutex);
    return **reply;
}

void FakeNativeChannel::handle(const MethodCall& call, MethodResult& result)
{
    Handler handler;
    {
        // The lock ends before the handler runs, because the mutex is not recursive and a handler
        // may call on() or calls().
        const std::lock_guard lock(m_mutex);
        // Recorded before the lookup, so unscripted calls count too.
        m_calls.push_back(call);
        if (auto found = m_handlers.find(call.method); found != m_handlers.end()) handler = found->second;
    }
    if (!handler) {
        result.notImplemented();
        return;
    }
    const MethodReply reply = handler(call.arguments, *m_channel);
    if (const auto* success = std::get_if<MethodSuccess>(&reply)) {
        result.success(success->value);
    } else if (const auto* error = std::get_if<MethodError>(&reply)) {
        // An absent message becomes empty text.
        result.error(error->code, error->message.value_or(std::string()), error->details);
    } else {
        result.notImplemented();
    }
}

}  // namespace tessaly::testing

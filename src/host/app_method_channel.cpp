/*
 * Carries method calls over a callback-based messenger as coroutines. Outgoing calls are encoded,
 * sent through an awaiter that turns the reply callback into a resumption, and decoded when the
 * reply arrives. Incoming calls take the opposite path: decode, await the handler, encode its
 * answer. The coroutines own their arguments by value, because they outlive the functions that
 * start them.
 */
#include "host/app_method_channel.h"

#include <coroutine>
#include <memory>

#include <QDebug>

#include "host/standard_message_codec.h"
#include "host/standard_method_codec.h"

namespace tessaly {
namespace {

class ReplyAwaiter {
public:
    ReplyAwaiter(AppMessenger& messenger, std::string channel, Bytes message)
        : m_messenger(messenger), m_channel(std::move(channel)), m_message(std::move(message)),
          m_state(std::make_shared<State>())
    {
    }

    bool await_ready() const noexcept { return false; }

    // Returning false resumes the coroutine at once, which is the path for a reply that came
    // inside send(). Otherwise `suspended` is set and the later reply resumes the handle. Both
    // flags are plain bools, as everything runs on one thread.
    bool await_suspend(std::coroutine_handle<> handle)
    {
        m_state->handle = handle;
        m_messenger.send(m_channel, std::move(m_message), [state = m_state](Bytes reply) {
            state->reply = std::move(reply);
            // A messenger that answers inside send() must not resume a coroutine still suspending.
            if (state->suspended)
                state->handle.resume();
            else
                state->answeredEarly = true;
        });
        if (m_state->answeredEarly) return false;
        m_state->suspended = true;
        return true;
    }

    Bytes await_resume() { return std::move(m_state->reply); }

private:
    // Shared with the reply callback, which the messenger may keep longer than the awaiter lives.
    struct State {
        std::coroutine_handle<> handle;
        Bytes reply;
        bool suspended = false;
        bool answeredEarly = false;
    };

    AppMessenger& m_messenger;
    std::string m_channel;
    Bytes m_message;
    std::shared_ptr<State> m_state;
};

QCoro::Task<Bytes> send(AppMessenger* messenger, std::string channel, Bytes message)
{
    co_return co_await ReplyAwaiter(*messenger, std::move(channel), std::move(message));
}

// Takes the messenger as a pointer and the rest by value, so the running call holds no reference
// to the channel object that began it.
QCoro::Task<MethodReply> invoke(AppMessenger* messenger, std::string channel, std::string method,
                                ChannelValue arguments)
{
    Bytes call = StandardMethodCodec::encodeMethodCall({std::move(method), std::move(arguments)});
    const Bytes reply = co_await send(messenger, std::move(channel), std::move(call));
    co_return StandardMethodCodec::decodeEnvelope(reply);
}

// Each path calls reply once: with empty bytes when the call cannot be decoded, else with the
// encoded answer. An exception from the handler becomes a MethodError, so the native side still
// gets an answer.
QCoro::Task<> answerCall(AppMethodChannel::CallHandler handler, Bytes message, AppMessenger::ReplyCallback reply)
{
    MethodCall call;
    try {
        call = StandardMethodCodec::decodeMethodCall(message);
    } catch (const CodecException& e) {
        qWarning() << "Could not decode a call from the native side:" << e.what();
        reply({});
        co_return;
    }
    MethodReply answer = MethodNotImplemented{};
    try {
        answer = co_await handler(std::move(call));
    } catch (const std::exception& e) {
        answer = MethodError{"error", std::string(e.what()), {}};
    } catch (...) {
        // Something not derived from std::exception has no text to pass on, so the message stays
        // empty.
        answer = MethodError{"error", std::nullopt, {}};
    }
    reply(StandardMethodCodec::encodeReply(answer));
}

}  // namespace

QCoro::Task<Bytes> sendMessage(AppMessenger& messenger, std::string channel, Bytes message)
{
    return send(&messenger, std::move(channel), std::move(message));
}

AppMethodChannel::AppMethodChannel(AppMessenger& messenger, std::string name)
    : m_messenger(&messenger), m_name(std::move(name))
{
}

QCoro::Task<MethodReply> AppMethodChannel::invokeMethod(std::string method, ChannelValue arguments) const
{
    return invoke(m_messenger, m_name, std::move(method), std::move(arguments));
}

void AppMethodChannel::setMethodCallHandler(CallHandler handler) const
{
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    m_messenger->setMessageHandler(m_name, [handler = std::move(handler)](Bytes message,
                                                                         AppMessenger::ReplyCallback reply) {
        // The returned task is dropped; the coroutine carries on by itself with its own copy of
        // the handler, so replacing the handler does not disturb a call in progress.
        answerCall(handler, std::move(message), std::move(reply));
    });
}

}  // namespace tessaly

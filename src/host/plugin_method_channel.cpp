#include "host/plugin_method_channel.h"

#include <cstddef>

#include <QDebug>

#include "host/standard_message_codec.h"
#include "host/standard_method_codec.h"

namespace tessaly {
namespace {

// Sends a response even from a thread of the plug-in's own, as long as the engine is there.
void respond(const TessalyEngineHostApi* api, TessalyMessengerRef messenger,
             const TessalyMessageResponseHandle* handle, const Bytes& reply)
{
    api->messenger_lock(messenger);
    if (api->messenger_is_available(messenger))
        api->messenger_send_response(messenger, handle, reply.empty() ? nullptr : reply.data(), reply.size());
    api->messenger_unlock(messenger);
}

// Whether the host's table reaches the entry at `offset`: an older host's ends before it, and
// what lies past its end is not read.
bool tableReaches(const TessalyEngineHostApi* api, std::size_t offset)
{
    return api->struct_size >= offset + sizeof(void*);
}

bool hasReleaseMessage(const TessalyEngineHostApi* api)
{
    return tableReaches(api, offsetof(TessalyEngineHostApi, messenger_release_message)) &&
           api->messenger_release_message != nullptr;
}

bool hasWrittenResponse(const TessalyEngineHostApi* api)
{
    return tableReaches(api, offsetof(TessalyEngineHostApi, messenger_send_response_written)) &&
           api->messenger_send_response_written != nullptr;
}

// Encodes the reply into the host's buffer, then lets its value go: it can carry a whole vault.
void writeReply(std::uint8_t* data, std::size_t size, void* userData)
{
    auto& reply = *static_cast<MethodReply*>(userData);
    try {
        StandardMethodCodec::writeReply(reply, {data, size});
    } catch (const CodecException& e) {
        // Its size was counted before: only a broken codec gets here.
        qWarning() << "Could not write a reply:" << e.what();
    }
    reply = MethodNotImplemented{};
}

void respond(const TessalyEngineHostApi* api, TessalyMessengerRef messenger,
             const TessalyMessageResponseHandle* handle, MethodReply& reply)
{
    if (!hasWrittenResponse(api)) {
        const Bytes encoded = StandardMethodCodec::encodeReply(reply);
        // Only its encoding is kept while it is handed over.
        reply = MethodNotImplemented{};
        respond(api, messenger, handle, encoded);
        return;
    }
    const std::size_t size = StandardMethodCodec::encodedReplySize(reply);
    api->messenger_lock(messenger);
    if (api->messenger_is_available(messenger))
        api->messenger_send_response_written(messenger, handle, size, &writeReply, &reply);
    api->messenger_unlock(messenger);
}

}  // namespace

PluginMethodChannel::PluginMethodChannel(const TessalyEngineHostApi* api, TessalyMessengerRef messenger,
                                         std::string name)
    : m_api(api), m_messenger(api->messenger_add_ref(messenger)), m_name(std::move(name))
{
}

PluginMethodChannel::~PluginMethodChannel()
{
    if (m_handler) m_api->messenger_set_callback(m_messenger, m_name.c_str(), nullptr, nullptr);
    m_api->messenger_release(m_messenger);
}

void PluginMethodChannel::setMethodCallHandler(CallHandler handler)
{
    if (!handler) {
        m_api->messenger_set_callback(m_messenger, m_name.c_str(), nullptr, nullptr);
        m_handler.reset();
        return;
    }
    m_handler = std::make_unique<CallHandler>(std::move(handler));
    m_api->messenger_set_callback(m_messenger, m_name.c_str(), &PluginMethodChannel::onMessage, this);
}

void PluginMethodChannel::onMessage(TessalyMessengerRef messenger, const TessalyPlatformMessage* message,
                                    void* userData)
{
    auto* self = static_cast<PluginMethodChannel*>(userData);
    const TessalyEngineHostApi* api = self->m_api;
    const TessalyMessageResponseHandle* handle = message->response_handle;
    if (!self->m_handler) {
        respond(api, messenger, handle, {});
        return;
    }
    MethodCall call;
    try {
        call = StandardMethodCodec::decodeMethodCall({message->message, message->message_size});
    } catch (const CodecException& e) {
        qWarning() << "Could not decode a call on" << self->m_name.c_str() << ":" << e.what();
        respond(api, messenger, handle, {});
        return;
    }
    // Everything is read from the message now: it need not stay beside the call while it is handled.
    if (hasReleaseMessage(api)) api->messenger_release_message(messenger, message);
    // The reply object keeps the messenger alive for a handler that answers after the engine left.
    std::shared_ptr<TessalyMessenger> keepAlive(api->messenger_add_ref(messenger),
                                                [api](TessalyMessengerRef m) { api->messenger_release(m); });
    auto result = std::make_shared<MethodResult>(
        [api, keepAlive, handle](MethodReply reply) { respond(api, keepAlive.get(), handle, reply); });
    try {
        (*self->m_handler)(call, result);
    } catch (const std::exception& e) {
        if (!result->answered()) result->error("error", e.what());
    } catch (...) {
        if (!result->answered()) result->error("error");
    }
}

void PluginMethodChannel::invokeMethod(const std::string& method, const ChannelValue& arguments,
                                       ReplyHandler onReply)
{
    const Bytes message = StandardMethodCodec::encodeMethodCall({method, arguments});
    if (!onReply) {
        m_api->messenger_send(m_messenger, m_name.c_str(), message.data(), message.size());
        return;
    }
    auto* holder = new ReplyHandler(std::move(onReply));
    const auto reply = [](const std::uint8_t* data, std::size_t size, void* userData) {
        std::unique_ptr<ReplyHandler> handler(static_cast<ReplyHandler*>(userData));
        try {
            (*handler)(StandardMethodCodec::decodeEnvelope({data, size}));
        } catch (const CodecException& e) {
            qWarning() << "Could not decode a reply:" << e.what();
        }
    };
    if (!m_api->messenger_send_with_reply(m_messenger, m_name.c_str(), message.data(), message.size(), reply, holder))
        delete holder;
}

}  // namespace tessaly

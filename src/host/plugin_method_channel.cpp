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

bool hasReleaseMessage(const TessalyEngineHostApi* api)
{
    return api->struct_size >= offsetof(TessalyEngineHostApi, messenger_release_message) + sizeof(void*) &&
           api->messenger_release_message != nullptr;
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
    auto result = std::make_shared<MethodResult>([api, keepAlive, handle](MethodReply reply) {
        const Bytes encoded = StandardMethodCodec::encodeReply(reply);
        // A reply can carry a whole vault: only its encoding is kept while it is handed over.
        reply = MethodNotImplemented{};
        respond(api, keepAlive.get(), handle, encoded);
    });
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

/*
 * Turns channel replies into values or exceptions. A call passes through invokeChannelMethod,
 * whose reply successValueOf unwraps, and invokeChannelMapMethod adds the check that the value is
 * a map. ReplyMap then reads single fields from such a map, with typeError as the one place that
 * words its failures.
 */
#include "platform/native/reply_map.h"

#include "platform/native/channel_exceptions.h"

namespace tessaly {

ChannelValue successValueOf(MethodReply reply, std::string_view method, std::string_view channel)
{
    // The reply is a by-value parameter, so its contents can be moved out instead of copied.
    if (auto* success = std::get_if<MethodSuccess>(&reply)) return std::move(success->value);
    if (auto* error = std::get_if<MethodError>(&reply))
        throw PlatformChannelException(std::move(error->code), std::move(error->message), std::move(error->details));
    throw MissingPluginException(method, channel);
}

// The parameters are taken by value because the coroutine can outlive the caller's temporaries
// while it waits.
QCoro::Task<ChannelValue> invokeChannelMethod(AppMethodChannel channel, std::string method, ChannelValue arguments)
{
    MethodReply reply = co_await channel.invokeMethod(method, std::move(arguments));
    co_return successValueOf(std::move(reply), method, channel.name());
}

QCoro::Task<std::optional<ChannelMap>> invokeChannelMapMethod(AppMethodChannel channel, std::string method,
                                                              ChannelValue arguments)
{
    // The method name is copied, not moved, because the error text below still needs it.
    ChannelValue value = co_await invokeChannelMethod(channel, method, std::move(arguments));
    if (value.isNull()) co_return std::nullopt;
    // Moved out: a reply can carry a whole vault.
    if (auto* map = std::get_if<ChannelMap>(&value)) co_return std::move(*map);
    throw ChannelTypeError("The reply of " + method + " is not a map");
}

std::optional<std::string> ReplyMap::optionalText(std::string_view key) const
{
    const ChannelValue* value = m_map.find(key);
    if (!value || value->isNull()) return std::nullopt;
    if (const auto* text = value->getIf<std::string>()) return *text;
    // typeError is [[noreturn]], so no return has to follow it.
    typeError(key, "a text");
}

std::optional<bool> ReplyMap::optionalBool(std::string_view key) const
{
    const ChannelValue* value = m_map.find(key);
    if (!value || value->isNull()) return std::nullopt;
    if (const auto* flag = value->getIf<bool>()) return *flag;
    typeError(key, "a boolean");
}

std::string ReplyMap::text(std::string_view key) const
{
    // A wrong kind already raises inside optionalText; the check below catches only absent and
    // null.
    std::optional<std::string> value = optionalText(key);
    if (!value) typeError(key, "a text");
    return std::move(*value);
}

bool ReplyMap::isTrue(std::string_view key) const
{
    // Unlike optionalBool, this does not raise on a wrong kind, so a malformed flag reads as
    // false.
    const ChannelValue* value = m_map.find(key);
    return value && *value == ChannelValue(true);
}

void ReplyMap::typeError(std::string_view key, std::string_view expected) const
{
    throw ChannelTypeError("\"" + std::string(key) + "\" of " + std::string(m_source) + " is not " +
                           std::string(expected));
}

}  // namespace tessaly

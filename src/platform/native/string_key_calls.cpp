/*
 * Sends the two string-key operations over the channel and reads their reply maps. Both look for
 * "error" before they touch the result fields, so a failure reported by the plug-in wins over
 * anything else in the map.
 */
#include "platform/native/string_key_calls.h"

#include <stdexcept>

#include "platform/native/channel_exceptions.h"
#include "platform/native/reply_map.h"

namespace tessaly {

QCoro::Task<std::string> callEncryptToStringWithKey(AppMethodChannel channel, std::string message, Bytes key)
{
    // 64 key bytes become 88 Base64 characters, padding included.
    ChannelMap arguments{{"message", std::move(message)}, {"key512Base64", base64Encode(key)}};
    const std::optional<ChannelMap> reply =
        co_await invokeChannelMapMethod(channel, "encryptToStringWithKey", std::move(arguments));
    if (!reply) throw ChannelTypeError("The reply of encryptToStringWithKey is missing");
    // The reader only refers to the map, so the reply must stay alive, as this local does, until
    // the last read.
    const ReplyMap read(*reply, "encryptToStringWithKey");
    // The key's presence decides, not its value: a null "error" makes text() raise
    // ChannelTypeError.
    if (reply->contains("error")) throw std::runtime_error(read.text("error"));
    co_return read.text("encryptedMessage");
}

QCoro::Task<DecryptionResult> callDecryptStringWithKey(AppMethodChannel channel, std::string encryptedMessage,
                                                       Bytes key)
{
    ChannelMap arguments{{"encryptedMessage", std::move(encryptedMessage)}, {"key512Base64", base64Encode(key)}};
    const std::optional<ChannelMap> reply =
        co_await invokeChannelMapMethod(channel, "decryptStringWithKey", std::move(arguments));
    if (!reply) throw std::runtime_error("decryptStringWithKey returned no result");
    const ReplyMap read(*reply, "decryptStringWithKey");
    if (reply->contains("error"))
        throw std::runtime_error(read.optionalText("error").value_or("decryptStringWithKey unknown error"));
    // An absent or null "authenticationSuccess" counts as failed authentication, and "value" is
    // passed on even then.
    co_return DecryptionResult{read.optionalBool("authenticationSuccess").value_or(false), read.optionalText("value")};
}

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/base64.h"
#include "host/method_call.h"
#include "host/method_reply.h"

namespace tessaly {

// The toolkit's standard method codec over the standard message codec.
// Call: the method name (a string value) followed by the argument value.
// Success envelope: byte 0, the value. Error envelope: byte 1, the code (string), the message
// (string or null), the details. Not-implemented: the empty message.
class StandardMethodCodec {
public:
    static Bytes encodeMethodCall(const MethodCall& call);
    // A call without an argument value reads as null arguments. Throws CodecException.
    static MethodCall decodeMethodCall(std::span<const std::uint8_t> message);

    static Bytes encodeSuccessEnvelope(const ChannelValue& value);
    static Bytes encodeErrorEnvelope(std::string_view code, const std::optional<std::string>& message,
                                     const ChannelValue& details);
    // Any of the three replies; the empty message gives MethodNotImplemented.
    static Bytes encodeReply(const MethodReply& reply);
    // The same encoding in two steps, for a buffer that someone else makes: its size, then the
    // encoding written into a buffer of exactly that size. Throws CodecException.
    static std::size_t encodedReplySize(const MethodReply& reply);
    static void writeReply(const MethodReply& reply, std::span<std::uint8_t> out);
    // Also accepts the error envelope with a trailing stack-trace text. Throws CodecException.
    static MethodReply decodeEnvelope(std::span<const std::uint8_t> envelope);
};

}  // namespace tessaly

/*
 * Encodes and decodes method calls and replies as values placed one after another by
 * StandardMessageCodec. A single position runs through each message, so padding stays counted from
 * its start and not from each value. For replies, one template lists the values to write, and both
 * the size pass and the write pass go through it. A caller takes the size first, makes a buffer of
 * exactly that size and then has the reply written into it, as encodeReply does.
 */
#include "host/standard_method_codec.h"

#include "host/standard_message_codec.h"

namespace tessaly {
namespace {

// The envelope of a reply: its first byte, then each of its values (none for not-implemented,
// which is the empty message).
template <typename Value>
std::optional<std::uint8_t> envelope(const MethodReply& reply, Value&& value)
{
    if (const auto* success = std::get_if<MethodSuccess>(&reply)) {
        value(success->value);
        return 0;
    }
    if (const auto* error = std::get_if<MethodError>(&reply)) {
        value(ChannelValue(error->code));
        value(error->message ? ChannelValue(*error->message) : ChannelValue());
        value(error->details);
        return 1;
    }
    return std::nullopt;
}

}  // namespace

Bytes StandardMethodCodec::encodeMethodCall(const MethodCall& call)
{
    Bytes out;
    StandardMessageCodec::writeValue(out, ChannelValue(call.method));
    StandardMessageCodec::writeValue(out, call.arguments);
    return out;
}

MethodCall StandardMethodCodec::decodeMethodCall(std::span<const std::uint8_t> message)
{
    std::size_t position = 0;
    ChannelValue method = StandardMessageCodec::readValue(message, position);
    const auto* name = method.getIf<std::string>();
    if (!name) throw CodecException("Invalid method call");
    MethodCall call{*name, {}};
    if (position < message.size()) call.arguments = StandardMessageCodec::readValue(message, position);
    if (position != message.size()) throw CodecException("Invalid method call");
    return call;
}

Bytes StandardMethodCodec::encodeSuccessEnvelope(const ChannelValue& value)
{
    // The marker byte is in place before the value is appended, so the value's padding is counted
    // from position 1.
    Bytes out{0};
    StandardMessageCodec::writeValue(out, value);
    return out;
}

Bytes StandardMethodCodec::encodeErrorEnvelope(std::string_view code, const std::optional<std::string>& message,
                                               const ChannelValue& details)
{
    Bytes out{1};
    StandardMessageCodec::writeValue(out, ChannelValue(code));
    StandardMessageCodec::writeValue(out, message ? ChannelValue(*message) : ChannelValue());
    StandardMessageCodec::writeValue(out, details);
    return out;
}

Bytes StandardMethodCodec::encodeReply(const MethodReply& reply)
{
    Bytes out(encodedReplySize(reply));
    writeReply(reply, out);
    return out;
}

std::size_t StandardMethodCodec::encodedReplySize(const MethodReply& reply)
{
    // Starts at 1 for the marker byte, and the running size serves as each value's position. A
    // success holding a double gives 1, then a tag, 6 bytes of padding and 8 of data: 16 in all.
    std::size_t size = 1;
    const auto kind = envelope(reply, [&](const ChannelValue& value) {
        size += StandardMessageCodec::encodedSize(value, size);
    });
    return kind ? size : 0;
}

void StandardMethodCodec::writeReply(const MethodReply& reply, std::span<std::uint8_t> out)
{
    // Leaves room for the marker byte, which is filled in below once envelope has told which kind
    // of reply it is.
    std::size_t position = 1;
    const auto kind = envelope(reply, [&](const ChannelValue& value) {
        StandardMessageCodec::writeValue(out, position, value);
    });
    if (!kind) position = 0;
    else if (!out.empty()) out[0] = *kind;
    // Catches a buffer that is too large, or not empty for a not-implemented reply. One that is
    // too small already throws while a value is written.
    if (position != out.size()) throw CodecException("Reply of another size than its buffer");
}

MethodReply StandardMethodCodec::decodeEnvelope(std::span<const std::uint8_t> envelope)
{
    // This must come first: the code below reads byte 0 and starts at position 1, which needs at
    // least one byte.
    if (envelope.empty()) return MethodNotImplemented{};
    std::size_t position = 1;
    if (envelope[0] == 0) {
        ChannelValue value = StandardMessageCodec::readValue(envelope, position);
        if (position != envelope.size()) throw CodecException("Invalid envelope");
        return MethodSuccess{std::move(value)};
    }
    if (envelope[0] != 1) throw CodecException("Invalid envelope");
    ChannelValue code = StandardMessageCodec::readValue(envelope, position);
    ChannelValue message = StandardMessageCodec::readValue(envelope, position);
    ChannelValue details = StandardMessageCodec::readValue(envelope, position);
    // The optional fourth value is checked to be null or text and then dropped, as MethodError is
    // built without it.
    if (position < envelope.size()) {
        ChannelValue stackTrace = StandardMessageCodec::readValue(envelope, position);
        if (!stackTrace.isNull() && !stackTrace.is<std::string>()) throw CodecException("Invalid envelope");
    }
    if (position != envelope.size() || !code.is<std::string>() || !(message.isNull() || message.is<std::string>()))
        throw CodecException("Invalid envelope");
    MethodError error{code.get<std::string>(), std::nullopt, std::move(details)};
    if (message.is<std::string>()) error.message = message.get<std::string>();
    return error;
}

}  // namespace tessaly

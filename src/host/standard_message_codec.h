#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "core/base64.h"
#include "host/channel_value.h"

namespace tessaly {

// A message that is not a well-formed encoding.
class CodecException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The toolkit's standard message codec. Little-endian; a type byte before each value; sizes in one
// byte below 254, else 254 and two bytes up to 65535, else 255 and four bytes; float64 values and
// numeric lists are padded to their element alignment, counted from the start of the message.
// Integers that fit 32 bits are written as int32 whatever their alternative.
class StandardMessageCodec {
public:
    static Bytes encode(const ChannelValue& value);
    // Exactly one value, with no bytes left over.
    static ChannelValue decode(std::span<const std::uint8_t> message);

    // The bytes one value takes when written at this position of a message (alignment counts from
    // the message's start).
    static std::size_t encodedSize(const ChannelValue& value, std::size_t position = 0);
    // Appends one value to a message under construction, making room for it at once.
    static void writeValue(Bytes& message, const ChannelValue& value);
    // Writes one value at position of a message already made at its final size, and moves
    // position past it. Throws CodecException when the value does not fit.
    static void writeValue(std::span<std::uint8_t> message, std::size_t& position, const ChannelValue& value);
    // Reads one value at position and moves position past it.
    static ChannelValue readValue(std::span<const std::uint8_t> message, std::size_t& position);
};

}  // namespace tessaly

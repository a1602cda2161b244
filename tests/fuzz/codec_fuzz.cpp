// The standard codec's decoder over any message the other side of a channel could send, and the
// method codec's envelopes around it.
#include "fuzz/fuzz_support.h"
#include "host/standard_message_codec.h"
#include "host/standard_method_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    const auto message = fuzz::bytes(data, size);
    if (const auto value =
            fuzz::attempt<CodecException>([&] { return StandardMessageCodec::decode(message); })) {
        (void)toDebugString(*value);
        // Encoding is a fixed point once decoded.
        const Bytes encoded = StandardMessageCodec::encode(*value);
        fuzz::require(StandardMessageCodec::encode(StandardMessageCodec::decode(encoded)) == encoded,
                      "a decoded message encodes the same way twice");
    }
    (void)fuzz::attempt<CodecException>([&] { return StandardMethodCodec::decodeMethodCall(message); });
    (void)fuzz::attempt<CodecException>([&] { return StandardMethodCodec::decodeEnvelope(message); });
    return 0;
}

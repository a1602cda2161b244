/*
 * Checks the byte layout StandardMethodCodec gives to calls and replies, in both directions,
 * against bytes spelled out in hex. A call is its name followed by its arguments; a reply is a
 * leading status byte followed by values, or no bytes at all. Malformed input has to end in a
 * CodecException. One test measures heap use rather than bytes, to hold the encoder to a single
 * buffer of the final size.
 */
#include "host/standard_method_codec.h"

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "host/standard_message_codec.h"
#include "support/allocation_count.h"
#include "support/hex_bytes.h"

namespace tessaly {
namespace {

Bytes methodBytes(const std::string& text)
{
    return testing::hexBytes(text);
}

TEST(StandardMethodCodec, MethodCallIsTheNameThenTheArguments)
{
    const MethodCall call{"m", ChannelMap{{"a", 1}}};
    // 07 opens a string with its length, 0d a map with its entry count and 03 a four-byte
    // little-endian integer, so the entry "a": 1 becomes 07 01 61 03 01 00 00 00.
    const Bytes bytes = methodBytes("07 01 6d 0d 01 07 01 61 03 01 00 00 00");
    EXPECT_EQ(StandardMethodCodec::encodeMethodCall(call), bytes);
    EXPECT_EQ(StandardMethodCodec::decodeMethodCall(bytes), call);

    // Empty arguments are written as one 00 byte, not left out. In the 1.5 case the tag 06 sits at
    // offset 3, padding fills offsets 4 to 7, and the eight-byte value starts at offset 8.
    EXPECT_EQ(StandardMethodCodec::encodeMethodCall({"m", {}}), methodBytes("07 01 6d 00"));
    // Alignment counts from the start of the call, name included.
    EXPECT_EQ(StandardMethodCodec::encodeMethodCall({"m", 1.5}), methodBytes("07 01 6d 06 00 00 00 00 00 00 00 00 00 00 f8 3f"));
}

// A request's arguments as the app sends them: the body among the other keys, some after it.
ChannelMap requestWithBody(std::string body)
{
    ChannelMap map;
    map.set("host", "api.example");
    map.set("data", std::move(body));
    // These entries follow the body, so a buffer sized for the body alone would have to grow while
    // already holding it.
    map.set("acceptHeader", "application/json");
    map.set("timeoutSeconds", 30);
    map.set("headers", ChannelMap{{"Content-Type", "application/json; Charset=UTF-8"}});
    return map;
}

TEST(StandardMethodCodec, LargeMessagesAreMadeAtTheirFinalSize)
{
    constexpr std::size_t kBody = 8 << 20;
    const MethodCall call{"makeProxiedNativeRequest", requestWithBody(std::string(kBody, 'b'))};
    const ChannelValue reply = requestWithBody(std::string(kBody, 'r'));
    struct Case {
        const char* what;
        std::function<Bytes()> encode;
    };
    // The lambdas capture by reference, so calling one adds no copy of the large message to the
    // measured peak.
    const Case cases[] = {
        {"call", [&] { return StandardMethodCodec::encodeMethodCall(call); }},
        {"success", [&] { return StandardMethodCodec::encodeSuccessEnvelope(reply); }},
        {"error", [&] { return StandardMethodCodec::encodeErrorEnvelope("code", std::nullopt, reply); }},
    };
    for (const Case& c : cases) {
        std::size_t size = 0;
        std::size_t peak = 0;
        {
            const testing::AllocationCount count;
            size = c.encode().size();
            peak = count.peakBytes();
        }
        // kBody is 8388608 bytes and the peak must stay below 9437184, which leaves room for small
        // temporaries but not for a second body. The size check proves that the body was really
        // encoded.
        EXPECT_GT(size, kBody) << c.what;
        // A buffer that grows by doubling holds twice the body, and the half it left, at once.
        EXPECT_LT(peak, kBody + kBody / 8) << c.what;
    }
}

TEST(StandardMethodCodec, CallWithoutArgumentsReadsAsNull)
{
    // The input stops right after the name, and must give the same call as an explicit 00 for the
    // arguments.
    EXPECT_EQ(StandardMethodCodec::decodeMethodCall(methodBytes("07 01 6d")), (MethodCall{"m", {}}));
}

TEST(StandardMethodCodec, RefusesMalformedCalls)
{
    // In order: no name at all, an integer as the name, one byte left after the arguments, and a
    // string that claims five bytes but has one.
    for (const char* text : {"", "03 01 00 00 00 00", "07 01 6d 00 00", "07 05 6d"})
        EXPECT_THROW(StandardMethodCodec::decodeMethodCall(methodBytes(text)), CodecException) << text;
}

TEST(StandardMethodCodec, Envelopes)
{
    struct Case {
        const char* what;
        MethodReply reply;
        Bytes bytes;
    };
    const Case cases[] = {
        {"success", MethodSuccess{true}, methodBytes("00 01")},
        {"success with a double", MethodSuccess{0.5}, methodBytes("00 06 00 00 00 00 00 00 00 00 00 00 00 00 e0 3f")},
        {"error", MethodError{"CODE", "msg", {}}, methodBytes("01 07 04 43 4f 44 45 07 03 6d 73 67 00")},
        {"error without message", MethodError{"CODE", std::nullopt, {}}, methodBytes("01 07 04 43 4f 44 45 00 00")},
        {"error with details", MethodError{"C", "m", 7}, methodBytes("01 07 01 43 07 01 6d 03 07 00 00 00")},
        {"not implemented", MethodNotImplemented{}, Bytes()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StandardMethodCodec::encodeReply(c.reply), c.bytes) << c.what;
        EXPECT_EQ(StandardMethodCodec::decodeEnvelope(c.bytes), c.reply) << c.what;
        // The filler 0xee differs from the zero padding, so a padding byte that writeReply skipped
        // would show up in the comparison.
        Bytes written(StandardMethodCodec::encodedReplySize(c.reply), 0xee);
        StandardMethodCodec::writeReply(c.reply, written);
        EXPECT_EQ(written, c.bytes) << c.what << ", written into a buffer of its size";
    }
    // MethodSuccess{true} takes exactly two bytes. One byte too few and one too many are both
    // refused, so callers must size the buffer with encodedReplySize.
    Bytes tooSmall(1);
    EXPECT_THROW(StandardMethodCodec::writeReply(MethodSuccess{true}, tooSmall), CodecException);
    Bytes tooLarge(3);
    EXPECT_THROW(StandardMethodCodec::writeReply(MethodSuccess{true}, tooLarge), CodecException);
    EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope("x"), methodBytes("00 07 01 78"));
    EXPECT_EQ(StandardMethodCodec::encodeErrorEnvelope("C", std::nullopt, {}), methodBytes("01 07 01 43 00 00"));
}

TEST(StandardMethodCodec, ErrorEnvelopeMayCarryAStackTrace)
{
    // The fourth value, the string "at", is accepted and dropped: the result equals an error with
    // code, message and null details.
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(methodBytes("01 07 01 43 07 01 6d 00 07 02 61 74")),
              MethodReply(MethodError{"C", "m", {}}));
}

TEST(StandardMethodCodec, RefusesMalformedEnvelopes)
{
    // Empty input is not listed because it decodes as MethodNotImplemented. The two wrong-type
    // cases carry their remaining values as nulls, so only the type can cause the refusal.
    const char* malformed[] = {
        "02 00",                 // neither success nor error
        "00",                    // success without a value
        "00 01 01",              // success with bytes left over
        "01 03 01 00 00 00 00 00",  // error code that is not a string
        "01 07 01 43 03 01 00 00 00 00",  // error message that is not a string
        "01 07 01 43 00",        // error without details
    };
    for (const char* text : malformed)
        EXPECT_THROW(StandardMethodCodec::decodeEnvelope(methodBytes(text)), CodecException) << text;
}

}  // namespace
}  // namespace tessaly

/*
 * Pins the byte format of StandardMessageCodec and the behaviour of the values it carries.
 * Expected bytes are written by hand as hex and compared in both directions, so encoder and
 * decoder cannot agree on a shared mistake. Further tests cover the size headers, padding, refusal
 * of malformed or too deeply nested messages, and repeated map keys. The last two look at
 * ChannelValue and ChannelMap alone, whose typed access and order-free equality the other tests
 * lean on.
 */
#include "host/standard_message_codec.h"

#include <limits>
#include <gtest/gtest.h>

#include "support/hex_bytes.h"

namespace tessaly {
namespace {

Bytes hex(const std::string& text)
{
    return testing::hexBytes(text);
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// One value and its exact encoding; what names the case in a failure message. The value must
// encode to bytes and bytes must decode to the value.
struct Golden {
    const char* what;
    ChannelValue value;
    Bytes bytes;
};

// Written from the format: type byte, little-endian payload, sizes in one byte below 254,
// float64 and numeric lists aligned to their element size from the start of the message.
std::vector<Golden> goldenValues()
{
    // Padding counts from the start of the message, type byte included. A lone double has its type
    // at offset 0, so seven zero bytes follow and the payload starts at 8; an int32 list has type
    // and size in two bytes, so two more bring it to 4. An empty float64 list is padded to 8 too,
    // although no element follows.
    return {
        {"null", ChannelValue(), hex("00")},
        {"true", true, hex("01")},
        {"false", false, hex("02")},
        {"int32", std::int32_t{1}, hex("03 01 00 00 00")},
        {"negative int32", std::int32_t{-1}, hex("03 ff ff ff ff")},
        {"int32 minimum", std::numeric_limits<std::int32_t>::min(), hex("03 00 00 00 80")},
        {"int64 above int32", std::int64_t{2147483648}, hex("04 00 00 00 80 00 00 00 00")},
        {"int64 below int32", std::int64_t{-2147483649}, hex("04 ff ff ff 7f ff ff ff ff")},
        {"int64 maximum", std::numeric_limits<std::int64_t>::max(), hex("04 ff ff ff ff ff ff ff 7f")},
        {"float64 padded to 8", 1.0, hex("06 00 00 00 00 00 00 00  00 00 00 00 00 00 f0 3f")},
        {"string", "hello", hex("07 05 68 65 6c 6c 6f")},
        {"empty string", "", hex("07 00")},
        {"utf-8 string", "\xc3\xa9t\xc3\xa9", hex("07 05 c3 a9 74 c3 a9")},
        {"byte list", Bytes{1, 2, 0xff}, hex("08 03 01 02 ff")},
        {"int32 list padded to 4", std::vector<std::int32_t>{1, -1}, hex("09 02 00 00 01 00 00 00 ff ff ff ff")},
        {"int64 list padded to 8", std::vector<std::int64_t>{1},
         hex("0a 01 00 00 00 00 00 00 01 00 00 00 00 00 00 00")},
        {"float64 list padded to 8", std::vector<double>{0.5},
         hex("0b 01 00 00 00 00 00 00 00 00 00 00 00 00 e0 3f")},
        {"float32 list padded to 4", std::vector<float>{1.0f}, hex("0e 01 00 00 00 00 80 3f")},
        {"empty float64 list still aligns", std::vector<double>{}, hex("0b 00 00 00 00 00 00 00")},
        {"list", ChannelList{true, "a"}, hex("0c 02 01 07 01 61")},
        // The double's type byte sits at the odd offset 5: two padding bytes bring it to 8.
        {"double after an odd offset", ChannelList{"a", 1.5},
         hex("0c 02 07 01 61 06 00 00 00 00 00 00 00 00 f8 3f")},
        {"map in insertion order", ChannelMap{{"b", 1}, {"a", ChannelValue()}},
         hex("0d 02 07 01 62 03 01 00 00 00 07 01 61 00")},
        {"map with an integer key", ChannelMap{{std::int32_t{7}, "x"}}, hex("0d 01 03 07 00 00 00 07 01 78")},
        {"nested", ChannelList{ChannelMap{{"k", ChannelList{}}}}, hex("0c 01 0d 01 07 01 6b 0c 00")},
    };
}

TEST(StandardMessageCodec, EncodesEveryKindByTheFormat)
{
    for (const auto& golden : goldenValues()) {
        EXPECT_EQ(StandardMessageCodec::encode(golden.value), golden.bytes) << golden.what;
        EXPECT_EQ(StandardMessageCodec::decode(golden.bytes), golden.value) << golden.what;
    }
}

// The encoder picks the kind by the number's value, not by its C++ type: an int64 of 30 goes out
// with type 03, and so does -2147483648, the lowest value that fits.
TEST(StandardMessageCodec, WritesEveryIntegerThatFits32BitsAsInt32)
{
    EXPECT_EQ(StandardMessageCodec::encode(std::int64_t{30}), hex("03 1e 00 00 00"));
    EXPECT_EQ(StandardMessageCodec::encode(std::int64_t{-2147483648}), hex("03 00 00 00 80"));
    // So it reads back as the 32-bit kind.
    EXPECT_TRUE(StandardMessageCodec::decode(hex("03 1e 00 00 00")).is<std::int32_t>());
    // An int64 on the wire stays int64 even when small.
    EXPECT_EQ(StandardMessageCodec::decode(hex("04 1e 00 00 00 00 00 00 00")), ChannelValue(std::int64_t{30}));
}

// The cases sit on both sides of each change of form. A size up to 253 is its own byte; 254 to
// 65535 is fe and two little-endian bytes, so 254 gives fe fe 00; from 65536 on it is ff and four
// bytes, so 65536 gives ff 00 00 01 00.
TEST(StandardMessageCodec, SizesTakeOneThreeOrFiveBytes)
{
    struct Case {
        std::size_t count;
        Bytes header;
    };
    const Case cases[] = {
        {253, hex("fd")},
        {254, hex("fe fe 00")},
        {65535, hex("fe ff ff")},
        {65536, hex("ff 00 00 01 00")},
    };
    for (const auto& c : cases) {
        const std::string text(c.count, 'x');
        const Bytes textBytes(text.begin(), text.end());
        const Bytes encodedText = StandardMessageCodec::encode(text);
        EXPECT_EQ(encodedText, concat({hex("07"), c.header, textBytes})) << c.count;
        EXPECT_EQ(StandardMessageCodec::decode(encodedText), ChannelValue(text)) << c.count;

        // Parentheses make a list of that many nulls; braces could be taken for a list holding one
        // number. A null encodes as a single zero byte, so the body is as many zeros as the count.
        const ChannelList nulls(c.count);
        const Bytes encodedList = StandardMessageCodec::encode(nulls);
        EXPECT_EQ(encodedList, concat({hex("0c"), c.header, Bytes(c.count, 0)})) << c.count;
        EXPECT_EQ(StandardMessageCodec::decode(encodedList), ChannelValue(nulls)) << c.count;

        // Byte lists have one-byte elements and so no padding after the header, whatever its
        // length.
        const Bytes bytes(c.count, 0xab);
        EXPECT_EQ(StandardMessageCodec::encode(bytes), concat({hex("08"), c.header, bytes})) << c.count;
    }
}

TEST(StandardMessageCodec, AlignsNumericListsAfterLongSizes)
{
    // 254 int32 values: type, 3 size bytes, then already 4-aligned.
    const std::vector<std::int32_t> ints(254, 1);
    const Bytes encoded = StandardMessageCodec::encode(ints);
    // Four header bytes and 254 elements of 4 bytes make 1020.
    ASSERT_EQ(encoded.size(), 4 + 254 * 4u);
    EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + 8), hex("09 fe fe 00 01 00 00 00"));
    // 254 doubles: 4 header bytes, 4 padding bytes.
    const Bytes doubles = StandardMessageCodec::encode(std::vector<double>(254, 0.0));
    // The header ends at offset 4 and doubles start at 8, so the size is 8 + 254 * 8 = 2040.
    ASSERT_EQ(doubles.size(), 8 + 254 * 8u);
    EXPECT_EQ(StandardMessageCodec::decode(doubles), ChannelValue(std::vector<double>(254, 0.0)));
}

// Whatever is wrong with a message, the failure must be CodecException. That includes the list
// claiming 4294967295 items with none following, which must not end in an allocation error
// instead.
TEST(StandardMessageCodec, RefusesMalformedMessages)
{
    const char* malformed[] = {
        "",                // nothing
        "05",              // the retired large-integer kind
        "0f",              // unknown kind
        "03 01 00",        // int32 cut short
        "06 00 00 00",     // float64 cut inside its padding
        "07 05 61",        // string shorter than its size
        "07 fe 01",        // size cut short
        "0c 02 00",        // list with one item of two
        "0c ff ff ff ff ff",  // list claiming more items than bytes
        "0d 01 07 01 61",  // map entry without a value
        "09 02 00 00 01 00 00 00",  // int32 list cut short
        "00 00",           // a second value after the first
    };
    for (const char* text : malformed)
        EXPECT_THROW(StandardMessageCodec::decode(hex(text)), CodecException) << text;
}

// Lists (0c) or maps with a null key (0d) nested `depth` deep around a null.
Bytes nested(std::size_t depth, bool maps)
{
    // Builds the bytes by hand, level by level. Depth 2 gives 0c 01 0c 01 00 for lists and 0d 01
    // 00 0d 01 00 00 for maps.
    Bytes message;
    for (std::size_t i = 0; i < depth; ++i) {
        message.insert(message.end(), {std::uint8_t(maps ? 0x0d : 0x0c), 0x01});
        // The null key of the single entry; the next level, or the final null, is its value.
        if (maps) message.push_back(0x00);
    }
    message.push_back(0x00);
    return message;
}

// 256 containers around a null are accepted and 257 are refused, for lists and maps alike. The
// depth of 30000 shows that the limit takes hold before the nesting is followed to its end.
TEST(StandardMessageCodec, RefusesNestingDeeperThanAFixedLimitWithTheDecodingError)
{
    for (const bool maps : {false, true}) {
        EXPECT_NO_THROW(StandardMessageCodec::decode(nested(256, maps))) << maps;
        for (const std::size_t depth : {257, 30000}) {
            // Written out instead of using EXPECT_THROW because the text of the error is checked
            // too. An exception of another type is not caught here and fails the test.
            try {
                StandardMessageCodec::decode(nested(depth, maps));
                ADD_FAILURE() << depth;
            } catch (const CodecException& error) {
                EXPECT_STREQ(error.what(), "Message corrupted");
            }
        }
    }
    // The limit counts depth, not how many lists a message holds.
    ChannelList wide;
    // A thousand items, each a list around a map, stay three containers deep with the outer list,
    // far below the limit.
    for (int i = 0; i < 1000; ++i) wide.push_back(ChannelList{ChannelMap{{"k", i}}});
    EXPECT_EQ(StandardMessageCodec::decode(StandardMessageCodec::encode(wide)), ChannelValue(wide));
}

// Decodes a map with repeated keys and compares it with one filled by set, entry after entry. "z"
// appears with 1 and later 3, so it stays first and holds 3.
TEST(StandardMessageCodec, RepeatedMapKeysKeepTheirFirstPlaceAndTheirLastValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<ChannelValue, ChannelValue>> entries = {
        {"z", 1}, {"a", 2}, {"z", 3},
        {std::int32_t{7}, "int32"}, {std::int64_t{1} << 40, "int64"}, {std::int32_t{7}, "int32 again"},
        {0.0, "zero"}, {-0.0, "minus zero"},  // equal keys
        {nan, "first NaN"}, {nan, "second NaN"},  // a NaN equals nothing, itself included
        {ChannelMap{{"x", 1}, {"y", 2}}, "map"}, {ChannelMap{{"y", 2}, {"x", 1}}, "same map"},
        {ChannelList{1, 2}, "list"}, {ChannelList{2, 1}, "other list"},
        {Bytes{1, 2}, "bytes"}, {std::string("\x01\x02"), "text"}, {Bytes{1, 2}, "bytes again"},
        {ChannelValue(), "null"}, {"a", 4},
    };
    // The header is written by hand so that the repeats reach the message; a ChannelMap would have
    // merged them. The 19 entries fit the one-byte size.
    Bytes message{0x0d, static_cast<std::uint8_t>(entries.size())};
    ChannelMap oneByOne;
    for (const auto& [key, value] : entries) {
        // Appends to the message built so far, so a double key is padded by its offset in the
        // whole message.
        StandardMessageCodec::writeValue(message, key);
        StandardMessageCodec::writeValue(message, value);
        oneByOne.set(key, value);
    }
    const ChannelValue decoded = StandardMessageCodec::decode(message);
    // Compared as text because a NaN key equals nothing, which would make even identical maps
    // unequal. The text also shows the order, which map equality ignores.
    EXPECT_EQ(toDebugString(decoded), toDebugString(oneByOne));
    // 19 entries less six repeats: one of "z", of "a", of 7, of zero, of the map and of the bytes.
    // The two NaN keys stay apart, as do the two lists in different order and the bytes and text
    // of equal content.
    EXPECT_EQ(decoded.get<ChannelMap>().size(), 13u);
    EXPECT_EQ(*decoded.get<ChannelMap>().find("a"), ChannelValue(4));
}

TEST(ChannelValue, WrongKindFailsWithTheFixedText)
{
    const ChannelValue text("5");
    try {
        (void)text.get<std::int32_t>();
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "bad variant access");
    }
    // An int64 is not narrowed on access: asking for the 32-bit kind throws.
    EXPECT_THROW((void)ChannelValue(std::int64_t{1} << 40).get<std::int32_t>(), std::bad_variant_access);
    EXPECT_EQ(text.get<std::string>(), "5");
}

// Setting an existing key replaces its value in place, so "z" stays first with 3, while the
// subscript adds "m" at the end. A key not present is found as a null pointer. Equality ignores
// order but needs the same keys with the same values: one entry less or one changed value makes
// the maps differ.
TEST(ChannelMap, KeepsInsertionOrderAndComparesWithoutIt)
{
    ChannelMap map{{"z", 1}, {"a", 2}};
    map.set("z", 3);
    map["m"] = "new";
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key.get<std::string>());
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(*map.find("z"), ChannelValue(3));
    EXPECT_EQ(map.find("missing"), nullptr);

    EXPECT_EQ(map, (ChannelMap{{"m", "new"}, {"a", 2}, {"z", 3}}));
    EXPECT_NE(map, (ChannelMap{{"m", "new"}, {"a", 2}}));
    EXPECT_NE(map, (ChannelMap{{"m", "new"}, {"a", 2}, {"z", 4}}));
}

}  // namespace
}  // namespace tessaly

#include "core/utf8.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(Utf8, EncodesTextAsUnsignedAndSignedBytes)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC";  // "aé€"
    EXPECT_EQ(utf8EncodedUnsignedBytes(text), (Bytes{0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}));
    EXPECT_EQ(utf8EncodedSignedBytes(text), (SignedBytes{97, -61, -87, -30, -126, -84}));
    EXPECT_TRUE(utf8EncodedSignedBytes("").empty());
}

TEST(SafeBase64Decode, IgnoresLineBreaksBlanksAndStrayCharacters)
{
    const std::string expected = "Hello World";
    for (const char* text : {"SGVsbG8gV29ybGQ=", "SGVs\nbG8g\r\nV29y bGQ=\n", " SGVsbG8g\tV29ybGQ= ", "SGVs-bG8g_V29ybGQ="}) {
        EXPECT_EQ(bytesToString(safeBase64Decode(text)), expected) << text;
    }
}

TEST(SafeBase64Decode, MalformedRestRaises)
{
    for (const char* text : {"SGV", "SGVsbG8\n", "=SGV"}) {
        EXPECT_THROW(safeBase64Decode(text), FormatException) << text;
    }
}

TEST(Utf8, ReadsCodePointsAndReplacesMalformedBytesOneByOne)
{
    struct Case {
        std::string text;
        std::vector<char32_t> codePoints;
    };
    const Case cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {U'a', 0xE9, 0x20AC, 0x1F600}},
        {"\xFF" "a", {0xFFFD, U'a'}},
        {"\xC3", {0xFFFD}},                          // truncated
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // overlong "/"
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // surrogate
        {"\xE2\x82" "a", {0xFFFD, 0xFFFD, U'a'}},
    };
    for (const auto& c : cases) {
        std::vector<char32_t> read;
        for (std::size_t pos = 0; pos < c.text.size();) read.push_back(readUtf8CodePoint(c.text, pos));
        EXPECT_EQ(read, c.codePoints);
    }
}

TEST(Utf8, TrimsUnicodeWhitespace)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"  a b \t\r\n", "a b"},
        {"\xC2\xA0" "a" "\xE2\x80\xAF", "a"},       // no-break spaces
        {"\xEF\xBB\xBF" "a" "\xE3\x80\x80", "a"},   // byte-order mark, ideographic space
        {"\xE2\x80\x8B" "a", "\xE2\x80\x8B" "a"},   // zero-width space is no white space
        {"a\xC2", "a\xC2"},                         // a broken end is kept
        {" \xC2\xA0 ", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(trimWhitespace(c.text), c.expected);
}

}  // namespace
}  // namespace tessaly

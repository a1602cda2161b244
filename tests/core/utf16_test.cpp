#include "core/utf16.h"

#include <string>

#include <gtest/gtest.h>

namespace tessaly {
namespace {

const std::string kSmile = "\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair in UTF-16
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Utf16, LengthCountsCodeUnits)
{
    struct Case {
        std::string text;
        std::size_t units;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9t\xC3\xA9", 3},        // été
        {"\xE2\x82\xAC", 1},             // €
        {kSmile, 2},
        {"a" + kSmile + "b", 4},
        {"\xFF", 1},                      // not UTF-8: one unit per bad byte
        {"\xE2\x82", 2},                  // cut sequence
        {"\xC0\xAF", 2},                  // overlong
        {"\xED\xA0\x80", 3},              // encoded surrogate
        {"abcdefgh" + kSmile + "ijklmnopq\xFF", 20},
        {"abcdefg" + kSmile + "\xC3\xA9", 10},  // a pair across the first eight bytes
        {"\xC3\xA9" + std::string(16, 'x') + kSmile, 19},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16Length(c.text), c.units) << c.text;
        EXPECT_EQ(toUtf16(c.text).size(), c.units) << c.text;
    }
}

TEST(Utf16, ConversionsRoundTrip)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC" + kSmile;
    EXPECT_EQ(toUtf16(text), u"a\u00E9\u20AC\U0001F600");
    EXPECT_EQ(fromUtf16(toUtf16(text)), text);
    EXPECT_EQ(fromUtf16(u"a\xD83D"), "a" + kReplacement);
    EXPECT_EQ(fromUtf16(std::u16string(u"\xDE00x")), kReplacement + "x");
}

TEST(Utf16, SubstringCutsInCodeUnits)
{
    const std::string text = "a" + kSmile + "b";  // units: a, high, low, b
    struct Case {
        std::size_t start;
        std::size_t end;
        std::string expected;
    };
    const Case cases[] = {
        {0, 1, "a"},
        {1, 3, kSmile},
        {0, 2, "a" + kReplacement},
        {2, 4, kReplacement + "b"},
        {3, std::u16string_view::npos, "b"},
        {0, 100, text},
        {4, 9, ""},
        {2, 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16Substring(text, c.start, c.end), c.expected) << c.start << ".." << c.end;
    }
    EXPECT_EQ(utf16Substring("\xEF\xBB\xBFname", 1), "name");  // a byte-order mark dropped
}

TEST(Utf16, CompareByCodeUnits)
{
    EXPECT_TRUE(utf16Compare("", "") == 0);
    EXPECT_TRUE(utf16Compare("a", "ab") < 0);
    EXPECT_TRUE(utf16Compare("b", "ab") > 0);
    EXPECT_TRUE(utf16Compare("e", "\xC3\xA9") < 0);
    // U+FF5E sorts after a surrogate pair in UTF-16, before it in UTF-8 bytes.
    EXPECT_TRUE(utf16Compare(kSmile, "\xEF\xBD\x9E") < 0);
    EXPECT_TRUE(utf16Compare("\xEF\xBD\x9E", kSmile) > 0);
    EXPECT_TRUE(utf16Compare("\xED\x9F\xBF", kSmile) < 0);  // U+D7FF
    EXPECT_TRUE(utf16Compare(kSmile, kSmile) == 0);
}

}  // namespace
}  // namespace tessaly

/*
 * Checks how a handler's arguments are read out of a channel value. Arguments without a usable
 * value yield the caller's default, a value of the expected kind comes back unchanged, and a value
 * of another kind throws BadVariantAccess. The last test pins the bounds of Substring and the text
 * of its exception.
 */
#include "plugin/argument_readers.h"

#include <gtest/gtest.h>

#include "plugin/substring.h"

namespace tessaly::plugin {
namespace {

TEST(ArgumentReaders, DefaultsWhenThereIsNoValueToRead)
{
    // A key that is present with a null value counts as missing, just like arguments that are no
    // map at all.
    const ChannelValue noMaps[] = {ChannelValue(), ChannelList{"text"}, "text", ChannelMap{},
                                   ChannelMap{{"key", ChannelValue()}}, ChannelMap{{"other", "x"}}};
    for (const ChannelValue& arguments : noMaps) {
        EXPECT_EQ(GetStringArgument(arguments, "key", "fallback"), "fallback") << toDebugString(arguments);
        EXPECT_EQ(GetInt32Argument(arguments, "key", 30), 30) << toDebugString(arguments);
        EXPECT_EQ(GetBytesArgument(arguments, "key", Bytes{9}), Bytes{9}) << toDebugString(arguments);
    }
}

TEST(ArgumentReaders, ReadValuesOfTheirKind)
{
    // The empty text is a value, so the fallback must not replace it.
    const ChannelValue arguments = ChannelMap{{"text", ""}, {"number", -5}, {"bytes", Bytes{1, 2}}};
    EXPECT_EQ(GetStringArgument(arguments, "text", "fallback"), "");
    EXPECT_EQ(GetInt32Argument(arguments, "number", 0), -5);
    EXPECT_EQ(GetBytesArgument(arguments, "bytes"), (Bytes{1, 2}));
}

TEST(ArgumentReaders, OtherKindsFailWithBadVariantAccess)
{
    // Nothing is converted: the text "30" and the 64-bit 30 both fail as an int32, although the
    // number would fit.
    const ChannelValue arguments = ChannelMap{
        {"text", "30"}, {"wide", std::int64_t{30}}, {"real", 30.0}, {"flag", true}, {"list", ChannelList{}}};
    for (const char* key : {"wide", "real", "flag", "list"})
        EXPECT_THROW(GetStringArgument(arguments, key), BadVariantAccess) << key;
    for (const char* key : {"text", "wide", "real", "flag"})
        EXPECT_THROW(GetInt32Argument(arguments, key, 0), BadVariantAccess) << key;
    for (const char* key : {"text", "list"}) EXPECT_THROW(GetBytesArgument(arguments, key), BadVariantAccess) << key;
}

TEST(Substring, OutOfRangeStartFailsWithTheFixedText)
{
    // "formatK001-" has 11 characters, so reading from 11 leaves "abc".
    EXPECT_EQ(Substring("formatK001-abc", 11), "abc");
    // A start equal to the length is still valid and gives empty text; one more, as with 4 below,
    // throws.
    EXPECT_EQ(Substring("abc", 3), "");
    EXPECT_EQ(Substring("abcdef", 1, 2), "bc");
    try {
        Substring("abc", 4);
        FAIL() << "no failure";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid string position");
    }
}

}  // namespace
}  // namespace tessaly::plugin

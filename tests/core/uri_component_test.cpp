#include <gtest/gtest.h>

#include "core/uri_component.h"

namespace tessaly {
namespace {

TEST(EncodeUriComponent, KeepsOnlyTheUnreservedCharacters)
{
    const std::pair<std::string, std::string> cases[] = {
        {"AZaz09-_.!~*'()", "AZaz09-_.!~*'()"},
        {"a b", "a%20b"},
        {"c&d", "c%26d"},
        {"=+/?#%", "%3D%2B%2F%3F%23%25"},
        {"Élodie", "%C3%89lodie"},
        {std::string("nul\0x", 5), "nul%00x"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(encodeUriComponent(text), encoded) << text;
}

TEST(FormDecode, ReadsBlanksAndEscapesAndLeavesBrokenEscapes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a+b", "a b"},
        {"a%2Db%2db", "a-b-b"},
        {"%C3%89lodie", "\xC3\x89lodie"},
        {"100%", "100%"},
        {"%4", "%4"},
        {"%zz1", "%zz1"},
        {"%41", "A"},
        {"", ""},
    };
    for (const auto& [text, decoded] : cases) EXPECT_EQ(formDecode(text), decoded) << text;
}

}  // namespace
}  // namespace tessaly

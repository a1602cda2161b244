#include <gtest/gtest.h>

#include "core/uri_component.h"

#include <string>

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

TEST(ParseFormQuery, KeepsFirstPlacesAndLastValues)
{
    const std::pair<std::string, QueryParameters> cases[] = {
        {"", {}},
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"a=1&b=2&a=3", {{"a", "3"}, {"b", "2"}}},
        {"b=1&a=2&b=3&a=4&b=5", {{"b", "5"}, {"a", "4"}}},
        {"flag&a=", {{"flag", ""}, {"a", ""}}},
        {"&&=x&a=1&", {{"a", "1"}}},
        {"a+b=c%26d&a%20b=e", {{"a b", "e"}}},
        {"k=v=w&%zz=%4", {{"k", "v=w"}, {"%zz", "%4"}}},
    };
    for (const auto& [query, parameters] : cases) EXPECT_EQ(parseFormQuery(query), parameters) << query;
}

// A link is outside input: a million parameters, every second one a repeat, read at once where
// keeping the parameters by scanning the ones kept took hours.
TEST(ParseFormQuery, ReadsAHugeQueryWithManyRepeats)
{
    constexpr int kNames = 500'000;
    std::string query;
    for (int round = 0; round < 2; ++round) {
        for (int name = 0; name < kNames; ++name) {
            query += "p" + std::to_string(name) + "=" + std::to_string(round) + "&";
        }
    }
    const QueryParameters parameters = parseFormQuery(query);
    ASSERT_EQ(parameters.size(), static_cast<std::size_t>(kNames));
    for (int name = 0; name < kNames; name += 9973) {
        EXPECT_EQ(parameters[static_cast<std::size_t>(name)], std::make_pair("p" + std::to_string(name), std::string("1")));
    }
}

}  // namespace
}  // namespace tessaly

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/email_pattern.h"

namespace tessaly {
namespace {

TEST(EmailPattern, MatchesWholeAddressesOnly)
{
    const std::vector<std::string> addresses = {
        "jean@example.com", "Jean.Dupont@Example.COM", "a.b.c@x.y.z", "o'neil+tag@mail-1.example.org",
        "!#$%&'*+/=?^_`{|}~-@a.b", "x@a-b.c9",
    };
    for (const std::string& address : addresses) EXPECT_TRUE(matchesEmailPattern(address)) << address;
    const std::vector<std::string> others = {
        "", "jean", "jean@", "@example.com", "jean@localhost", "jean..dupont@example.com",
        ".jean@example.com", "jean.@example.com", "jean@-example.com", "jean@example-.com",
        "jean@example..com", "jean@example.com.", "jean dupont@example.com", "jean@exa mple.com",
        "jean@@example.com", "jean@ex@ample.com", "j\xc3\xa9r\xc3\xb4me@example.com",
        "jean@example.com ", "jean@exam_ple.com",
    };
    for (const std::string& text : others) EXPECT_FALSE(matchesEmailPattern(text)) << text;
}

TEST(EmailEquivalence, CaseSpacesAndExtensionsDoNotMatter)
{
    const struct {
        std::string_view a;
        std::string_view b;
        bool equivalent;
    } cases[] = {
        {"Jean.Dupont@Example.com", " jean.dupont@example.com ", true},
        {"jean+work@example.com", "JEAN@example.com", true},
        {"jean+work@example.com", "jean+home@example.com", true},
        {"jean@example.com", "jean@example.org", false},
        {"jean@example.com", "jeanne@example.com", false},
        {"not an address", "NOT AN ADDRESS", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isEmailEquivalentTo(c.a, c.b), c.equivalent) << c.a << " / " << c.b;
    }
}

}  // namespace
}  // namespace tessaly

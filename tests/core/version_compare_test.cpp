/*
 * Checks the version comparisons and the suffix remover against small tables of texts, looping
 * over the rows and naming the failing one through a trace or a message. The comparisons raise
 * FormatException on a malformed text on either side, while the remover answers with an empty
 * string. The last check joins the two: a text with a suffix has to be stripped before it can be
 * compared.
 */
#include "core/version_compare.h"

#include <gtest/gtest.h>

#include "core/base64.h"

namespace tessaly {
namespace {

struct OrderCase {
    const char* a;
    const char* b;
    bool lower;  // a < b
    bool equal;
};

TEST(VersionCompare, OrdersByMajorMinorPatch)
{
    // Parts compare as numbers, not as text: 1.9.9 is below 1.10.0 although the character 9 sorts
    // after 1. Missing parts count as zero, so 1.2 equals 1.2.0.
    const OrderCase cases[] = {
        {"1.9.9", "1.10.0", true, false},
        {"1.10.0", "1.9.9", false, false},
        {"2.0.0", "10.0.0", true, false},
        {"1.2.3", "1.2.3", false, true},
        {"1.2.3", "1.2.4", true, false},
        {"1.2", "1.2.0", false, true},
        {"1", "1.0.0", false, true},
        {"1.2.3.9", "1.2.3", false, true},  // a fourth part is ignored
        {"1.2.3.4", "1.2.4.0", true, false},
        {"0.0.999", "0.1.0", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(isVersionLowerThan(c.a, c.b), c.lower);
        // Greater-or-equal is the exact negation of lower, so the equal rows expect true here.
        EXPECT_EQ(isVersionGreaterOrEqual(c.a, c.b), !c.lower);
        EXPECT_EQ(isVersionLowerOrEqual(c.a, c.b), c.lower || c.equal);
    }
}

TEST(VersionCompare, BetweenIncludesBothBounds)
{
    struct Case {
        const char* version;
        bool inside;
    };
    const Case cases[] = {
        {"1.2.0", true}, {"2.0.0", true}, {"1.10.5", true}, {"1.1.99", false}, {"2.0.1", false}, {"1.2", true},
    };
    for (const auto& c : cases) {
        // The bounds come first and the tested version last.
        EXPECT_EQ(isVersionBetweenVersions("1.2.0", "2.0.0", c.version), c.inside) << c.version;
    }
}

TEST(VersionCompare, MalformedPartsRaise)
{
    // A fourth part is ignored when ordering but must still be a number, hence 1.2.3.beta. The
    // long row of nines does not fit a signed 64-bit integer.
    for (const char* bad : {"1.2.3-beta", "", "1..2", "1.2.", "v1.2.3", "1.2.x", " 1.2.3", "1.2.3.beta",
                            "1.99999999999999999999.0"}) {
        EXPECT_THROW(isVersionLowerThan(bad, "1.0.0"), FormatException) << bad;
        EXPECT_THROW(isVersionLowerThan("1.0.0", bad), FormatException) << bad;
    }
}

TEST(VersionCompare, RemoveSuffixKeepsTheLeadingThreeNumbers)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"1.2.3", "1.2.3"},       {"1.2.34-beta.1", "1.2.34"}, {"10.20.30+build7", "10.20.30"},
        {"1.2.3.4", "1.2.3"},     {"1.2", ""},                 {"v1.2.3", ""},
        {"", ""},                 {"1..2.3", ""},              {"1.2.x", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(removeSuffixFromVersion(c.text), c.expected) << c.text;
    EXPECT_TRUE(isVersionLowerThan(removeSuffixFromVersion("1.9.9-rc2"), "1.10.0"));
}

}  // namespace
}  // namespace tessaly

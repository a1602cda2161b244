#include "core/uuid.h"

#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(Uuid, VersionFourTextsAreWellFormedAndDiffer)
{
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    std::set<char> variants;
    std::set<char> firstDigits;
    for (int i = 0; i < 200; ++i) {
        const std::string uuid = uuidV4();
        EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
        seen.insert(uuid);
        variants.insert(uuid[19]);
        firstDigits.insert(uuid[0]);
    }
    EXPECT_EQ(seen.size(), 200u);
    // The variant digit keeps two random bits, the others four.
    EXPECT_GT(variants.size(), 1u);
    EXPECT_GT(firstDigits.size(), 4u);
}

}  // namespace
}  // namespace tessaly

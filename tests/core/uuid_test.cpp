#include "core/uuid.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// 8-4-4-4-12 lower-case hexadecimal digits, version 4, RFC 4122 variant.
bool isUuidV4Text(const std::string& text)
{
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return text[14] == '4' && std::string("89ab").find(text[19]) != std::string::npos;
}

TEST(Uuid, VersionFourTextsAreWellFormedAndDiffer)
{
    std::set<std::string> seen;
    std::set<char> variants;
    std::set<char> firstDigits;
    for (int i = 0; i < 200; ++i) {
        const std::string uuid = uuidV4();
        EXPECT_TRUE(isUuidV4Text(uuid)) << uuid;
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

#include "core/hash_combine.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/date_time.h"

namespace tessaly {
namespace {

TEST(HashCombine, FollowsFieldContentAndOrder)
{
    const auto hash = [](std::string id, std::optional<std::string> note,
                         std::vector<std::string> urls, DateTime date) {
        return hashValues(id, note, urls, date);
    };
    const DateTime date = DateTime::utc(2024, 1, 1);
    const std::size_t base = hash("a", std::nullopt, {"x", "y"}, date);
    EXPECT_EQ(base, hash(std::string("a"), std::nullopt, {std::string("x"), "y"}, date));
    EXPECT_NE(base, hash("a", "", {"x", "y"}, date));
    EXPECT_NE(base, hash("a", std::nullopt, {"y", "x"}, date));
    EXPECT_NE(base, hash("a", std::nullopt, {"x", "y"}, date.toLocal()));
    EXPECT_NE(hashValues(std::string("a"), std::string("b")),
              hashValues(std::string("b"), std::string("a")));
}

}  // namespace
}  // namespace tessaly

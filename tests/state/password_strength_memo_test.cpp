#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/credentials/password_strength_memo.h"

namespace tessaly::testing {
namespace {

InternetAccountState account(std::string password, std::string login = "jean@example.com",
                             std::string name = "Example", std::vector<std::string> urls = {"https://example.com"})
{
    return InternetAccountState(InternetAccountState::Fields{.id = "a1",
                                                             .name = std::move(name),
                                                             .parentID = "0_0",
                                                             .urls = std::move(urls),
                                                             .login = std::move(login),
                                                             .password = std::move(password)});
}

DetailedStrength rated(AggStrength agg, std::int64_t duplicates = 0)
{
    return DetailedStrength{agg, duplicates, EntropicStrength::medium};
}

TEST(PasswordStrengthMemoTest, TheDigestIsKeyedPerMemoAndStableWithinOne)
{
    PasswordStrengthMemo memo;
    PasswordStrengthMemo other;
    const auto sample = account("correct horse");
    EXPECT_EQ(memo.digestOf(sample, 0), memo.digestOf(account("correct horse"), 0));
    // Another key, another digest: nothing outside this run can match a digest to a password.
    EXPECT_NE(memo.digestOf(sample, 0), other.digestOf(sample, 0));
}

TEST(PasswordStrengthMemoTest, EveryInputOfTheRatingChangesTheDigest)
{
    PasswordStrengthMemo memo;
    const auto base = memo.digestOf(account("secret1", "login", "name", {"https://a.test"}), 1);
    struct Case {
        const char* what;
        InternetAccountState account;
        std::optional<std::int64_t> duplicates;
    };
    const std::vector<Case> cases = {
        {"password", account("secret2", "login", "name", {"https://a.test"}), 1},
        {"login", account("secret1", "logon", "name", {"https://a.test"}), 1},
        {"name", account("secret1", "login", "Name", {"https://a.test"}), 1},
        {"address", account("secret1", "login", "name", {"https://b.test"}), 1},
        {"one more address", account("secret1", "login", "name", {"https://a.test", ""}), 1},
        {"no address", account("secret1", "login", "name", {}), 1},
        {"a character moved from the password to the login", account("secret", "1login", "name", {"https://a.test"}), 1},
        {"duplicate count", account("secret1", "login", "name", {"https://a.test"}), 2},
        {"no duplicate count", account("secret1", "login", "name", {"https://a.test"}), std::nullopt},
    };
    for (const Case& change : cases) {
        EXPECT_NE(memo.digestOf(change.account, change.duplicates), base) << change.what;
    }
    EXPECT_NE(memo.digestOf(account("x"), 0), memo.digestOf(account("x"), std::nullopt));
}

TEST(PasswordStrengthMemoTest, RatesOnceAndGivesBackTheRatersResult)
{
    PasswordStrengthMemo memo;
    int calls = 0;
    const auto rate = [&calls](DetailedStrength result) {
        return [&calls, result] {
            ++calls;
            return result;
        };
    };
    EXPECT_EQ(memo.strengthOf(account("red1"), 0, rate(rated(AggStrength::red))), rated(AggStrength::red));
    EXPECT_EQ(memo.strengthOf(account("red1"), 0, rate(rated(AggStrength::green))), rated(AggStrength::red));
    EXPECT_EQ(calls, 1);
    // The same password shared by one more account is another rating.
    EXPECT_EQ(memo.strengthOf(account("red1"), 1, rate(rated(AggStrength::orange, 1))),
              rated(AggStrength::orange, 1));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(memo.size(), 2U);
}

TEST(PasswordStrengthMemoTest, AFailedRatingIsRatedAgain)
{
    PasswordStrengthMemo memo;
    EXPECT_THROW(memo.strengthOf(account("p"), 0, []() -> DetailedStrength { throw std::runtime_error("down"); }),
                 std::runtime_error);
    EXPECT_EQ(memo.strengthOf(account("p"), 0, [] { return rated(AggStrength::green); }), rated(AggStrength::green));
}

TEST(PasswordStrengthMemoTest, AListingKeepsOnlyTheRatingsItUsed)
{
    PasswordStrengthMemo memo;
    int calls = 0;
    const auto rate = [&calls] {
        ++calls;
        return rated(AggStrength::green);
    };
    {
        const PasswordStrengthListing listing(memo);
        memo.strengthOf(account("kept"), 0, rate);
        memo.strengthOf(account("deleted"), 0, rate);
    }
    {
        const PasswordStrengthListing listing(memo);
        memo.strengthOf(account("kept"), 0, rate);
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(memo.size(), 1U);
    // An empty listing, as when the vault is locked, forgets everything.
    { const PasswordStrengthListing listing(memo); }
    EXPECT_EQ(memo.size(), 0U);
    memo.strengthOf(account("kept"), 0, rate);
    EXPECT_EQ(calls, 3);
}

TEST(PasswordStrengthMemoTest, AnotherRaterForgetsEveryRating)
{
    PasswordStrengthMemo memo;
    auto first = std::make_shared<int>(1);
    memo.useRater(first);
    memo.strengthOf(account("p"), 0, [] { return rated(AggStrength::red); });
    memo.useRater(first);
    EXPECT_EQ(memo.size(), 1U);
    memo.useRater(std::make_shared<int>(2));
    EXPECT_EQ(memo.size(), 0U);
    EXPECT_EQ(memo.strengthOf(account("p"), 0, [] { return rated(AggStrength::green); }), rated(AggStrength::green));
}

}  // namespace
}  // namespace tessaly::testing

/*
 * Checks how vault counters are derived from a list of accounts, a number of secure codes and a
 * map from password to number of uses. The estimator used here rates by a fixed table, so the
 * expected counters follow from the password texts and the map alone. Two tests hand it straight
 * to computeVaultStats. The last one goes through getStats of a shared vault, which takes no
 * estimator argument, so the fake has to be installed before the call and cleared after it.
 */
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json_write.h"
#include "model/pro/raw_pro_shared_vault_content.h"
#include "model/pro/vault_stats.h"
#include "model/strength/password_strength_estimator.h"

namespace tessaly {
namespace {

// Rates a password by a table; a password the table lacks fails, as a broken evaluation does.
// The aggregated class follows the duplicate count the way the real estimator does.
class FakeEstimator final : public PasswordStrengthEstimator {
public:
    DetailedStrength getAccountDTOPasswordStrength(
        const InternetAccountDTO& account,
        std::optional<std::int64_t> duplicateCount) const override
    {
        static const std::map<std::string, EntropicStrength> ratings = {
            {"strong", EntropicStrength::strong},
            {"medium", EntropicStrength::medium},
            {"weak", EntropicStrength::weak}};
        const auto found = ratings.find(account.password);
        if (found == ratings.end()) {
            // The empty result is the failed evaluation. Such an account ends up in
            // nbAccountsWithNoPassword, next to those whose password is empty.
            return {};
        }
        const std::int64_t duplicates = duplicateCount.value_or(0);
        const EntropicStrength entropic = found->second;
        AggStrength agg = AggStrength::green;
        // Red is tested before orange so that the worse class wins. A strong password is green
        // with 0 duplicates, orange with 1 or 2 and red from 3; a weak one is red even when
        // unique.
        if (duplicates > 2 || entropic == EntropicStrength::weak) {
            agg = AggStrength::red;
        } else if (duplicates > 0 || entropic == EntropicStrength::medium) {
            agg = AggStrength::orange;
        }
        return {agg, duplicates, entropic};
    }
};

// Builds one account per password, with identifiers counted from "1". The other values are the
// same for all, so only the password can make the results differ.
std::vector<InternetAccountDTO> accounts(const std::vector<std::string>& passwords)
{
    std::vector<InternetAccountDTO> out;
    for (std::size_t i = 0; i < passwords.size(); ++i) {
        out.push_back({std::to_string(i + 1),
                       "0_0",
                       "A",
                       {"https://a.example"},
                       "me@a.example",
                       passwords[i],
                       std::nullopt,
                       std::nullopt});
    }
    return out;
}

TEST(VaultStats, SharedStrongPasswordTurnsOrangeThenRed)
{
    const FakeEstimator estimator;
    const auto three = accounts({"strong", "strong", "strong"});
    // The map counts uses, and an account's own use is no duplicate: 3 uses are 2 duplicates,
    // which is still orange.
    EXPECT_EQ(computeVaultStats(three, 2, {{"strong", 3}}, estimator),
              (VaultStats{.nbAccounts = 3,
                          .nbCodes = 2,
                          .nbAccountsStrong = 3,
                          .nbAccountsWithDuplicatedPassword = 3,
                          .nbAccountsOrange = 3}));
    // The uses come from the map and not from the list: three accounts are given, but 4 uses make
    // 3 duplicates and so red.
    EXPECT_EQ(computeVaultStats(three, 0, {{"strong", 4}}, estimator),
              (VaultStats{.nbAccounts = 3,
                          .nbAccountsStrong = 3,
                          .nbAccountsWithDuplicatedPassword = 3,
                          .nbAccountsRed = 3}));
}

TEST(VaultStats, EveryClassAndTheAccountsWithoutRating)
{
    const FakeEstimator estimator;
    // "" has no password; "unrated" makes the evaluation fail; "medium" is missing from the map
    // and counts as used once.
    const auto list = accounts({"", "unrated", "weak", "medium", "strong"});
    // The one duplicated password is "unrated", with 2 uses: it is counted although its rating
    // fails. "weak" is red and "medium" orange by strength alone, and "strong", also absent from
    // the map, stays green.
    EXPECT_EQ(computeVaultStats(list, 1, {{"weak", 1}, {"unrated", 2}}, estimator),
              (VaultStats{.nbAccounts = 5,
                          .nbCodes = 1,
                          .nbAccountsStrong = 1,
                          .nbAccountsMedium = 1,
                          .nbAccountsWeak = 1,
                          .nbAccountsWithDuplicatedPassword = 1,
                          .nbAccountsWithNoPassword = 2,
                          .nbAccountsRed = 1,
                          .nbAccountsOrange = 1,
                          .nbAccountsGreen = 1}));
}

TEST(VaultStats, WritesTheTenCounters)
{
    // Ten different values in declaration order, so a counter written under another one's key
    // would show in the text.
    const VaultStats stats{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(json::serialize(stats.toMap()),
              R"({"nbAccounts":1,"nbCodes":2,"nbAccountsStrong":3,"nbAccountsMedium":4,)"
              R"("nbAccountsWeak":5,"nbAccountsWithDuplicatedPassword":6,)"
              R"("nbAccountsWithNoPassword":7,"nbAccountsRed":8,"nbAccountsOrange":9,)"
              R"("nbAccountsGreen":10})");
}

TEST(VaultStats, SharedVaultStatsUseTheInstalledEstimator)
{
    setPasswordStrengthEstimator(std::make_shared<FakeEstimator>());
    RawProSharedVaultContent content = RawProSharedVaultContent::empty(false);
    content.internetAccountList = accounts({"weak", "strong"});
    content.secureCodeList.push_back({"9", "0_0", "Door", "0000", std::nullopt});
    // "strong" has 2 uses, so 1 duplicate and orange; "weak" is not in the map and is red by its
    // strength.
    const VaultStats stats = content.getStats({{"strong", 2}});
    // The installed estimator outlives the test body, so it is cleared to keep the fake out of
    // tests that run later in the same process.
    setPasswordStrengthEstimator(nullptr);
    EXPECT_EQ(stats, (VaultStats{.nbAccounts = 2,
                                 .nbCodes = 1,
                                 .nbAccountsStrong = 1,
                                 .nbAccountsWeak = 1,
                                 .nbAccountsWithDuplicatedPassword = 1,
                                 .nbAccountsRed = 1,
                                 .nbAccountsOrange = 1}));
}

}  // namespace
}  // namespace tessaly

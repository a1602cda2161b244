#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/requests/password_shield_memo.h"
#include "stories/strength/password_strength.h"

namespace tessaly::testing {
namespace {

InternetAccountState shieldAccount(std::string password, std::string login, std::string name, std::string url)
{
    return InternetAccountState(InternetAccountState::Fields{
        .id = "a", .name = std::move(name), .parentID = "0_0", .urls = {std::move(url)}, .login = std::move(login),
        .password = std::move(password)});
}

// The remembered ratings are the estimator's own, also when only what it reads besides the
// password changes (the site's name and the login are known words).
TEST(PasswordShieldMemoTest, RemembersExactlyWhatTheEstimatorSays)
{
    const std::vector<InternetAccountState> accounts = {
        shieldAccount("password", "jean@mail.example", "Mail", "https://mail.example"),
        shieldAccount("Tr0ub4dor&3", "jean@mail.example", "Mail", "https://mail.example"),
        shieldAccount("zanzibarquux2024", "jean@mail.example", "Mail", "https://mail.example"),
        shieldAccount("zanzibarquux2024", "zanzibarquux@mail.example", "Mail", "https://mail.example"),
        shieldAccount("zanzibarquux2024", "jean@mail.example", "Zanzibarquux", "https://mail.example"),
        shieldAccount("zanzibarquux2024", "jean@mail.example", "Mail", "https://zanzibarquux.example"),
        shieldAccount("", "jean@mail.example", "Mail", "https://mail.example"),
        shieldAccount("correct horse battery staple with more than fifty characters in it", "", "", ""),
    };
    for (int round = 0; round < 2; ++round) {
        const PasswordStrengthListing listing(passwordShieldMemo());
        for (const InternetAccountState& account : accounts) {
            EXPECT_EQ(passwordShieldStrength(account), getAccountStatePasswordStrength(account))
                << account.password() << " / " << account.login() << " / " << account.name() << ", round " << round;
        }
    }
    // The known words do change some ratings, so the table tells a memo that ignored them.
    EXPECT_NE(getAccountStatePasswordStrength(accounts[2]).entropic,
              getAccountStatePasswordStrength(accounts[3]).entropic);
}

}  // namespace
}  // namespace tessaly::testing

// Where the unlock of a locked professional vault leads from its password dialog.
#include <gtest/gtest.h>

#include <boost/json/array.hpp>

#include "app/pages/unlock/select_vault_to_unlock.h"
#include "pro_pages_fixture.h"
#include "state/vaults/vault_lookups.h"
#include "tests/stories/sso/identity_provider_browser.h"
#include "vaults/pro/pro_vault_config_refresh.h"

namespace tessaly::testing {
namespace {

class ProUnlockRoutesTest : public ProPagesTest {
protected:
    // Locks Alice's vault, opens its password dialog as the vault list does and presses
    // "Forgotten password?": the unlock, which ends with the dialog.
    QCoro::Task<> pressForgottenPassword()
    {
        runTask(alice->lock(nullptr));
        const std::optional<VaultPublicDescription> listed = vaultDTOWithId(alice->description().index());
        auto unlocking = selectVaultToUnlock(listed.value(), [] {});
        EXPECT_NE(waitFor(QStringLiteral("passwordDialog")), nullptr);
        click(QStringLiteral("forgottenPasswordButton"));
        return unlocking;
    }
};

TEST_F(ProUnlockRoutesTest, ForgottenPasswordWithABackupOpensTheResetPage)
{
    runTask(alice->lock(nullptr));
    bool unlocked = false;
    auto unlocking = selectVaultToUnlock(VaultPublicDescription(alice->description()), [&] { unlocked = true; });
    QWidget* dialog = waitFor(QStringLiteral("passwordDialog"));
    ASSERT_NE(dialog, nullptr);
    click(QStringLiteral("forgottenPasswordButton"));
    spinUntil([&] { return topPage() == QStringLiteral("proVaultResetPasswordPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("proVaultResetPasswordPage"));
    EXPECT_NE(waitFor(QStringLiteral("requestResetButton")), nullptr);
    runTask(std::move(unlocking));
    EXPECT_FALSE(unlocked);
}

// The organisation resets through its single sign-on: no page of codes, the provider's sign-in
// with a fresh login, then the new password's page.
TEST_F(ProUnlockRoutesTest, ForgottenPasswordOfASingleSignOnOrganisationSignsInAgain)
{
    organisation->control("POST", "bank", {{"id", 1}, {"ssoConfigs", boost::json::array{"built-in"}}});
    // The organisation's configuration as the refresh at start-up reads it.
    runTask(subStoryUpdateProVaultConfig(alice));
    IdentityProviderBrowser browser;
    auto unlocking = pressForgottenPassword();
    spinUntil([&] { return !browser.opened.empty(); });
    EXPECT_NE(browser.opened.back().find("prompt=login"), std::string::npos);
    EXPECT_NE(topPage(), QStringLiteral("proVaultResetPasswordPage"));
    runTask(std::move(unlocking));

    browser.signIn(alice->description().email());
    spinUntil([&] { return topPage() == QStringLiteral("createMasterPasswordPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("createMasterPasswordPage"));
    organisation->control("POST", "bank", {{"id", 1}, {"ssoConfigs", boost::json::array{}}});
}

// The administrator turned single sign-on off after the vault was described with it: the link
// follows the organisation as it is when pressed, to the codes' page, and opens no browser.
TEST_F(ProUnlockRoutesTest, ForgottenPasswordAfterSingleSignOnWasTurnedOffOpensTheResetPage)
{
    organisation->control("POST", "bank", {{"id", 1}, {"ssoConfigs", boost::json::array{"built-in"}}});
    runTask(subStoryUpdateProVaultConfig(alice));
    organisation->control("POST", "bank", {{"id", 1}, {"ssoConfigs", boost::json::array{}}});
    IdentityProviderBrowser browser;
    auto unlocking = pressForgottenPassword();
    spinUntil([&] { return topPage() == QStringLiteral("proVaultResetPasswordPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("proVaultResetPasswordPage"));
    EXPECT_TRUE(browser.opened.empty());
    runTask(std::move(unlocking));
}

}  // namespace
}  // namespace tessaly::testing

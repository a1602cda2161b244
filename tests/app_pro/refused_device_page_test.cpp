// The vault page of a device the organisation no longer lets in, as a synchronisation finds out:
// nothing of the vault stays on screen or open.
#include <gtest/gtest.h>

#include <filesystem>

#include "pro_pages_fixture.h"
#include "state/text/lower_case.h"

namespace tessaly::testing {
namespace {

// Takes two professional vaults through a refused synchronisation: the device is revoked on the
// server, the sync button is clicked, and the vault page must give way to the vault list with the
// vault locked. The time scale is set for the whole process, so TearDown puts it back to 1 for the
// tests that follow.
class RefusedDevicePage : public ProPagesTest {
protected:
    void SetUp() override
    {
        ProPagesTest::SetUp();
        VaultScreen::setVanishedVaultTimeScale(10);
    }
    void TearDown() override
    {
        VaultScreen::setVanishedVaultTimeScale(1);
        ProPagesTest::TearDown();
    }
};

TEST_F(RefusedDevicePage, TheSyncButtonMeetingARefusalLeavesTheVaultPageAndLocksTheVault)
{
    struct Case {
        const char* what;
        std::shared_ptr<ProVaultOrchestrator> vault;
        bool byAdministrator;
        QString told;
    };
    const Case cases[] = {
        {"deactivated by the administrator", alice, true, QStringLiteral("Your device was deactivated by an administrator.")},
        {"revoked from the user's devices", bob, false, QStringLiteral("Your device was revoked.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Kept from before the revocation, since the index is needed at the end to look for the
        // offline cache file.
        const std::int64_t index = c.vault->vaultIndex();
        const std::string deviceId = c.vault->description().deviceId();
        openVaultPage(*c.vault);
        ASSERT_EQ(topPage(), QStringLiteral("vaultPage"));
        // Alice's device is revoked through the test server's control request, bob's by his own
        // vault. In both cases the page is told nothing here and learns of it from the click on
        // the sync button.
        if (c.byAdministrator) {
            organisation->control("POST", "revoke-device",
                                  {{"email", lowerCase(c.vault->description().email())}, {"deviceId", deviceId}});
        } else {
            runTask(c.vault->revokeDeviceAuthenticated(deviceId), kServerDeadline);
        }
        click(waitFor<QAbstractButton>(QStringLiteral("syncButton")));

        waitForToast(c.told);
        spinUntil([this] { return topPage() == QStringLiteral("vaultListPage"); });
        EXPECT_EQ(topPage(), QStringLiteral("vaultListPage"));
        EXPECT_FALSE(c.vault->isUnlocked());
        EXPECT_FALSE(currentVault().value());
        EXPECT_FALSE(std::filesystem::exists(offlineCacheFile(index)));
        settle();
    }
}

}  // namespace
}  // namespace tessaly::testing

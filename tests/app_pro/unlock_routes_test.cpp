// Where the unlock of a locked professional vault leads from its password dialog.
#include <gtest/gtest.h>

#include "app/pages/unlock/select_vault_to_unlock.h"
#include "pro_pages_fixture.h"

namespace tessaly::testing {
namespace {

class ProUnlockRoutesTest : public ProPagesTest {};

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

}  // namespace
}  // namespace tessaly::testing

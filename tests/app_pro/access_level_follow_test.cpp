// A recipient's vault page while the owner changes the recipient's rights: what the page offers
// follows the level the next synchronisation brings, without leaving the page.
#include <gtest/gtest.h>

#include "app/pages/accounts/internet_account_tile_content.h"
#include "app/pages/vault/credentials/credential_list_folded.h"
#include "app/pages/vault/credentials/credential_list_model.h"
#include "app/pages/vault/credentials/credentials_view.h"
#include "app/pages/vault/vault_page.h"
#include "pro_pages_fixture.h"
#include "state/vaults/current_vault.h"
#include "vaults/shared/pro_shared_vault_methods.h"

namespace tessaly::testing {
namespace {

// Alice owns the shared vault "Team" with one account, "Payroll", and Bob is its recipient. The
// page under test is Bob's: Alice changes his level on her side, and his page can learn of it
// through his own synchronisation. A test starts with Bob as editor, his vault current and the
// "Payroll" row on screen.
class AccessLevelFollowTest : public ProPagesTest {
protected:
    void SetUp() override
    {
        ProPagesTest::SetUp();
        installCredentialPages();
        // The vault comes first because the account is created under its root.
        sharedVaultId = runTask(createProSharedVault(alice, std::string("Team")));
        runTask(alice->createInternetAccount("ada", "Payroll", std::nullopt, rootOf(sharedVaultId), "pw-payroll",
                                             std::nullopt, {"https://payroll.example.com"}));
        runTask(alice->launchSharedVaultSynchro(sharedVaultId));
        runTask(inviteRecipientToProSharedVault(alice, sharedVaultId, bob->description().email()));
        // An invited colleague starts at the blind level, so the editor level is given before
        // Bob's first synchronisation brings him the vault.
        setLevel(AccessLevel::EditorAccess);
        runTask(bob->launchFullSynchro(false, false));
        setCurrentVault(bob->description().index(), true);
        navigator().push(new VaultScreen(false, false));
        // The tests call row() without a check, so setup ends once the row can be found.
        spinUntil([this] { return rowOf("Payroll") >= 0; });
    }

    void setLevel(AccessLevel::Kind level)
    {
        runTask(updateRecipientsRightsOnProSharedVault(alice, {recipientIdOf(sharedVaultId, *bob)}, sharedVaultId,
                                                       AccessLevel(level)));
    }

    CredentialListFolded* list() const
    {
        // Several lists may carry this name at once, so the visible one is picked. The result is
        // null while none is on screen.
        for (auto* candidate : window->findChildren<CredentialListFolded*>(QStringLiteral("credentialList")))
            if (candidate->isVisible()) return candidate;
        return nullptr;
    }
    int rowOf(const char* name) const
    {
        // -1 stands both for no visible list and for a list without that name, which lets a wait
        // poll this before the page is ready.
        CredentialListFolded* shown = list();
        if (!shown) return -1;
        for (int i = 0; i < shown->model()->rowCount(); ++i)
            if (shown->model()->data(shown->model()->index(i), Qt::DisplayRole).toString() == QLatin1String(name)) return i;
        return -1;
    }
    // Needs a visible list that holds the name, as neither is checked here. Callers look the row
    // up again after a synchronisation instead of keeping the reference.
    const CredentialListRow& row(const char* name) const { return list()->model()->row(rowOf(name)); }
    // The open tile shows the password rather than the card that says it cannot.
    bool seesThePassword() const
    {
        for (auto* content : window->findChildren<InternetAccountTileContent*>(QStringLiteral("internetAccountTileContent"))) {
            // The first visible tile decides. With no tile open the answer is false, the same as
            // for a tile with the card.
            if (content->isVisible()) return content->findChild<QWidget*>(QStringLiteral("noAccessCard")) == nullptr;
        }
        return false;
    }

    std::int64_t sharedVaultId = 0;
};

TEST_F(AccessLevelFollowTest, ARecipientDemotedWhileThePageIsOpenLosesWhatTheLevelNoLongerAllows)
{
    ASSERT_NE(row("Payroll").credentialMenu, CredentialRowMenu::none);
    EXPECT_TRUE(row("Payroll").canSelect);
    // The open tile shows the password to an editor.
    list()->tapRow(rowOf("Payroll"));
    ASSERT_NO_THROW(spinUntil([this] { return seesThePassword(); })) << "the open tile";

    // The level goes down twice and then back up. A reader loses the menu and the selection but
    // still sees the password, a blind recipient loses the password too, and the last step checks
    // that an editor gets all three back.
    const struct {
        AccessLevel::Kind level;
        bool hasMenu;
        bool canSelect;
        bool seesThePassword;
    } steps[] = {
        {AccessLevel::ReaderAccess, false, false, true},
        {AccessLevel::BlindAccess, false, false, false},
        {AccessLevel::EditorAccess, true, true, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(AccessLevel(step.level).toString()));
        setLevel(step.level);
        // Bob's next synchronisation, as the sync button runs it.
        runTask(bob->launchFullSynchro(false, false));
        // Going from reader to blind, the menu is already gone, so this wait ends at once and the
        // wait on the tile below is the one that sees the change.
        ASSERT_NO_THROW(spinUntil([&] { return (row("Payroll").credentialMenu != CredentialRowMenu::none) == step.hasMenu; },
                                  std::chrono::seconds(30)))
            << "the row's menu";
        EXPECT_EQ(row("Payroll").credentialMenu != CredentialRowMenu::none, step.hasMenu);
        EXPECT_EQ(row("Payroll").canSelect, step.canSelect);
        // The tile has its own wait, so it need not change in the same turn of the event loop as
        // the row.
        ASSERT_NO_THROW(spinUntil([&] { return seesThePassword() == step.seesThePassword; }, std::chrono::seconds(30)))
            << "the open tile";
        EXPECT_EQ(seesThePassword(), step.seesThePassword);
    }
}

}  // namespace
}  // namespace tessaly::testing

// Creating, placing, sharing one credential, trashing, restoring and unsharing professional shared
// vaults against the local organisation server, through the operations and the hooks the
// professional element operations call.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/elements/element_id.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "pro_shared_vaults_fixture.h"
#include "state/app/tessaly_connectivity.h"
#include "support/run_task.h"
#include "vaults/shared/pro_shared_vault_methods.h"
#include "vaults/shared/pro_shared_vault_orchestrator.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Alice's vault runs the operations that create, place, trash, restore and unshare professional
// shared vaults, and Bob's serves as the other recipient. A test builds folders and credentials in
// Alice's vault, calls an operation, then compares her published views, her own content, the
// server and sometimes the offline copy. Views are looked up by name because sharing or unsharing
// gives an element a new id. Bob learns of a change only through launchFullSynchro, so a
// synchronisation of his comes before his side is checked.
class ProSharedVaultReshaping : public ProSharedVaultsTest {
protected:
    void TearDown() override
    {
        // Connectivity is one state for the whole process: a test that stopped while offline would
        // leave the following ones offline as well.
        connectivity().setValue(true);
        ProSharedVaultsTest::TearDown();
    }

    // Gives back the new account's id, read from the published view. The password derives from the
    // name, so "Mail" gets "pw-Mail", which later checks use to show that the secret survived a
    // move.
    std::string newAccount(const std::string& name, const std::string& parent)
    {
        runTask(alice->createInternetAccount("ada", name, std::nullopt, parent, "pw-" + name, std::nullopt,
                                             {"https://" + name + ".example"}));
        return viewNamed(alice->unlockedState()->internetAccounts(), name)->id();
    }
};

TEST_F(ProSharedVaultReshaping, ANewSharedVaultIsPlacedUnderItsParentOnlyWhenThatIsNotTheRoot)
{
    const std::string work = runTask(alice->createFolder("Work", "0_0"));
    struct Case {
        std::optional<std::string> parent;
        std::optional<std::string> placement;
    };
    // No parent and the root "0_0" must both leave the shared vault without a recorded placement;
    // the folder's view then still shows "0_0" as its parent, through value_or. Only the id of
    // Work is recorded as a placement.
    const Case cases[] = {{std::nullopt, std::nullopt}, {std::string("0_0"), std::nullopt}, {work, work}};
    for (const Case& c : cases) {
        const std::int64_t id = runTask(createProSharedVault(alice, std::string("Team"), c.parent));
        // The placement has already been uploaded when the operation returns, so no
        // synchronisation is needed in this loop.
        EXPECT_FALSE(alice->hasUnsentEvents());
        EXPECT_EQ(placementOf(*alice, id), c.placement);
        const auto root = viewNamed(alice->unlockedState()->folders(), "Team");
        ASSERT_TRUE(root);
        EXPECT_EQ(root->id(), rootOf(id));
        EXPECT_EQ(root->parentID(), c.placement.value_or("0_0"));
        // The views are searched by name, so a "Team" left over from this round could be found in
        // the next one.
        runTask(deleteProSharedVault(alice, id));
    }

    // Without a rebuild the placement is only queued, and nothing is published.
    const std::int64_t quiet = runTask(createProSharedVault(alice, std::string("Quiet"), work, false));
    // Here the placement waits in the vault's queue: placementOf does not see it until
    // launchFullSynchro has run.
    EXPECT_TRUE(alice->hasUnsentEvents());
    EXPECT_EQ(placementOf(*alice, quiet), std::nullopt);
    EXPECT_FALSE(viewNamed(alice->unlockedState()->folders(), "Quiet"));
    runTask(alice->launchFullSynchro(false, false));
    EXPECT_EQ(placementOf(*alice, quiet), work);
}

TEST_F(ProSharedVaultReshaping, SharingOneCredentialPutsItInAOneElementSharedVaultWhereItWas)
{
    const std::string work = runTask(alice->createFolder("Work", "0_0"));
    const std::string account = newAccount("Mail", work);
    runTask(alice->createSecureCode("1234", "Door", std::nullopt, work));
    // The id must be taken before sharing, since afterwards the view named "Door" belongs to the
    // shared vault and has another id.
    const std::string code = viewNamed(alice->unlockedState()->secureCodes(), "Door")->id();

    runTask(setupProSharedVaultWithUniqueInternetAccount(alice, account, work));
    runTask(setupProSharedVaultWithUniqueSecureCode(alice, code, work));

    EXPECT_FALSE(alice->hasUnsentEvents());
    // Gone from the vault, trash included.
    EXPECT_THAT(alice->content().internetAccountList, IsEmpty());
    // These lists are the vault's own content. The views read further down also include what the
    // shared vaults hold, which is why the same names are still found there.
    EXPECT_THAT(alice->content().secureCodeList, IsEmpty());
    EXPECT_THAT(alice->content().trashedInternetAccountList, IsEmpty());
    EXPECT_THAT(alice->content().trashedSecureCodeList, IsEmpty());

    const auto state = alice->unlockedState();
    const auto sharedAccount = viewNamed(state->internetAccounts(), "Mail");
    const auto sharedCode = viewNamed(state->secureCodes(), "Door");
    ASSERT_TRUE(sharedAccount && sharedCode);
    // Both kinds go through the same checks by way of their common base, and each must have a
    // shared vault of its own.
    for (const std::shared_ptr<const CredentialElementState>& shared :
         std::vector<std::shared_ptr<const CredentialElementState>>{sharedAccount, sharedCode}) {
        EXPECT_TRUE(shared->isShared());
        EXPECT_TRUE(shared->isOneElementSharedVault());
        // The element's view shows the folder in which its shared vault is placed, so the user
        // finds the credential where it was before.
        EXPECT_EQ(shared->parentID(), work);
        const std::int64_t id = proSharedVaultNumber(shared->id());
        EXPECT_EQ(runTask(alice->proApi()->getSharedVaultData(id)).name, "-");
        EXPECT_TRUE(onServer(id).isOneElementVault.value_or(false));
        EXPECT_EQ(placementOf(*alice, id), work);
    }
    // The password was re-encrypted under the shared vault's key on the way; reading it back from
    // the server shows that it went through whole.
    EXPECT_EQ(onServer(proSharedVaultNumber(sharedAccount->id())).internetAccountList.at(0).password, "pw-Mail");
}

TEST_F(ProSharedVaultReshaping, AWholeSharedVaultGoesToTheTrashAndComesBackForEveryRecipient)
{
    const std::string archive = runTask(alice->createFolder("Archive", "0_0"));
    const std::int64_t id = runTask(createProSharedVault(alice, std::string("Team")));
    runTask(inviteRecipientToProSharedVault(alice, id, bob->description().email()));

    runTask(putProSharedVaultInTrash(alice, id));
    // Trashing sets deletedAt inside the shared content instead of deleting the shared vault, so
    // it reaches Bob like any other change of content.
    EXPECT_TRUE(onServer(id).deletedAt.has_value());
    EXPECT_FALSE(viewNamed(alice->unlockedState()->folders(), "Team"));
    const auto& trashed = alice->unlockedState()->trashedFolders();
    EXPECT_TRUE(std::any_of(trashed.begin(), trashed.end(), [&](const auto& folder) { return folder.id == rootOf(id); }));
    runTask(bob->launchFullSynchro(false, false));
    EXPECT_TRUE(bob->findSharedVaultOrchestrator(id)->content().deletedAt.has_value());

    // The shared vault was created at the root, so finding it in Archive proves that the restore
    // used its target argument and not the former place.
    runTask(restoreProSharedVaultFromTrash(alice, id, archive));
    EXPECT_FALSE(onServer(id).deletedAt.has_value());
    EXPECT_EQ(placementOf(*alice, id), archive);
    EXPECT_EQ(viewNamed(alice->unlockedState()->folders(), "Team")->parentID(), archive);
    runTask(bob->launchFullSynchro(false, false));
    EXPECT_FALSE(bob->findSharedVaultOrchestrator(id)->content().deletedAt.has_value());
}

TEST_F(ProSharedVaultReshaping, UnsharingAFolderBringsItsContentBackAndDeletesTheSharedVaultForEveryone)
{
    const std::int64_t id = runTask(createProSharedVault(alice, std::string("Team")));
    runTask(inviteRecipientToProSharedVault(alice, id, bob->description().email()));
    const std::string inner = runTask(alice->createFolder("Plans", rootOf(id)));
    newAccount("Mail", rootOf(id));
    // createFolder returned the folder's number inside the shared vault. As a parent it has to be
    // combined with the shared vault's number, which stateID does.
    newAccount("Wiki", ElementIDX::stateID(id, inner));
    runTask(alice->createSecureCode("1234", "Door", std::nullopt, rootOf(id)));
    runTask(bob->launchFullSynchro(false, false));
    // Bob has to hold the shared vault first, or its absence at the end would prove nothing.
    ASSERT_TRUE(bob->findSharedVaultOrchestrator(id));

    runTask(unshareProFolder(alice, rootOf(id), "0_0"));

    EXPECT_FALSE(alice->hasUnsentEvents());
    EXPECT_FALSE(alice->findSharedVaultOrchestrator(id));
    EXPECT_FALSE(existsOnServer(id));
    const auto state = alice->unlockedState();
    // The content comes back under new ids, so each parent is compared with the id of the folder's
    // new view. The two levels, Wiki in Plans and Plans in Team, show that the references between
    // copied elements were rewritten.
    const auto team = viewNamed(state->folders(), "Team");
    ASSERT_TRUE(team);
    EXPECT_FALSE(team->isShared());
    EXPECT_EQ(team->parentID(), "0_0");
    const auto plans = viewNamed(state->folders(), "Plans");
    ASSERT_TRUE(plans);
    EXPECT_EQ(plans->parentID(), team->id());
    EXPECT_EQ(viewNamed(state->internetAccounts(), "Mail")->parentID(), team->id());
    EXPECT_EQ(viewNamed(state->internetAccounts(), "Wiki")->parentID(), plans->id());
    EXPECT_EQ(viewNamed(state->secureCodes(), "Door")->parentID(), team->id());
    EXPECT_FALSE(viewNamed(state->internetAccounts(), "Mail")->isShared());

    runTask(bob->launchFullSynchro(false, false));
    EXPECT_FALSE(bob->findSharedVaultOrchestrator(id));
}

TEST_F(ProSharedVaultReshaping, UnsharingAFolderIsRefusedOfflineAndWhileLockedBeforeAnyFolderIsMade)
{
    const std::int64_t id = runTask(createProSharedVault(alice, std::string("Team")));
    // Unsharing needs an ordinary folder to receive the content. An unchanged count shows that the
    // refusal came before that folder was made, so no empty folder is left behind.
    const std::size_t folders = alice->content().folderList.size();
    connectivity().setValue(false);
    EXPECT_THROW(runTask(unshareProFolder(alice, rootOf(id), "0_0")), ForbiddenOperationWhenOffline);
    connectivity().setValue(true);
    EXPECT_EQ(alice->content().folderList.size(), folders);
    EXPECT_FALSE(alice->hasUnsentEvents());
    EXPECT_TRUE(existsOnServer(id));

    // The connection is back by now, so the lock alone explains this refusal, and its exception
    // type differs from the offline one.
    runTask(alice->lock());
    EXPECT_THROW(runTask(unshareProFolder(alice, rootOf(id), "0_0")), VaultLockedException);
}

TEST_F(ProSharedVaultReshaping, UnsharingACredentialKeepsItsSharedVaultUntilTheCopyIsOnTheServer)
{
    const std::string work = runTask(alice->createFolder("Work", "0_0"));
    runTask(setupProSharedVaultWithUniqueInternetAccount(alice, newAccount("Mail", work), work));
    const std::string shared = viewNamed(alice->unlockedState()->internetAccounts(), "Mail")->id();
    const std::int64_t id = proSharedVaultNumber(shared);

    // With "times" at 0 the fault stays until it is cleared. It hits the upload of the user's own
    // vault, not that of the shared vault, so the copy is made locally but cannot reach the
    // server.
    addOrganisationFault({{"action", "error"}, {"endpoint", "update-vault-data"}, {"status", 500}, {"times", 0}});
    // The copy has to be uploaded before the shared vault is deleted. In the opposite order this
    // failure would leave the credential only in the unsent queue of one device.
    EXPECT_ANY_THROW(runTask(unshareProSharedInternetAccount(alice, shared, work)));
    // Nothing is lost: the shared vault still holds the credential, and the copy waits.
    EXPECT_TRUE(existsOnServer(id));
    EXPECT_THAT(onServer(id).internetAccountList, ::testing::SizeIs(1));
    EXPECT_TRUE(alice->hasUnsentEvents());
    EXPECT_TRUE(alice->findSharedVaultOrchestrator(id));
    clearOrganisationFaults();

    // The next synchronisation uploads the copy; the credential is back in the vault.
    runTask(alice->launchFullSynchro(false, false));
    EXPECT_FALSE(alice->hasUnsentEvents());
    // Exactly one account: the waiting creation was sent once, and the failed attempt left no
    // second copy.
    ASSERT_EQ(alice->content().internetAccountList.size(), 1u);
    EXPECT_EQ(alice->content().internetAccountList[0].parentID, work);
}

TEST_F(ProSharedVaultReshaping, UnsharingACredentialMovesItIntoTheFolderAndDeletesItsSharedVault)
{
    const std::string work = runTask(alice->createFolder("Work", "0_0"));
    runTask(setupProSharedVaultWithUniqueInternetAccount(alice, newAccount("Mail", work), work));
    const std::string shared = viewNamed(alice->unlockedState()->internetAccounts(), "Mail")->id();
    const std::int64_t id = proSharedVaultNumber(shared);
    // With a second recipient the test can also show that the deletion reaches somebody other than
    // the one who unshares.
    runTask(inviteRecipientToProSharedVault(alice, id, bob->description().email()));

    runTask(unshareProSharedInternetAccount(alice, shared, work));

    EXPECT_FALSE(existsOnServer(id));
    EXPECT_FALSE(alice->findSharedVaultOrchestrator(id));
    // A shared vault left in the offline copy could come back when the vault is next opened from
    // it, so that store is checked apart from the server and the orchestrator.
    EXPECT_FALSE(offlineCopyHolds(*alice, id));
    const auto mail = viewNamed(alice->unlockedState()->internetAccounts(), "Mail");
    ASSERT_TRUE(mail);
    EXPECT_FALSE(mail->isShared());
    EXPECT_EQ(mail->parentID(), work);
    EXPECT_EQ(mail->password(), "pw-Mail");
    runTask(bob->launchFullSynchro(false, false));
    EXPECT_FALSE(bob->findSharedVaultOrchestrator(id));
}

TEST_F(ProSharedVaultReshaping, TheElementOperationsShareRenameAndPurgeSharedVaultsThroughTheInstalledHooks)
{
    const std::string work = runTask(alice->createFolder("Work", "0_0"));
    const std::string projects = runTask(alice->createFolder("Projects", work));
    newAccount("Mail", projects);

    // The test calls the vault's general element operation here, not a shared vault operation.
    // That the folder ends up shared shows that the hook was installed and called.
    runTask(alice->makeFolderShared(projects, "Projects", work));
    const auto root = viewNamed(alice->unlockedState()->folders(), "Projects");
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->isShared());
    // The shared root has its own id, so the shared vault's number comes from the new view and not
    // from the id kept in projects.
    const std::int64_t id = proSharedVaultNumber(root->id());
    EXPECT_EQ(root->parentID(), work);
    EXPECT_EQ(runTask(alice->proApi()->getSharedVaultData(id)).name, "Projects");
    EXPECT_THAT(onServer(id).internetAccountList, ::testing::SizeIs(1));

    runTask(alice->editFolderName(root->id(), "Programmes"));
    // A rename has to reach three places: the server's record, the orchestrator's held name and
    // the published folder view.
    EXPECT_EQ(runTask(alice->proApi()->getSharedVaultData(id)).name, "Programmes");
    EXPECT_EQ(alice->findSharedVaultOrchestrator(id)->name(), "Programmes");
    EXPECT_TRUE(viewNamed(alice->unlockedState()->folders(), "Programmes"));

    runTask(putProSharedVaultInTrash(alice, id));
    // Emptying the trash purges what is already there, so the shared vault is put in the trash
    // first; the purge then deletes it on the server too.
    runTask(alice->permanentlyEmptyTrash());
    EXPECT_FALSE(existsOnServer(id));
    EXPECT_FALSE(alice->findSharedVaultOrchestrator(id));
}

}  // namespace
}  // namespace tessaly::testing

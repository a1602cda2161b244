// The credential, folder, sharing, selection and trash stories on a professional vault of the
// local organisation server, its shared vaults built by the real shared-vault orchestration.
#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/elements/element_id.h"
#include "model/views/folder_for_display.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/folder_tree/folder_trees.h"
#include "state/folder_tree/selected_credentials.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "stories/clipboard/clipboard_stories.h"
#include "stories/credentials/credential_stories.h"
#include "stories/folders/folder_stories.h"
#include "stories/selection/selection_stories.h"
#include "stories/totp/totp_link_story.h"
#include "stories/trash/trash_stories.h"
#include "support/run_task.h"
#include "tests/stories/current_vault_fixture.h"
#include "tests/vaults_pro/pro_access_fixture.h"
#include "vaults/initialize/vault_page_stories.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/shared/pro_shared_vault_methods.h"
#include "vaults/shared/shared_vault_orchestration.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Stands in for the user's answer wherever a story wants a confirmation: it agrees at once,
// without a dialog, so the story runs on to its end.
QCoro::Task<bool> yes()
{
    co_return true;
}

// Each test starts on a freshly enrolled vault that is already current, runs stories against it
// through runTask, then reads the outcome from three places: the callbacks noted in calls, the
// vault's unlocked state, and the synchronisation state. The stories take no vault argument, so
// the current vault is what ties them to this fixture.
class ProVaultStories : public ProAccessTest {
protected:
    // The base fixture comes first because enrolling needs what it prepares, and the shared vault
    // orchestration is installed before a vault is unlocked. The vault takes its address from the
    // running test's name. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ProAccessTest::SetUp();
        installSharedVaultOrchestration();
        useNewVault(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(vault);
    }

    // A vault of its own, unlocked and current: each test's, and each case's of a table.
    void useNewVault(const std::string& name)
    {
        // The index is kept in the fixture as well as used here, because a story that asks which
        // vault to use is answered with it.
        index = enrol(newEmail(name));
        // Throws instead of asserting: a fatal assertion in a helper only leaves the helper, and a
        // table case would then carry on with the vault of the case before it.
        if (!unlock(index, {}, kPassword)) throw std::runtime_error("the vault did not unlock");
        vault = realVault(index);
        // Needed on every call, not just the first: until it runs, stories would still act on the
        // vault made earlier.
        setCurrentVault(index, true);
    }

    // The selection and the factory are reached through static and free functions, so they outlive
    // the fixture object and have to be cleared here for the next test. The base fixture is torn
    // down last, the reverse of SetUp.
    void TearDown() override
    {
        SelectedCredentials::reset();
        setPersoSharedVaultFactory(nullptr);
        ProAccessTest::TearDown();
    }

    // What the story ended with; the loader always gone and nothing left to upload.
    void expectSent(SyncState sync = SyncState::success)
    {
        // The loader is checked whatever sync state is expected, so a story that ends in failure
        // must take it down too.
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
        EXPECT_EQ(synchronizationState().value(), sync);
        EXPECT_FALSE(vault->hasUnsentEvents());
    }

    // Returns the first live account with that name, or null when there is none; trashed accounts
    // are kept in another list and are not found. The state is const, so look the account up again
    // after a story instead of reading an older pointer. Looking up by name also still works after
    // sharing, which gives the element a new id.
    std::shared_ptr<const InternetAccountState> account(const std::string& name)
    {
        for (const auto& held : vault->unlockedState()->internetAccounts()) {
            if (held->name() == name) return held;
        }
        return nullptr;
    }

    // The same lookup for secure codes: by name, live ones only, null when absent.
    std::shared_ptr<const SecureCodeState> code(const std::string& name)
    {
        for (const auto& held : vault->unlockedState()->secureCodes()) {
            if (held->name() == name) return held;
        }
        return nullptr;
    }

    // Shared folders are found here too, under the name they had before sharing but with a
    // different id. Ids taken before a folder is shared must therefore be read again through this
    // lookup.
    std::shared_ptr<const FolderState> folderNamed(const std::string& name)
    {
        for (const auto& held : vault->unlockedState()->folders()) {
            if (held->name() == name) return held;
        }
        return nullptr;
    }

    // Derives the other fields from the name, so tests can predict them: "Mail" gets the password
    // "pw-Mail" and the address "Mail.example.com". Success is noted as "added Mail" and failure
    // as "error", so a test that compares calls.names must list each account it adds this way.
    void addAccount(const std::string& name, const std::string& parentID = "0_0")
    {
        runTask(storyAddInternetAccount({.name = name,
                                         .login = "ada",
                                         .password = "pw-" + name,
                                         .urls = {name + ".example.com"},
                                         .note = std::nullopt,
                                         .totp = std::nullopt,
                                         .parentID = parentID,
                                         .callbacks = {.onSuccess = calls.record("added " + name),
                                                       .onError = calls.record("error")}}));
    }

    // The folder is looked up when the picker is built, not when the story asks for it, so it must
    // already exist and must not be shared or replaced in between. An unknown id fails the test
    // but does not stop it; the picker then answers with null.
    FolderPicker picking(const std::string& folderId)
    {
        auto target = findFolderForDisplay(folderId);
        EXPECT_TRUE(target) << folderId;
        return [target]() -> QCoro::Task<std::shared_ptr<const FolderForDisplay>> { co_return target; };
    }

    // Supplies a name and also leaves a trace in calls.names. A test that compares the whole list
    // therefore fails if a story asks for a display name when it should not.
    DisplayNamePrompt askedName()
    {
        return [this](std::string) -> QCoro::Task<std::optional<std::string>> {
            calls.names.push_back("display name asked");
            co_return std::string("Ann");
        };
    }

    // Stays at -1 until useNewVault has enrolled a vault.
    std::int64_t index = -1;
    // Replaced by each call to useNewVault, so a lambda that must follow the vault captures the
    // fixture and reads this member when it runs.
    std::shared_ptr<ProVaultOrchestrator> vault;
    // Collects callback names in the order they fire. It is not emptied between the cases of a
    // table, which is why the table tests compare vectors local to each case.
    Calls calls;
};

TEST_F(ProVaultStories, CredentialsAreAddedEditedAndUploaded)
{
    addAccount("Mail");
    // No error callback is given here, nor for the card and the IBAN: a failure would show as a
    // name missing from the list compared below.
    runTask(storyAddSecureCode({.code = "1234", .name = "Door", .note = "hall", .parentID = "0_0",
                                .callbacks = {.onSuccess = calls.record("added code")}}));
    runTask(storyAddCreditCard({.cardNumber = "4111 1111 1111 1111",
                                .cardTitle = "Visa",
                                .cvv = "123",
                                .expiryDate = DateTime::utc(2030, 5),
                                .nameOnCard = "Ada",
                                .postalCode = "75001",
                                .callbacks = {.onSuccess = calls.record("added card")}}));
    runTask(storyAddIban({.bic = "BIC1", .holderName = "Ada", .ibanNumber = "FR76 1234", .ibanTitle = "Bank",
                          .callbacks = {.onSuccess = calls.record("added iban")}}));
    EXPECT_THAT(calls.names, ElementsAre("added Mail", "added code", "added card", "added iban"));
    expectSent();

    const auto mail = account("Mail");
    ASSERT_TRUE(mail);
    // The address was typed as "Mail.example.com" and is held with a scheme and a lower-case host.
    EXPECT_THAT(mail->urls(), ElementsAre("https://mail.example.com"));
    std::vector<bool> changes;
    const auto edit = [&](std::string password) {
        runTask(storyEditInternetAccount({.id = mail->id(),
                                          .name = "Mail",
                                          .login = "ada",
                                          .password = std::move(password),
                                          .urls = {"Mail.example.com"},
                                          .note = std::nullopt,
                                          .totp = std::nullopt,
                                          .callbacks = {.onSuccess = [&](bool changed) { changes.push_back(changed); },
                                                        .onError = calls.record("error")}}));
    };
    // Every value equals what is held, once the address typed without scheme and with a capital is
    // normalised, so the story still succeeds but reports no change. The next call differs only in
    // the password and reports one.
    edit("pw-Mail");
    edit("pw-new");
    EXPECT_THAT(changes, ElementsAre(false, true));
    EXPECT_EQ(account("Mail")->password(), "pw-new");
    expectSent();

    // The vault is new and holds just the card added above, so the last card is that one.
    const std::string cardId = vault->unlockedState()->creditCards().back().id;
    // The number is typed without its spaces this time and the title is new. The result joins the
    // two from the account edits, hence three entries in the list below.
    runTask(storyEditCreditCard({.id = cardId,
                                 .cardNumber = "4111111111111111",
                                 .cardTitle = "Visa pro",
                                 .cvv = "123",
                                 .expiryDate = DateTime::utc(2030, 5),
                                 .nameOnCard = "Ada",
                                 .postalCode = "75001",
                                 .callbacks = {.onSuccess = [&](bool changed) { changes.push_back(changed); }}}));
    EXPECT_THAT(changes, ElementsAre(false, true, true));
    EXPECT_EQ(vault->unlockedState()->creditCards().back().cardTitle, "Visa pro");
    expectSent();
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(ProVaultStories, AnEditSavedWhileTheOrganisationServerIsDownIsSavedAndReachesTheServerOnce)
{
    struct Case {
        const char* name;
        // Whether the organisation lets the vault keep an offline copy, which decides if an edit
        // made without the server can be saved.
        bool allowedOffline;
        // The code is in a shared vault of its own, whose changes are kept at rest with the vault's.
        bool sharedCode;
        // What the callbacks report, in order: first the account edit, then the code edit.
        std::vector<std::string> outcomes;
    };
    // With an offline copy both edits end as saved although the server cannot be reached. Without
    // one both end in an error, as there is nowhere to keep them.
    const Case cases[] = {{"offline copy", true, false, {"saved", "saved"}},
                          {"no offline copy", false, false, {"error", "error"}},
                          {"shared code", true, true, {"saved", "saved"}}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has already made a vault for the first case: exchange returns true then, so
        // nothing is done. From the second case on it returns false and the case gets a vault of
        // its own, without the elements of the one before.
        if (!std::exchange(first, false)) useNewVault(c.name);
        // Set on the server before the elements are added, so that the vault has picked the value
        // up by the time it is checked below.
        organisation->control("POST", "bank", {{"id", 1}, {"allowedOffline", c.allowedOffline}});
        addAccount("Mail");
        runTask(storyAddSecureCode({.code = "1234", .name = "Door", .note = "hall", .parentID = "0_0",
                                    .callbacks = {.onSuccess = calls.record("added code")}}));
        if (c.sharedCode) {
            // Only the code is shared; the account stays in the vault itself. This case thus has
            // one edit on each side when the server goes down.
            runTask(storyShareCredential({.credential = code("Door"),
                                          .requestConfirmation = yes,
                                          .askDisplayName = askedName(),
                                          .onError = calls.record("error")}));
            ASSERT_TRUE(code("Door")->isOneElementSharedVault());
        }
        // Has to hold before the server is cut off, since the vault could not learn the setting
        // afterwards and the case would test the wrong situation.
        ASSERT_EQ(vault->allowedOffline(), c.allowedOffline);
        addOrganisationFault({{"action", "drop"}, {"times", 0}});

        std::vector<std::string> outcomes;
        // Both edits share these callbacks. "unchanged" is kept apart from "saved" so that an edit
        // wrongly seen as making no difference does not pass.
        const EditCallbacks callbacks{
            .onSuccess = [&outcomes](bool changed) { outcomes.push_back(changed ? "saved" : "unchanged"); },
            .onError = [&outcomes] { outcomes.push_back("error"); }};
        bool left = false;
        runTask(storyEditInternetAccount({.id = account("Mail")->id(),
                                          .name = "Team mail",
                                          .login = "ada",
                                          .password = "pw-Mail",
                                          .urls = {"Mail.example.com"},
                                          .note = std::nullopt,
                                          .totp = std::nullopt,
                                          .callbacks = callbacks,
                                          .leaveScreen = [&left] { left = true; }}));
        // Made while the account edit is still waiting to be sent, so the later synchronisation
        // has more than one change to deliver.
        runTask(storyEditSecureCode(
            {.id = code("Door")->id(), .code = "5678", .name = "Door", .note = "hall", .callbacks = callbacks}));
        // Expected in all the cases, so the screen is left even when the edit ends in an error.
        EXPECT_TRUE(left);
        EXPECT_EQ(outcomes, c.outcomes);
        // The new name shows in the unlocked state in the error case too: the edit is held in
        // memory although it could not be kept at rest.
        EXPECT_EQ(account("Team mail")->name(), "Team mail");
        // Kept at rest, the shared code's edit shows once its shared vault's run applies it (below):
        // this synchronisation stopped at the vault's own upload.
        EXPECT_EQ(code("Door")->code(), c.sharedCode ? "1234" : "5678");
        // Saved or not, nothing reached the server: the indicator offers the retry.
        EXPECT_EQ(toString(synchronizationState().value()), "SyncState.failure");

        clearOrganisationFaults();
        // Turns the offline copy on for every case, including the one that began without it.
        organisation->control("POST", "bank", {{"id", 1}, {"allowedOffline", true}});
        runTask(storyForceSync([&outcomes](const TessalyException*) { outcomes.push_back("retry failed"); }));
        EXPECT_EQ(toString(synchronizationState().value()), "SyncState.success");
        // For the case without an offline copy, the check ends with the retry succeeding.
        if (!c.allowedOffline) continue;
        // As when the connection comes back, then once more.
        runTask(vault->launchFullSynchro(true, false), kServerDeadline);
        runTask(vault->launchFullSynchro(false, false), kServerDeadline);
        EXPECT_FALSE(vault->hasUnsentEvents());
        const RawProVaultContent server = contentOnServer(vault->description());
        // One account after the retry and two further runs: the edit changed the existing entry
        // and was not sent again as another one.
        ASSERT_THAT(server.internetAccountList, SizeIs(1));
        EXPECT_EQ(server.internetAccountList.front().name, "Team mail");
        if (c.sharedCode) {
            // Sent with its shared vault's run.
            EXPECT_EQ(code("Door")->code(), "5678");
            // The vault's own queue says nothing about its shared vaults, which count their unsent
            // changes separately.
            for (const auto& shared : vault->sharedVaultOrchestrators()) EXPECT_EQ(shared->unsentChangeCount(), 0U);
            continue;
        }
        // Reached only when the code is in the vault's own content; the shared one was checked
        // above.
        ASSERT_THAT(server.secureCodeList, SizeIs(1));
        EXPECT_EQ(server.secureCodeList.front().code, "5678");
    }
}

TEST_F(ProVaultStories, DeletedThenRestoredThenPurged)
{
    addAccount("Mail");
    const auto mail = account("Mail");
    runTask(storyDeleteCredential({.credential = mail,
                                   .callbacks = {.onSuccess = calls.record("deleted")},
                                   .requestConfirmation = yes}));
    EXPECT_FALSE(account("Mail"));
    ASSERT_THAT(vault->unlockedState()->trashedInternetAccounts(), SizeIs(1));
    expectSent();

    // Only the id is filled in, which is enough for the restore and the purge to find the element.
    // It is built by hand because the trash list holds another type than the account state these
    // stories take.
    const auto trashed = std::make_shared<const InternetAccountState>(InternetAccountState::Fields{.id = mail->id()});
    runTask(storyRestoreCredential({.element = trashed, .targetId = "0_0", .onSuccess = calls.record("restored")}));
    EXPECT_TRUE(account("Mail"));
    expectSent();

    // Goes straight to the orchestrator instead of through the story, so it leaves no name in
    // calls: the list below has a single "deleted" for two deletions of this account. The id is
    // the same after the restore, so mail and trashed can both be used again.
    runTask(vault->deleteInternetAccount(mail->id(), true));
    runTask(storyPermanentlyDeleteCredential(
        {.element = trashed, .requestConfirmation = yes, .onSuccess = calls.record("purged")}));
    addAccount("Other");
    runTask(vault->deleteInternetAccount(account("Other")->id(), true));
    // "Other" is trashed first so that there is something to empty; the account before it has
    // already been purged one by one.
    runTask(storyEmptyTrash({.requestConfirmation = yes, .onSuccess = calls.record("emptied")}));
    EXPECT_THAT(calls.names, ElementsAre("added Mail", "deleted", "restored", "purged", "added Other", "emptied"));
    EXPECT_THAT(vault->unlockedState()->trashedInternetAccounts(), IsEmpty());
    EXPECT_THAT(vault->unlockedState()->internetAccounts(), IsEmpty());
    expectSent();
}

TEST_F(ProVaultStories, EmptyingTheTrashWhileTheOrganisationServerIsDownSaysWhatHappened)
{
    struct Case {
        const char* name;
        // An account trashed in a shared folder too, whose purge is kept at rest with the vault's.
        bool sharedTrash;
        std::vector<std::string> outcome;
        // What the trash shows then, and still once the server is back.
        std::vector<std::string> trashedAfter;
    };
    // In both cases the story reports success although the server is down, and the trash is empty
    // at once.
    const Case cases[] = {{"the vault's own trash", false, {"emptied"}, {}},
                          {"a shared folder's trash too", true, {"emptied"}, {}}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!std::exchange(first, false)) useNewVault(c.name);
        addAccount("Mine");
        runTask(vault->deleteInternetAccount(account("Mine")->id(), true));
        if (c.sharedTrash) {
            runTask(storyCreateFolder({.folderName = "Team", .parentID = "0_0"}));
            // Sharing needs the server, so the folder and its trashed account are prepared before
            // the fault is set.
            runTask(storyShareFolder({.folder = findFolderForDisplay(folderNamed("Team")->id()),
                                      .requestConfirmation = yes}));
            // The folder is looked up again because sharing gave it a new id; the account is added
            // inside the shared vault.
            addAccount("Theirs", folderNamed("Team")->id());
            runTask(vault->deleteInternetAccount(account("Theirs")->id(), true));
        }
        const auto trashedNames = [this] {
            std::vector<std::string> names;
            for (const auto& trashed : vault->unlockedState()->trashedInternetAccounts()) {
                names.push_back(trashed.name);
            }
            return names;
        };
        // The vault's trash lists its own accounts and those of its shared folders together:
        // "Mine" alone gives 1, with "Theirs" 2.
        ASSERT_THAT(trashedNames(), SizeIs(c.sharedTrash ? 2 : 1));
        addOrganisationFault({{"action", "drop"}, {"times", 0}});

        std::vector<std::string> outcome;
        runTask(storyEmptyTrash({.requestConfirmation = yes,
                                 .onSuccess = [&outcome] { outcome.push_back("emptied"); },
                                 .onError = [&outcome] { outcome.push_back("failed"); }}));
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(trashedNames(), c.trashedAfter);
        // The story's success only means the purge is recorded here. The upload has failed, and
        // the synchronisation state is where that shows.
        EXPECT_EQ(toString(synchronizationState().value()), "SyncState.failure");

        clearOrganisationFaults();
        runTask(vault->launchFullSynchro(true, false), kServerDeadline);
        // The second run checks that purged accounts do not come back once the vault has exchanged
        // its content with the server.
        runTask(vault->launchFullSynchro(false, false), kServerDeadline);
        EXPECT_EQ(trashedNames(), c.trashedAfter);
        EXPECT_THAT(contentOnServer(vault->description()).trashedInternetAccountList, IsEmpty());
    }
}

TEST_F(ProVaultStories, FoldersMovesAndSharingEndInSharedVaults)
{
    runTask(storyCreateFolder({.folderName = "Clients", .parentID = "0_0", .onSuccess = calls.record("folder")}));
    // Valid only until the folder is shared; after that the folder is known by sharedRoot.
    const std::string clients = folderNamed("Clients")->id();
    addAccount("Mail");
    runTask(storyMoveCredential({.credential = account("Mail"),
                                 .pickTarget = picking(clients),
                                 .onSuccess = calls.record("moved"),
                                 .onError = calls.record("error")}));
    EXPECT_EQ(account("Mail")->parentID(), clients);
    expectSent();

    // A professional vault names no display name: the server knows the user.
    runTask(storyShareFolder({.folder = findFolderForDisplay(clients),
                              .requestConfirmation = yes,
                              .askDisplayName = askedName(),
                              .onSuccess = calls.record("folder shared"),
                              .onError = calls.record("error")}));
    ASSERT_TRUE(account("Mail"));
    // Sharing moves the content into a vault of its own, so the account has a new id, from which
    // the id of the shared folder can be derived.
    const std::string sharedMail = account("Mail")->id();
    EXPECT_TRUE(ElementIDX::isShared(sharedMail)) << sharedMail;
    const std::string sharedRoot = ElementIDX::vaultRoot(sharedMail);
    EXPECT_EQ(account("Mail")->parentID(), sharedRoot);
    const auto sharedFolder = folderNamed("Clients");
    ASSERT_TRUE(sharedFolder);
    EXPECT_TRUE(sharedFolder->isSharedVault());
    EXPECT_EQ(sharedFolder->id(), sharedRoot);
    expectSent();

    // One code on its own, where it was.
    runTask(storyAddSecureCode({.code = "1234", .name = "Door", .note = std::nullopt, .parentID = "0_0"}));
    runTask(storyShareCredential({.credential = code("Door"),
                                  .requestConfirmation = yes,
                                  .askDisplayName = askedName(),
                                  .onSuccess = calls.record("code shared"),
                                  .onError = calls.record("error")}));
    const auto door = code("Door");
    ASSERT_TRUE(door);
    EXPECT_TRUE(door->isOneElementSharedVault());
    EXPECT_TRUE(ElementIDX::isShared(door->id()));
    // The code got a separate shared vault, not a place in the one made for the folder.
    EXPECT_NE(ElementIDX::vaultRoot(door->id()), sharedRoot);
    expectSent();

    // Into the shared folder: a copy there, the source gone from the vault and its trash.
    addAccount("Bank");
    runTask(storyMoveCredential({.credential = account("Bank"),
                                 .pickTarget = picking(sharedRoot),
                                 .onSuccess = calls.record("moved in"),
                                 .onError = calls.record("error")}));
    ASSERT_TRUE(account("Bank"));
    EXPECT_EQ(account("Bank")->parentID(), sharedRoot);
    EXPECT_THAT(vault->unlockedState()->trashedInternetAccounts(), IsEmpty());
    // "display name asked" is absent although both sharing stories were given the prompt, which
    // shows that neither used it. Adding "Door" had no callback, so it is not listed.
    EXPECT_THAT(calls.names, ElementsAre("folder", "added Mail", "moved", "folder shared", "code shared",
                                         "added Bank", "moved in"));
    expectSent();
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(ProVaultStories, AFolderMovesThenGoesToTheTrashWithItsContentAndComesBack)
{
    runTask(storyCreateFolder({.folderName = "Clients", .parentID = "0_0"}));
    runTask(storyCreateFolder({.folderName = "Archive", .parentID = "0_0"}));
    const std::string clients = folderNamed("Clients")->id();
    const std::string archive = folderNamed("Archive")->id();
    addAccount("Mail", clients);
    // Moves a folder that already has content: "Mail" stays under "Clients", which itself goes
    // under "Archive".
    runTask(storyMoveFolder({.folder = findFolderForDisplay(clients),
                             .pickTarget = picking(archive),
                             .onSuccess = calls.record("moved"),
                             .onError = calls.record("error")}));
    EXPECT_EQ(folderNamed("Clients")->parentID(), archive);
    expectSent();

    runTask(storyDeleteFolder({.folder = findFolderForDisplay(archive),
                               .onSuccess = calls.record("deleted"),
                               .onError = calls.record("error"),
                               .requestConfirmation = yes}));
    EXPECT_FALSE(folderNamed("Archive"));
    EXPECT_FALSE(account("Mail"));
    // Deleting "Archive" alone trashes "Clients" with it, hence two folders, and the account
    // inside as well.
    EXPECT_THAT(vault->unlockedState()->trashedFolders(), SizeIs(2));
    expectSent();

    // The folder brings back what was trashed with it.
    const auto trashedArchive = std::make_shared<const FolderState>(FolderState::Fields{.id = archive, .name = "Archive"});
    runTask(storyRestoreCredential(
        {.element = trashedArchive, .targetId = "0_0", .onSuccess = calls.record("restored"), .onError = calls.record("error")}));
    EXPECT_TRUE(folderNamed("Archive"));
    // Only "Archive" was restored to the given target. What came back with it returns to its
    // former parent, so the tree is as it was before the deletion.
    EXPECT_EQ(folderNamed("Clients")->parentID(), archive);
    ASSERT_TRUE(account("Mail"));
    EXPECT_EQ(account("Mail")->parentID(), clients);
    EXPECT_THAT(vault->unlockedState()->trashedFolders(), IsEmpty());
    EXPECT_THAT(calls.names, ElementsAre("added Mail", "moved", "deleted", "restored"));
    expectSent();
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(ProVaultStories, ASelectionMovesIntoASharedFolderAndIsDeletedFromIt)
{
    runTask(storyCreateFolder({.folderName = "Team", .parentID = "0_0"}));
    runTask(storyShareFolder({.folder = findFolderForDisplay(folderNamed("Team")->id()), .requestConfirmation = yes}));
    // Read after sharing, as the id from before no longer names the folder.
    const std::string team = folderNamed("Team")->id();
    ASSERT_TRUE(ElementIDX::isShared(team));
    addAccount("Mail");
    runTask(storyAddSecureCode({.code = "1234", .name = "Door", .note = std::nullopt, .parentID = "0_0"}));

    // The selection is static state that the next story reads by itself; nothing is passed to it.
    // It must be set before the story runs.
    SelectedCredentials::selectAll({account("Mail"), code("Door")});
    // This picker receives the selected elements, so picking() does not fit. It looks the folder
    // up when asked, not beforehand.
    runTask(storyMoveSelected(
        {.pickTarget = [this, team](std::vector<std::shared_ptr<const CredentialElementState>>)
             -> QCoro::Task<std::shared_ptr<const FolderForDisplay>> { co_return findFolderForDisplay(team); },
         .onSuccess = calls.record("moved"),
         .onError = calls.record("error")}));
    EXPECT_EQ(account("Mail")->parentID(), team);
    EXPECT_EQ(code("Door")->parentID(), team);
    EXPECT_THAT(vault->unlockedState()->trashedInternetAccounts(), IsEmpty());
    EXPECT_THAT(vault->unlockedState()->trashedSecureCodes(), IsEmpty());
    expectSent();

    // Selected afresh, because the states chosen earlier describe the elements as they were
    // outside the shared folder.
    SelectedCredentials::selectAll({account("Mail"), code("Door")});
    runTask(storyDeleteSelected({.requestConfirmation = yes, .onError = calls.record("error")}));
    EXPECT_FALSE(account("Mail"));
    EXPECT_FALSE(code("Door"));
    // The deletion has no success callback, so it adds nothing here; a failure would have added
    // "error".
    EXPECT_THAT(calls.names, ElementsAre("added Mail", "moved"));
    expectSent();
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(ProVaultStories, PasswordHistoryAndAOneTimePasswordLink)
{
    addAccount("Mail");
    const std::string id = account("Mail")->id();
    runTask(storyRestoreAccountPassword({.accountId = id, .password = "pw-2", .onSuccess = calls.record("pw-2")}));
    runTask(storyRestoreAccountPassword({.accountId = id, .password = "pw-3", .onSuccess = calls.record("pw-3")}));
    std::vector<std::string> history;
    for (const PasswordHistoryEntry& entry : storyGetPasswordHistory(id)) history.push_back(entry.password);
    // Oldest first, with the current password as the last entry. The restore story takes the
    // password it is given, even one the account never had, and each call adds one entry.
    EXPECT_THAT(history, ElementsAre("pw-Mail", "pw-2", "pw-3"));
    EXPECT_EQ(account("Mail")->password(), "pw-3");
    expectSent();

    // A reference to callbacks held by the story class itself, so what is assigned here stays in
    // place after the test unless it is cleared.
    TotpLinkCallbacks& link = TotpLinkStory::callbacks();
    link.requestChooseVault = [this]() -> QCoro::Task<ChosenVault> { co_return ChosenVault{index, true}; };
    link.requestConfirmationToEditAccount = [](std::string, std::string) -> QCoro::Task<bool> { co_return true; };
    link.onAccountEdited = [this](std::string name) {
        // Told only once nothing is left to upload.
        calls.names.push_back(vault->hasUnsentEvents() ? "edited before upload" : "edited " + name);
    };
    link.onAccountUpdateError = calls.record("update error");
    // The link's label carries "mail" and "ada", which match the name and login of the account
    // added above apart from case. The callbacks then choose this vault and agree to the edit.
    runTask(TotpLinkStory::handleTotpLink(*Uri::parse("otpauth://totp/mail:ada?secret=JBFHX9CSUMMI2IFV")));
    // Cleared before the fixture is destroyed, since several of the callbacks capture it.
    TotpLinkStory::callbacks() = {};
    EXPECT_EQ(account("Mail")->totp(), TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV"));
    EXPECT_THAT(calls.names, ElementsAre("added Mail", "pw-2", "pw-3", "edited Mail"));
    expectSent();
    EXPECT_THAT(reportContexts(), IsEmpty());
}

}  // namespace
}  // namespace tessaly::testing

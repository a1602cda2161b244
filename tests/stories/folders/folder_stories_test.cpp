/*
 * Runs the folder and credential stories, creating, renaming, moving, deleting and sharing, on an
 * unlocked personal vault and on shared vaults attached to it. Each story gets callbacks that
 * record their name, so a test can tell a success, a refusal and a silent ending apart. The events
 * sent to the server or queued in a shared vault then show what was really done, and the loader
 * and synchronisation states show that the story ended properly. Access levels are changed between
 * stories to see the same move accepted or refused.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/views/folder_for_display.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/folder_tree/folder_trees.h"
#include "state/vaults/current_vault_values.h"
#include "stories/credentials/credential_stories.h"
#include "stories/folders/folder_stories.h"
#include "support/run_task.h"
#include "tests/stories/current_vault_fixture.h"
#include "vaults/shared/perso_shared_vault_orchestrator.h"

namespace tessaly {
namespace {

using testing::Calls;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::runTask;
using testing::tags;

// The base fixture supplies the current vault, the recorder and the server log. What is added here
// builds the requests and checks the endings that the tests have in common.
class FolderStories : public testing::CurrentPersoVaultTest {
protected:
    // Looks the row up on each call, so a check made after a story sees the new parent or name. A
    // missing identifier is recorded as a failure with its value, since a fatal assertion cannot
    // be used in a function that returns something.
    std::shared_ptr<const FolderForDisplay> folder(const std::string& id)
    {
        auto row = findFolderForDisplay(id);
        EXPECT_TRUE(row) << id;
        return row;
    }

    // Stands for a user who picks this folder at once. The target is held by the lambda, so the
    // picker has to live until its coroutine has finished.
    FolderPicker picking(std::shared_ptr<const FolderForDisplay> target)
    {
        return [target]() -> QCoro::Task<std::shared_ptr<const FolderForDisplay>> { co_return target; };
    }

    // Both rows are looked up before the story starts. The list of calls belongs to the caller, so
    // several moves can be recorded one after the other.
    void moveFolder(const std::string& id, const std::string& target, Calls& calls)
    {
        runTask(storyMoveFolder({.folder = folder(id),
                                 .pickTarget = picking(folder(target)),
                                 .onSuccess = calls.record("success"),
                                 .onError = calls.record("error"),
                                 .onNoWriteAccess = calls.record("no write access"),
                                 .onCannotLeaveSharedVault = calls.record("cannot leave")}));
    }

    void expectIndicatorsEnded(SyncState sync)
    {
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
        EXPECT_EQ(synchronizationState().value(), sync);
    }
};

TEST_F(FolderStories, CreateRenameAndMoveWithinTheVault)
{
    Calls calls;
    // The log already holds what the fixture sent while setting up, so later checks look at the
    // entries after this mark.
    const std::size_t before = serverLog(*vault).size();
    runTask(storyCreateFolder({.folderName = "Work", .parentID = "0_0", .onSuccess = calls.record("created")}));
    runTask(storyCreateFolder({.folderName = "Home", .parentID = "0_0", .onSuccess = calls.record("created")}));
    const auto folders = vault->unlockedState()->folders();
    ASSERT_EQ(folders.size(), 2u);
    // The order in which the vault returns its folders is not relied on: the names decide which
    // identifier is which.
    const std::string work = folders[0]->name() == "Work" ? folders[0]->id() : folders[1]->id();
    const std::string home = folders[0]->name() == "Work" ? folders[1]->id() : folders[0]->id();
    runTask(storyRenameFolder({.folder = folder(work), .newName = "Office", .onSuccess = calls.record("renamed")}));
    moveFolder(work, home, calls);
    EXPECT_THAT(calls.names, ElementsAre("created", "created", "renamed", "success"));
    expectIndicatorsEnded(SyncState::success);
    // Four stories, four events: each one sends a single event, and none is repeated or split.
    EXPECT_THAT(sentSince(before), ElementsAre("createFolder", "createFolder", "editFolder", "moveFolder"));
    EXPECT_EQ(folder(work)->parentID(), home);
    EXPECT_EQ(folder(work)->name(), "Office");
    // The log names folders by their identifiers, never by the user's names.
    for (const auto& line : recorder().logs) {
        // Both the old and the new name of the renamed folder are searched for, in each line
        // logged.
        for (const char* name : {"Work", "Home", "Office"}) EXPECT_EQ(line.find(name), std::string::npos) << line;
    }
    // Other lines may be logged as well, so the expected ones need only be among them.
    EXPECT_THAT(recorder().logs,
                ::testing::IsSupersetOf(std::vector<std::string>{
                    "storyCreateFolder: parentID=0_0", "storyRenameFolder: folderId=" + work,
                    "storyMoveFolder: folderID=" + work + ", targetFolderID=" + home}));

    // Onto its own parent or onto itself: nothing, not even a callback.
    const std::size_t moved = serverLog(*vault).size();
    calls = {};
    // The first move names the parent the folder has had since the move above, the second names
    // the folder itself. Neither adds an event to the server log.
    moveFolder(work, home, calls);
    moveFolder(work, work, calls);
    EXPECT_THAT(calls.names, IsEmpty());
    EXPECT_EQ(serverLog(*vault).size(), moved);
}

TEST_F(FolderStories, SharedVaultRightsDecideTheMoves)
{
    const auto shared = testing::addSharedVault(*vault, "1_9");
    // The creation returns the identifier as the shared vault knows it, so the prefix is added to
    // get the one the whole vault uses.
    const std::string inner = "1_9/" + runTask(vault->createFolder("Inner", "1_9/0_0"));
    const std::string other = "1_9/" + runTask(vault->createFolder("Other", "1_9/0_0"));
    const std::string personal = runTask(vault->createFolder("Personal", "0_0"));
    // The right is lowered after the folders have been made, so it applies to the moves alone. The
    // count taken next excludes the events of that setup.
    shared->accessLevel = AccessLevel::EditorAccess;
    const std::size_t queued = shared->events.size();

    // An editor takes nothing out of the shared vault, but moves inside it.
    Calls calls;
    moveFolder(inner, personal, calls);
    EXPECT_THAT(calls.names, ElementsAre("cannot leave"));
    // A refusal for lack of rights is a normal ending: synchronisation shows success and nothing
    // is reported as an error.
    expectIndicatorsEnded(SyncState::success);
    EXPECT_EQ(shared->events.size(), queued);
    moveFolder(inner, other, calls);
    // The list was not cleared, so the earlier refusal is still its first entry.
    EXPECT_THAT(calls.names, ElementsAre("cannot leave", "success"));
    EXPECT_THAT(tags(shared->events), ::testing::Contains("moveFolder"));

    // A reader may not put anything there.
    shared->accessLevel = AccessLevel::ReaderAccess;
    calls = {};
    // Here the target is what the user may not write to, hence a different callback from the one
    // for leaving a shared vault. The folder must still be under its old parent.
    moveFolder(personal, other, calls);
    EXPECT_THAT(calls.names, ElementsAre("no write access"));
    EXPECT_EQ(folder(personal)->parentID(), "0_0");

    // The first folder lies in a vault where the user is now a reader, the second in the user's
    // own vault.
    EXPECT_FALSE(useCanShareFolder(*folder(other), nullptr));
    EXPECT_TRUE(useCanShareFolder(*folder(personal), nullptr));
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(FolderStories, DeletingAFolderHoldingAOneTimePasswordIsRefused)
{
    // The one-time password lies three levels down, so a check of the direct children of Top would
    // miss it and let the deletion through.
    const std::string top = runTask(vault->createFolder("Top", "0_0"));
    const std::string middle = runTask(vault->createFolder("Middle", top));
    const std::string bottom = runTask(vault->createFolder("Bottom", middle));
    Calls calls;
    runTask(storyAddInternetAccount({.name = "Otp",
                                     .totp = TotpUrlDescriptor::fromSecret("JBSWY3DP"),
                                     .parentID = bottom,
                                     .callbacks = {.onSuccess = calls.record("added")}}));
    // Counts the confirmations asked for, which tells whether a refusal came before or after the
    // question.
    int asked = 0;
    auto remove = [&](const std::string& id) {
        runTask(storyDeleteFolder({.folder = folder(id),
                                   .onSuccess = calls.record("deleted"),
                                   .onError = calls.record("error"),
                                   .onTotpRefusal = calls.record("totp"),
                                   .requestConfirmation = [&asked]() -> QCoro::Task<bool> {
                                       ++asked;
                                       co_return true;
                                   }}));
    };
    remove(top);
    EXPECT_THAT(calls.names, ElementsAre("added", "totp"));
    // The refusal comes first: the user is not asked to confirm a deletion that cannot take place.
    EXPECT_EQ(asked, 0);
    EXPECT_THAT(recorder().logs, ::testing::Contains("storyDeleteFolder: folderId=" + top));

    const std::string empty = runTask(vault->createFolder("Empty", "0_0"));
    // Without a one-time password the same request asks once and then deletes.
    remove(empty);
    EXPECT_THAT(calls.names, ElementsAre("added", "totp", "deleted"));
    EXPECT_EQ(asked, 1);
    // The single folder in the trash is the empty one; Top and what it holds stayed in place.
    EXPECT_EQ(vault->unlockedState()->trashedFolders().size(), 1u);
    expectIndicatorsEnded(SyncState::success);
}

TEST_F(FolderStories, SharingNeedsANonBlankDisplayName)
{
    const std::string id = runTask(vault->createFolder("Family", "0_0"));
    std::vector<std::string> proposed;
    Calls calls;
    // The user confirms, then answers the name prompt with three spaces. The story treats this as
    // giving up: it ends without a success or an error, and the folder is not shared.
    runTask(
        storyShareFolder({.folder = folder(id),
                          .requestConfirmation = []() -> QCoro::Task<bool> { co_return true; },
                          .askDisplayName = [&proposed](std::string name) -> QCoro::Task<std::optional<std::string>> {
                              proposed.push_back(name);
                              co_return std::string("   ");
                          },
                          .onSuccess = calls.record("success"),
                          .onError = calls.record("error")}));
    // Shows that the prompt was reached, so the silent ending comes from the blank answer and not
    // from an earlier step.
    EXPECT_EQ(proposed.size(), 1u);
    EXPECT_THAT(calls.names, IsEmpty());
    EXPECT_FALSE(vault->unlockedState()->folders()[0]->isSharedVault());
    expectIndicatorsEnded(SyncState::success);
}

TEST_F(FolderStories, SharingAFolderOfASharedVaultFails)
{
    testing::addSharedVault(*vault, "1_9");
    const std::string inShared = "1_9/" + runTask(vault->createFolder("Inner", "1_9/0_0"));
    Calls calls;
    // Both error callbacks are set, so the test can tell which one the story picks for this
    // exception.
    runTask(storyShareFolder(
        {.folder = folder(inShared),
         .requestConfirmation = []() -> QCoro::Task<bool> { co_return true; },
         .askDisplayName = [](std::string) -> QCoro::Task<std::optional<std::string>> { co_return "  Ann "; },
         .onSuccess = calls.record("success"),
         .onError = calls.record("error"),
         .onUserError = [&calls](std::exception_ptr) { calls.names.push_back("user error"); }}));
    // Not one of the app's own exceptions: the plain error ending.
    EXPECT_THAT(calls.names, ElementsAre("error"));
    // The failure is also reported, under the story's name, and unlike a refusal for lack of
    // rights it leaves synchronisation at failure.
    EXPECT_EQ(reportContexts(), std::vector<std::string>{"storyShareFolder"});
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
}

TEST_F(FolderStories, CredentialMovesFollowTheRights)
{
    const auto shared = testing::addSharedVault(*vault, "1_9");
    const std::string sharedFolder = "1_9/" + runTask(vault->createFolder("Team", "1_9/0_0"));
    const std::string work = runTask(vault->createFolder("Work", "0_0"));
    runTask(vault->createInternetAccount("ann", "Mail", std::nullopt, "0_0", "pw", std::nullopt, {}, true));
    runTask(vault->createInternetAccount("ann", "Wiki", std::nullopt, "1_9/0_0", "pw", std::nullopt, {}, true));
    // Accounts are found by name because a move into a shared vault creates a new account there,
    // and an identifier kept from before would no longer lead to it. An unknown name gives null.
    const auto accountNamed = [this](const std::string& name) -> std::shared_ptr<const CredentialElementState> {
        for (const auto& account : vault->unlockedState()->internetAccounts()) {
            if (account->name() == name) return account;
        }
        return nullptr;
    };
    // The account and the target are both looked up again for each move, so every request starts
    // from the current state.
    const auto move = [&](const std::string& name, const std::string& target, Calls& calls) {
        runTask(storyMoveCredential({.credential = accountNamed(name),
                                     .pickTarget = picking(folder(target)),
                                     .onSuccess = calls.record("success"),
                                     .onError = calls.record("error"),
                                     .onNoWriteAccess = calls.record("no write access")}));
    };

    // Within the vault: one move event.
    Calls calls;
    std::size_t before = serverLog(*vault).size();
    move("Mail", work, calls);
    EXPECT_THAT(calls.names, ElementsAre("success"));
    // A move that stays inside the vault keeps the account, so there is neither a creation nor a
    // deletion.
    EXPECT_THAT(sentSince(before), ElementsAre("moveInternetAccount"));
    EXPECT_EQ(accountNamed("Mail")->parentID(), work);

    // Onto its own parent: nothing at all.
    calls = {};
    // The mark is taken again, or the first move's event would count as sent by this one.
    before = serverLog(*vault).size();
    move("Mail", work, calls);
    EXPECT_THAT(calls.names, IsEmpty());
    EXPECT_THAT(sentSince(before), IsEmpty());

    // An editor moves no shared credential, not even inside its shared vault; a reader's folder
    // takes nothing.
    shared->accessLevel = AccessLevel::EditorAccess;
    const std::size_t queued = shared->events.size();
    // Unlike the folder story, this refusal calls nothing, and the list that was cleared earlier
    // stays empty.
    move("Wiki", sharedFolder, calls);
    EXPECT_THAT(calls.names, IsEmpty());
    EXPECT_EQ(shared->events.size(), queued);
    shared->accessLevel = AccessLevel::ReaderAccess;
    move("Mail", sharedFolder, calls);
    // This is the sole entry, which confirms that the editor's refusal above added none.
    EXPECT_THAT(calls.names, ElementsAre("no write access"));
    // The count dates from before both attempts, so neither of them has queued anything in the
    // shared vault.
    EXPECT_EQ(shared->events.size(), queued);
    expectIndicatorsEnded(SyncState::success);

    // Into an editor's shared folder: the copy there first, then the source deleted and purged.
    shared->accessLevel = AccessLevel::EditorAccess;
    calls = {};
    before = serverLog(*vault).size();
    move("Mail", sharedFolder, calls);
    EXPECT_THAT(calls.names, ElementsAre("success"));
    EXPECT_THAT(tags(shared->events), ::testing::Contains("createInternetAccount"));
    // The creation is missing here because it is queued in the shared vault. The user's own vault
    // sends just the deletion and the purge.
    EXPECT_THAT(sentSince(before), ElementsAre("deleteInternetAccount", "permanentlyDeleteInternetAccountFromTrash"));
    // The account found under this name is now the copy, in the shared folder.
    EXPECT_EQ(accountNamed("Mail")->parentID(), sharedFolder);
    // The source is purged as well as deleted; without the second event it would remain in the
    // trash beside its shared copy.
    EXPECT_THAT(vault->unlockedState()->trashedInternetAccounts(), IsEmpty());
    expectIndicatorsEnded(SyncState::success);
    EXPECT_THAT(reportContexts(), IsEmpty());
}

// The real personal shared vaults, keeping the name under which the user joins each.
class NamingSharedVaultFactory final : public PersoSharedVaultFactory {
public:
    std::shared_ptr<PersoSharedVaultOrchestratorInterface> open(PersoSharedVaultRegistration registration) override
    {
        return m_real.open(std::move(registration));
    }
    std::shared_ptr<PersoSharedVaultOrchestratorInterface> create(PersoSharedVaultRegistration registration,
                                                                  std::optional<std::string> name,
                                                                  std::string myName) override
    {
        // The name is copied into the list before it is moved on to the real factory; the other
        // way round, an emptied string could be recorded.
        names.push_back(myName);
        return m_real.create(std::move(registration), std::move(name), std::move(myName));
    }
    QCoro::Task<> cleanUpRemovedSharedVault(PersoSharedVaultRegistration registration) override
    {
        return m_real.cleanUpRemovedSharedVault(std::move(registration));
    }

    std::vector<std::string> names;

private:
    // The calls are passed on to this factory, so the vaults under test are real ones and the
    // wrapper does no more than take notes.
    PersoSharedVaultOrchestratorFactory m_real;
};

TEST_F(FolderStories, SharingAFolderAndACredentialOnThePersonalServer)
{
    const auto factory = std::make_shared<NamingSharedVaultFactory>();
    // The factory must be in place before the first share, which creates a vault through it. The
    // test keeps its own pointer to read the names afterwards.
    setPersoSharedVaultFactory(factory);
    const std::string family = runTask(vault->createFolder("Family", "0_0"));
    // Mail is put inside the folder to be shared and the secure code outside it, so each share
    // below has an element of its own to follow.
    runTask(vault->createInternetAccount("ann", "Mail", std::nullopt, family, "pw", std::nullopt, {}, true));
    runTask(vault->createSecureCode("1234", "Door", std::nullopt, "0_0"));
    std::vector<std::string> proposed;
    // Builds a prompt that notes the name it is offered and gives a fixed answer. The answer is
    // held by value since the outer call is over when the prompt runs; the list is held by
    // reference and must outlive the stories.
    const auto answering = [&proposed](std::string answer) -> DisplayNamePrompt {
        return [&proposed, answer](std::string name) -> QCoro::Task<std::optional<std::string>> {
            proposed.push_back(name);
            co_return answer;
        };
    };

    Calls calls;
    runTask(storyShareFolder({.folder = folder(family),
                              .requestConfirmation = []() -> QCoro::Task<bool> { co_return true; },
                              .askDisplayName = answering("  Ann "),
                              .onSuccess = calls.record("folder shared"),
                              .onError = calls.record("error")}));
    const auto mail = vault->unlockedState()->internetAccounts().front();
    // A slash separates the shared vault from the element in an identifier, so finding one shows
    // that the account went along with its folder.
    EXPECT_NE(mail->id().find('/'), std::string::npos) << mail->id();
    bool sharedFamily = false;
    // The folder is searched for by name and not by its earlier identifier, and it must also carry
    // the shared vault flag.
    for (const auto& held : vault->unlockedState()->folders()) {
        sharedFamily = sharedFamily || (held->name() == "Family" && held->isSharedVault());
    }
    EXPECT_TRUE(sharedFamily);

    // The name is used as given, an empty one too.
    runTask(storyShareCredential({.credential = vault->unlockedState()->secureCodes().front(),
                                  .requestConfirmation = []() -> QCoro::Task<bool> { co_return true; },
                                  .askDisplayName = answering(""),
                                  .onSuccess = calls.record("code shared"),
                                  .onError = calls.record("error")}));
    const auto door = vault->unlockedState()->secureCodes().front();
    // Sharing a single credential turns the element itself into a shared vault, with no folder
    // around it.
    EXPECT_TRUE(door->isOneElementSharedVault());
    EXPECT_NE(door->id().find('/'), std::string::npos) << door->id() << " in " << door->parentID();

    EXPECT_THAT(calls.names, ElementsAre("folder shared", "code shared"));
    // Proposed from the current vault's name.
    EXPECT_EQ(proposed, (std::vector<std::string>(2, currentVaultNameState().value())));
    // The folder story trims the name, so "  Ann " becomes "Ann". The credential story passes the
    // empty answer on, where the folder story stopped at a blank one.
    EXPECT_EQ(factory->names, (std::vector<std::string>{"Ann", ""}));
    expectIndicatorsEnded(SyncState::success);
    EXPECT_THAT(reportContexts(), IsEmpty());
    // The factory is set through a free function and would stay in force after this test, with a
    // wrapper meant for it alone.
    setPersoSharedVaultFactory(nullptr);
}

}  // namespace
}  // namespace tessaly

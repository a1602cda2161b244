/*
 * Checks who may restore, purge or empty the trash, and what the user and the server see of it.
 * The fixture creates accounts and trashes them through the vault; a test then runs a story on an
 * identifier, or on the whole trash, with callbacks that record their names in `calls`. Outcomes
 * are read from those names, the number of confirmations asked, the requests sent and the two
 * indicators.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "stories/trash/trash_stories.h"
#include "support/run_task.h"
#include "tests/stories/current_vault_fixture.h"

namespace tessaly {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::runTask;
using testing::tags;

// Just the identifier is filled in: the stories tested here find the account in the vault by it.
std::shared_ptr<const CredentialElementState> trashedAccount(const std::string& id)
{
    return std::make_shared<const InternetAccountState>(InternetAccountState::Fields{.id = id});
}

class TrashStories : public testing::CurrentPersoVaultTest {
protected:
    // A trashed account of the vault: its identifier.
    std::string trashAccount(const std::string& parentID)
    {
        EXPECT_TRUE(runTask(vault->createInternetAccount("ann", "Mail", std::nullopt, parentID, "pw-1", std::nullopt,
                                                         {"https://mail.example"})));
        // Must be read before the deletion, which takes the account out of this list. The newest
        // account is the last one.
        const std::string id = vault->unlockedState()->internetAccounts().back()->id();
        runTask(vault->deleteInternetAccount(id, true));
        return id;
    }

    // Counts the question before answering it, so a refusal is counted too. The returned function
    // captures the fixture and must not outlive it.
    std::function<QCoro::Task<bool>()> confirming(bool answer)
    {
        return [this, answer]() -> QCoro::Task<bool> {
            ++confirmations;
            co_return answer;
        };
    }

    std::function<void()> record(std::string name) { return calls.record(std::move(name)); }

    int confirmations = 0;
    testing::Calls calls;
};

TEST_F(TrashStories, AnEditorRestoresButCannotPurge)
{
    const auto shared = testing::addSharedVault(*vault, "1_9");
    const std::string id = trashAccount("1_9/0_0");
    shared->accessLevel = AccessLevel::EditorAccess;

    runTask(storyPermanentlyDeleteCredential({.element = trashedAccount(id),
                                              .requestConfirmation = confirming(true),
                                              .onSuccess = record("purged"),
                                              .onError = record("error")}));
    // The refusal comes before the question and is silent: neither the success nor the error
    // callback runs.
    EXPECT_EQ(confirmations, 0);
    EXPECT_THAT(calls.names, IsEmpty());

    runTask(storyRestoreCredential({.element = trashedAccount(id),
                                    .targetId = "1_9/0_0",
                                    .onSuccess = record("restored"),
                                    .onError = record("error")}));
    EXPECT_THAT(calls.names, ElementsAre("restored"));
    // The restore is written to the shared vault's own events, as the account lives under "1_9".
    EXPECT_EQ(tags(shared->events).back(), "restoreInternetAccountFromTrash");
    ASSERT_EQ(vault->unlockedState()->internetAccounts().size(), 1u);

    // A reader restores nothing either.
    shared->accessLevel = AccessLevel::ReaderAccess;
    // The vault itself trashes the account despite the reader level, which gives the next restore
    // something to act on.
    runTask(vault->deleteInternetAccount(id, true));
    runTask(storyRestoreCredential(
        {.element = trashedAccount(id), .targetId = "1_9/0_0", .onSuccess = record("restored")}));
    // The one name is left from the editor's restore; a success here would have added a second.
    EXPECT_THAT(calls.names, ElementsAre("restored"));
    EXPECT_THAT(vault->unlockedState()->internetAccounts(), IsEmpty());
}

TEST_F(TrashStories, OwnerPurgesAndEmptiesAfterConfirming)
{
    // Two trashed accounts: the first is purged alone, and the other is still there for the
    // emptying.
    const std::string first = trashAccount("0_0");
    trashAccount("0_0");
    // Counted after the trashing, so that just the purge's own request shows up.
    std::size_t before = serverLog(*vault).size();
    runTask(storyPermanentlyDeleteCredential(
        {.element = trashedAccount(first), .requestConfirmation = confirming(true), .onSuccess = record("purged")}));
    EXPECT_THAT(sentSince(before), ElementsAre("permanentlyDeleteInternetAccountFromTrash"));

    // A refused confirmation leaves everything, the indicators included, as it was.
    before = serverLog(*vault).size();
    // Sets a state that a started story would overwrite. If the story touched the indicator before
    // asking, the failure would be gone after the refusal.
    syncLoaderFailure();
    runTask(storyEmptyTrash({.requestConfirmation = confirming(false), .onSuccess = record("emptied")}));
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    EXPECT_THAT(sentSince(before), IsEmpty());

    runTask(storyEmptyTrash({.requestConfirmation = confirming(true), .onSuccess = record("emptied")}));
    EXPECT_THAT(calls.names, ElementsAre("purged", "emptied"));
    // One question for the purge, one for the refused emptying and one for the accepted one.
    EXPECT_EQ(confirmations, 3);
    EXPECT_THAT(vault->unlockedState()->trashedInternetAccounts(), IsEmpty());
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
}

TEST_F(TrashStories, FailuresAreReportedUnderTheStorysName)
{
    // Without a current vault both stories fail, the second even though its confirmation is given.
    // Each must still release the loading indicator.
    currentVault().setValue(std::nullopt);
    runTask(
        storyRestoreCredential({.element = trashedAccount("1_2_3"), .targetId = "0_0", .onError = record("error")}));
    runTask(storyEmptyTrash({.requestConfirmation = confirming(true), .onError = record("error")}));
    EXPECT_THAT(calls.names, ElementsAre("error", "error"));
    EXPECT_EQ(reportContexts(), (std::vector<std::string>{"storyRestoreCredential", "storyEmptyTrash"}));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
}

}  // namespace
}  // namespace tessaly

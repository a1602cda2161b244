/*
 * Runs the stories that delete or move a selection of credentials in the current personal vault,
 * in some tests with a shared vault beside it. The fixture wraps the vault that the stories obtain
 * so that chosen deletions fail, while the test data is created directly on the underlying vault.
 * Each test fills the static selection, runs a story with recording callbacks, then checks the
 * callbacks, the events sent to the server and whether the selection remains. A refusal or a
 * complete failure keeps the selection; a success, even a partial one, ends it.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/exceptions/vault_data_exceptions.h"
#include "model/views/folder_for_display.h"
#include "model/views/internet_account_state.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/folder_tree/folder_trees.h"
#include "state/folder_tree/selected_credentials.h"
#include "stories/selection/selection_stories.h"
#include "support/run_task.h"
#include "tests/stories/current_vault_fixture.h"
#include "tests/stories/forwarding_credential_vault.h"

namespace tessaly {
namespace {

using testing::Calls;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::runTask;
using testing::tags;

// The current vault, failing to delete the accounts whose identifier begins with "broken".
class BrokenDeletions final : public testing::ForwardingCredentialVault {
public:
    using ForwardingCredentialVault::ForwardingCredentialVault;
    QCoro::Task<> queueInternetAccountDeletion(std::string id, bool withStateRebuild) override
    {
        // Throwing before the call is forwarded means that a failing item queues nothing, so the
        // synchronisation has no event to send for it.
        if (id.starts_with("broken")) throw VaultLockedException();
        co_await inner->queueInternetAccountDeletion(std::move(id), withStateRebuild);
    }
};

class SelectionStories : public testing::CurrentPersoVaultTest {
protected:
    void SetUp() override
    {
        CurrentPersoVaultTest::SetUp();
        m_savedHooks = credentialStoryHooks();
        // The original lookup is copied into the lambda. Going through credentialStoryHooks()
        // instead would call this replacement again without end. Each call wraps whichever vault
        // the original lookup returns at that moment.
        credentialStoryHooks().currentVault = [lookup = m_savedHooks.currentVault] {
            return std::make_shared<BrokenDeletions>(lookup());
        };
    }

    void TearDown() override
    {
        // The hooks and the selection are static and would reach the next test, so both are put
        // back before the base fixture takes its vault down.
        credentialStoryHooks() = m_savedHooks;
        SelectedCredentials::reset();
        CurrentPersoVaultTest::TearDown();
    }

    std::shared_ptr<const CredentialElementState> account(const std::string& parentID, const std::string& name,
                                                          std::optional<TotpUrlDescriptor> totp = std::nullopt)
    {
        EXPECT_TRUE(runTask(vault->createInternetAccount("ann", name, std::nullopt, parentID, "pw-" + name, totp,
                                                         {"https://" + name + ".example"}, true)));
        return vault->unlockedState()->internetAccounts().back();
    }

    std::shared_ptr<const CredentialElementState> code(const std::string& parentID)
    {
        runTask(vault->createSecureCode("1234", "Door", std::nullopt, parentID));
        return vault->unlockedState()->secureCodes().back();
    }

    // The confirmation is granted at once, so the tests see what follows it. The lambdas refer to
    // the caller's calls, which has to outlive the story.
    void deleteSelected(Calls& calls, std::vector<std::string>* notAllowed = nullptr)
    {
        runTask(storyDeleteSelected({.requestConfirmation = []() -> QCoro::Task<bool> { co_return true; },
                                     .onError = calls.record("error"),
                                     .onItemFailures =
                                         [&calls](const ItemFailures& failures) {
                                             calls.names.push_back("item failures " + std::to_string(failures.size()));
                                         },
                                     .onTotpRefusal = calls.record("totp"),
                                     .onNotAllowed =
                                         [&calls](const CredentialElementState& element) {
                                             calls.names.push_back("not allowed " + element.name());
                                         }}));
    }

    void moveSelected(const std::string& targetId, Calls& calls)
    {
        const auto target = findFolderForDisplay(targetId);
        // A failed ASSERT leaves this helper alone; the calling test goes on, with nothing
        // recorded in calls.
        ASSERT_TRUE(target) << targetId;
        runTask(storyMoveSelected(
            {.pickTarget = [target](auto) -> QCoro::Task<std::shared_ptr<const FolderForDisplay>> { co_return target; },
             .onSuccess = calls.record("success"),
             .onError = calls.record("error")}));
    }

    // A null value in the notifier means that nothing is being selected.
    bool inSelectionMode() const { return SelectedCredentials::notifier().value() != nullptr; }

private:
    CredentialStoryHooks m_savedHooks;
};

TEST_F(SelectionStories, DeletesWhatTheUserOwnsWithOneSynchronisation)
{
    const auto shared = testing::addSharedVault(*vault, "1_9");
    const auto mail = account("0_0", "mail");
    const auto bank = account("1_9/0_0", "bank");
    const auto door = code("0_0");
    // Lowered after bank was created, so that the deletion of this one element is refused while
    // the two personal ones go through.
    shared->accessLevel = AccessLevel::EditorAccess;
    SelectedCredentials::selectAll({mail, bank, door});

    const std::size_t before = serverLog(*vault).size();
    Calls calls;
    deleteSelected(calls);
    EXPECT_THAT(calls.names, ElementsAre("not allowed bank"));
    EXPECT_THAT(sentSince(before), ElementsAre("deleteInternetAccount", "deleteSecureCode"));
    // Accounts of the shared vault are listed here too, and the one left is bank.
    EXPECT_EQ(vault->unlockedState()->internetAccounts().size(), 1u);
    EXPECT_FALSE(inSelectionMode());
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
}

TEST_F(SelectionStories, FailedItemsAreCollectedAndAnEntireFailureKeepsTheSelection)
{
    // Builds an element that exists in the selection but not in the vault. That is enough here,
    // because the wrapper throws on the identifier before the real vault is asked.
    auto gone = [](const std::string& id) {
        return std::make_shared<const InternetAccountState>(InternetAccountState::Fields{.id = id, .name = id});
    };
    SelectedCredentials::selectAll({gone("broken-1"), gone("broken-2")});
    std::size_t before = serverLog(*vault).size();
    Calls calls;
    deleteSelected(calls);
    // When every item fails, one general error replaces the item failures callback, while each
    // exception is still reported, hence two reports for two items.
    EXPECT_THAT(calls.names, ElementsAre("error"));
    EXPECT_EQ(reportContexts(), (std::vector<std::string>{"storyDeleteSelected", "storyDeleteSelected"}));
    EXPECT_TRUE(inSelectionMode());
    EXPECT_THAT(sentSince(before), IsEmpty());
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);

    // One of the two items can be deleted now, so the story counts the other as an item failure,
    // synchronises and ends the selection.
    SelectedCredentials::selectAll({gone("broken-1"), account("0_0", "mail")});
    calls = {};
    before = serverLog(*vault).size();
    deleteSelected(calls);
    EXPECT_THAT(calls.names, ElementsAre("item failures 1"));
    EXPECT_THAT(sentSince(before), ElementsAre("deleteInternetAccount"));
    EXPECT_FALSE(inSelectionMode());
}

TEST_F(SelectionStories, AOneTimePasswordInTheSelectionKeepsEverything)
{
    // A single account with a one-time password stops the whole deletion. The plain account stays
    // as well, which is why two remain.
    SelectedCredentials::selectAll(
        {account("0_0", "mail"), account("0_0", "otp", TotpUrlDescriptor::fromSecret("JBSWY3DP"))});
    Calls calls;
    deleteSelected(calls);
    EXPECT_THAT(calls.names, ElementsAre("totp"));
    EXPECT_EQ(vault->unlockedState()->internetAccounts().size(), 2u);
    EXPECT_TRUE(inSelectionMode());
}

TEST_F(SelectionStories, MovedSourcesGoOnlyOnceTheTargetSynchronised)
{
    const auto shared = testing::addSharedVault(*vault, "1_9");
    // createFolder returns an identifier local to the shared vault; the "1_9/" prefix turns it
    // into the one by which the folder is found for display.
    const std::string target = "1_9/" + runTask(vault->createFolder("Family", "1_9/0_0"));
    // The folder is created before the access is lowered. Editor access is still enough to move
    // elements into it.
    shared->accessLevel = AccessLevel::EditorAccess;
    const auto mail = account("0_0", "mail");
    const auto door = code("0_0");

    // The shared vault does not synchronise: the copies are queued there, the sources stay.
    shared->failure = std::make_exception_ptr(std::runtime_error("offline"));
    SelectedCredentials::selectAll({mail, door});
    std::size_t before = serverLog(*vault).size();
    Calls calls;
    moveSelected(target, calls);
    EXPECT_THAT(calls.names, ElementsAre("error"));
    EXPECT_THAT(sentSince(before), IsEmpty());
    // An empty queue matters as much as an empty log: a deletion left waiting here would go out
    // with a later synchronisation and remove sources whose copies never arrived.
    EXPECT_THAT(testing::contentOf(*vault)->eventQueue, IsEmpty());
    EXPECT_TRUE(inSelectionMode());
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);

    // Once it synchronises, the sources are deleted and purged from the trash.
    shared->failure = nullptr;
    // The copies of the failed attempt are still recorded here, and would be counted with those of
    // the second one.
    shared->events.clear();
    calls = {};
    before = serverLog(*vault).size();
    moveSelected(target, calls);
    EXPECT_THAT(calls.names, ElementsAre("success"));
    EXPECT_THAT(tags(shared->events), ElementsAre("createInternetAccount", "createSecureCode"));
    // The events come source by source, with each deletion ahead of its purge, in the order of the
    // selection.
    EXPECT_THAT(sentSince(before), ElementsAre("deleteInternetAccount", "permanentlyDeleteInternetAccountFromTrash",
                                               "deleteSecureCode", "permanentlyDeleteSecureCodeFromTrash"));
    EXPECT_FALSE(inSelectionMode());
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST_F(SelectionStories, AReadersFolderIsRefusedBeforeAnything)
{
    const auto shared = testing::addSharedVault(*vault, "1_9");
    const std::string target = "1_9/" + runTask(vault->createFolder("Family", "1_9/0_0"));
    shared->accessLevel = AccessLevel::ReaderAccess;
    SelectedCredentials::selectAll({account("0_0", "mail")});
    // Creating the folder may already have recorded events, so the refusal is checked against this
    // count and not against zero.
    const std::size_t queued = shared->events.size();
    Calls calls;
    moveSelected(target, calls);
    EXPECT_THAT(calls.names, ElementsAre("error"));
    // A refused target is both reported under the story and signalled through the error callback,
    // before any copy is queued.
    ASSERT_EQ(recorder().reports.size(), 1u);
    EXPECT_EQ(recorder().reports[0].context, "storyMoveSelected");
    EXPECT_EQ(recorder().reports[0].message, "User selected a folder he does not own.");
    EXPECT_EQ(shared->events.size(), queued);
    EXPECT_TRUE(inSelectionMode());
}

}  // namespace
}  // namespace tessaly

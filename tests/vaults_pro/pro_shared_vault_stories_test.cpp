// The shared vault stories on a professional current vault, against the local organisation
// server: their guards, the operation each runs, their log lines and their outcomes.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/elements/element_id.h"
#include "model/views/empty_list_element_state.h"
#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "pro_shared_vaults_fixture.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "support/run_task.h"
#include "vaults/shared/pro_shared_vault_methods.h"
#include "vaults/shared/shared_vault_stories.h"

namespace tessaly::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The stories that screens call are run here on Alice's or Bob's vault, picked through
// setCurrentVault since a story takes no vault argument. Small view objects stand for the row the
// user acted on, Told counts the callbacks a story makes, and LoaderWatch records the loader's
// changes. A test checks these together with the log lines, the error reports and the state on the
// server. The usual course is a guard, a question to the user where there is one, the operation,
// then one callback.
std::shared_ptr<const FolderState> folderView(std::string id, std::string name, std::string parentID = "0_0")
{
    return std::make_shared<FolderState>(FolderState::Fields{.id = std::move(id),
                                                             .name = std::move(name),
                                                             .parentID = std::move(parentID),
                                                             .isSharedVault = true});
}

// Gives the folder chooser something to answer with; the id is what decides the move's target.
std::shared_ptr<const FolderForDisplay> pickable(std::string id, std::string name)
{
    return std::make_shared<FolderForDisplay>(FolderForDisplay::Fields{.id = std::move(id), .name = std::move(name)});
}

// Every value the loader took while it was watched.
class LoaderWatch {
public:
    // The listener runs when the notifier tells of a change, and the value at the start is not
    // recorded. An empty list therefore means that the loader was not touched during the watch.
    LoaderWatch()
        : m_id(loadingStateNotifier().addListener([this] { shown.push_back(loadingStateNotifier().value().isLoading); }))
    {
    }
    // The listener captured this, so it has to be unregistered before the object goes, or the next
    // change would write into a dead vector.
    ~LoaderWatch() { loadingStateNotifier().removeListener(m_id); }

    // Declared before m_id so that the vector already exists when the listener that fills it is
    // registered.
    std::vector<bool> shown;

private:
    ListenerId m_id;
};

// What a story told the screen.
struct Told {
    // Separate counters let a test require that the right callback ran and that the others stayed
    // silent.
    int errors = 0;
    int userErrors = 0;
    int successes = 0;
    int refusals = 0;
    int confirmations = 0;
    const TessalyException* lastUserError = nullptr;

    // Error first, then success. Both callbacks point back to this object, so it must outlive the
    // story; runTask waits for the end, which makes a local variable enough.
    SharedVaultStoryCallbacks callbacks()
    {
        return {[this] { ++errors; }, [this] { ++successes; }};
    }
    // The answer is fixed beforehand and the count tells whether the user was asked at all. A
    // coroutine lambda reads its captures from the closure, so the returned function must stay
    // alive until the coroutine has finished.
    std::function<QCoro::Task<bool>()> confirm(bool answer)
    {
        return [this, answer]() -> QCoro::Task<bool> {
            ++confirmations;
            co_return answer;
        };
    }
    std::function<void(const TessalyException&)> userError()
    {
        return [this](const TessalyException&) { ++userErrors; };
    }
};

class ProSharedVaultStories : public ProSharedVaultsTest {
protected:
    void SetUp() override
    {
        ProSharedVaultsTest::SetUp();
        // Alice is the default; a test that needs Bob, or no vault at all, changes the current
        // vault itself.
        setCurrentVault(alice->description().index(), true);
    }

    // Compares the whole line, so the ids in it are checked too.
    bool logged(const std::string& line)
    {
        const auto& logs = (*reporter)->logs;
        return std::find(logs.begin(), logs.end(), line) != logs.end();
    }
    // Serves to prove absence: no line of the story may exist, whatever ids it would have carried.
    bool loggedAnythingStartingWith(const std::string& prefix)
    {
        const auto& logs = (*reporter)->logs;
        return std::any_of(logs.begin(), logs.end(), [&](const std::string& line) { return line.starts_with(prefix); });
    }
};

TEST_F(ProSharedVaultStories, OnlyTheOwnerRestoresAWholeSharedVaultFromTheTrash)
{
    const std::int64_t id = runTask(createProSharedVault(alice, std::string("Team")));
    runTask(inviteRecipientToProSharedVault(alice, id, bob->description().email()));
    runTask(putProSharedVaultInTrash(alice, id));
    const auto root = folderView(rootOf(id), "Team");

    // Bob as blind, reader and editor recipient: nothing happens at all.
    for (const AccessLevel level : {AccessLevel(AccessLevel::BlindAccess), AccessLevel(AccessLevel::ReaderAccess),
                                    AccessLevel(AccessLevel::EditorAccess)}) {
        // An invited colleague starts as blind, so the first round needs no change of rights.
        if (level != AccessLevel(AccessLevel::BlindAccess)) {
            runTask(updateRecipientsRightsOnProSharedVault(alice, {recipientIdOf(id, *bob)}, id, level));
        }
        runTask(bob->launchFullSynchro(false, false));
        // The guard reads the level Bob's own vault holds, which changes only when he
        // synchronises. Without this check a stale level could make the story silent for the wrong
        // reason.
        ASSERT_EQ(bob->accessLevel(rootOf(id)), level);
        setCurrentVault(bob->description().index(), true);
        Told told;
        // Created after the synchronisation, so that only what the story does to the loader is
        // recorded.
        LoaderWatch loader;
        runTask(storyRestoreSharedVault(root, "0_0", told.callbacks()));
        // Counters do not go below zero, so a sum of 0 means that both are 0.
        EXPECT_EQ(told.successes + told.errors, 0) << level.toString();
        EXPECT_THAT(loader.shown, IsEmpty()) << level.toString();
        // The log lines pile up during the test, so the owner's successful restore has to come
        // after these rounds.
        EXPECT_FALSE(loggedAnythingStartingWith("storyRestoreSharedVault")) << level.toString();
    }
    EXPECT_TRUE(onServer(id).deletedAt.has_value());

    // Without a current vault the level is blind.
    currentVault().setValue(std::nullopt);
    Told nobody;
    runTask(storyRestoreSharedVault(root, "0_0", nobody.callbacks()));
    EXPECT_EQ(nobody.successes + nobody.errors, 0);

    // The folder is made directly on Alice's vault, which works without a current vault; only the
    // stories depend on that setting.
    const std::string archive = runTask(alice->createFolder("Archive", "0_0"));
    setCurrentVault(alice->description().index(), true);
    Told owner;
    runTask(storyRestoreSharedVault(root, archive, owner.callbacks()));
    EXPECT_EQ(owner.successes, 1);
    EXPECT_TRUE(logged("storyRestoreSharedVault: credentialId=" + rootOf(id)));
    EXPECT_FALSE(onServer(id).deletedAt.has_value());
    EXPECT_EQ(placementOf(*alice, id), archive);
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
}

TEST_F(ProSharedVaultStories, TheMoveStoriesPlaceTheSharedVaultUnderTheChosenFolder)
{
    const std::int64_t id = runTask(createProSharedVault(alice, std::string("Team")));
    const std::string archive = runTask(alice->createFolder("Archive", "0_0"));
    int asked = 0;
    // The chooser captures this by reference, so giving it another value changes what the next
    // story is told. Null stands for a user who closed the chooser.
    std::shared_ptr<const FolderForDisplay> answer;
    ChooseFolder choose = [&]() -> QCoro::Task<std::shared_ptr<const FolderForDisplay>> {
        ++asked;
        co_return answer;
    };

    // Nothing chosen: no loader, no callback, no move.
    Told none;
    {
        LoaderWatch loader;
        runTask(storyMoveSharedVault(rootOf(id), choose, none.callbacks()));
        EXPECT_THAT(loader.shown, IsEmpty());
    }
    // The chooser was asked once and gave nothing, which sets this apart from the case without a
    // vault further down, where it is not asked.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(none.successes + none.errors, 0);
    EXPECT_EQ(placementOf(*alice, id), std::nullopt);

    answer = pickable(archive, "Archive");
    Told moved;
    runTask(storyMoveSharedVault(rootOf(id), choose, moved.callbacks()));
    EXPECT_EQ(moved.successes, 1);
    EXPECT_EQ(placementOf(*alice, id), archive);
    EXPECT_TRUE(logged("storyMoveSharedVault: folderId=" + rootOf(id) + ", targetFolderId=" + archive));

    // A folder inside a shared vault is refused by the orchestrator.
    const std::int64_t other = runTask(createProSharedVault(alice, std::string("Other")));
    answer = pickable(rootOf(other), "Other");
    Told refused;
    // The other move story takes the element instead of its id, and a shared vault's root folder
    // passes for a credential here. The target is itself the root of a shared vault, which cannot
    // contain another one.
    runTask(storyMoveSharedCredential(folderView(rootOf(id), "Team"), choose, refused.callbacks()));
    EXPECT_EQ(refused.errors, 1);
    EXPECT_TRUE(logged("storyMoveSharedCredential: credentialId=" + rootOf(id) + ", targetFolderId=" + rootOf(other)));
    EXPECT_THAT(reportContexts(), Contains("storyMoveSharedCredential"));
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    // The refused move leaves the shared vault in Archive, where the previous move put it.
    EXPECT_EQ(placementOf(*alice, id), archive);

    // Without a current vault the story fails before the chooser is asked.
    currentVault().setValue(std::nullopt);
    // The count is reset so that 0 can only mean that this story did not reach the chooser.
    asked = 0;
    Told noVault;
    runTask(storyMoveSharedVault(rootOf(id), choose, noVault.callbacks()));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(noVault.errors, 1);
    EXPECT_THAT(reportContexts(), Contains("storyMoveSharedVault"));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST_F(ProSharedVaultStories, PuttingInTheTrashRefusesAOneTimePasswordKeyAndWaitsForTheConfirmation)
{
    // The elements below exist only as views and are not created in the vault. The story takes the
    // shared vault's number from the element's id, so that is enough for it to trash this one.
    const std::int64_t id = runTask(createProSharedVault(alice, std::nullopt));
    InternetAccountState::Fields fields;
    fields.id = ElementIDX::stateID(id, "1");
    fields.name = "Bank";
    fields.totp = TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV");
    const auto withKey = std::make_shared<InternetAccountState>(fields);
    // The first state was built before the key is removed, so the two differ in nothing but the
    // one-time password key.
    fields.totp.reset();
    const auto withoutKey = std::make_shared<InternetAccountState>(fields);

    Told refused;
    // The confirmation would answer yes, so the missing success comes from the key alone. The
    // refusal must also come before the question: confirmations stays at 0.
    runTask(storyPutSharedVaultInTrash(withKey, {[&] { ++refused.refusals; }, refused.confirm(true),
                                                 [&] { ++refused.errors; }, [&] { ++refused.successes; }}));
    EXPECT_EQ(refused.refusals, 1);
    EXPECT_EQ(refused.confirmations, 0);
    EXPECT_EQ(refused.successes + refused.errors, 0);

    Told declined;
    runTask(storyPutSharedVaultInTrash(withoutKey, {[&] { ++declined.refusals; }, declined.confirm(false),
                                                    [&] { ++declined.errors; }, [&] { ++declined.successes; }}));
    EXPECT_EQ(declined.confirmations, 1);
    // Declining is not a refusal: the callback meant for the key must stay silent too.
    EXPECT_EQ(declined.successes + declined.errors + declined.refusals, 0);
    EXPECT_FALSE(onServer(id).deletedAt.has_value());

    Told trashed;
    runTask(storyPutSharedVaultInTrash(withoutKey, {[&] { ++trashed.refusals; }, trashed.confirm(true),
                                                    [&] { ++trashed.errors; }, [&] { ++trashed.successes; }}));
    EXPECT_EQ(trashed.successes, 1);
    EXPECT_TRUE(logged("storyPutSharedVaultInTrash: credentialId=" + fields.id));
    EXPECT_TRUE(onServer(id).deletedAt.has_value());
}

TEST_F(ProSharedVaultStories, UnsharingRunsTheOperationOfTheElementsKindAndSortsItsFailures)
{
    const std::int64_t id = runTask(createProSharedVault(alice, std::string("Team")));
    runTask(alice->createSecureCode("1234", "Door", std::nullopt, rootOf(id)));

    // An app exception from the server goes to the user-error callback.
    const std::int64_t other = runTask(createProSharedVault(alice, std::string("Other")));
    // The failure is placed on the deletion of the shared vault, so the story fails while Other
    // still exists on the server.
    addOrganisationFault({{"action", "error"}, {"endpoint", "delete-shared-vault"}, {"status", 400}});
    Told failed;
    runTask(storyUnshareCredential(folderView(rootOf(other), "Other"),
                                   {failed.confirm(true), failed.userError(), [&] { ++failed.errors; },
                                    [&] { ++failed.successes; }}));
    EXPECT_EQ(failed.userErrors, 1);
    EXPECT_EQ(failed.errors + failed.successes, 0);
    // The user-error callback does not replace the report: the failure is given to the reporter as
    // well.
    EXPECT_THAT(reportContexts(), Contains("storyUnshareCredential"));
    EXPECT_TRUE(existsOnServer(other));
    clearOrganisationFaults();

    // A credential of a shared vault this vault does not hold is a plain failure.
    SecureCodeState::Fields unknown;
    // Adding 1000 gives a number that Alice's vault does not hold, so the operation finds no
    // shared vault. That is no exception of the app's own, hence errors and not userErrors.
    unknown.id = ElementIDX::stateID(id + 1000, "1");
    unknown.name = "Ghost";
    unknown.parentID = "0_0";
    Told plain;
    runTask(storyUnshareCredential(std::make_shared<SecureCodeState>(unknown),
                                   {plain.confirm(true), plain.userError(), [&] { ++plain.errors; },
                                    [&] { ++plain.successes; }}));
    EXPECT_EQ(plain.errors, 1);
    EXPECT_EQ(plain.userErrors, 0);

    // Declined: nothing.
    Told declined;
    runTask(storyUnshareCredential(folderView(rootOf(id), "Team"),
                                   {declined.confirm(false), declined.userError(), [&] { ++declined.errors; },
                                    [&] { ++declined.successes; }}));
    // The user's no ends the story without any callback, and Team stays for the cases that follow.
    EXPECT_EQ(declined.errors + declined.userErrors + declined.successes, 0);

    // A row of another kind has nothing to unshare, and the story still succeeds.
    Told placeholder;
    // This row carries the id of Team's root. The story decides by the element's kind, so even a
    // matching id must not unshare anything.
    runTask(storyUnshareCredential(std::make_shared<EmptyListElementState>(rootOf(id), "", rootOf(id)),
                                   {placeholder.confirm(true), placeholder.userError(),
                                    [&] { ++placeholder.errors; }, [&] { ++placeholder.successes; }}));
    EXPECT_EQ(placeholder.successes, 1);
    EXPECT_TRUE(alice->findSharedVaultOrchestrator(id));

    Told unshared;
    runTask(storyUnshareCredential(folderView(rootOf(id), "Team"),
                                   {unshared.confirm(true), unshared.userError(), [&] { ++unshared.errors; },
                                    [&] { ++unshared.successes; }}));
    EXPECT_EQ(unshared.successes, 1);
    EXPECT_TRUE(logged("storyUnshareCredential: credentialId=" + rootOf(id)));
    EXPECT_FALSE(alice->findSharedVaultOrchestrator(id));
    // Door lay inside the shared folder and is now in Alice's own content, so unsharing ran the
    // folder operation with everything the folder held.
    ASSERT_EQ(alice->content().secureCodeList.size(), 1u);
    EXPECT_EQ(alice->content().secureCodeList[0].name, "Door");
}

TEST_F(ProSharedVaultStories, RenamingASharedVaultsRootRenamesItOnTheServer)
{
    const std::int64_t id = runTask(createProSharedVault(alice, std::string("Team")));
    Told told;
    runTask(storyRenameSharedVault(rootOf(id), "Crew", told.callbacks()));
    EXPECT_EQ(told.successes, 1);
    EXPECT_TRUE(logged("storyRenameSharedVault: folderId=" + rootOf(id)));
    // Read from the server with no synchronisation in between, so the story itself must have sent
    // the new name.
    EXPECT_EQ(runTask(alice->proApi()->getSharedVaultData(id)).name, "Crew");
}

TEST_F(ProSharedVaultStories, CreatingASharedFolderTellsTheScreenBeforeTheLoaderGoes)
{
    const std::string work = runTask(alice->createFolder("Work", "0_0"));
    std::vector<bool> loaderAtSuccess;
    Told told;
    // The success callback notes whether the loader is on at the moment it is called. The same
    // request serves three runs, so its counters add up over the test.
    CreateProSharedVaultFolderRequest request{"Team", work, told.userError(), [&] { ++told.errors; },
                                              [&] { loaderAtSuccess.push_back(loadingStateNotifier().value().isLoading); }};
    runTask(storyCreateProSharedVaultFolder(request));
    // One entry, and it is true: success was told once, while the loader was still showing.
    EXPECT_THAT(loaderAtSuccess, ElementsAre(true));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_TRUE(logged("storyCreateProSharedVaultFolder: parentID=" + work));
    const auto sharedVaults = alice->sharedVaultOrchestrators();
    ASSERT_EQ(sharedVaults.size(), 1u);
    EXPECT_EQ(sharedVaults[0]->name(), "Team");
    EXPECT_EQ(placementOf(*alice, sharedVaults[0]->id()), work);

    // The server's refusal is the app's own; no current vault is not.
    addOrganisationFault({{"action", "error"}, {"endpoint", "create-shared-vault"}, {"status", 200}, {"body", ""}});
    // The status is 200 but the body is empty, so the call fails on the content of the reply. It
    // counts as an exception of the app's own and goes to userError.
    runTask(storyCreateProSharedVaultFolder(request));
    EXPECT_EQ(told.userErrors, 1);
    currentVault().setValue(std::nullopt);
    runTask(storyCreateProSharedVaultFolder(request));
    // A total of 1 also shows that the server's refusal before it was not counted as a plain
    // error.
    EXPECT_EQ(told.errors, 1);
    // Neither failed run told success, and neither left a second shared vault in Alice's vault.
    EXPECT_EQ(loaderAtSuccess.size(), 1u);
    EXPECT_EQ(alice->sharedVaultOrchestrators().size(), 1u);
}

}  // namespace
}  // namespace tessaly::testing

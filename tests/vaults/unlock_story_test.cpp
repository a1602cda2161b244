// The unlock the vault list runs when the user picks a personal vault.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/biometry/biometry_persistor.h"
#include "platform/files/perso_vault_persistor.h"
#include "state/app/loading_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/run_task.h"
#include "vaults/unlock/unlock_story.h"
#include "vaults_fixture.h"

namespace tessaly::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The password dialog of a test: types the given passwords one after the other until one is
// accepted, then answers it; gives up (answers none) when none is.
struct PasswordDialog {
    // Tried in order; an empty list makes the dialog give up at once.
    std::vector<std::string> typed;
    // Grows by one per dialog shown, not per password typed, which lets a test tell retries inside
    // one dialog from a second prompt.
    std::vector<PasswordPromptRequest> requests;
    // One entry per password tried, in the order typed: "success", "failed" or "error".
    std::vector<std::string> outcomes;
    bool unlockInProgressWhileShown = false;
};

// Both parameters are taken by value, so the coroutine's own copies stay alive while it is
// suspended in a password check.
QCoro::Task<std::optional<std::string>> showDialog(std::shared_ptr<PasswordDialog> dialog,
                                                   PasswordPromptRequest request)
{
    dialog->requests.push_back(request);
    // Sampled while the dialog is open, because unlock() finds the flag lowered again once the
    // story has ended.
    dialog->unlockInProgressWhileShown = unlockInProgress;
    for (const std::string& password : dialog->typed) {
        // The check belongs to the story, not to the dialog, so the test goes through the real
        // verification. Typing "wrong password" and then "right password" records "failed" and
        // "success", and passwords after an accepted one are not tried.
        const CheckPasswordResult result = co_await request.onCheckPassword(password);
        if (std::holds_alternative<CheckPasswordSuccess>(result)) {
            dialog->outcomes.push_back("success");
            co_return password;
        }
        dialog->outcomes.push_back(std::holds_alternative<CheckPasswordFailed>(result) ? "failed" : "error");
    }
    co_return std::nullopt;
}

class UnlockStory : public PersoVaultTest {
protected:
    // The vault as start-up registers it: locked, in the vault list.
    std::shared_ptr<PersoVaultOrchestrator> registered(const PersoVaultOrchestrator& vault)
    {
        // Tests must act on the orchestrator returned here; the one passed in is a separate
        // object, and its state does not show the unlock.
        auto orchestrator = reloaded(vault);
        vaultListOrchestrator().registerPersoVault(orchestrator);
        return orchestrator;
    }

    // Runs the story to its end and records what it calls back. The two checks after it hold for
    // success, cancellation and failure alike: neither the unlock flag nor the loading state may
    // stay raised.
    void unlock(const PersoVaultOrchestrator& vault)
    {
        AskPassword askPassword = [this](PasswordPromptRequest request) { return showDialog(dialog, std::move(request)); };
        UnlockStoryRequest request{vault.description(), "Cancel", "Unlock vault", {}, {}, askPassword,
                                   [this](UiStoryOnSelectVaultForUnlockErrors error) { errors.push_back(toString(error)); },
                                   [this] { ++unlocked; }};
        runTask(storyOnSelectVaultForUnlock(std::move(request)));
        EXPECT_FALSE(unlockInProgress);
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    }

    // Shared with the dialog coroutine, which holds its own reference while it runs.
    std::shared_ptr<PasswordDialog> dialog = std::make_shared<PasswordDialog>();
    std::vector<std::string> errors;
    int unlocked = 0;
};

TEST_F(UnlockStory, AVaultWithoutPasswordOpensWithoutAnyPrompt)
{
    const auto vault = registered(*createVault(0, "Personal", false));
    unlock(*vault);
    EXPECT_TRUE(vault->isUnlocked());
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(currentVault().value(), (CurrentVault{0, false}));
    // Without a password there is nothing to ask, so the dialog must not even be opened.
    EXPECT_THAT(dialog->requests, IsEmpty());
    EXPECT_THAT(recorder().logs, Contains("storyOnSelectVaultForUnlock"));
}

TEST_F(UnlockStory, AVaultWithAPasswordAsksItUntilItIsRight)
{
    const auto created = createVault(0, "Personal", false);
    setMasterPassword(*created, "right password");
    // Saved before registered() reloads the vault, so that the reloaded one knows the password.
    runTask(created->_persist());
    const auto vault = registered(*created);

    dialog->typed = {"wrong password", "right password"};
    unlock(*vault);
    EXPECT_TRUE(vault->isUnlocked());
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(currentVault().value(), (CurrentVault{0, false}));
    EXPECT_THAT(dialog->outcomes, ElementsAre("failed", "success"));
    // An assertion that stops the test, because the first request is read right after. Two typed
    // passwords with one request show that the retry stays inside the same dialog.
    ASSERT_EQ(dialog->requests.size(), 1u);
    const PasswordPromptRequest& request = dialog->requests[0];
    EXPECT_EQ(request.vaultIndex, 0);
    EXPECT_FALSE(request.isPro);
    EXPECT_THAT(request.vaultDescriptors, ElementsAre("Personal"));
    EXPECT_TRUE(request.canShowForgotten);
    EXPECT_FALSE(request.hasProMasterPasswordBackup);
    EXPECT_TRUE(dialog->unlockInProgressWhileShown);
    // A mistyped password is an ordinary outcome and must not produce an error report.
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(UnlockStory, CancellingThePromptChangesNothing)
{
    const auto created = createVault(0, "Personal", false);
    setMasterPassword(*created, "right password");
    runTask(created->_persist());
    const auto vault = registered(*created);
    // A current vault unlike the one being unlocked, so that the check below can tell an untouched
    // value from one that was cleared or set to index 0.
    setCurrentVault(7, true);

    dialog->typed = {"wrong password"};
    unlock(*vault);
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_EQ(unlocked, 0);
    EXPECT_EQ(currentVault().value(), (CurrentVault{7, true}));
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(UnlockStory, AnUnreadableDataFileEndsTheStoryWithAReport)
{
    const auto vault = registered(*createVault(0, "Personal", false));
    // Overwritten after registration, so the story itself is what meets the unreadable file when
    // it unlocks.
    runTask(PersoVaultPersistor::write(0, "formatP003-not-a-vault"));
    unlock(*vault);
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_EQ(unlocked, 0);
    EXPECT_EQ(currentVault().value(), std::nullopt);
    EXPECT_THAT(reportContexts(), Contains("storyOnSelectVaultForUnlock"));
}

TEST_F(UnlockStory, AnOutdatedBiometricPasswordIsReplacedByTheNextPasswordUnlock)
{
    // Set before biometrics are set up, and kept until both unlocks are done, so that the whole
    // test uses the same key store.
    ASSERT_EQ(setenv("TESSALY_SOFTWARE_BIOMETRY", "1", 1), 0);
    const auto created = createVault(0, "Personal", false);
    setMasterPassword(*created, "old password");
    runTask(created->setupAuthenticationWithBiometrics());
    // Changed after the biometric set-up, which leaves "old password" in the key store while the
    // vault now expects "new password".
    setMasterPassword(*created, "new password");
    runTask(created->_persist());

    const auto first = registered(*created);
    dialog->typed = {"new password"};
    unlock(*first);
    EXPECT_TRUE(first->isUnlocked());
    // A single outcome: the outdated biometric password was not typed in the dialog, and the
    // user's first entry was accepted.
    EXPECT_THAT(dialog->outcomes, ElementsAre("success"));
    EXPECT_FALSE(first->needsBiometryResetup);
    // Reads the key store directly to show that the password unlock replaced the old entry.
    EXPECT_EQ(runTask(BiometryPersistor::getPasswordWithBiometry(0)).itemValue, "new password");
    runTask(first->lock());

    // The next unlock goes through the biometric key store, without the prompt.
    const auto second = registered(*created);
    unlock(*second);
    unsetenv("TESSALY_SOFTWARE_BIOMETRY");
    EXPECT_TRUE(second->isUnlocked());
    EXPECT_EQ(masterPasswordOf(*second), "new password");
    // Still the one request of the first unlock. The dialog would have accepted "new password"
    // again, so this count is what proves that the second unlock did without it.
    EXPECT_EQ(dialog->requests.size(), 1u);
    EXPECT_EQ(unlocked, 2);
}

}  // namespace
}  // namespace tessaly::testing

// Turning the forgotten-password procedure on and off with a trusted contact, on two personal
// vaults of the local personal server.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "stories/recovery/forgotten_password_procedure_stories.h"
#include "support/run_task.h"
#include "tests/stories/contacts/two_perso_vaults_fixture.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test starts with Alice and Bob as contacts and a master password registered for Alice. The
// tests act on Alice's side, and the callbacks of both stories append to one list, so their order
// and their absence can be asserted.
class ForgottenPasswordProcedure : public TwoPersoVaultsTest {
protected:
    void SetUp() override
    {
        TwoPersoVaultsTest::SetUp();
        relationship = becomeContacts(*alice, "Alice", *bob, "Bob");
        runTask(alice->registerPassword("Alice-has-a-long-master-password"));
        // Whatever the setup logged is dropped, so a test can compare the whole log with the lines
        // of its own stories.
        recorder().logs.clear();
    }

    // Looks the relationship up in Alice's own contact list; one that is not listed counts as not
    // holding the key.
    bool contactHoldsTheKey() const
    {
        for (const auto& contact : alice->trustedContacts()) {
            if (contact.contactRelationshipID == relationship) return contact.hasMyPasswordBackup;
        }
        return false;
    }

    // The picker answers with chosen, where nullopt stands for no contact picked. A coroutine
    // lambda reads its captures from the closure object, so the story has to keep that object
    // alive until the picker has finished.
    void activate(std::optional<std::string> chosen)
    {
        runTask(storyActivatForgottenPasswordProcedure(
            {.onError = [this](const TessalyException* error) { calls.push_back(error ? "app error" : "error"); },
             .onSuccess = [this] { calls.push_back("on"); },
             .chooseContact = [this, chosen]() -> QCoro::Task<std::optional<std::string>> {
                 calls.push_back("choose");
                 co_return chosen;
             }}));
    }
    void deactivate(std::string contact, bool confirm)
    {
        runTask(storyDeactivatForgottenPasswordProcedure(
            {.contactRelationshipID = std::move(contact),
             .onError = [this](const TessalyException* error) { calls.push_back(error ? "app error" : "error"); },
             .onSuccess = [this] { calls.push_back("off"); },
             .confirm = [this, confirm]() -> QCoro::Task<bool> {
                 calls.push_back("confirm");
                 co_return confirm;
             },
             .onDeactivatedNotSynchronised = [this](const TessalyException* error) {
                 calls.push_back(error ? "off, synchronised later after an app error" : "off, synchronised later");
             }}));
    }

    std::string relationship;
    std::vector<std::string> calls;
};

TEST_F(ForgottenPasswordProcedure, TheChosenContactReceivesTheKeyAndLosesItWhenTurnedOff)
{
    activate(relationship);
    EXPECT_THAT(calls, ElementsAre("choose", "on"));
    EXPECT_TRUE(contactHoldsTheKey());
    EXPECT_EQ(synchronizationState().value(), SyncState::success);

    // The list of calls is not cleared between the two steps, so the next expectation repeats the
    // first two entries.
    deactivate(relationship, true);
    EXPECT_THAT(calls, ElementsAre("choose", "on", "confirm", "off"));
    EXPECT_FALSE(contactHoldsTheKey());
    EXPECT_THAT(reportContexts(), IsEmpty());
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST_F(ForgottenPasswordProcedure, NoContactADeclinedConfirmationOrNoVaultEndWithTheLogLineOnly)
{
    activate(std::nullopt);
    deactivate(relationship, false);
    // Without a current vault the picker and the confirmation are still asked, but neither a
    // success nor an error callback follows.
    currentVault().setValue(std::nullopt);
    activate(relationship);
    deactivate(relationship, true);
    EXPECT_THAT(calls, ElementsAre("choose", "confirm", "choose", "confirm"));
    EXPECT_THAT(recorder().logs,
                ElementsAre("storyActivatForgottenPasswordProcedure", "storyDeactivatForgottenPasswordProcedure",
                            "storyActivatForgottenPasswordProcedure", "storyDeactivatForgottenPasswordProcedure"));
    EXPECT_FALSE(contactHoldsTheKey());
}

// A failure is reported under the story; a deactivation the contact took is done although its
// synchronisation failed, and the indicator shows that failure.
TEST_F(ForgottenPasswordProcedure, AFailureIsReportedUnderTheStoryAndAnUnsynchronisedDeactivationIsDone)
{
    // The picker runs first, so calls[0] is "choose" and the failure is calls[1]. It reads "error"
    // and not "app error" because the story passed a null exception pointer.
    activate("no-such-relationship");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], "error");
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);

    // This adds "choose" and "on" to the two entries above, and the deactivation adds "confirm"
    // and its outcome, which makes six with the outcome at index 5.
    activate(relationship);
    // Set up after the activation so that the deactivation's synchronisation meets it. The status
    // is 200, so the refusal is carried by the body alone.
    addFault({{"action", "error"},
              {"status", 200},
              {"endpoint", "update-perso-vault-events"},
              {"body", boost::json::object{{"error", "device_revoked"}}}});
    deactivate(relationship, true);
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[5], "off, synchronised later after an app error")
        << "a refusal of the server is one of the app's exceptions";
    EXPECT_FALSE(contactHoldsTheKey());
    // The first report comes from the activation with the unknown relationship. The second is
    // filed under the synchronisation's own context, not under the deactivation story.
    EXPECT_THAT(reportContexts(),
                ElementsAre("storyActivatForgottenPasswordProcedure", "PersoSynchroMethods.launchDeviceSynchro"));
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

}  // namespace
}  // namespace tessaly::testing

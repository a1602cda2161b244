// Unlocking a professional vault against the local organisation server: the first content, the
// password prompt, the server's answers about the device, a new address, and the offline copy
// when the server cannot be reached.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/date_time.h"
#include "core/exception_text.h"
#include "core/user_error_text.h"
#include "state/app/app_visibility.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/app/tessaly_connectivity.h"
#include "state/text/lower_case.h"
#include "support/run_task.h"
#include "pro_access_fixture.h"
#include "vaults/pro/pro_vault_offline_cache.h"
#include "vaults/setup/pro_setup_story.h"
#include "vaults/unlock/unlock_story.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"

namespace tessaly::testing {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

using Errors = UiStoryOnSelectVaultForUnlockErrors;

// Works because std::holds_alternative accepts a type that occurs exactly once in the variant; any
// other type does not compile.
template <class Result>
bool is(const CheckPasswordResult& result)
{
    return std::holds_alternative<Result>(result);
}

// The unlock's steps as the orchestrator double records them, with the biometric answers a test
// sets.
class ProUnlock : public ProAccessTest {
protected:
    // The double goes in after the base set-up and before a test enrols anything, so the list
    // builds its vaults as TestProVault, the type vault() casts to.
    void SetUp() override
    {
        ProAccessTest::SetUp();
        setProVaultOrchestration(std::make_shared<TestProOrchestration>());
    }

    // Looks the vault up anew at every call, so it gives the current object even after an unlock
    // has replaced it. The result is null when the list no longer holds that index, which the
    // revocation tests rely on.
    static std::shared_ptr<TestProVault> vault(std::int64_t index)
    {
        return std::dynamic_pointer_cast<TestProVault>(vaultListOrchestrator().proVaults().find(index));
    }

    // A vault opened once online, so that it has its offline copy, then locked.
    std::int64_t vaultWithOfflineCopy(const std::string& name)
    {
        const std::int64_t index = enrolWithContent(newEmail(name));
        // The online opening is what writes the offline copy. EXPECT is used here because the
        // ASSERT macros return without a value and cannot stand in a function that returns an
        // index.
        EXPECT_TRUE(unlock(index, {{kPassword}}));
        runTask(vault(index)->lock(nullptr));
        // Forgets the prompts and checks of this preparation, so a test counts those of its own
        // unlock. The calls recorded by the vault double are not part of it.
        screens = {};
        EXPECT_TRUE(std::filesystem::exists(offlineCacheFile(index)));
        return index;
    }

    // A count of 0 does not mean "never": the fault stays in force until
    // clearOrganisationFaults(). No endpoint is named, unlike the faults limited to
    // get-authentication-challenges.
    void takeOrganisationServerDown() const { addOrganisationFault({{"action", "drop"}, {"times", 0}}); }

    long reportsWith(const std::string& context)
    {
        const std::vector<std::string> contexts = reportContexts();
        return std::count(contexts.begin(), contexts.end(), context);
    }
};

TEST_F(ProUnlock, AVaultWithoutDataAsksForANewPasswordAndCancellingStops)
{
    const std::string email = newEmail("ada");
    const std::int64_t index = enrol(email);

    // No new password is the user cancelling the request for one. Nothing may have been created by
    // then, neither a call on the vault nor data on the server, so that the next attempt starts
    // from the same point.
    EXPECT_FALSE(unlock(index, {}, std::nullopt));
    EXPECT_EQ(screens.newPasswordRequests, 1);
    EXPECT_THAT(vault(index)->calls, IsEmpty());
    EXPECT_FALSE(user(lowerCase(email)).at("hasData").as_bool());
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);

    EXPECT_TRUE(unlock(index, {}, kPassword));
    EXPECT_TRUE(vault(index)->isUnlocked());
    EXPECT_THAT(vault(index)->calls, ElementsAre("virgin"));
    EXPECT_TRUE(user(lowerCase(email)).at("hasData").as_bool());
    // The screens were not reset in between, so this covers both attempts: a vault without data
    // goes through the new password request and not through the password prompt.
    EXPECT_THAT(screens.prompts, IsEmpty());
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST_F(ProUnlock, TheVaultListsUnlockOpensTheVaultAsTheCurrentOne)
{
    const std::int64_t index = enrolWithContent(newEmail("abe"));
    const ProUnlockRequest request = unlockRequest(index, {{kPassword}});
    int opened = 0;
    // Goes through the story itself instead of the unlock() helper, borrowing the callbacks that
    // helper would use. The last one counts the openings, so a second notification would fail the
    // test as much as a missing one.
    runTask(storyOnSelectVaultForUnlock({storedProVaults().at(0), "Cancel", "Unlock", request.askNewMasterPassword,
                                         request.showEmailConfirmation, request.askPassword, request.onError,
                                         [&] { ++opened; }}),
            std::chrono::seconds(60));
    EXPECT_EQ(opened, 1);
    // Has to stop the test when empty, since the next lines dereference the optional.
    ASSERT_TRUE(currentVault().value().has_value());
    EXPECT_EQ(currentVault().value()->index, index);
    EXPECT_TRUE(currentVault().value()->isPro);
    EXPECT_TRUE(vault(index)->isUnlocked());
}

TEST_F(ProUnlock, TheSavedVaultOpensWithItsPasswordAfterAWrongOne)
{
    const std::string email = newEmail("bob");
    const std::int64_t index = enrolWithContent(email);

    // The outer list has one entry per prompt, the inner one the passwords typed into it. Here a
    // single prompt takes two passwords, hence two checks but one entry in screens.prompts.
    EXPECT_TRUE(unlock(index, {{"wrong password", kPassword}}));
    ASSERT_EQ(screens.checks.size(), 2u);
    EXPECT_TRUE(is<CheckPasswordFailed>(screens.checks[0]));
    EXPECT_TRUE(is<CheckPasswordSuccess>(screens.checks[1]));
    EXPECT_THAT(screens.passwordKeptAfterCheck, ElementsAre(false, true)) << "only the right one is kept";
    ASSERT_EQ(screens.prompts.size(), 1u);
    const PasswordPromptRequest& prompt = screens.prompts[0];
    EXPECT_TRUE(prompt.isPro);
    EXPECT_EQ(prompt.vaultIndex, index);
    EXPECT_THAT(prompt.vaultDescriptors, ElementsAre("Tessaly Demo", lowerCase(email)));
    EXPECT_TRUE(prompt.canShowForgotten);
    EXPECT_TRUE(prompt.hasProMasterPasswordBackup);
    EXPECT_TRUE(vault(index)->isUnlocked());
    EXPECT_THAT(vault(index)->calls, Contains("online"));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);

    // The copy the download wrote is masked and opens with the password.
    const RawProVaultOfflineCacheContent copy = runTask(ProVaultOfflineCache::readOfflineCache(index)).value();
    EXPECT_TRUE(ProVaultOfflineCache::hasHiddenChallenges(copy.encryptedDataWithoutChallenge));

    // Cancelling the prompt leaves the vault locked.
    runTask(vault(index)->lock(nullptr));
    screens = {};
    // One prompt with nothing typed, which is a cancelled prompt. It differs from an empty outer
    // list, which prepares no prompt at all.
    EXPECT_FALSE(unlock(index, {{}}));
    EXPECT_FALSE(vault(index)->isUnlocked());
}

TEST_F(ProUnlock, TooManyWrongPasswordsAreTemporized)
{
    const std::int64_t index = enrolWithContent(newEmail("cy"));
    organisation->control("POST", "config", {{"maxFailedAuthentications", 2}});
    // With a limit of 2, the two wrong passwords use it up, so the third check is temporized
    // although its password is right.
    const bool unlocked = unlock(index, {{"wrong 1", "wrong 2", kPassword}});
    // Set back before the first assertion, because a failing ASSERT leaves the test at once and
    // the low limit would stay on the server.
    organisation->control("POST", "config", {{"maxFailedAuthentications", 5}});
    EXPECT_FALSE(unlocked);
    ASSERT_EQ(screens.checks.size(), 3u);
    EXPECT_TRUE(is<CheckPasswordFailed>(screens.checks[0]));
    // The type must be certain before std::get below, which throws on another alternative.
    ASSERT_TRUE(is<CheckPasswordTemporized>(screens.checks[2]));
    EXPECT_GT(std::get<CheckPasswordTemporized>(screens.checks[2]).nextRetryDate.toUtc(), DateTime::now().toUtc());
}

TEST_F(ProUnlock, AVaultWithoutItsDeviceKeyIsRemovedAsRevoked)
{
    const std::int64_t index = enrolWithContent(newEmail("dee"));
    // Takes away the device's key from the storage while the vault stays enrolled on the server,
    // so the loss is noticed on this side.
    std::filesystem::remove(stored("vault" + std::to_string(index) + ".deviceAuthenticationKeyPair.txt"));

    EXPECT_FALSE(unlock(index, {{kPassword}}));
    EXPECT_THAT(screens.errors, ElementsAre(Errors::deviceRevoked));
    EXPECT_EQ(vault(index), nullptr);
    EXPECT_THAT(storedProVaults(), IsEmpty());
    // The dot after the index matters: without it, looking for vault 1 would also match the files
    // of vault 10.
    EXPECT_THAT(fileNames(), Not(Contains(::testing::StartsWith("v6-vault" + std::to_string(index) + "."))));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST_F(ProUnlock, ADeviceTheUserRevokedIsRemoved)
{
    const std::int64_t index = vaultWithOfflineCopy("eve");
    ASSERT_TRUE(unlock(index, {{kPassword}}));
    const auto opened = vault(index);
    // Revoking needs an authenticated session, hence the unlock just before. The pointer taken
    // above is the one used for the revocation and then the lock.
    runTask(opened->proApi()->revokeAnyDeviceWhithFullAuthentication(opened->description().deviceId()));
    runTask(opened->lock(nullptr));
    screens = {};

    EXPECT_FALSE(unlock(index, {{kPassword}}));
    EXPECT_THAT(screens.errors, ElementsAre(Errors::deviceRevoked));
    EXPECT_EQ(vault(index), nullptr);
    EXPECT_FALSE(std::filesystem::exists(offlineCacheFile(index)));
    // The server's refusal ends the unlock before a password is asked for.
    EXPECT_THAT(screens.prompts, IsEmpty());
}

TEST_F(ProUnlock, ADeviceTheAdministratorRevokedLosesItsOfflineCopy)
{
    const std::string email = newEmail("fay");
    // A second vault with its own copy, there to show that the removal is limited to the revoked
    // device's vault.
    const std::int64_t index = vaultWithOfflineCopy("fay-other");
    const std::int64_t revoked = enrolWithContent(email);
    // This online opening gives the vault an offline copy to lose; without it the check on the
    // file below would prove nothing.
    ASSERT_TRUE(unlock(revoked, {{kPassword}}));
    runTask(vault(revoked)->lock(nullptr));
    screens = {};
    // Done through the server's control interface while the vault is locked, so the client learns
    // of it at its next unlock. Unlike a revocation by the user, it is reported as
    // deactivatedByAdmin and keeps the vault listed.
    organisation->control("POST", "revoke-device",
                          {{"email", lowerCase(email)}, {"deviceId", vault(revoked)->description().deviceId()}});

    EXPECT_FALSE(unlock(revoked, {{kPassword}}));
    EXPECT_THAT(screens.errors, ElementsAre(Errors::deactivatedByAdmin));
    EXPECT_FALSE(std::filesystem::exists(offlineCacheFile(revoked)));
    // The vault stays in the list; the other vault keeps its copy.
    EXPECT_NE(vault(revoked), nullptr);
    EXPECT_TRUE(std::filesystem::exists(offlineCacheFile(index)));
}

TEST_F(ProUnlock, ADeviceWaitingForItsMailedCodeOpensTheConfirmation)
{
    const std::string email = newEmail("gus");
    std::int64_t index = 0;
    // Stops the enrolment at the access request: the mailed code is never entered, so the device
    // is still waiting. The callback is the one place where the new vault's index is handed out.
    runTask(ProSetupStory::createProVaultWithEmailSubStory(
        ProVaultConfig{"Tessaly Demo", false, {}}, email, [&](DeviceAccessRequestResult, std::int64_t i) { index = i; },
        [](std::int64_t) {}, std::nullopt, organisation->baseUrl()));
    EXPECT_FALSE(unlock(index, {{kPassword}}));
    EXPECT_THAT(screens.emailConfirmations, ElementsAre(index));
    EXPECT_THAT(screens.errors, IsEmpty());
}

TEST_F(ProUnlock, ANewAddressIsStoredAndTheUnlockGoesOn)
{
    const std::string email = newEmail("hal");
    const std::int64_t index = enrolWithContent(email);
    const auto before = vault(index);
    // The capital letter is deliberate input: the stored address is expected in lower case
    // whatever the server sends.
    const std::string moved = "Moved-" + email;
    organisation->control("POST", "change-email", {{"email", lowerCase(email)}, {"newEmail", moved}});

    EXPECT_TRUE(unlock(index, {{kPassword}}));
    EXPECT_EQ(storedProVaults().at(0).email(), lowerCase(moved));
    // The move replaces the vault object. Holding the old one in `before` keeps it alive, so the
    // new object cannot reuse its address and compare equal by accident.
    EXPECT_NE(vault(index), before);
    EXPECT_EQ(vault(index)->description().email(), lowerCase(moved));
    EXPECT_TRUE(vault(index)->isUnlocked());
    EXPECT_THAT(screens.prompts.at(0).vaultDescriptors, ElementsAre("Tessaly Demo", lowerCase(moved)));
}

TEST_F(ProUnlock, AServerThatKeepsNamingNewAddressesIsNotFollowedForever)
{
    const std::int64_t index = enrolWithContent(newEmail("hal"));
    // A successful status with a new address in the body, repeated for every request to this
    // endpoint, so following the address leads back to the same answer.
    addOrganisationFault({{"action", "error"}, {"status", 200}, {"times", 0}, {"endpoint", "get-authentication-challenges"},
                          {"body", boost::json::object{{"newEmailAddress", "Elsewhere@example.com"}}}});
    EXPECT_FALSE(unlock(index, {{kPassword}}));
    // One change of address per attempt, the attempt and its retry.
    EXPECT_EQ(storedProVaults().at(0).email(), "elsewhere@example.com");
    // Each attempt asks twice, once before and once after changing the address; two attempts make
    // 4 requests. Each attempt then gives up with a report of its own, while the user sees one
    // toast.
    EXPECT_EQ(organisationFaultMatches(), 4);
    EXPECT_EQ(reportsWith("ProAuthenticationProcess.createOrUnlockProVault"), 2);
    EXPECT_THAT(screens.prompts, IsEmpty());
    EXPECT_EQ(toasts.size(), 1u);
}

TEST_F(ProUnlock, TheVaultOpensWithTheBiometricPasswordWithoutAPrompt)
{
    const std::int64_t index = enrolWithContent(newEmail("ida"));
    vault(index)->biometrySetUp = true;
    vault(index)->biometryAnswer = BiometryAuthSuccess{kPassword};
    // No prompt is prepared, so the biometric answer alone has to open the vault.
    EXPECT_TRUE(unlock(index, {}));
    EXPECT_THAT(screens.prompts, IsEmpty());
    EXPECT_TRUE(vault(index)->isUnlocked());
}

TEST_F(ProUnlock, AnOutdatedBiometricPasswordIsReplacedByTheTypedOne)
{
    const std::int64_t index = enrolWithContent(newEmail("jo"));
    vault(index)->biometrySetUp = true;
    vault(index)->biometryAnswer = BiometryAuthSuccess{"an older password"};
    EXPECT_TRUE(unlock(index, {{kPassword}}));
    EXPECT_THAT(screens.errors, ElementsAre(Errors::outdatedBiometricPassword));
    EXPECT_EQ(screens.prompts.size(), 1u);
    // The password that opened the vault is now the one kept for biometry, so the next biometric
    // unlock is not outdated again.
    EXPECT_EQ(vault(index)->biometryPassword, kPassword);
}

TEST_F(ProUnlock, AnUnreachableServerTwiceOpensTheOfflineCopy)
{
    const std::int64_t index = vaultWithOfflineCopy("kim");
    const std::string serverUrl = storedProVaults().at(0).serverUrl();
    takeOrganisationServerDown();

    EXPECT_TRUE(unlock(index, {{"wrong password", kPassword}}));
    ASSERT_EQ(screens.checks.size(), 2u);
    EXPECT_TRUE(is<CheckPasswordFailed>(screens.checks[0]));
    EXPECT_TRUE(vault(index)->isUnlocked());
    // The last call is compared, not the whole list, since an earlier online opening was needed to
    // write the copy.
    EXPECT_EQ(vault(index)->calls.back(), "offline");
    ASSERT_EQ(screens.prompts.size(), 1u);
    // Both are true in the prompt of an online unlock; resetting a password needs the server, so
    // the offline prompt offers neither.
    EXPECT_FALSE(screens.prompts[0].canShowForgotten);
    EXPECT_FALSE(screens.prompts[0].hasProMasterPasswordBackup);
    // The vault is open but its content was not synchronised, and the state has to say so.
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    EXPECT_EQ(reportsWith("ProAuthenticationProcess.createOrUnlockProVault"), 2);
    EXPECT_THAT(screens.errors, IsEmpty());
    EXPECT_THAT(toasts, IsEmpty());
    // An unreachable server never moves the vault elsewhere.
    EXPECT_EQ(storedProVaults().at(0).serverUrl(), serverUrl);
    EXPECT_EQ(vault(index)->proApi()->description().serverUrl(), serverUrl);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST_F(ProUnlock, TheOfflineCopyOpensWithTheBiometricPassword)
{
    const std::int64_t index = vaultWithOfflineCopy("lea");
    vault(index)->biometrySetUp = true;
    vault(index)->biometryAnswer = BiometryAuthSuccess{kPassword};
    takeOrganisationServerDown();
    EXPECT_TRUE(unlock(index, {}));
    EXPECT_THAT(screens.prompts, IsEmpty());
    EXPECT_EQ(vault(index)->calls.back(), "offline");
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
}

TEST_F(ProUnlock, WithoutAnOfflineCopyAnUnreachableServerIsAConnectionIssue)
{
    // Enrolled but not yet opened on this device, so there is no copy to fall back on.
    const std::int64_t index = enrolWithContent(newEmail("max"));
    takeOrganisationServerDown();
    EXPECT_FALSE(unlock(index, {{kPassword}}));
    EXPECT_THAT(screens.errors, ElementsAre(Errors::connectionIssue));
    EXPECT_THAT(screens.prompts, IsEmpty());
    EXPECT_THAT(toasts, IsEmpty());
    EXPECT_FALSE(vault(index)->isUnlocked());
}

TEST_F(ProUnlock, AnUnexpectedAnswerTwiceIsShownAndFallsBackToTheOfflineCopy)
{
    const std::int64_t withCopy = vaultWithOfflineCopy("ned");
    const std::int64_t withoutCopy = enrolWithContent(newEmail("ola"));
    addOrganisationFault({{"action", "error"}, {"status", 418}, {"body", "teapot"}, {"times", 0},
                          {"endpoint", "get-authentication-challenges"}});

    // The interface's words for the failure, not the exception's own text.
    setUserErrorText([](const std::exception_ptr& error) { return "said to the user: " + exceptionText(error); });
    EXPECT_TRUE(unlock(withCopy, {{kPassword}}));
    // Removed before the assertions so that a failing one cannot leave this wording in place for
    // later tests.
    setUserErrorText({});
    EXPECT_EQ(vault(withCopy)->calls.back(), "offline");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_TRUE(toasts.front().starts_with("said to the user: ")) << toasts.front();

    screens = {};
    EXPECT_FALSE(unlock(withoutCopy, {{kPassword}}));
    EXPECT_THAT(screens.errors, IsEmpty());
    // Resetting the screens does not clear the toasts: one from each unlock makes 2. Unlike an
    // unreachable server, this failure is told by a toast and not through the error callback.
    EXPECT_EQ(toasts.size(), 2u);
}

TEST_F(ProUnlock, TheNetworkComingBackSynchronisesTheVaultOpenedOffline)
{
    const std::int64_t index = vaultWithOfflineCopy("pam");
    takeOrganisationServerDown();
    ASSERT_TRUE(unlock(index, {{kPassword}}));
    // The server has to answer again before the connectivity change is announced, or the
    // synchronisation it starts would fail too.
    clearOrganisationFaults();

    listenToConnectivityRestoredForProVaults();
    isAppVisibleNotifier().setValue(true);
    // Going through no network first makes the wifi event a return of the connection.
    connectivity().onConnectivityChanged({ConnectivityResult::none});
    connectivity().onConnectivityChanged({ConnectivityResult::wifi});
    // The synchronisation runs on its own after the event, so the test waits for it. The offline
    // opening left the state at failure, so success comes from this synchronisation.
    spinUntil([&] { return synchronizationState().value() == SyncState::success; }, std::chrono::seconds(20));
    // The notifier is shared by the process; it is put back for the tests that follow.
    isAppVisibleNotifier().setValue(false);
    EXPECT_EQ(vault(index)->calls.back(), "sync onlyIfNeeded");
}

// A password that did not open the vault stays nowhere: not in the client while the prompt waits
// for the next one, not once the attempt ends, and not after the lock (which has nothing to do
// on a locked vault).
TEST_F(ProUnlock, AFailedUnlockLeavesNoPasswordInTheClient)
{
    // The preparation is a function so that it runs when its turn comes. Run while the list is
    // built, the server fault of a later case would already be in force for the first ones.
    struct Case {
        const char* name;
        // The vault's index, as the attempt finds it.
        std::function<std::int64_t()> prepare;
        std::vector<std::vector<std::string>> prompts;
    };
    const std::vector<Case> cases{
        {"wrong password, then the prompt cancelled", [this] { return enrolWithContent(newEmail("wren")); },
         {{"typed-wrong-secret"}}},
        {"outdated biometric password, then the prompt cancelled",
         [this] {
             const std::int64_t index = enrolWithContent(newEmail("vale"));
             vault(index)->biometrySetUp = true;
             vault(index)->biometryAnswer = BiometryAuthSuccess{"stale-biometric-secret"};
             return index;
         },
         {{}}},
        {"server down, offline copy, wrong password, then the prompt cancelled",
         [this] {
             const std::int64_t index = vaultWithOfflineCopy("otto");
             takeOrganisationServerDown();
             return index;
         },
         {{"typed-wrong-secret"}}},
        {"server down, outdated biometric password for the offline copy",
         [this] {
             const std::int64_t index = vaultWithOfflineCopy("olga");
             vault(index)->biometrySetUp = true;
             vault(index)->biometryAnswer = BiometryAuthSuccess{"stale-biometric-secret"};
             takeOrganisationServerDown();
             return index;
         },
         {{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t index = c.prepare();
        // passwordKeptAfterCheck would otherwise still hold the entries of the previous case and
        // break the count below.
        screens = {};
        EXPECT_FALSE(unlock(index, c.prompts));
        // Comes before the checks, as the next case has to enrol its vault on a server that
        // answers.
        clearOrganisationFaults();
        // Each typed password gives one entry, so the four cases expect 1, 0, 1 and 0. A stale
        // biometric password is not counted here; the check on masterPassword() covers it.
        EXPECT_EQ(screens.passwordKeptAfterCheck.size(), c.prompts.front().size());
        EXPECT_THAT(screens.passwordKeptAfterCheck, Each(false));
        EXPECT_FALSE(vault(index)->proApi()->masterPassword().has_value());
        runTask(vault(index)->lock(nullptr));
        EXPECT_FALSE(vault(index)->proApi()->masterPassword().has_value());
    }
}

TEST_F(ProUnlock, NoPasswordReachesTheLogsOrTheReports)
{
    const std::int64_t index = vaultWithOfflineCopy("quinn");
    ASSERT_TRUE(unlock(index, {{"typed-wrong-secret", kPassword}}));
    runTask(vault(index)->lock(nullptr));
    takeOrganisationServerDown();
    // The second unlock takes the offline path, so both ways of checking a password have had a
    // chance to write to the logs.
    ASSERT_TRUE(unlock(index, {{"typed-wrong-secret", kPassword}}));

    std::vector<std::string> texts = logLines();
    texts.insert(texts.end(), (*reporter)->logs.begin(), (*reporter)->logs.end());
    for (const auto& report : (*reporter)->reports) texts.push_back(report.message);
    // Without any text the loop below would pass without having looked at anything.
    ASSERT_THAT(texts, Not(IsEmpty()));
    for (const std::string& text : texts) {
        EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
        EXPECT_EQ(text.find("typed-wrong-secret"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace tessaly::testing

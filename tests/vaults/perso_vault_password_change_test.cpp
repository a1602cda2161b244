// Defining, changing and removing the master password of a personal vault, with a second device of
// the vault and trusted contacts holding data backups.
#include <functional>
#include <optional>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base64.h"
#include "model/events/all_events.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "model/perso/device_pairing_data_to_transfer.h"
#include "state/app/app_flags.h"
#include "state/vaults/biometry_flags.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/run_task.h"
#include "vaults/perso/master_password_stories.h"
#include "vaults/perso/data_backup_renewal.h"
#include "vaults/perso/default_master_password.h"
#include "vaults/setup/perso_vault_create_method.h"
#include "vaults_fixture.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Must differ from "8361", the password in force when none is defined, or the wrong-password
// checks would pass the right one. Its length also keeps the search for leaked secrets from
// matching unrelated text.
constexpr const char* kNewPassword = "Rk7-brand-new-master-password";

// Renews backups as told: records each call and fails for the contacts named.
class ScriptedBackupRenewal final : public DataBackupRenewal {
public:
    QCoro::Task<> createDataBackupWithContact(std::int64_t, TrustedContactCache contact,
                                              std::vector<TessalyEvent> events) override
    {
        // Recorded before a possible failure, so a contact that refuses still appears in the list.
        contacts.push_back(contact.contactRelationshipID);
        // Replaced at each call: after several renewals this is the log given to the last one,
        // whether it succeeded or not.
        lastEvents = std::move(events);
        if (onCall) onCall();
        if (failingContacts.contains(contact.contactRelationshipID)) {
            // A plain runtime_error, not one of the app's exceptions: the tests expect the vault
            // to turn it into PasswordChangeAbortedForBackupError.
            throw std::runtime_error("contact unreachable");
        }
        // Makes the body a coroutine even though it awaits nothing, so the exception above
        // surfaces when the task is awaited and not at the call.
        co_return;
    }

    std::set<std::string> failingContacts;
    // Runs at each renewal, before it answers.
    std::function<void()> onCall;
    std::vector<std::string> contacts;
    std::vector<TessalyEvent> lastEvents;
};

// The master passwords recorded for each device in a log, in order.
std::vector<std::pair<std::int64_t, std::string>> passwordUpdates(const std::vector<TessalyEvent>& events)
{
    std::vector<std::pair<std::int64_t, std::string>> updates;
    for (const TessalyEvent& event : events) {
        // getIf() gives null for events of another kind, which are skipped; the order of the log
        // is kept.
        if (const auto* update = event.getIf<MasterPasswordUpdate>()) {
            updates.emplace_back(update->deviceIndex(), update->masterPwd());
        }
    }
    return updates;
}

// Sets up one vault on two devices: `first` creates it and `second` is built from its pairing
// data, so the two share a server log. Backups go through the scripted renewal, which lets a test
// see each renewal and make chosen contacts fail. Tests change the password on `first` and look at
// the server log, at the file through reloaded orchestrators, and at `second` after it
// synchronises.
class PersoVaultPasswordChange : public PersoVaultTest {
protected:
    void SetUp() override
    {
        PersoVaultTest::SetUp();
        renewal = std::make_shared<ScriptedBackupRenewal>();
        setDataBackupRenewal(renewal);
        first = createVault(0, "Personal");
        // Two contacts hold a backup of this vault's data.
        const std::string key = base64Encode(std::string(32, '\x07'));
        // The contacts are added before the backups that refer to them by relationship id.
        first->addEvent(TrustedContactAdditionEvent("rel-1", "Bob", key));
        first->addEvent(TrustedContactAdditionEvent("rel-2", "Carol", key));
        first->addEvent(MyDataBackup("rel-1"));
        first->addEvent(MyDataBackup("rel-2"));
        // Uploads the contacts and backups before the second device is made, so that both devices
        // start from the same server log.
        runTask(first->launchDeviceSynchro());
        auto pairing = DevicePairingDataToTransfer::fromContentJson(contentOf(*first)->toJsonString());
        second = runTask(
            PersoVaultCreateMethod::createPersoVaultFromPairingData({1, "Personal"}, pairing, std::nullopt));
        // The second device synchronises before the first does so again, which gives the first a
        // chance to take in what the second sent. Password changes then start from settled logs.
        runTask(second->launchDeviceSynchro());
        runTask(first->launchDeviceSynchro());
        // Read after the synchronisations; the tests expect this index in the password updates
        // that `first` records.
        firstDevice = contentOf(*first)->metadata.currentDeviceIndex;
    }
    void TearDown() override
    {
        // The renewal is set outside the fixture's own members, so it is taken out again before
        // the next test. With null, the vault renews backups itself.
        setDataBackupRenewal(nullptr);
        PersoVaultTest::TearDown();
    }

    std::vector<TessalyEvent> serverEvents(const PersoVaultOrchestrator& vault)
    {
        std::vector<TessalyEvent> events;
        // Log entries that hold no event are skipped, so the result can be shorter than the log,
        // but stays in its order.
        for (const auto& [index, event] : serverLog(vault)) {
            if (event) events.push_back(*event);
        }
        return events;
    }

    // Looks at what has been recorded up to the call, so it belongs at the end of a test, once the
    // secret has been through each step.
    void expectNoSecretReported(const std::string& secret)
    {
        for (const auto& report : recorder().reports) EXPECT_THAT(report.message, Not(HasSubstr(secret)));
        for (const auto& log : recorder().logs) EXPECT_THAT(log, Not(HasSubstr(secret)));
    }

    std::shared_ptr<ScriptedBackupRenewal> renewal;
    std::shared_ptr<PersoVaultOrchestrator> first;
    std::shared_ptr<PersoVaultOrchestrator> second;
    std::int64_t firstDevice = 0;
};

TEST_F(PersoVaultPasswordChange, ANewPasswordOpensTheFileAndReachesTheOtherDevice)
{
    EXPECT_FALSE(first->hasPassword());
    runTask(first->registerPassword(kNewPassword));

    EXPECT_TRUE(first->hasPassword());
    EXPECT_TRUE(first->checkPassword(kNewPassword));
    EXPECT_FALSE(first->checkPassword("8361"));
    EXPECT_EQ(hasPasswordSetting(0), true);
    // Both backups were renewed over the log with the change in it.
    EXPECT_THAT(renewal->contacts, ElementsAre("rel-1", "rel-2"));
    ASSERT_FALSE(renewal->lastEvents.empty());
    EXPECT_EQ(renewal->lastEvents.back().kind(), EventKind::updateMasterPassword);
    // No synchronisation was asked for here: registerPassword() has already sent the change by the
    // time it completes.
    EXPECT_THAT(contentOf(*first)->eventQueue, IsEmpty());
    EXPECT_THAT(passwordUpdates(serverEvents(*first)), ElementsAre(std::pair(firstDevice, std::string(kNewPassword))));

    // The other device learns that this one uses another password than its own.
    runTask(second->launchDeviceSynchro());
    // The second device still uses the password it was paired with, so the first now counts as the
    // one that differs.
    EXPECT_EQ(second->devicesWithDifferentMasterPassword().size(), 1u);

    // The file opens with the new password only, and is not taken for a vault without password.
    const auto withOld = reloaded(*first);
    EXPECT_THROW(runTask(withOld->authWithoutPassword()), WrongMasterPasswordException);
    EXPECT_THROW(runTask(withOld->authWithPassword("8361")), WrongMasterPasswordException);
    const auto withNew = reloaded(*first);
    runTask(withNew->authWithPassword(kNewPassword));
    EXPECT_TRUE(withNew->isUnlocked());
    // The backup read from the file equals the one in memory, so the change updated both.
    EXPECT_EQ(PersoVaultOrchestratorTestAccess::encryptedMasterPasswordBackup(*withNew),
              PersoVaultOrchestratorTestAccess::encryptedMasterPasswordBackup(*first));
    expectNoSecretReported(kNewPassword);
}

TEST_F(PersoVaultPasswordChange, AChangeAbortedByABackupLeavesBothDevicesAndTheFileOnTheOldPassword)
{
    // rel-1 is renewed first and succeeds, then rel-2 fails: the change stops with one backup
    // already holding the new password.
    renewal->failingContacts = {"rel-2"};
    // A synchronisation asked for while the backups are renewed must not carry the change away.
    std::optional<QCoro::Task<>> concurrentSynchro;
    renewal->onCall = [this, &concurrentSynchro] {
        // The callback runs at each of the three renewals but starts one synchronisation. It
        // cannot await, so the task is kept and run to its end after the change has failed.
        if (!concurrentSynchro) concurrentSynchro.emplace(first->launchDeviceSynchro());
    };
    // Both values are taken before the attempt, because the abort must restore this state exactly.
    const std::string backupBefore = PersoVaultOrchestratorTestAccess::encryptedMasterPasswordBackup(*first);
    const std::size_t queuedBefore = contentOf(*first)->eventQueue.size();

    EXPECT_THROW(runTask(first->registerPassword(kNewPassword)), PasswordChangeAbortedForBackupError);
    ASSERT_TRUE(concurrentSynchro.has_value());
    // Finishing this task before the checks matters: an upload still under way could otherwise
    // carry the change out after they passed.
    runTask(std::move(*concurrentSynchro));

    // The backup renewed for the new password before the failure is renewed back without it.
    EXPECT_THAT(renewal->contacts, ElementsAre("rel-1", "rel-2", "rel-1"));
    // These are the events of the third call, the one that renews rel-1 back, so the update must
    // be gone from the log by then.
    EXPECT_THAT(passwordUpdates(renewal->lastEvents), IsEmpty());
    EXPECT_FALSE(first->hasPassword());
    EXPECT_EQ(masterPasswordOf(*first), "8361");
    EXPECT_EQ(PersoVaultOrchestratorTestAccess::encryptedMasterPasswordBackup(*first), backupBefore);
    EXPECT_EQ(contentOf(*first)->eventQueue.size(), queuedBefore);
    EXPECT_EQ(hasPasswordSetting(0), false);
    const std::vector<std::string> contexts = reportContexts();
    // The failure is also reported under the method's name, besides being thrown to the caller.
    EXPECT_NE(std::find(contexts.begin(), contexts.end(), "PersoVaultOrchestrator.registerPassword"), contexts.end());

    // Nothing of the change leaves this device, and the other one never hears of it.
    runTask(first->launchDeviceSynchro());
    runTask(second->launchDeviceSynchro());
    // A synchronisation after the abort would send an update left in the queue, so this covers the
    // queue as well as the earlier concurrent upload.
    EXPECT_THAT(passwordUpdates(serverEvents(*first)), IsEmpty());
    EXPECT_THAT(second->devicesWithDifferentMasterPassword(), IsEmpty());
    const auto again = reloaded(*first);
    runTask(again->authWithoutPassword());
    EXPECT_TRUE(again->isUnlocked());
    expectNoSecretReported(kNewPassword);
}

TEST_F(PersoVaultPasswordChange, AContactTheServerDoesNotKnowAbortsTheChangeThroughTheVaultsOwnRenewal)
{
    // The vault renews the backups itself: the server refuses these made-up relationships.
    setDataBackupRenewal(nullptr);
    EXPECT_THROW(runTask(first->registerPassword(kNewPassword)), PasswordChangeAbortedForBackupError);
    EXPECT_FALSE(first->hasPassword());
    // Reopened from the file, since the state in memory alone would not show that nothing of the
    // new password was stored.
    const auto again = reloaded(*first);
    runTask(again->authWithoutPassword());
    EXPECT_TRUE(again->isUnlocked());
}

TEST_F(PersoVaultPasswordChange, RemovingThePasswordReturnsToTheVaultWithoutPassword)
{
    runTask(first->registerPassword(kNewPassword));
    runTask(first->removePassword());

    EXPECT_FALSE(first->hasPassword());
    EXPECT_EQ(hasPasswordSetting(0), false);
    // A removal is recorded as one more update, back to "8361", and does not erase the earlier
    // one. The log therefore holds two entries for the same device.
    EXPECT_THAT(passwordUpdates(serverEvents(*first)),
                ElementsAre(std::pair(firstDevice, std::string(kNewPassword)), std::pair(firstDevice, std::string("8361"))));
    const auto again = reloaded(*first);
    runTask(again->authWithoutPassword());
    EXPECT_TRUE(again->isUnlocked());
    expectNoSecretReported(kNewPassword);
}

// Runs the user-facing stories, which take no vault argument and work on the current one. The
// vault is therefore put in the list and made current after the base setup has created it.
class PersoVaultPasswordStories : public PersoVaultPasswordChange {
protected:
    void SetUp() override
    {
        PersoVaultPasswordChange::SetUp();
        runTask(vaultListOrchestrator().addPersoVault(first));
        setCurrentVault(0, false);
        // The flag outlives the test, so its value is kept here before a test changes it and put
        // back in TearDown().
        savedBiometryAvailability = isBiometryAvailable;
    }
    void TearDown() override
    {
        isBiometryAvailable = savedBiometryAvailability;
        PersoVaultPasswordChange::TearDown();
    }

    bool savedBiometryAvailability = false;
};

TEST_F(PersoVaultPasswordStories, WithoutBiometryTheUserMustTypeTheCurrentPassword)
{
    runTask(first->registerPassword(kNewPassword));
    std::vector<std::string> answers;
    // The coroutine reaches `answers` through the lambda object, which must live until the
    // coroutine has finished; `check` is taken by value and so lives in the coroutine itself.
    AskCurrentPassword typeWrongThenRight = [&answers](CheckTypedPassword check) -> QCoro::Task<std::optional<std::string>> {
        // "8361" was the password in force before registerPassword(), so it must now fail, and a
        // failed attempt must leave the user able to try again.
        for (const char* typed : {"8361", kNewPassword}) {
            const CheckPasswordResult result = co_await check(typed);
            answers.push_back(std::holds_alternative<CheckPasswordSuccess>(result) ? "success" : "failed");
        }
        co_return std::string(kNewPassword);
    };
    EXPECT_TRUE(runTask(storyAuthenticateToUpdateMasterPassword(typeWrongThenRight)));
    EXPECT_THAT(answers, ElementsAre("failed", "success"));

    AskCurrentPassword cancel = [](CheckTypedPassword) -> QCoro::Task<std::optional<std::string>> {
        co_return std::nullopt;
    };
    // An empty answer means the user gave up, and the story then returns false without throwing.
    EXPECT_FALSE(runTask(storyAuthenticateToUpdateMasterPassword(cancel)));
    currentVault().setValue(std::nullopt);
    EXPECT_FALSE(runTask(storyAuthenticateToUpdateMasterPassword(cancel)));
}

TEST_F(PersoVaultPasswordStories, DefiningOffersBiometryWhereAvailableAndRemovingGoesBack)
{
    // Set before the story runs, so that it has a reason to offer biometry after the success.
    isBiometryAvailable = true;
    std::vector<std::string> calls;
    AskNewPassword askNew = [&calls](bool requireSpecialCharacters) -> QCoro::Task<std::optional<std::string>> {
        calls.push_back(requireSpecialCharacters ? "ask special" : "ask");
        co_return std::string(kNewPassword);
    };
    const OnChangedNotSynchronised notSynchronised = [&calls](const TessalyException*) {
        calls.push_back("not synchronised");
    };
    const std::function<void()> biometryDisabled = [&calls] { calls.push_back("biometry disabled"); };
    const std::function<void()> backupsLater = [&calls] { calls.push_back("backups renewed later"); };
    runTask(storyDefineMasterPassword([&calls](const TessalyException*) { calls.push_back("error"); },
                                      [&calls] { calls.push_back("success"); }, askNew,
                                      [&calls] { calls.push_back("offer biometry"); }, notSynchronised,
                                      biometryDisabled));
    // The order counts: biometry is offered after the success is announced, and neither the error
    // nor the unsynchronised callback runs.
    EXPECT_THAT(calls, ElementsAre("ask", "success", "offer biometry"));
    EXPECT_TRUE(first->hasPassword());
    EXPECT_EQ(hasPasswordSetting(0), true);

    calls.clear();
    runTask(storyRemoveMasterPassword([&calls](const TessalyException*) { calls.push_back("error"); },
                                      [&calls] { calls.push_back("success"); }, notSynchronised, backupsLater));
    // With the server and both contacts answering, the removal ends in success alone; "backups
    // renewed later" must not appear.
    EXPECT_THAT(calls, ElementsAre("success"));
    EXPECT_FALSE(first->hasPassword());
    EXPECT_FALSE(runTask(first->isBiometrySetup()));

    // An aborted change reaches the error callback with the app's exception.
    renewal->failingContacts = {"rel-1"};
    calls.clear();
    bool shownAborted = false;
    runTask(storyDefineMasterPassword(
        [&shownAborted](const TessalyException* error) {
            // The type is tested inside the callback and only the result is kept, so nothing
            // depends on how long the exception lives. A null pointer or another exception leaves
            // the flag false.
            shownAborted = dynamic_cast<const PasswordChangeAbortedForBackupError*>(error) != nullptr;
        },
        [&calls] { calls.push_back("success"); }, askNew, [] {}, notSynchronised, biometryDisabled));
    EXPECT_TRUE(shownAborted);
    // The new password was asked for, then the change failed: neither success nor the
    // unsynchronised callback may follow.
    EXPECT_THAT(calls, ElementsAre("ask"));
    EXPECT_FALSE(first->hasPassword());
    const std::vector<std::string> contexts = reportContexts();
    EXPECT_NE(std::find(contexts.begin(), contexts.end(), "storyDefineMasterPassword"), contexts.end());
}

// The biometric key store refuses the new password once the file holds it (its device went away):
// the password is in force all the same, with or without the server.
struct BiometryRefusedCase {
    const char* name;
    bool serverDown;
    // The outcome callback expected first, ahead of the two about biometry.
    const char* told;
};

class PersoVaultBiometryRefusesTheNewPassword : public PersoVaultPasswordStories,
                                                public ::testing::WithParamInterface<BiometryRefusedCase> {
protected:
    void SetUp() override
    {
        PersoVaultPasswordStories::SetUp();
        // Switches the software biometric store on for the setup of the test; the test later sets
        // it to "0" to make the store refuse.
        ASSERT_EQ(setenv("TESSALY_SOFTWARE_BIOMETRY", "1", 1), 0);
        // Set after the base SetUp(), which saves the flag. Set earlier, true would be saved and
        // then restored for the tests that follow.
        isBiometryAvailable = true;
    }
    void TearDown() override
    {
        // Environment variables belong to the whole process, so the switch would otherwise reach
        // later tests.
        unsetenv("TESSALY_SOFTWARE_BIOMETRY");
        PersoVaultPasswordStories::TearDown();
    }
};

TEST_P(PersoVaultBiometryRefusesTheNewPassword, ThePasswordIsSavedAndBiometricUnlockIsOffThenOfferedAgain)
{
    const BiometryRefusedCase& c = GetParam();
    const std::string later = "Zp3-after-the-biometric-device-went-away";
    // A password and a biometric unlock must both be in place first: the case is a working setup
    // whose store then stops accepting a new password.
    runTask(first->registerPassword(kNewPassword));
    runTask(enableBiometryForCurrentVault([] { FAIL() << "biometry not enabled"; }, [] {}));
    ASSERT_TRUE(biometryEnabledForCurrentVaultState().value());
    // Turned off between enabling and changing, so that it is the change that meets the refusal.
    ASSERT_EQ(setenv("TESSALY_SOFTWARE_BIOMETRY", "0", 1), 0);
    // Added after the first password has reached the server, so the fault affects the second
    // change alone.
    if (c.serverDown) addFault({{"action", "drop"}, {"times", 0}});

    std::vector<std::string> calls;
    AskNewPassword askNew = [&later](bool) -> QCoro::Task<std::optional<std::string>> { co_return later; };
    runTask(storyDefineMasterPassword([&calls](const TessalyException*) { calls.push_back("error"); },
                                      [&calls] { calls.push_back("success"); }, askNew,
                                      [&calls] { calls.push_back("offer biometry"); },
                                      [&calls](const TessalyException*) { calls.push_back("not synchronised"); },
                                      [&calls] { calls.push_back("biometry disabled"); }),
            30s);
    // The user hears the outcome of the change first, then that biometric unlock is off, then the
    // offer to enable it. "error" must not appear, because the password did change.
    EXPECT_THAT(calls, ElementsAre(c.told, "biometry disabled", "offer biometry"));
    EXPECT_FALSE(biometryEnabledForCurrentVaultState().value());
    EXPECT_FALSE(runTask(first->isBiometrySetup()));

    // Locked, the vault opens with the new password only.
    runTask(first->lock());
    // Tried on a reloaded orchestrator, which leaves `first` untouched for the unlock with the
    // right password on the next line.
    EXPECT_THROW(runTask(reloaded(*first)->authWithPassword(kNewPassword)), WrongMasterPasswordException);
    runTask(first->authWithPassword(later));
    ASSERT_TRUE(first->isUnlocked());

    // The refusal kept nothing from the server: the change reaches it once.
    server->control("DELETE", "faults");
    // When the server was down this sends the queued change; when it was reached the change is
    // already there, and synchronising again must not add it twice.
    runTask(first->launchDeviceSynchro());
    EXPECT_THAT(passwordUpdates(serverEvents(*first)),
                ElementsAre(std::pair(firstDevice, std::string(kNewPassword)), std::pair(firstDevice, later)));

    // Turned on again as offered, biometric unlock opens the vault with the new password.
    ASSERT_EQ(setenv("TESSALY_SOFTWARE_BIOMETRY", "1", 1), 0);
    // Locking the vault removed it from the current vault, and enableBiometryForCurrentVault()
    // works on that one, so it must be set again first.
    setCurrentVault(0, false);
    runTask(enableBiometryForCurrentVault([] { FAIL() << "biometry not enabled again"; }, [] {}));
    const auto again = reloaded(*first);
    // Uses a fresh orchestrator, so the password can only come from the biometric store and not
    // from the earlier unlock.
    runTask(again->authenticateWithBiometry());
    EXPECT_TRUE(again->isUnlocked());
    expectNoSecretReported(kNewPassword);
    expectNoSecretReported(later);
}

INSTANTIATE_TEST_SUITE_P(
    WithAndWithoutServer, PersoVaultBiometryRefusesTheNewPassword,
    ::testing::Values(BiometryRefusedCase{"server_reached", false, "success"},
                      BiometryRefusedCase{"server_unreachable", true, "not synchronised"}),
    [](const ::testing::TestParamInfo<BiometryRefusedCase>& info) { return std::string(info.param.name); });

// A change whose synchronisation fails: what the story tells the user must be what the file holds.
struct UnsentChangeCase {
    const char* name;
    bool removal;
    // Given to the server just before the tested change.
    boost::json::object fault;
};

// Covers a change and a removal, each with two ways of losing the exchange with the server. In
// each case the file, the message to the user and, later, the server log must agree on one
// password.
class PersoVaultUnsentPasswordChange : public PersoVaultPasswordStories,
                                       public ::testing::WithParamInterface<UnsentChangeCase> {
protected:
    // Opens a locked orchestrator of the vault as an unlock would with that password.
    static void unlockWith(PersoVaultOrchestrator& vault, const std::string& password)
    {
        // A vault without a password opens through its own method, so the default password is sent
        // there and not to authWithPassword().
        if (password == defaultMasterPassword()) runTask(vault.authWithoutPassword());
        else runTask(vault.authWithPassword(password));
    }
};

TEST_P(PersoVaultUnsentPasswordChange, TheUserIsToldThePasswordInForceAndTheChangeReachesTheServerOnce)
{
    const UnsentChangeCase& c = GetParam();
    std::string before = defaultMasterPassword();
    std::string after = kNewPassword;
    // The updates expected in the server log at the end: one entry for a new password, and two for
    // a removal, the new password followed by the default one.
    std::vector<std::pair<std::int64_t, std::string>> updates{{firstDevice, kNewPassword}};
    if (c.removal) {
        runTask(first->registerPassword(kNewPassword));
        // For a removal the roles are reversed: `before` becomes the new password and `after` the
        // default one.
        std::swap(before, after);
        updates.emplace_back(firstDevice, defaultMasterPassword());
    }
    // Comes after the registration that a removal needs, so that this first change reaches the
    // server normally.
    addFault(c.fault);

    std::vector<std::string> calls;
    // The password a user would believe in force from the callback that ran: the old one after an
    // error, the new one otherwise. It is used below to unlock the vault.
    std::string told;
    const auto onError = [&](const TessalyException*) {
        calls.push_back("error");
        told = before;
    };
    const auto onSuccess = [&] {
        calls.push_back("success");
        told = after;
    };
    const OnChangedNotSynchronised notSynchronised = [&](const TessalyException* error) {
        // The two labels tell a null reason from a real one; the test requires the reason to be
        // passed on.
        calls.push_back(error ? "not synchronised, with its reason" : "not synchronised");
        told = after;
    };
    if (c.removal) {
        runTask(storyRemoveMasterPassword(onError, onSuccess, notSynchronised, [&] { calls.push_back("backups later"); }));
    } else {
        AskNewPassword askNew = [](bool) -> QCoro::Task<std::optional<std::string>> {
            co_return std::string(kNewPassword);
        };
        runTask(storyDefineMasterPassword(onError, onSuccess, askNew, [] {}, notSynchronised,
                                          [&] { calls.push_back("biometry disabled"); }));
    }
    // Exactly one callback: a lost exchange is neither a plain success nor an error, since the
    // file already holds the change.
    EXPECT_THAT(calls, ElementsAre("not synchronised, with its reason"));
    EXPECT_EQ(first->hasPassword(), !c.removal);

    // Locked, the vault opens with the password the user was told is in force, and only with it.
    runTask(first->lock());
    EXPECT_EQ(hooks->count("restart"), 1);
    EXPECT_THROW(unlockWith(*reloaded(*first), before), WrongMasterPasswordException);
    unlockWith(*first, told);
    ASSERT_TRUE(first->isUnlocked());
    // The queue read back from the file holds just the last expected update. That is also so when
    // the server stored the upload but its reply was lost, as this device cannot know it arrived.
    EXPECT_EQ(passwordUpdates(contentOf(*first)->eventQueue), std::vector(updates.end() - 1, updates.end()));

    // Once the server answers, the change is in its log once, however often this device
    // synchronises, and the other device learns of it.
    server->control("DELETE", "faults");
    // With a lost reply the server already has the update that is still queued, so this run must
    // not store it a second time. The next run checks that nothing is sent again once the queue is
    // empty.
    runTask(first->launchDeviceSynchro());
    runTask(first->launchDeviceSynchro());
    EXPECT_THAT(contentOf(*first)->eventQueue, IsEmpty());
    EXPECT_EQ(passwordUpdates(serverEvents(*first)), updates);
    runTask(second->launchDeviceSynchro());
    // After a removal both devices are on the default password, so none differs; after a change,
    // the first one does.
    EXPECT_EQ(second->devicesWithDifferentMasterPassword().size(), c.removal ? 0u : 1u);
    expectNoSecretReported(kNewPassword);
}

// The tests rely on zero for "times" meaning no limit: the fault lasts until the faults are
// deleted from the server.
boost::json::object everyRequestDropped()
{
    return {{"action", "drop"}, {"times", 0}};
}

// The "after" phase loses the reply once the upload has been handled: the server holds the change
// while the device sees a failure.
boost::json::object uploadReplyLost()
{
    return {{"action", "drop"}, {"endpoint", "update-perso-vault-events"}, {"phase", "after"}};
}

INSTANTIATE_TEST_SUITE_P(
    EachLoss, PersoVaultUnsentPasswordChange,
    ::testing::Values(UnsentChangeCase{"change with every request dropped", false, everyRequestDropped()},
                      UnsentChangeCase{"change whose stored upload lost its reply", false, uploadReplyLost()},
                      UnsentChangeCase{"removal with every request dropped", true, everyRequestDropped()},
                      UnsentChangeCase{"removal whose stored upload lost its reply", true, uploadReplyLost()}),
    [](const ::testing::TestParamInfo<UnsentChangeCase>& info) {
        std::string name = info.param.name;
        // Test names may not contain spaces, so "change with every request dropped" becomes
        // "change_with_every_request_dropped".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
}  // namespace tessaly::testing

// Vault recovery from a data backup and a forgotten master password, with the codes a trusted
// contact hands back through the local personal server.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/json_write.h"
#include "model/events/device_events.h"
#include "model/exceptions/sharing_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "model/perso/perso_data_file_content.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/perso_vault_persistor.h"
#include "state/app/loading_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "state/vaults/vault_lookups.h"
#include "trusted_contacts_fixture.h"
#include "vaults/perso/default_master_password.h"
#include "vaults/perso/master_password_stories.h"
#include "vaults/setup/physical_transfer_stories.h"
#include "vaults/setup/vault_recovery_stories.h"

namespace tessaly::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;

// Registered on the paired laptop, while Alice's own device keeps kAlicePassword, so that one data
// backup has two device passwords to be opened with.
constexpr const char* kLaptopPassword = "the-laptop-has-its-own";

// The second and third parts of a code: what must never be shown.
std::string secretPartsOf(const std::string& code)
{
    // For a code "a-b-c" this gives "b-c". Without a dash, find returns npos, the addition wraps
    // to 0 and the whole code comes back, so the log check then looks for all of it.
    return code.substr(code.find('-') + 1);
}

// Runs the recovery stories with scripted answers in place of the dialogs. recovering() and
// forgotten() build requests whose callbacks append to calls, and each typed password adds its
// outcome to checks, so a test can assert the exact dialogue and its order. Both vectors keep
// growing until cleared: a test that runs a second story has to clear them before it compares.
class PersoVaultRecovery : public PersoVaultBackups {
protected:
    void SetUp() override
    {
        // The pending transfer is reached without an object, so it could outlive a test. It is
        // dropped on both sides of each test, inside the lifetime of the base fixture, and a code
        // from one test cannot resume in the next.
        PersoVaultBackups::SetUp();
        PhysicalTransferStories::forgetPendingTransfer();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, while the base fixture still stands.
        PhysicalTransferStories::forgetPendingTransfer();
        PersoVaultBackups::TearDown();
    }

    // The code Bob's device shows for Alice's data backup.
    std::string dataRecoveryCode()
    {
        // Bob catches up with the server before he is asked for the code, since callers have just
        // changed Alice's side. His device must know of the backup he is to hand back.
        runTask(bob->launchFullSynchro());
        // Alice is expected to be the first of Bob's trusted contacts. The relationship ID is read
        // from Bob's own list, not taken from Alice's side.
        return runTask(bob->sendContactDataBackupToRestore(bob->trustedContacts()[0].contactRelationshipID))
            .physicalTransferCodes;
    }

    // The typed passwords are the attempts made in one prompt, in order; an empty list means the
    // user cancels at once. The callbacks capture the fixture, so the request must not outlive the
    // test.
    PersoVaultRecoveryRequest recovering(const std::string& code, const std::string& name,
                                         std::vector<std::string> typed)
    {
        PersoVaultRecoveryRequest request;
        request.code = code;
        request.vaultName = name;
        request.onDone = [this] { calls.push_back("done"); };
        request.onError = [this] { calls.push_back("error"); };
        // The parameter hides the outer name on purpose of the check: what is recorded is the name
        // the story hands back, not the one that was asked for.
        request.onSuccess = [this](const std::string& name) { calls.push_back("restored " + name); };
        request.onUserException = [this](const TessalyException& exception) {
            calls.push_back(std::string("user exception ") + exception.what());
        };
        request.onNameTaken = [this](const std::string& name) { calls.push_back("taken " + name); };
        // This lambda is a coroutine and reads typed through its closure, across each co_await.
        // The callback must therefore stay alive until the prompt has finished. The list is
        // captured by value because the builder's argument is gone by then.
        request.askPassword = [this, typed](CheckTypedPassword check) -> QCoro::Task<std::optional<std::string>> {
            calls.push_back("prompt");
            for (const std::string& password : typed) {
                const CheckPasswordResult result = co_await check(password);
                checks.push_back(checkOutcome(result));
                // Attempts stop at the first success. With {"", "wrong password", password},
                // checks becomes failed, failed, success and the last entry is returned to the
                // story.
                if (std::holds_alternative<CheckPasswordSuccess>(result)) co_return password;
            }
            // Running out of attempts stands for the user closing the dialog without a valid
            // password.
            co_return std::nullopt;
        };
        return request;
    }

    // An empty newPassword plays a user who cancels the dialog for the new password. Unlike
    // recovering(), no check is scripted here: the answer goes back to the story as it is.
    PersoPasswordForgottenRequest forgotten(const std::string& code, std::optional<std::string> newPassword)
    {
        PersoPasswordForgottenRequest request;
        request.code = code;
        // Alice's vault has index 0, the one the tests also read with dataFile(0) and expect as
        // the current vault.
        request.vaultIndex = 0;
        request.onSuccess = [this] { calls.push_back("success"); };
        request.onError = [this] { calls.push_back("error"); };
        // The error pointer may be null, for a failure that carries no TessalyException. It is
        // then recorded as "in force after a failure".
        request.onPasswordInForce = [this](const TessalyException* error) {
            calls.push_back(std::string("in force after ") + (error ? error->what() : "a failure"));
        };
        request.askNewPassword = [this, newPassword]() -> QCoro::Task<std::optional<std::string>> {
            calls.push_back("new password?");
            co_return newPassword;
        };
        request.goToVault = [this] { calls.push_back("go to vault"); };
        request.onUserException = [this](const TessalyException& exception) {
            calls.push_back(std::string("user exception ") + exception.what());
        };
        return request;
    }

    // Alice's vault on her device, listed and locked, with her password backup key at Bob's.
    void aliceForgetsHerPassword()
    {
        runTask(alice->initMasterPasswordBackupWithTrustedContact(relationship));
        // Bob synchronises after the key was entrusted to him, so that his device can send it back
        // when a test asks for the code.
        runTask(bob->launchFullSynchro());
        runTask(vaultListOrchestrator().addPersoVault(alice));
        // Locking comes last: the backup is set up and the vault listed while it is open, and the
        // story then starts from a listed, locked vault.
        runTask(alice->lock());
    }


    // Callback entries in the order the story made them. ElementsAre on this vector checks both
    // that a callback came and that no other one did.
    std::vector<std::string> calls;
    // One entry for each password tried in a recovery prompt, as worded by checkOutcome.
    std::vector<std::string> checks;
};

// The vault has two devices with different passwords, and one backup at Bob's must open with
// either. Each round restores a further device from it and checks that the device took over the
// password that was typed.
TEST_F(PersoVaultRecovery, ADataBackupRestoresTheVaultWithEitherDevicePassword)
{
    const auto laptop = pairAliceDevice();
    runTask(alice->initDataBackupWithTrustedContact(relationship));
    runTask(laptop->launchDeviceSynchro());
    runTask(laptop->registerPassword(kLaptopPassword));
    // Added after the backup was first entrusted to Bob. Finding 1_77 in the restored vault shows
    // that it is not stuck at that first state.
    alice->addEvent(folderCreation("1_77", "Kept by the server"));
    runTask(alice->launchDeviceSynchro());

    // Collects what the logs must not hold: both passwords, the synchronisation key and, added in
    // each round, the secret parts of the code. They are checked together once both rounds are
    // over.
    std::vector<std::string> secrets = {kAlicePassword, kLaptopPassword, contentOf(*alice)->metadata.syncKey};
    for (const std::string& password : {std::string(kAlicePassword), std::string(kLaptopPassword)}) {
        SCOPED_TRACE(password);
        calls.clear();
        checks.clear();
        const std::string code = dataRecoveryCode();
        secrets.push_back(secretPartsOf(code));
        // The name must differ between rounds. The vault restored in the first one stays listed,
        // and a name in use would end the second story with "taken".
        const std::string name = "Restored with " + password;
        // No password is not a success: the dialog must not close with nothing restored. Three
        // key derivations, the restore and its synchronisations: slow on a loaded machine.
        runTask(storySubmitPersoVaultRecoveryCode(recovering(code, name, {"", "wrong password", password})),
                std::chrono::seconds(30));
        EXPECT_THAT(checks, ElementsAre("failed", "failed", "success"));
        EXPECT_THAT(calls, ElementsAre("prompt", "done", "restored " + name));
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);

        // The index of the restored vault is not known in advance; it is read from the current
        // vault, which the story has set. The assertion has to stop the test here, because the
        // value is dereferenced next.
        const std::optional<CurrentVault> current = currentVault().value();
        ASSERT_TRUE(current.has_value());
        const auto restored = personalVault<PersoVaultOrchestrator>(current->index);
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->description().name, name);
        EXPECT_EQ(masterPasswordOf(*restored), password);
        // The same syncID means that the restored vault is a further device of Alice's vault, not
        // a copy with a life of its own.
        EXPECT_EQ(contentOf(*restored)->metadata.syncID, contentOf(*alice)->metadata.syncID);
        EXPECT_THAT(createdFolders(restored->_allVaultEvents()), Contains("1_77"));
    }
    expectNoSecretInLogs(secrets);
}

TEST_F(PersoVaultRecovery, ABackupOfAVaultWithoutPasswordRestoresWithoutPrompt)
{
    // Bob has no password: Alice keeps his backup.
    runTask(bob->initDataBackupWithTrustedContact(bob->trustedContacts()[0].contactRelationshipID));
    // The roles are swapped here, so Alice is the one who must synchronise before she can send
    // Bob's backup.
    runTask(alice->launchFullSynchro());
    const std::string code =
        runTask(alice->sendContactDataBackupToRestore(relationship)).physicalTransferCodes;
    // No typed password is scripted. If the story did prompt, "prompt" would show in calls and the
    // empty answer would cancel the restoration, so the check below would fail either way.
    runTask(storySubmitPersoVaultRecoveryCode(recovering(code, "Bob again", {})));
    EXPECT_THAT(calls, ElementsAre("done", "restored Bob again"));
    const auto restored = personalVault<PersoVaultOrchestrator>(currentVault().value()->index);
    ASSERT_TRUE(restored);
    // A vault without a password is held under the built-in one, which is why the story can open
    // this backup without asking.
    EXPECT_EQ(masterPasswordOf(*restored), defaultMasterPassword());
    EXPECT_EQ(contentOf(*restored)->metadata.syncID, contentOf(*bob)->metadata.syncID);
}

// Looks at the restored password from two sides: the restored device's own list of devices with
// another password, then the copy Bob keeps once Alice's device has synchronised over a log that
// includes the new device.
TEST_F(PersoVaultRecovery, ARestoredDeviceRecordsItsPasswordSoNoBackupCopyOpensWithTheBuiltInOne)
{
    runTask(alice->initDataBackupWithTrustedContact(relationship));
    runTask(storySubmitPersoVaultRecoveryCode(recovering(dataRecoveryCode(), "Restored", {kAlicePassword})));
    // Asserted, not just expected, because the rest reads the current vault and needs the
    // restoration to have succeeded.
    ASSERT_THAT(calls, ElementsAre("prompt", "done", "restored Restored"));
    const auto restored = personalVault<PersoVaultOrchestrator>(currentVault().value()->index);
    ASSERT_TRUE(restored);
    EXPECT_THAT(restored->getDevicesHavingOtherMasterPassword(), IsEmpty());

    // Alice's device renews the backup Bob keeps over the log that now holds the restored device.
    clearForcedBackupUpdates(0);
    runTask(alice->launchDeviceSynchro());
    EXPECT_THAT(alice->getDevicesHavingOtherMasterPassword(), IsEmpty());
    const std::vector<std::string> copies = backupCopies();
    ASSERT_THAT(copies, SizeIs(1));
    // The built-in password is the one used for vaults without a password, so it keeps nobody out.
    // A copy that opened with it would undo the protection of Alice's own password.
    EXPECT_FALSE(openCopy(copies[0], defaultMasterPassword()).has_value());
    EXPECT_TRUE(openCopy(copies[0], kAlicePassword).has_value());
}

// Two contacts keep a backup, so a password change can fail halfway, with one copy already renewed
// under the new password and the other refused. Both cases must end with Bob's copy opening with
// the password that stayed in force.
TEST_F(PersoVaultRecovery, AfterAnAbortedPasswordChangeTheBackupsStillOpenWithTheRealPassword)
{
    const auto carol = createVault(2, "Carol's vault");
    const std::string withCarol = becomeContacts(*alice, "Alice", *carol, "Carol");
    runTask(alice->initDataBackupWithTrustedContact(relationship));
    runTask(alice->initDataBackupWithTrustedContact(withCarol));
    // Passed to registerPassword but never accepted. It still counts as a secret, and the log
    // check at the end looks for it too.
    const std::string unused = "never-in-force-password";
    struct Case {
        const char* name;
        // Renewals refused from the second on: Carol's, which aborts the change, then Bob's
        // renewal back when 2.
        int refusals;
    };
    for (const Case& c : {Case{"renewed back at once", 1}, Case{"renewed by the next synchronisation", 2}}) {
        SCOPED_TRACE(c.name);
        // With one refusal, Bob's renewal passes as the first request, Carol's is refused as the
        // second, and the renewal back for Bob passes as the third. With two, the second and third
        // are both refused, and Bob's copy is left under the abandoned password until a later
        // synchronisation.
        addFault({{"action", "error"}, {"endpoint", "entrust-contact-with-data-backups"}, {"nth", 2},
                  {"times", c.refusals}});
        EXPECT_THROW(runTask(alice->registerPassword(unused)), PasswordChangeAbortedForBackupError);
        // In the case of two refusals this is the step that repairs Bob's copy: the refusals are
        // used up, so the renewal is accepted. With one refusal the copy was already right.
        runTask(alice->launchDeviceSynchro());

        calls.clear();
        checks.clear();
        const std::string name = std::string("Restored, ") + c.name;
        runTask(storySubmitPersoVaultRecoveryCode(recovering(dataRecoveryCode(), name, {kAlicePassword})));
        // A single attempt with the old password has to be enough. A copy still sealed with the
        // abandoned password would give "failed" and no restoration.
        EXPECT_THAT(checks, ElementsAre("success"));
        EXPECT_THAT(calls, ElementsAre("prompt", "done", "restored " + name));
    }
    expectNoSecretInLogs({unused, kAlicePassword});
}

// Three ways to end without a restored vault, run one after the other: a code altered in its last
// character, a prompt cancelled after a wrong password, and a vault name already in use.
TEST_F(PersoVaultRecovery, AWrongCodeOrACancelledPromptRestoresNothing)
{
    runTask(alice->initDataBackupWithTrustedContact(relationship));
    const std::string code = dataRecoveryCode();
    // The replacement always differs from the original last character: a final 'a' becomes 'b',
    // anything else becomes 'a'. The first part of the code stays intact, so the story fails on
    // the secret parts.
    const std::string wrong = code.substr(0, code.size() - 1) + (code.back() == 'a' ? 'b' : 'a');
    runTask(storySubmitPersoVaultRecoveryCode(recovering(wrong, "Restored", {kAlicePassword})));
    // The size is asserted before calls[0] is read, which would be undefined on an empty vector.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_THAT(calls[0], HasSubstr("user exception"));
    EXPECT_THAT(reportContexts(), Contains("storySubmitPersoVaultRecoveryCode"));

    // The corrected code opens the fetched backup; the dialog is cancelled.
    calls.clear();
    // Read before the story runs. A restored vault would take this index, so the check below knows
    // which data file must not exist.
    const std::int64_t next = vaultListOrchestrator().getNextVaultIndex();
    runTask(storySubmitPersoVaultRecoveryCode(recovering(code, "Restored", {"wrong password"})));
    // "done" is reported for a cancelled prompt as well. Only "restored" tells of a vault, and it
    // is missing here.
    EXPECT_THAT(calls, ElementsAre("prompt", "done"));
    EXPECT_THAT(checks, ElementsAre("failed"));
    EXPECT_THAT(vaultListOrchestrator().value(), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(stored("vault" + std::to_string(next) + ".DATA.txt")));
    EXPECT_FALSE(currentVault().value().has_value());
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);

    // A name in use ends the story before anything is fetched.
    calls.clear();
    runTask(vaultListOrchestrator().addPersoVault(bob));
    // The code is still the valid one, so the name alone accounts for the ending. Neither a prompt
    // nor "done" follows "taken".
    runTask(storySubmitPersoVaultRecoveryCode(recovering(code, "Bob's vault", {})));
    EXPECT_THAT(calls, ElementsAre("taken Bob's vault"));
}

// Bob can send a single key or all of them as an array. The second round starts from the password
// set by the first, so it also shows that a replaced password can be replaced again.
TEST_F(PersoVaultRecovery, AForgottenPasswordIsReplacedWithOneKeyOrAllKeys)
{
    aliceForgetsHerPassword();
    std::vector<std::string> secrets = {kAlicePassword};
    for (const bool sendAllKeys : {false, true}) {
        SCOPED_TRACE(sendAllKeys);
        calls.clear();
        // The first round leaves the vault open. It is locked again so that the second story also
        // starts from a forgotten password.
        if (alice->isUnlocked()) runTask(alice->lock());
        const std::string newPassword = sendAllKeys ? "after-the-array" : "after-one-key";
        const std::string code =
            runTask(bob->sendContactMasterPasswordBackup(bob->trustedContacts()[0].contactRelationshipID, sendAllKeys))
                .physicalTransferCodes;
        secrets.push_back(secretPartsOf(code));
        secrets.push_back(newPassword);
        runTask(storySubmitPersoPasswordForgottenCode(forgotten(code, newPassword)));
        EXPECT_THAT(calls, ElementsAre("new password?", "success", "go to vault"));
        EXPECT_TRUE(alice->isUnlocked());
        EXPECT_EQ(masterPasswordOf(*alice), newPassword);
        EXPECT_EQ(currentVault().value(), (CurrentVault{0, false}));
        EXPECT_EQ(hasPasswordSetting(0), true);
        // A fresh orchestrator works from the stored file, so opening it proves that the new
        // password was written and does not merely live in the memory of alice.
        const auto again = reloaded(*alice);
        runTask(again->authWithPassword(newPassword));
        EXPECT_TRUE(again->isUnlocked());
    }
    expectNoSecretInLogs(secrets);
}

// The file took the new password, then the vault could not be opened with it: the user is told
// the new password is in force, since the old one no longer opens the file.
TEST_F(PersoVaultRecovery, AReplacementThatFailsAfterTheWriteIsToldInForce)
{
    // This also locks the vault, so the data file can be rewritten below without an open
    // orchestrator holding other content.
    aliceForgetsHerPassword();
    // Alice's file still opens with her password, but what it holds is no vault's content.
    PersoDataFileContent lines = PersoDataFileContent::fromString(dataFile(0));
    // Encrypted with Alice's password, the text decrypts correctly but is a JSON array of one
    // string. The failure therefore comes when the content is read as a vault, after the password
    // step has passed. The other parts of the file are left as they were.
    lines.encryptedContent = runTask(TessalyCryptographyV2::encryptWithPassword("[\"no vault\"]", kAlicePassword, false));
    runTask(PersoVaultPersistor::write(0, lines.toString()));
    const std::string newPassword = "replaced-then-unreadable";
    const std::string code =
        runTask(bob->sendContactMasterPasswordBackup(bob->trustedContacts()[0].contactRelationshipID, false))
            .physicalTransferCodes;
    // Cleared beforehand, so that an empty value after the story proves the story selected no
    // vault, instead of showing a leftover.
    currentVault().setValue(std::nullopt);

    runTask(storySubmitPersoPasswordForgottenCode(forgotten(code, newPassword)));
    // Neither "success" nor "error" may appear: the first would promise an open vault, the second
    // would suggest that the old password still works.
    EXPECT_THAT(calls, ElementsAre("new password?", HasSubstr("in force after ")));
    EXPECT_FALSE(alice->isUnlocked());
    EXPECT_EQ(currentVault().value(), std::nullopt) << "no locked vault is shown";
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    EXPECT_THAT(reportContexts(), Contains("storySubmitPersoPasswordForgottenCode"));
    // Read again from storage. The two decryptions below show that the message is true: the new
    // password authenticates and the old one no longer does.
    const PersoDataFileContent written = PersoDataFileContent::fromString(dataFile(0));
    EXPECT_TRUE(runTask(TessalyCryptographyV2::decryptWithPassword(written.encryptedContent, newPassword)).authenticationSuccess);
    EXPECT_FALSE(runTask(TessalyCryptographyV2::decryptWithPassword(written.encryptedContent, kAlicePassword)).authenticationSuccess);
    expectNoSecretInLogs({newPassword, secretPartsOf(code)});
}

TEST_F(PersoVaultRecovery, AReplacedPasswordTheServerCannotBeToldOfYetStillOpensTheVault)
{
    aliceForgetsHerPassword();
    const std::string newPassword = "replaced-while-offline";
    const std::string code =
        runTask(bob->sendContactMasterPasswordBackup(bob->trustedContacts()[0].contactRelationshipID, false))
            .physicalTransferCodes;
    // Added after the code was obtained, so the exchange with Bob is not touched. With times 0 the
    // fault lasts until it is deleted, which covers the whole story and the reload that follows
    // it.
    addFault({{"action", "drop"}, {"endpoint", "get-perso-vault-events"}, {"times", 0}});
    runTask(storySubmitPersoPasswordForgottenCode(forgotten(code, newPassword)));
    // The same dialogue as with a reachable server: the user is not held back by a synchronisation
    // that can be made later.
    EXPECT_THAT(calls, ElementsAre("new password?", "success", "go to vault"));
    EXPECT_EQ(currentVault().value(), (CurrentVault{0, false}));
    const auto again = reloaded(*alice);
    runTask(again->authWithPassword(newPassword));
    EXPECT_TRUE(again->isUnlocked());

    // The change waited in the file and goes with the next synchronisation.
    server->control("DELETE", "faults");
    // Sent by the reloaded orchestrator, which knows of the change from the file alone.
    runTask(again->launchDeviceSynchro());
    long recorded = 0;
    for (const auto& [index, event] : serverLog(*again)) {
        // An entry of the server log may have no event; it is skipped before its type is looked
        // at.
        const auto* update = event ? event->getIf<MasterPasswordUpdate>() : nullptr;
        if (update && update->masterPwd() == newPassword) ++recorded;
    }
    // Exactly one: zero would mean that the waiting change was lost, two that it was sent twice.
    EXPECT_EQ(recorded, 1);
    expectNoSecretInLogs({newPassword, secretPartsOf(code)});
}

TEST_F(PersoVaultRecovery, AReplacedPasswordWhoseBackupsBobRefusesForNowStillOpensTheVaultAndTheBackupFollows)
{
    // Comes before aliceForgetsHerPassword(), which locks the vault: the data backup is entrusted
    // while Alice still has it open.
    runTask(alice->initDataBackupWithTrustedContact(relationship));
    aliceForgetsHerPassword();
    const std::string newPassword = "replaced-while-backups-are-refused";
    const std::string code =
        runTask(bob->sendContactMasterPasswordBackup(bob->trustedContacts()[0].contactRelationshipID, false))
            .physicalTransferCodes;
    // Set once the first backup is in place and the code is known, so it hits only the renewals
    // that the replacement causes. With times 0 it holds until deleted.
    addFault({{"action", "error"}, {"endpoint", "entrust-contact-with-data-backups"}, {"times", 0}});
    // Key derivations and refused renewals: slow on a loaded machine.
    runTask(storySubmitPersoPasswordForgottenCode(forgotten(code, newPassword)), 30s);
    EXPECT_THAT(calls, ElementsAre("new password?", "success", "go to vault"));
    const auto again = reloaded(*alice);
    runTask(again->authWithPassword(newPassword));
    EXPECT_TRUE(again->isUnlocked());

    // Bob's backup still holds the forgotten password only; the next synchronisation that the
    // server lets through renews it over the new one.
    server->control("DELETE", "faults");
    std::vector<std::string> copies = backupCopies();
    ASSERT_THAT(copies, SizeIs(1));
    // Proves that the copy is still the old one before the synchronisation. Without this the last
    // check could pass although the synchronisation renewed nothing.
    EXPECT_FALSE(openCopy(copies[0], newPassword).has_value());
    runTask(alice->launchDeviceSynchro());
    copies = backupCopies();
    ASSERT_THAT(copies, SizeIs(1));
    EXPECT_TRUE(openCopy(copies[0], newPassword).has_value());
    expectNoSecretInLogs({newPassword, secretPartsOf(code)});
}

// Alice removes her password while Bob's backup cannot be renewed over the removal.
struct BackupRefusedCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    boost::json::object fault;
    // The callbacks expected from the removal story, in order.
    std::vector<std::string> told;
    // The synchronisation of the removal itself renews the backup.
    bool renewedAtOnce;
};

// Adds the parameter to the recovery fixture, so the cases share its vaults, recorded calls and
// fault helpers.
class PersoVaultRemovalWithBackupRefused : public PersoVaultRecovery,
                                           public ::testing::WithParamInterface<BackupRefusedCase> {};

// Whatever the server refuses, the removal must hold on the device. The cases differ in what the
// user is told and in when Bob's copy is renewed, and all end with a copy that opens with the
// built-in password.
TEST_P(PersoVaultRemovalWithBackupRefused, ThePasswordIsToldRemovedAndTheBackupFollows)
{
    const BackupRefusedCase& c = GetParam();
    runTask(alice->initDataBackupWithTrustedContact(relationship));
    runTask(vaultListOrchestrator().addPersoVault(alice));
    // The story takes no vault argument; it works on the current vault, which has to be set first.
    setCurrentVault(0, false);
    // Added after the backup was entrusted, so that a copy under the old password exists for the
    // removal to renew.
    addFault(c.fault);
    // Key derivations and refused renewals: slow on a loaded machine.
    runTask(storyRemoveMasterPassword([this](const TessalyException*) { calls.push_back("error"); },
                                      [this] { calls.push_back("success"); },
                                      [this](const TessalyException*) { calls.push_back("not synchronised"); },
                                      [this] { calls.push_back("backups renewed later"); }),
            30s);
    EXPECT_EQ(calls, c.told);
    const auto again = reloaded(*alice);
    runTask(again->authWithoutPassword());
    EXPECT_TRUE(again->isUnlocked());

    // Once the server takes it, the backup opens with no password but the built-in one.
    server->control("DELETE", "faults");
    std::vector<std::string> copies = backupCopies();
    ASSERT_THAT(copies, SizeIs(1));
    // Looks at the copy before any further synchronisation, which separates a renewal made during
    // the story from one still to come.
    EXPECT_EQ(openCopy(copies[0], defaultMasterPassword()).has_value(), c.renewedAtOnce);
    runTask(alice->launchDeviceSynchro());
    copies = backupCopies();
    ASSERT_THAT(copies, SizeIs(1));
    EXPECT_TRUE(openCopy(copies[0], defaultMasterPassword()).has_value());
    expectNoSecretInLogs({kAlicePassword});
}

// A count of 1 refuses one renewal; 0 refuses them until the fault is deleted.
boost::json::object renewalRefused(int times)
{
    return {{"action", "error"}, {"endpoint", "entrust-contact-with-data-backups"}, {"times", times}};
}

// Refused once, the renewal passes on the removal's own synchronisation, so "success" stands
// alone. Refused for good, the removal is still a success but the backup is announced for later.
// The last fault names no endpoint, so the synchronisation fails as well and "not synchronised"
// takes the place of "success".
INSTANTIATE_TEST_SUITE_P(
    EachRefusal, PersoVaultRemovalWithBackupRefused,
    ::testing::Values(
        BackupRefusedCase{"refused_once", renewalRefused(1), {"success"}, true},
        BackupRefusedCase{"refused_until_the_server_is_mended", renewalRefused(0), {"success", "backups renewed later"},
                          false},
        BackupRefusedCase{"server_unreachable", {{"action", "drop"}, {"times", 0}},
                          {"not synchronised", "backups renewed later"}, false}),
    [](const ::testing::TestParamInfo<BackupRefusedCase>& info) { return std::string(info.param.name); });

// Calls the key trial directly, without a story. A payload is either one bare key or a JSON array
// of keys, and the case is judged by the key that worked, the exception and the log lines.
TEST_F(PersoVaultRecovery, EachKeyIsTriedInTurnAndTheLogSaysWhyOneFailed)
{
    // Read while the vault is open; the lock follows.
    const std::string key = alice->_getLastPasswordBackupKey();
    // Valid base64 of 32 bytes but not the vault's key, so it gets past decoding and fails at
    // decryption. The "not base64!" entry below fails one step earlier.
    const std::string otherKey = base64Encode(std::string(32, 'k'));
    runTask(alice->lock());
    struct Case {
        std::string payload;
        bool opens;
        // Fragments that must each occur in some log line; their order is not checked.
        std::vector<std::string> logs;
    };
    // In the second case the unreadable entry is key 0 and the real one comes after it, so the
    // trial must go on past a bad key. In the third no key is left, which ends in a
    // DecryptionException.
    const std::vector<Case> cases = {
        {key, true, {"1 password backup keys to test."}},
        {json::serialize(boost::json::array{"not base64!", key}), true,
         {"2 password backup keys to test.", "The password backup key 0  could not be base64 decoded."}},
        {json::serialize(boost::json::array{otherKey}), false,
         {"1 password backup keys to test.", "Password backup key 0 failed to decrypt backup.",
          "No password backup key could decrypt the password backup !"}},
    };
    const std::string file = dataFile(0);
    for (const Case& c : cases) {
        // Twelve characters are enough to tell the cases apart without printing a whole key in the
        // test output.
        SCOPED_TRACE(c.payload.substr(0, 12));
        // Emptied for each case, so that a line logged by an earlier one cannot satisfy the check.
        recorder().logs.clear();
        if (c.opens) {
            const auto [content, working] =
                runTask(PasswordRecoveryStories::retrieveVaultDataFromPasswordBackupKey(0, c.payload));
            EXPECT_EQ(working, key);
            EXPECT_TRUE(json::parseObject(content).contains("metadata"));
        } else {
            EXPECT_THROW(runTask(PasswordRecoveryStories::retrieveVaultDataFromPasswordBackupKey(0, c.payload)),
                         DecryptionException);
        }
        for (const std::string& line : c.logs) EXPECT_THAT(recorder().logs, Contains(HasSubstr(line)));
    }
    // Trying keys only reads: the data file is the same after a success as after a failure.
    EXPECT_EQ(dataFile(0), file);
    // No vault was stored under index 42. Missing data is reported with its own exception, not as
    // a key that failed to decrypt.
    EXPECT_THROW(runTask(PasswordRecoveryStories::retrieveVaultDataFromPasswordBackupKey(42, key)),
                 EmptyVaultDataException);
    expectNoSecretInLogs({key, otherKey});
}

TEST_F(PersoVaultRecovery, CancellingTheNewPasswordWritesNothing)
{
    aliceForgetsHerPassword();
    // Kept to compare the whole file afterwards, so that any write by the cancelled story would
    // show.
    const std::string file = dataFile(0);
    const std::string code =
        runTask(bob->sendContactMasterPasswordBackup(bob->trustedContacts()[0].contactRelationshipID, false))
            .physicalTransferCodes;
    runTask(storySubmitPersoPasswordForgottenCode(forgotten(code, std::nullopt)));
    // Cancelling is neither a success nor an error: no other callback follows the question.
    EXPECT_THAT(calls, ElementsAre("new password?"));
    EXPECT_EQ(dataFile(0), file);
    EXPECT_FALSE(alice->isUnlocked());
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    const auto again = reloaded(*alice);
    // The old password is still the one in force, as the story stopped before replacing it.
    runTask(again->authWithPassword(kAlicePassword));
    EXPECT_TRUE(again->isUnlocked());
}

// Both validators see each text, so a link made for one protocol is also shown to be refused by
// the other. A valid link needs the right scheme, the right protocol name and a code parameter;
// absent text is simply invalid.
TEST(PersoRecoveryLinks, OnlyTheirOwnProtocolLinksAreValid)
{
    struct Case {
        std::optional<std::string> text;
        bool recovery;
        bool passwordForgotten;
    };
    const std::vector<Case> cases = {
        {"tessaly://backup-protocol?code=a-b-c", true, false},
        {"tessaly://password-backup-protocol?code=a-b-c", false, true},
        {"tessaly://backup-protocol", false, false},
        {"other://backup-protocol?code=a-b-c", false, false},
        {"tessaly://device-protocol?code=a-b-c", false, false},
        {"no link at all", false, false},
        {std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        EXPECT_EQ(storyValidatePersoVaultRecoveryQrCode(c.text), c.recovery);
        EXPECT_EQ(storyValidatePersoPasswordForgottenQrCode(c.text), c.passwordForgotten);
    }
}

}  // namespace
}  // namespace tessaly::testing

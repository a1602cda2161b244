// A personal vault from its creation to its unlock after a lock, against the local personal server.
#include <cstdlib>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/events/device_events.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "model/perso/perso_data_file_content.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/perso_vault_persistor.h"
#include "platform/settings/simple_storage.h"
#include "state/credentials/search_state.h"
#include "state/vaults/current_vault.h"
#include "support/run_task.h"
#include "vaults/perso/default_master_password.h"
#include "vaults_fixture.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Reads through unlockedState(), so the vault must be unlocked; callers assert that first or have
// just synchronized it.
std::vector<std::string> folderNames(const PersoVaultOrchestrator& vault)
{
    std::vector<std::string> names;
    for (const auto& folder : vault.unlockedState()->folders()) names.push_back(folder->name());
    return names;
}

class PersoVaultRoad : public PersoVaultTest {};

TEST_F(PersoVaultRoad, ANewVaultIsUnlockedRegisteredAndWrittenWithTheBuiltInPassword)
{
    // With false as the last argument the two creation events are still waiting in the queue,
    // which lets the test look at them before they reach the server.
    const auto vault = createVault(0, "Personal", false);

    ASSERT_TRUE(vault->isUnlocked());
    // A reference into the vault's own state, valid only while the vault stays unlocked.
    const RawPersoVaultContent& content = *contentOf(*vault);
    EXPECT_THAT(tags(content.eventQueue), ElementsAre("generatePasswordBackupKey", "addDevice"));
    const auto& addition = content.eventQueue[1].as<DeviceAdditionEvent>();
    EXPECT_EQ(addition.deviceIndex(), 1);
    EXPECT_EQ(addition.name(), "test-pc");
    EXPECT_EQ(addition.appVersion(), "7.5.0");
    EXPECT_EQ(content.metadata.currentDeviceIndex, 1);
    // Matches the empty eventList: no log entry is known yet, and the first one will get index 0.
    EXPECT_EQ(content.metadata.lastElementIndex, -1);
    EXPECT_EQ(content.metadata.syncID.value().size(), 32u);
    EXPECT_THAT(content.metadata.syncAuthCode, ::testing::MatchesRegex("[a-zA-Z0-9]{22}"));
    EXPECT_TRUE(content.eventList.empty());
    EXPECT_EQ(masterPasswordOf(*vault), "8361");

    // Two lines: the content under the built-in password, the password under the backup key.
    const PersoDataFileContent file = PersoDataFileContent::fromString(dataFile(0));
    EXPECT_TRUE(file.encryptedContent.starts_with("formatP003-"));
    EXPECT_EQ(file.encryptedMasterPasswordBackup, PersoVaultOrchestratorTestAccess::encryptedMasterPasswordBackup(*vault));
    // The backup key is handed out as base64 text, while the decryption takes raw bytes.
    const Bytes backupKey = base64Decode(vault->_getLastPasswordBackupKey());
    EXPECT_EQ(TessalyCryptographyV2::decryptWithSecretKey(file.encryptedMasterPasswordBackup, backupKey),
              DecryptionResult::success("8361"));
    // Compares the decrypted text with the JSON in memory character for character, so the file
    // must hold the current state, the queued events included.
    EXPECT_EQ(runTask(TessalyCryptographyV2::decryptWithPassword(file.encryptedContent, "8361")).value,
              content.toJsonString());
    // The setting exists and says false, which differs from std::nullopt, where nothing was ever
    // stored.
    EXPECT_EQ(hasPasswordSetting(0), false);
}

TEST_F(PersoVaultRoad, QueuedEventsReachTheServerAndSurviveALockAndAnUnlock)
{
    const auto vault = createVault(0, "Personal");
    vault->addEvent(folderCreation("1_1", "Bank"));
    vault->addEvent(folderCreation("1_2", "Taxes"));
    runTask(vault->launchDeviceSynchroThenRefreshState());

    const RawPersoVaultContent& content = *contentOf(*vault);
    EXPECT_TRUE(content.eventQueue.empty());
    // Two events from the creation and two folders make four entries, numbered from 0 without a
    // gap.
    EXPECT_THAT(indices(content.eventList), ElementsAre(0, 1, 2, 3));
    EXPECT_THAT(tags(content.eventsInLogOrder()),
                ElementsAre("generatePasswordBackupKey", "addDevice", "createFolder", "createFolder"));
    const auto log = serverLog(*vault);
    ASSERT_EQ(log.size(), 4u);
    // The local list is keyed by the server's index; at() throws if the server holds an index that
    // the device lacks.
    for (const auto& [index, event] : log) EXPECT_EQ(event, content.eventList.at(index)) << index;
    EXPECT_THAT(folderNames(*vault), ElementsAre("Bank", "Taxes"));
    // Taken as a string before the lock, because the content that the reference points to is gone
    // afterwards.
    const std::string before = content.toJsonString();

    setCurrentVault(0, false);
    setSearch("bank");
    setFilter(CredentialFilterChanges{.showSecureCodes = true});
    // Makes sure that a filter is really set, otherwise the check after the lock would pass
    // without the lock clearing anything.
    ASSERT_TRUE(credentialFilterState().value().hasFilters());
    runTask(vault->lock());
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_EQ(contentOf(*vault), nullptr);
    EXPECT_TRUE(masterPasswordOf(*vault).empty());
    EXPECT_EQ(currentVault().value(), std::nullopt);
    EXPECT_EQ(searchState().value(), "");
    EXPECT_FALSE(credentialFilterState().value().hasFilters());
    // The lock ends with the host's restart, after telling the extensions.
    ASSERT_GE(hooks->calls.size(), 2u);
    // Only the last two calls are compared, since earlier steps may have recorded others; the size
    // check above keeps end() - 2 within the vector.
    EXPECT_THAT(std::vector<std::string>(hooks->calls.end() - 2, hooks->calls.end()),
                ElementsAre("broadcast", "restart"));

    // A second orchestrator for the same vault starts locked and has to get everything back from
    // what was stored.
    const auto again = reloaded(*vault);
    EXPECT_FALSE(again->isUnlocked());
    runTask(again->authWithoutPassword());
    ASSERT_TRUE(again->isUnlocked());
    EXPECT_EQ(contentOf(*again)->toJsonString(), before);
    EXPECT_THAT(folderNames(*again), ElementsAre("Bank", "Taxes"));
    EXPECT_EQ(masterPasswordOf(*again), "8361");
}

TEST_F(PersoVaultRoad, AVaultWithItsOwnPasswordOpensOnlyWithIt)
{
    const auto vault = createVault(0, "Personal");
    vault->addEvent(folderCreation("1_1", "Bank"));
    // The password changes before the synchronization, so that the reloaded vault finds the new
    // one in force on disk.
    setMasterPassword(*vault, "correct horse battery");
    runTask(vault->launchDeviceSynchro());
    EXPECT_EQ(hasPasswordSetting(0), true);
    const std::string before = contentOf(*vault)->toJsonString();

    const auto again = reloaded(*vault);
    EXPECT_THROW(runTask(again->authWithoutPassword()), WrongMasterPasswordException);
    // The built-in password, a beginning of the right one and an empty one. All go to the same
    // orchestrator, so a failed attempt must neither open the vault nor block the correct password
    // that follows.
    for (const std::string wrong : {"8361", "correct horse", ""}) {
        EXPECT_THROW(runTask(again->authWithPassword(wrong)), WrongMasterPasswordException) << wrong;
        EXPECT_FALSE(again->isUnlocked());
        EXPECT_EQ(contentOf(*again), nullptr);
    }
    runTask(again->authWithPassword("correct horse battery"));
    ASSERT_TRUE(again->isUnlocked());
    EXPECT_EQ(contentOf(*again)->toJsonString(), before);
    EXPECT_TRUE(again->hasPassword());
    // A mistyped password is an ordinary outcome and must not produce an error report.
    EXPECT_TRUE(reportContexts().empty());
}

TEST_F(PersoVaultRoad, AVaultWithoutPasswordSettingCountsAsWithoutPassword)
{
    const auto vault = createVault(0, "Personal", false);
    // Removes the setting but not the data file, which is still encrypted under the built-in
    // password and therefore opens.
    runTask(SimpleStorage::deleteAllSettingsAssociatedWithVault(0));
    EXPECT_EQ(hasPasswordSetting(0), std::nullopt);

    const auto again = reloaded(*vault);
    runTask(again->authWithoutPassword());
    EXPECT_TRUE(again->isUnlocked());
    EXPECT_FALSE(again->hasPassword());
}

TEST_F(PersoVaultRoad, TheBuiltInPasswordIsASettingThatNeverReachesTheLogs)
{
    const char* kConfigured = "Zq7-configured-default";
    // Has to be set before the vault is created, as the creation encrypts the data file with the
    // password in force at that time.
    ASSERT_EQ(setenv("TESSALY_DEFAULT_VAULT_PASSWORD", kConfigured, 1), 0);
    const auto vault = createVault(0, "Personal");
    EXPECT_EQ(masterPasswordOf(*vault), kConfigured);
    EXPECT_EQ(hasPasswordSetting(0), false);

    const auto again = reloaded(*vault);
    // The configured value replaces the usual one instead of being accepted beside it.
    EXPECT_THROW(runTask(again->authWithPassword("8361")), WrongMasterPasswordException);
    runTask(again->authWithoutPassword());
    EXPECT_TRUE(again->isUnlocked());
    EXPECT_FALSE(again->hasPassword());
    unsetenv("TESSALY_DEFAULT_VAULT_PASSWORD");
    // The usual password is back as soon as the variable is gone, so the value must not be cached
    // from the first call.
    EXPECT_EQ(defaultMasterPassword(), "8361");

    // The password was used to create, to refuse and to unlock by now, so the log lines, the
    // recorded logs and the report messages cover all three paths.
    for (const std::string& line : logLines()) EXPECT_THAT(line, Not(HasSubstr(kConfigured)));
    for (const std::string& line : recorder().logs) EXPECT_THAT(line, Not(HasSubstr(kConfigured)));
    for (const auto& report : recorder().reports) EXPECT_THAT(report.message, Not(HasSubstr(kConfigured)));
}

TEST_F(PersoVaultRoad, AMissingOrUnreadableDataFileLeavesTheVaultLocked)
{
    const auto missing = std::make_shared<PersoVaultOrchestrator>(PersoVaultPublicDescription{4, "Gone"});
    // No file was ever written for index 4, so the failure concerns the missing data and not the
    // password.
    EXPECT_THROW(runTask(missing->authWithPassword("anything")), EmptyVaultDataException);

    // Opens with the password but holds no vault content.
    const std::string notAVault = runTask(TessalyCryptographyV2::encryptWithPassword("[1, 2]", "pw", false));
    runTask(PersoVaultPersistor::write(5, notAVault + "\nbackup"));
    const auto damaged = std::make_shared<PersoVaultOrchestrator>(PersoVaultPublicDescription{5, "Damaged"});
    // The password is right and "[1, 2]" is valid JSON, but an array is no vault content, so the
    // error has to differ from the one for a wrong password.
    EXPECT_THROW(runTask(damaged->authWithPassword("pw")), CorruptedVaultDataException);
    EXPECT_FALSE(damaged->isUnlocked());
    EXPECT_EQ(contentOf(*damaged), nullptr);
    // Only the damaged file is reported; the missing one throws without leaving a report.
    EXPECT_THAT(reportContexts(), ElementsAre("perso_vault.authWithPassword"));
}

TEST_F(PersoVaultRoad, PersistingWithoutContentWritesNothing)
{
    const auto locked = std::make_shared<PersoVaultOrchestrator>(PersoVaultPublicDescription{2, "Locked"});
    // A locked vault has no content to write. Saving it anyway could replace a good data file with
    // an empty one, so neither a file nor a password setting may appear.
    runTask(locked->_persist());
    EXPECT_THAT(fileNames(), Not(::testing::Contains("v6-vault2.DATA.txt")));
    EXPECT_EQ(hasPasswordSetting(2), std::nullopt);
}

}  // namespace
}  // namespace tessaly::testing

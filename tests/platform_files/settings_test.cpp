/*
 * Checks that settings are kept as one JSON object in settings.json, both through SimpleStorage
 * and through the persistors built on it. A test either seeds the file before the first access or
 * sets values through a persistor, then compares the exact text on disk or reads the value back.
 * SimpleStorage holds the parsed object in memory after its first read, so a file changed later
 * goes unseen until resetForTesting. Reads and writes return tasks, which runTask drives to their
 * end, while the fixture's reporter collects log lines and error reports.
 */
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/time.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/json_read.h"
#include "platform/files/tessaly_files.h"
#include "platform/settings/app_rating_persistor.h"
#include "platform/settings/credential_filter_persistor.h"
#include "platform/settings/folding_state_persistor.h"
#include "platform/settings/has_password_persistor.h"
#include "platform/settings/jailbreak_warning_persistor.h"
#include "platform/settings/lock_delay_persistor.h"
#include "platform/settings/lock_with_session_persistor.h"
#include "platform/settings/secure_clipboard_pref_persistor.h"
#include "platform/settings/should_force_backup_updates.h"
#include "platform/settings/simple_storage.h"
#include "support/data_folder_fixture.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::EndsWith;

class SettingsTest : public DataFolderTest {
protected:
    std::string settingsText() const { return readFile(stored("settings.json")); }
    ScopedRecordingReporter reporter;
};

TEST_F(SettingsTest, ChangesRewriteTheWholeFile)
{
    runTask(SimpleStorage::set("A", boost::json::value(true)));
    runTask(SimpleStorage::set("B", boost::json::value(2.5)));
    EXPECT_EQ(settingsText(), R"({"A":true,"B":2.5})");
    EXPECT_EQ(runTask(SimpleStorage::get<json::Boolean>("A")), true);
    EXPECT_EQ(runTask(SimpleStorage::get("C")), std::nullopt);

    // An empty optional removes the key; it does not store a JSON null.
    runTask(SimpleStorage::set("A", std::nullopt));
    EXPECT_EQ(settingsText(), R"({"B":2.5})");
    // Removing an absent key writes the file all the same.
    fs::remove(stored("settings.json"));
    // B comes back although the file was deleted, because the text is written from the object in
    // memory, not from what is on disk.
    runTask(SimpleStorage::set("absent", std::nullopt));
    EXPECT_EQ(settingsText(), R"({"B":2.5})");
    EXPECT_EQ(permissionsOf(stored("settings.json")), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SettingsTest, FileIsReadOncePerRun)
{
    createFolder();
    writeFile(stored("settings.json"), R"({"X":1})");
    EXPECT_EQ(runTask(SimpleStorage::get<json::Integer>("X")), 1);
    writeFile(stored("settings.json"), R"({"X":2})");
    EXPECT_EQ(runTask(SimpleStorage::get<json::Integer>("X")), 1);
    // Writing Y puts the remembered X back, so the 2 written from outside is lost. A test that
    // plants a file has to do so before the first access.
    runTask(SimpleStorage::set("Y", boost::json::value(3)));
    EXPECT_EQ(settingsText(), R"({"X":1,"Y":3})");
}

// Vault 1 owns the keys that start with VAULT_1_, underscore included. VAULT_10_ and VAULT_11_
// share the characters VAULT_1, so matching without the underscore would wipe the settings of
// vaults 10 and 11.
TEST_F(SettingsTest, VaultKeysAreRemovedByTheirExactPrefix)
{
    EXPECT_EQ(SimpleStorage::buildKeyForVault(1, "HAS_PASSWORD"), "VAULT_1_HAS_PASSWORD");
    runTask(HasPasswordPersistor::setHasPassword(1, true));
    runTask(HasPasswordPersistor::setHasPassword(10, true));
    runTask(LockDelayPersistor::setAutolockDelayInSeconds(1, 60));
    runTask(LockDelayPersistor::setAutolockDelayInSeconds(11, 120));
    runTask(JailbreakWarningPersistor::stopShowingJailbreakWarning());

    runTask(SimpleStorage::deleteAllSettingsAssociatedWithVault(1));

    // The remaining keys keep their relative order. A plain boost::json::object::erase moves the
    // last element into the gap, which would put the jailbreak key first here, so removal has to
    // preserve order.
    EXPECT_EQ(settingsText(),
              R"({"VAULT_10_HAS_PASSWORD":true,"VAULT_11_AUTO_LOCK_DELAY_IN_SECONDS":120,)"
              R"("DO_NOT_SHOW_JAILBREAK_WARNING_AGAIN":true})");
    EXPECT_FALSE(runTask(HasPasswordPersistor::hasPassword(1)));
    EXPECT_TRUE(runTask(HasPasswordPersistor::hasPassword(10)));
}

// Each boolean preference: its key, its default, and that its setter stores what it is given.
TEST_F(SettingsTest, BooleanPreferencesUseTheirKeysAndDefaults)
{
    struct Case {
        const char* key;
        bool whenAbsent;
        // A callable rather than a task, because the getter runs twice, before and after the
        // setter, and needs a fresh task each time.
        std::function<QCoro::Task<bool>()> get;
        std::function<QCoro::Task<>()> set;  // stores the opposite of the default
    };
    // Secure clipboard alone is on by default, so its setter stores false where the others store
    // true. The keys all differ, which lets the cases share one settings file.
    const Case cases[] = {
        {"VAULT_3_HAS_PASSWORD", false, [] { return HasPasswordPersistor::hasPassword(3); },
         [] { return HasPasswordPersistor::setHasPassword(3, true); }},
        {"VAULT_3_HAS_FORCED_BACKUP_UPDATES", false,
         [] { return ShouldForceBackupUpdates::getForced(3); },
         [] { return ShouldForceBackupUpdates::setForced(3); }},
        {"VAULT_3_SHOULD_USE_SECURE_CLIPBOARD", true,
         [] { return SecureClipboardPrefPersistor::isSecureClipboardActivated(3); },
         [] { return SecureClipboardPrefPersistor::toggleSecureClipboard(3, false); }},
        {"VAULT_3_AUTOLOCK_WITH_SESSION", false,
         [] { return LockWithSessionPersistor::getShouldAutolockWithSession(3); },
         [] { return LockWithSessionPersistor::setShouldAutolockWithSession(3, true); }},
        {"VAULT_3_PERSIST_CREDENTIAL_FILTERS_ON_DEVICE", false,
         [] { return CredentialFilterPersistor::shouldPersistFiltersOnDevice(3); },
         [] { return CredentialFilterPersistor::setShouldPersistFiltersOnDevice(3, true); }},
        {"DO_NOT_SHOW_JAILBREAK_WARNING_AGAIN", false,
         [] { return JailbreakWarningPersistor::shouldNotShowJailbreakWarning(); },
         [] { return JailbreakWarningPersistor::stopShowingJailbreakWarning(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(runTask(c.get()), c.whenAbsent);
        runTask(c.set());
        // Reads the key directly, past the persistor. A setter and getter that agreed on a wrong
        // key would pass the next check, but here they would give an empty optional, which equals
        // neither true nor false.
        EXPECT_EQ(runTask(SimpleStorage::get<json::Boolean>(c.key)), !c.whenAbsent);
        EXPECT_EQ(runTask(c.get()), !c.whenAbsent);
    }
}

TEST_F(SettingsTest, LockDelaysAreOptionalIntegers)
{
    EXPECT_EQ(runTask(LockDelayPersistor::getAutolockDelayInSeconds(2)), std::nullopt);
    runTask(LockDelayPersistor::setAutolockDelayInSeconds(2, 300));
    EXPECT_EQ(runTask(LockDelayPersistor::getAutolockDelayInSeconds(2)), 300);
    // ElementsAre wants exactly these lines, so the two reads log one line each and the write
    // between them logs none.
    EXPECT_THAT(reporter->logs, ElementsAre("- getAutolockDelayInSeconds null",
                                            "- getAutolockDelayInSeconds 300"));

    runTask(ServerMaxLockDelayPersistor::set(2, 900));
    runTask(ServerDefaultLockDelayPersistor::set(2, 600));
    EXPECT_EQ(runTask(ServerMaxLockDelayPersistor::get(2)), 900);
    EXPECT_EQ(runTask(ServerDefaultLockDelayPersistor::get(2)), 600);
    runTask(ServerMaxLockDelayPersistor::set(2, std::nullopt));
    EXPECT_EQ(runTask(ServerMaxLockDelayPersistor::get(2)), std::nullopt);
    EXPECT_EQ(settingsText(), R"({"VAULT_2_AUTO_LOCK_DELAY_IN_SECONDS":300,)"
                              R"("VAULT_2_AUTO_LOCK_DELAY_IN_SECONDS_SERVER_DEFAULT":600})");
}

TEST_F(SettingsTest, FoldedFoldersReadAsASetInStoredOrder)
{
    createFolder();
    writeFile(stored("settings.json"), R"({"VAULT_1_FOLDED_FOLDERS":["f2","f1","f2"]})");
    EXPECT_TRUE(runTask(FoldingStatePersistor::getFoldingState(2)).empty());
    // The stored f2, f1, f2 loses its repeated f2 and keeps the order of first appearance.
    EXPECT_EQ(runTask(FoldingStatePersistor::getFoldingState(1)),
              (std::vector<std::string>{"f2", "f1"}));
    runTask(FoldingStatePersistor::setFoldingState(4, {"b", "a"}));
    EXPECT_THAT(settingsText(), EndsWith(R"("VAULT_4_FOLDED_FOLDERS":["b","a"]})"));
}

TEST_F(SettingsTest, CredentialFilterMapIsStoredAsAnObject)
{
    EXPECT_EQ(runTask(CredentialFilterPersistor::getPersistedFilterValue(1)), std::nullopt);
    const boost::json::object filters{{"weak", true}, {"reused", false}};
    runTask(CredentialFilterPersistor::setPersistedFilterValue(1, filters));
    EXPECT_EQ(runTask(CredentialFilterPersistor::getPersistedFilterValue(1)), filters);
    EXPECT_EQ(settingsText(),
              R"({"VAULT_1_PERSISTED_CREDENTIAL_FILTER_VALUE":{"weak":true,"reused":false}})");
}

TEST_F(SettingsTest, ValueOfTheWrongTypeFailsTheGetter)
{
    createFolder();
    // Well-formed JSON with a string where a boolean belongs: the value is neither converted nor
    // replaced by the default false.
    writeFile(stored("settings.json"), R"({"VAULT_1_HAS_PASSWORD":"yes"})");
    try {
        runTask(HasPasswordPersistor::hasPassword(1));
        FAIL() << "no type error";
    } catch (const JsonReadError& error) {
        EXPECT_STREQ(error.what(),
                     R"(Type mismatch for "VAULT_1_HAS_PASSWORD": expected boolean, got string)");
    }
}

TEST_F(SettingsTest, StrayTrailingCharacterIsRepairedWithOneLogLine)
{
    createFolder();
    writeFile(stored("settings.json"), R"({"VAULT_1_HAS_PASSWORD":true}})");

    EXPECT_TRUE(runTask(HasPasswordPersistor::hasPassword(1)));
    // The second read answers from memory, so the repair is logged and reported once.
    EXPECT_TRUE(runTask(HasPasswordPersistor::hasPassword(1)));

    EXPECT_THAT(logLines(), ElementsAre(EndsWith(" - Settings file bad format exception : ")));
    // The damaged file is kept aside and the repaired object written in its place.
    EXPECT_EQ(settingsText(), R"({"VAULT_1_HAS_PASSWORD":true})");
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].context, "SimpleStorage.load");
}

TEST_F(SettingsTest, SettingsThatAreNotAnObjectFail)
{
    createFolder();
    writeFile(stored("settings.json"), "[]");
    // An empty array counts as no settings, while the array with an element below raises.
    EXPECT_EQ(runTask(SimpleStorage::get("A")), std::nullopt);
    // Without the reset the next get would answer from memory, and the new file text would not be
    // read.
    SimpleStorage::resetForTesting();
    writeFile(stored("settings.json"), "[true]");
    EXPECT_THROW(runTask(SimpleStorage::get("A")), JsonReadError);
}

TEST_F(SettingsTest, RatingDefaultsCountDaysSinceTheInstall)
{
    createFolder();
    writeFile(stored("uuid"), "5b0d5a2c-0a7b-4b44-9a0c-2c2f7c1e8d11");
    using namespace std::chrono;
    // 243 hours ago, which is ten whole days and three hours. The spare hours keep a small timing
    // difference from tipping the count to 9.
    const auto installed = system_clock::now() - hours(24 * 10 + 3);
    const auto micros = duration_cast<microseconds>(installed.time_since_epoch()).count();
    // utimes takes the access time first and the modification time second, each as seconds and
    // leftover microseconds.
    const timeval times[2] = {{micros / 1000000, micros % 1000000}, {micros / 1000000, micros % 1000000}};
    ASSERT_EQ(::utimes(stored("uuid").c_str(), times), 0);

    const AppRatingPrefs prefs = runTask(AppRatingPersistor::get());
    EXPECT_EQ(prefs.nbOpenings, 10);
    EXPECT_EQ(prefs.firstCheckDate, DateTime::fromMicrosecondsSinceEpoch(micros));
    EXPECT_EQ(prefs.lastRequestDate, prefs.firstCheckDate);
    EXPECT_FALSE(fs::exists(stored("settings.json")));
}

TEST_F(SettingsTest, RatingIsStoredWithMillisecondDates)
{
    // The members are the count, the last request date and the first check date. The differing
    // dates would show a swap, and the odd 123 and 456 milliseconds would show rounding to
    // seconds.
    const AppRatingPrefs prefs{4, DateTime::fromMillisecondsSinceEpoch(1700000000123),
                               DateTime::fromMillisecondsSinceEpoch(1600000000456)};
    runTask(AppRatingPersistor::set(prefs));
    EXPECT_EQ(settingsText(), R"({"APP_RATING":{"nbOpenings":4,"lastRequestDate":1700000000123,)"
                              R"("firstCheckDate":1600000000456}})");
    EXPECT_EQ(runTask(AppRatingPersistor::get()), prefs);
}

}  // namespace
}  // namespace tessaly::testing

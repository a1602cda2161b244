/*
 * Checks how a master password is kept behind biometry: sealed in a protected file per vault, with
 * a USES_BIOMETRY flag in the settings. The platform side is played by FakeNativeChannel, so a
 * test scripts a reply, runs the call, and then looks at the file, the flag, the log lines and the
 * reports. File and flag are stored apart, and several tests pin down what holds when they
 * disagree or when a set-up fails. The last test covers moving older protected values into the
 * present files.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "keychain_fake.h"
#include "model/exceptions/app_exceptions.h"
#include "model/exceptions/biometric_exceptions.h"
#include "native_fixture.h"
#include "platform/biometry/biometry_persistor.h"
#include "platform/biometry/tessaly_keychain.h"
#include "platform/files/tessaly_files.h"
#include "platform/settings/simple_storage.h"
#include "print_results.h"
#include "support/run_task.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using testing::FakeNativeChannel;
using testing::legacyFileOf;
using testing::protectedFileOf;
using testing::readFile;
using testing::runTask;
using testing::spinUntil;
using testing::writeFile;

class BiometryPersistorTest : public testing::NativeTest {
protected:
    void SetUp() override
    {
        NativeTest::SetUp();
        registerFacade();
        // These are the answers of a working key store; a test that needs a failure replaces a
        // single one afterwards.
        scriptKeyStore(plugin);
    }

    std::optional<boost::json::value> flag(std::int64_t index)
    {
        // Reads the stored value directly. hasBiometrySetup would turn a missing flag into false
        // or even write it, whereas here nullopt (never written) and false (removed) stay apart.
        return runTask(SimpleStorage::get(SimpleStorage::buildKeyForVault(index, "USES_BIOMETRY")));
    }
    void failSealingWith(const std::string& error)
    {
        // A failed sealing arrives as an ordinary reply with an error code and no value, not as a
        // channel error.
        plugin.answer("tpmBiometricEncryptValue",
                      ChannelMap{{"error", error}, {"success", false}, {"encryptedValue", ChannelValue()}});
    }
    bool logged(const std::string& line) { return std::ranges::count(logs(), line) > 0; }

    FakeNativeChannel plugin{host, "tessaly_core_windows"};
};

TEST_F(BiometryPersistorTest, SetUpStoresThePasswordAndTheFlag)
{
    runTask(BiometryPersistor::setupBiometry(3, "master pw"));
    // The fake key store marks sealed text with SEALED:, so the file shows that the password went
    // through it.
    EXPECT_EQ(readFile(protectedFileOf(folder(), 3)), "SEALED:master pw");
    EXPECT_EQ(flag(3), boost::json::value(true));
    EXPECT_EQ(runTask(BiometryPersistor::getPasswordWithBiometry(3)).itemValue, "master pw");

    runTask(BiometryPersistor::unsetupBiometry(3, "clear all local vault data"));
    EXPECT_FALSE(fs::exists(protectedFileOf(folder(), 3)));
    // Removal stores false and keeps the key, so this vault still differs from one that was never
    // set up.
    EXPECT_EQ(flag(3), boost::json::value(false));
    EXPECT_TRUE(logged("- unsetupBiometry origin: clear all local vault data"));
}

TEST_F(BiometryPersistorTest, AnEmptyPasswordIsRefused)
{
    try {
        runTask(BiometryPersistor::setupBiometry(1, ""));
        FAIL() << "no failure";
    } catch (const BiometrySetupException& e) {
        EXPECT_STREQ(e.what(), "BiometrySetupException masterPassword is empty");
    }
    // The password is refused before anything is asked of the platform.
    EXPECT_TRUE(plugin.calls().empty());
}

TEST_F(BiometryPersistorTest, CancellingASecondSetUpKeepsTheFirstQuietly)
{
    runTask(BiometryPersistor::setupBiometry(1, "first"));
    // Either code means that the user cancelled, and the earlier set-up then stays as it was, file
    // and flag included.
    for (const std::string& cancelled : {std::string("ERROR_CANCELLED"), std::string("NTE_USER_CANCELLED")}) {
        failSealingWith(cancelled);
        EXPECT_NO_THROW(runTask(BiometryPersistor::setupBiometry(1, "second"))) << cancelled;
        EXPECT_EQ(readFile(protectedFileOf(folder(), 1)), "SEALED:first");
        EXPECT_EQ(flag(1), boost::json::value(true));
    }
    EXPECT_TRUE(logged("- setupBiometry cancelled by user (had setup: true)"));
    EXPECT_TRUE(reports().empty());
}

TEST_F(BiometryPersistorTest, CancellingAFirstSetUpFailsWithoutReport)
{
    failSealingWith("ERROR_CANCELLED");
    try {
        runTask(BiometryPersistor::setupBiometry(1, "pw"));
        FAIL() << "no failure";
    } catch (const BiometrySetupException& e) {
        // Without an earlier set-up to fall back on, a cancel is a failure for the caller, though
        // still not one to report.
        EXPECT_STREQ(e.what(), "BiometrySetupException ERROR_CANCELLED");
    }
    EXPECT_TRUE(logged("- setupBiometry cancelled by user (had setup: false)"));
    EXPECT_TRUE(reports().empty());
    // Not even false was stored, so a cancel does not run the removal that other failures trigger.
    EXPECT_EQ(flag(1), std::nullopt);
}

TEST_F(BiometryPersistorTest, AnyOtherFailureIsReportedAndUndoesTheSetUp)
{
    runTask(BiometryPersistor::setupBiometry(2, "old"));
    failSealingWith("NTE_FAIL");
    // The new password starts with an unusual mark, which the loops at the end look for in the
    // logs and reports.
    EXPECT_THROW(runTask(BiometryPersistor::setupBiometry(2, "Zq9-new-secret")), BiometrySetupException);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].context, "biometryPersistor.setupBiometry");
    EXPECT_EQ(reports()[0].message, "BiometrySetupException NTE_FAIL");
    // The removal runs on its own.
    spinUntil([&] { return flag(2) == boost::json::value(false); });
    // The old password goes as well: after a failure other than a cancel, the earlier set-up is
    // not kept.
    EXPECT_FALSE(fs::exists(protectedFileOf(folder(), 2)));
    EXPECT_TRUE(logged("- unsetupBiometry origin: setupBiometry error NTE_FAIL"));
    for (const std::string& line : logs()) EXPECT_EQ(line.find("Zq9"), std::string::npos) << line;
    for (const auto& report : reports()) EXPECT_EQ(report.message.find("Zq9"), std::string::npos) << report.message;
}

TEST_F(BiometryPersistorTest, AMissingFlagIsHealedFromAnExistingFile)
{
    EXPECT_FALSE(runTask(BiometryPersistor::hasBiometrySetup(4)));
    // With neither flag nor file the answer is false, and asking does not store it.
    EXPECT_EQ(flag(4), std::nullopt);
    EXPECT_TRUE(logged("- hasBiometrySetup usesBiometry false"));
    EXPECT_TRUE(logged("- hasBiometrySetup hasValueInKeychain false"));

    // Plants a protected file without its flag. The check then finds the file, answers true and
    // stores the flag.
    writeFile(protectedFileOf(folder(), 4), "SEALED:pw");
    EXPECT_TRUE(runTask(BiometryPersistor::hasBiometrySetup(4)));
    EXPECT_EQ(flag(4), boost::json::value(true));
    EXPECT_TRUE(logged("- hasBiometrySetup hasValueInKeychain true"));

    // The flag is trusted as it is: it is never cleared because the file went missing.
    fs::remove(protectedFileOf(folder(), 4));
    EXPECT_TRUE(runTask(BiometryPersistor::hasBiometrySetup(4)));
    EXPECT_TRUE(logged("- hasBiometrySetup usesBiometry true"));
}

TEST_F(BiometryPersistorTest, AvailabilityCountsOnlyAvailableAndEnrolled)
{
    plugin.answer("getBiometryAvailability", "available_and_enrolled");
    EXPECT_TRUE(runTask(BiometryPersistor::isBiometryAvailable()));
    EXPECT_TRUE(logged("- TessalyPlatform.getBiometryAvailability BiometryAvailabilityStatus.availableAndEnrolled"));
    plugin.answer("getBiometryAvailability", "available_but_not_enrolled");
    EXPECT_FALSE(runTask(BiometryPersistor::isBiometryAvailable()));
    EXPECT_TRUE(logged("- TessalyPlatform.getBiometryAvailability BiometryAvailabilityStatus.availableButNotEnrolled"));
}

TEST_F(BiometryPersistorTest, KeychainMigrationAsksForTheVaultsOfTheListAndNeverRaises)
{
    // The list names vaults 5 and 2, whereas old values are planted for 2, 5 and 7.
    writeFile(TessalyFiles::getFile("vaults.json"),
              R"({"nextVaultIndex":8,"persoVaultList":[{"index":5,"name":"Home"}],"proVaultList":[)"
              R"({"index":2,"deviceId":"d","email":"a@b.c","config":{"bankName":"B","preventUpdatePopup":false,)"
              R"("ssoConfigs":null},"serverUrl":"https://pro.example","deviceMetadata":{"deviceName":"PC",)"
              R"("osNameAndVersion":"W","osVersion":"W","appVersion":"1.0.0","installType":"msi"}}]})");
    writeFile(legacyFileOf(folder(), 2), "LEGACY:pro");
    writeFile(legacyFileOf(folder(), 5), "LEGACY:home");
    writeFile(legacyFileOf(folder(), 7), "LEGACY:gone");
    std::vector<std::int64_t> asked;
    // The callback is a coroutine lambda, whose captures live in the lambda object and not in the
    // coroutine. runTask finishes inside this expression, before the temporary lambda is
    // destroyed.
    runTask(TessalyKeychain::migrateDeprecatedPasswordVaultProtectedValues(
        {}, {}, [&](std::int64_t index) -> QCoro::Task<bool> {
            asked.push_back(index);
            co_return true;
        }));
    // Vault 2 is asked about before vault 5, although the file names 5 first. Vault 7 is not in
    // the list, so no question is asked about it, and its old value is deleted all the same.
    EXPECT_EQ(asked, (std::vector<std::int64_t>{2, 5}));
    EXPECT_EQ(readFile(protectedFileOf(folder(), 5)), "SEALED:home");
    EXPECT_FALSE(fs::exists(legacyFileOf(folder(), 7)));
    EXPECT_TRUE(reports().empty());

    writeFile(legacyFileOf(folder(), 5), "LEGACY:again");
    // Makes fetching the old value fail. The migration has to report this itself, because its
    // caller gets no exception.
    plugin.answer("getDeprecatedValueFromPasswordVault", ChannelMap{{"error", "Access is denied."}, {"success", false}});
    EXPECT_NO_THROW(runTask(TessalyKeychain::migrateDeprecatedPasswordVaultProtectedValues(
        {}, {}, [](std::int64_t) -> QCoro::Task<bool> { co_return true; })));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].context, "TessalyKeychain.migrateDeprecatedPasswordVaultProtectedValues");
    EXPECT_EQ(reports()[0].message, "WindowsKeychainMigrationException Access is denied.");
    EXPECT_THROW(std::rethrow_exception(reports()[0].error), WindowsKeychainMigrationException);
}

}  // namespace
}  // namespace tessaly

/*
 * Runs calls of the app through the plug-in's own handlers in one process, from BiometryPersistor,
 * TessalyKeychain or TessalyPlatform down to the files in the data folder. The surroundings are
 * set by scoped objects: an environment variable switches software biometry, and others put a
 * scripted Hello device, password vault or store in place. Such an object has to exist before the
 * calls it should affect and stay alive during them. The tests then compare results with files,
 * flags, logs and error reports.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "model/exceptions/biometric_exceptions.h"
#include "native_fixture.h"
#include "platform/biometry/biometry_persistor.h"
#include "platform/biometry/tessaly_keychain.h"
#include "platform/crypto/safari_compatible_cryptography.h"
#include "platform/native/platform_string_key_cipher.h"
#include "platform/native/tessaly_platform.h"
#include "platform/settings/simple_storage.h"
#include "plugin/plugin_test_support.h"
#include "plugin/tessaly_core_windows.h"
#include "plugin/winapi/password_vault.h"
#include "plugin/winapi/store_context.h"
#include "print_results.h"
#include "support/run_task.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using plugin::testing::ScopedEnvironment;
using plugin::testing::ScriptedHelloDevice;
using testing::readFile;
using testing::runTask;
using testing::writeFile;

// The app's facade over the plug-in's own handlers, registered in this process so that the
// user behind Windows Hello, the password vault and the store can be scripted.
class RealPluginTest : public testing::NativeTest {
protected:
    void SetUp() override
    {
        NativeTest::SetUp();
        // The handlers go on the same host that registerFacade uses next, so a call of the facade
        // ends in them.
        host.registerPlugin(&plugin::RegisterPlugin);
        registerFacade();
    }

    // nullopt stands for a flag that was not stored, which is not the same as a stored false.
    std::optional<boost::json::value> flag(std::int64_t index)
    {
        return runTask(SimpleStorage::get(SimpleStorage::buildKeyForVault(index, "USES_BIOMETRY")));
    }
    fs::path protectedFile(int index) const
    {
        return folder() / ("TPM_PROTECTED_vault" + std::to_string(index) + ".PASSWORD.txt");
    }
};

class SoftwareBiometryTest : public RealPluginTest {
protected:
    // As a member it is set before SetUp registers the plug-in, and it lasts until the fixture is
    // destroyed.
    ScopedEnvironment softwareBiometry{"TESSALY_SOFTWARE_BIOMETRY", "1"};
};

TEST_F(SoftwareBiometryTest, SealsOpensAndHealsTheFlag)
{
    EXPECT_TRUE(runTask(BiometryPersistor::isBiometryAvailable()));

    runTask(BiometryPersistor::setupBiometry(1, "correct horse battery"));
    EXPECT_TRUE(readFile(protectedFile(1)).starts_with("ZEZ-BIO:"));
    // The prefix alone would not show that the text is sealed, so the file is also searched for
    // the plain password.
    EXPECT_EQ(readFile(protectedFile(1)).find("correct horse"), std::string::npos);
    EXPECT_EQ(flag(1), boost::json::value(true));
    EXPECT_EQ(runTask(BiometryPersistor::getPasswordWithBiometry(1)),
              (BiometryGetResult{BiometryGetStatus::ok, std::nullopt, std::string("correct horse battery")}));

    // A protected value without its flag: the flag is healed from the file.
    EXPECT_EQ(runTask(TessalyKeychain::upsertBiometricSecureItem("vault2.PASSWORD", "second")).status,
              BiometryUpsertStatus::ok);
    // The keychain call writes the protected file but not the flag. hasBiometrySetup finds the
    // file, answers true and stores the missing flag on the way.
    EXPECT_EQ(flag(2), std::nullopt);
    EXPECT_TRUE(runTask(BiometryPersistor::hasBiometrySetup(2)));
    EXPECT_EQ(flag(2), boost::json::value(true));

    // Placed at the end so that the log lines of all the calls above are searched for the
    // password.
    for (const std::string& line : logs()) EXPECT_EQ(line.find("correct horse"), std::string::npos) << line;
}

TEST_F(SoftwareBiometryTest, ScriptedUserCancels)
{
    // Stored before the scripted device takes over, so that vault 1 already has a value when the
    // prompts are cancelled.
    runTask(BiometryPersistor::setupBiometry(1, "first"));
    // The device gets the key folder platform-keys/hello inside the data folder. Opening "first"
    // through it further down works only with the key that sealed it.
    auto device = std::make_shared<ScriptedHelloDevice>(folder() / "platform-keys" / "hello");
    const winapi::ScopedHelloDevice useDevice(device);

    // An answer serves one prompt, so it is given again before each call that should be cancelled.
    device->answer({winapi::KeyCredentialStatus::UserCanceled});
    // Vault 1 is already set up, so the cancelled change is logged and does not throw.
    EXPECT_NO_THROW(runTask(BiometryPersistor::setupBiometry(1, "second")));
    EXPECT_TRUE(std::ranges::count(logs(), "- setupBiometry cancelled by user (had setup: true)") == 1);

    device->answer({winapi::KeyCredentialStatus::UserCanceled});
    EXPECT_EQ(runTask(BiometryPersistor::getPasswordWithBiometry(1)),
              (BiometryGetResult{BiometryGetStatus::cancelledByUser, std::string("ERROR_CANCELLED"), std::nullopt}));
    // No answer is waiting now, so the prompt succeeds. The value is still "first", which shows
    // that the cancelled set-up did not overwrite it.
    EXPECT_EQ(runTask(BiometryPersistor::getPasswordWithBiometry(1)).itemValue, "first");

    device->answer({winapi::KeyCredentialStatus::UserCanceled});
    // Vault 3 has no earlier value to fall back on, so here the same cancelling raises an
    // exception.
    EXPECT_THROW(runTask(BiometryPersistor::setupBiometry(3, "third")), BiometrySetupException);
    EXPECT_FALSE(fs::exists(protectedFile(3)));
    // Cancelling is the user's choice and is not reported as an error, not even when it throws.
    EXPECT_TRUE(reports().empty());
}

TEST_F(RealPluginTest, WithoutBiometryTheSetUpFailsAndIsReported)
{
    const ScopedEnvironment noBiometry("TESSALY_SOFTWARE_BIOMETRY", "");
    EXPECT_FALSE(runTask(BiometryPersistor::isBiometryAvailable()));
    EXPECT_TRUE(std::ranges::count(logs(), "- TessalyPlatform.getBiometryAvailability BiometryAvailabilityStatus.notAvailable"));
    EXPECT_THROW(runTask(BiometryPersistor::setupBiometry(1, "pw")), BiometrySetupException);
    // The exception type is the same as for a cancelled first set-up, but this failure is
    // reported, exactly once. ASSERT stops the test before reports()[0] is read from an empty
    // list.
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].context, "biometryPersistor.setupBiometry");
}

TEST_F(RealPluginTest, StringKeyEnvelopeRoundTripAndRefusals)
{
    const Bytes key(64, 0x42);
    const std::string sealed = runTask(TessalyPlatform::encryptToStringWithKey("hello extension", key));
    EXPECT_TRUE(sealed.starts_with("formatK001")) << sealed;
    EXPECT_EQ(runTask(TessalyPlatform::decryptStringWithKey(sealed, key)), DecryptionResult::success("hello extension"));
    // A wrong key is an error result, while the unusable arguments below throw.
    EXPECT_EQ(runTask(TessalyPlatform::decryptStringWithKey(sealed, Bytes(64, 0x43))), DecryptionResult::error());

    // Takes a function and not a finished task, so that an exception thrown while the task is
    // being made is caught as well. An empty text means that nothing was thrown.
    const auto failure = [](auto operation) -> std::string {
        try {
            runTask(operation());
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(failure([&] { return TessalyPlatform::encryptToStringWithKey("", key); }),
              "EncryptToStringWithKey received an empty message.");
    // 32 bytes are refused, while the 64 bytes of key above are accepted.
    EXPECT_EQ(failure([&] { return TessalyPlatform::encryptToStringWithKey("m", Bytes(32, 1)); }),
              "EncryptToStringWithKey received an key shorter than 64 bytes.");
    EXPECT_EQ(failure([&] { return TessalyPlatform::decryptStringWithKey("", key); }),
              "DecryptStringWithKey received an empty encryptedMessage.");

    // The extension's cryptography goes the same way.
    SafariCompatibleCryptography::setStringKeyCipher(std::make_shared<PlatformStringKeyCipher>());
    const std::string text = runTask(SafariCompatibleCryptography::encryptWithKey("pairing", key));
    // The text made by SafariCompatibleCryptography opens with the platform call, so both share
    // one format.
    EXPECT_EQ(runTask(TessalyPlatform::decryptStringWithKey(text, key)).value, "pairing");
    // The cipher is process-wide and not among the things NativeTest resets, so the test takes it
    // back itself.
    SafariCompatibleCryptography::setStringKeyCipher(nullptr);
}

TEST_F(SoftwareBiometryTest, ALegacyValueMovesToWindowsHello)
{
    auto vault = std::make_shared<winapi::InProcessPasswordVaultStore>();
    const winapi::ScopedPasswordVaultStore useVault(vault);
    const Bytes legacyKey(64, 0x17);
    // The vault holds the key as Base64 text. The legacy file is then sealed with the same bytes,
    // so that the migration can open it.
    vault->Add("Tessaly", "TESSALY_BIOMETRIC_APP_KEY", base64Encode(legacyKey));
    writeFile(folder() / "KEYCHAIN_PROTECTED_vault4.PASSWORD.txt",
              runTask(TessalyPlatform::encryptToStringWithKey("legacy password", legacyKey)));

    std::vector<std::int64_t> asked;
    EXPECT_TRUE(runTask(TessalyPlatform::migrateDeprecatedPasswordVaultProtectedValues(
        "prod", {4}, [] {}, [] {}, [&](std::int64_t index) -> QCoro::Task<bool> {
            asked.push_back(index);
            co_return true;
        })));
    // Vault 4 is in the list and has a legacy file, so it is asked about exactly once.
    EXPECT_EQ(asked, std::vector<std::int64_t>{4});
    EXPECT_FALSE(fs::exists(folder() / "KEYCHAIN_PROTECTED_vault4.PASSWORD.txt"));
    EXPECT_TRUE(readFile(protectedFile(4)).starts_with("ZEZ-BIO:"));
    // The only legacy file is gone, so the key is removed too. The password now has to come from
    // the protected file, which the next check opens.
    EXPECT_EQ(vault->Find("Tessaly", "TESSALY_BIOMETRIC_APP_KEY"), std::nullopt);
    EXPECT_EQ(runTask(BiometryPersistor::getPasswordWithBiometry(4)).itemValue, "legacy password");
}

// A store that offers one update and reports its download.
class OneUpdateStore final : public winapi::StoreContext {
public:
    std::vector<winapi::StorePackageUpdate> GetAppAndOptionalStorePackageUpdates() override
    {
        return {winapi::StorePackageUpdate{"Tessaly"}};
    }
    winapi::StorePackageUpdateResult RequestDownloadAndInstallStorePackageUpdates(
        const std::vector<winapi::StorePackageUpdate>&, const winapi::StoreProgressHandler& report) override
    {
        // All three steps are reported before the result is returned, so the caller has the full
        // progress by the time the update is completed.
        for (double value : {0.25, 0.5, 1.0})
            report(winapi::StorePackageUpdateStatus{value, winapi::StorePackageUpdateState::Downloading});
        return {winapi::StorePackageUpdateState::Completed};
    }
};

TEST_F(RealPluginTest, StoreUpdatesWithAndWithoutAStore)
{
    // Without a scripted store, having no update is a regular answer and not an error, both when
    // asking and when installing.
    EXPECT_EQ(runTask(TessalyPlatform::hasUpdatesAvailableOnStore()),
              HasUpdatesAvailableOnStoreResponse(HasUpdateAvailableOnStoreSuccessResponse{false}));
    EXPECT_EQ(runTask(TessalyPlatform::installWindowsStoreUpdate([](double) {})),
              StoreUpdateResponse(StoreUpdateNoUpdateAvailable{}));

    // Replaces the store from here to the end of the test, so the same two calls now find one
    // update.
    const winapi::ScopedStoreContext useStore(std::make_shared<OneUpdateStore>());
    EXPECT_EQ(runTask(TessalyPlatform::hasUpdatesAvailableOnStore()),
              HasUpdatesAvailableOnStoreResponse(HasUpdateAvailableOnStoreSuccessResponse{true}));
    std::vector<double> progress;
    EXPECT_EQ(runTask(TessalyPlatform::installWindowsStoreUpdate([&](double value) { progress.push_back(value); })),
              StoreUpdateResponse(StoreUpdateCompleted{}));
    // These values are exact in binary floating point, so comparing them with == is reliable.
    EXPECT_EQ(progress, (std::vector<double>{0.25, 0.5, 1.0}));
}

TEST_F(RealPluginTest, DeviceTypeComesFromThePlugin)
{
    const std::optional<std::string> type = runTask(TessalyPlatform::getDeviceType());
    // ASSERT, because type is dereferenced next. The text depends on the machine, so the test asks
    // only that it is not empty.
    ASSERT_TRUE(type);
    EXPECT_FALSE(type->empty());
}

}  // namespace
}  // namespace tessaly

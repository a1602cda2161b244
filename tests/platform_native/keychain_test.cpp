/*
 * Drives the biometric item calls of TessalyPlatform against a scripted native side and checks
 * both ends: the result the caller gets, and the files and native calls left behind. A call runs
 * through the facade registered in SetUp to the fake plug-in, whose recorded arguments the tests
 * compare and count. Tests prepare a state by writing protected or legacy files directly, and
 * change single replies by scripting a method again. The bulk migration tests also log the
 * callbacks, so that their order can be checked.
 */
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "keychain_fake.h"
#include "native_fixture.h"
#include "print_results.h"
#include "platform/native/tessaly_platform.h"
#include "support/run_task.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using testing::FakeNativeChannel;
using testing::legacyFileOf;
using testing::protectedFileOf;
using testing::readFile;
using testing::runTask;
using testing::writeFile;

// The item name is the middle part of the file name, so this item belongs to
// protectedFileOf(folder, 1) and legacyFileOf(folder, 1).
const std::string kName = "vault1.PASSWORD";

class KeychainTest : public testing::NativeTest {
protected:
    // NativeTest::SetUp has to run first: it puts the facades back to the unregistered state and
    // would undo a registration made before it.
    void SetUp() override
    {
        NativeTest::SetUp();
        registerFacade();
        scriptKeyStore(plugin);
    }

    BiometryUpsertResult upsert(const std::string& name, const std::string& value)
    {
        return runTask(TessalyPlatform::upsertBiometricSecureItem(name, value, "prod"));
    }
    BiometryGetResult get(const std::string& name)
    {
        return runTask(TessalyPlatform::getBiometricSecureItem(name, "prod"));
    }
    // The count runs over the whole test, so a check has to include the calls made by earlier
    // steps.
    std::size_t callsOf(const std::string& method) const { return plugin.argumentsOf(method).size(); }

    // host is a member of the base class, so it is built before the plug-in that refers to it and
    // destroyed after it.
    FakeNativeChannel plugin{host, "tessaly_core_windows"};
};

TEST_F(KeychainTest, StoresTheSealedTextInItsOwnFileAndOpensIt)
{
    EXPECT_EQ(upsert(kName, "correct horse"), (BiometryUpsertResult{BiometryUpsertStatus::ok, std::nullopt}));
    // Comparing the whole map shows that the text is all that is sent: neither the item name nor
    // "prod" reaches the plug-in.
    EXPECT_EQ(plugin.argumentsOf("tpmBiometricEncryptValue").at(0), ChannelValue(ChannelMap{{"plaintext", "correct horse"}}));
    // Directly in the data folder, without the "v6-" prefix.
    EXPECT_EQ(readFile(folder() / "TPM_PROTECTED_vault1.PASSWORD.txt"), "SEALED:correct horse");

    EXPECT_EQ(get(kName), (BiometryGetResult{BiometryGetStatus::ok, std::nullopt, std::string("correct horse")}));
    EXPECT_EQ(plugin.argumentsOf("tpmBiometricDecryptValue").at(0),
              ChannelValue(ChannelMap{{"encryptedBlob", "SEALED:correct horse"}}));
    EXPECT_TRUE(runTask(TessalyPlatform::hasBiometricSecureItem(kName, "prod")));
    EXPECT_FALSE(runTask(TessalyPlatform::hasBiometricSecureItem("vault2.PASSWORD", "prod")));
}

TEST_F(KeychainTest, FailedStoresAreResultsWithTheirTextAndWriteNothing)
{
    struct Case {
        std::string name;
        std::function<MethodReply()> reply;
        std::string error;
    };
    // Four ways to fail: a reply without content gives a fixed text, an error text of the plug-in
    // is passed on unchanged, a channel error is written out with its code, message and null
    // details, and a success that lacks the sealed text counts as an error too.
    const std::vector<Case> cases{
        {"no reply", [] { return MethodReply(MethodSuccess{}); },
         "WINDOWS KEYCHAIN WRAPPER ERROR: TPM encryption call failed."},
        {"cancelled",
         [] {
             return MethodReply(MethodSuccess{ChannelMap{
                 {"error", "NTE_USER_CANCELLED"}, {"success", false}, {"encryptedValue", ChannelValue()}}});
         },
         "NTE_USER_CANCELLED"},
        {"channel error",
         [] { return MethodReply(MethodError{"TESSALY_NATIVE_CPP_EXCEPTION", "bad variant access", {}}); },
         "PlatformException(TESSALY_NATIVE_CPP_EXCEPTION, bad variant access, null)"},
        {"success without a text", [] { return MethodReply(MethodSuccess{ChannelMap{{"success", true}}}); },
         "\"encryptedValue\" of tpmBiometricEncryptValue is not a text"},
    };
    for (const Case& c : cases) {
        // Takes the place of the handler from SetUp. The reference to c holds because cases lives
        // until the end of the test.
        plugin.on("tpmBiometricEncryptValue", [&](const ChannelValue&, PluginMethodChannel&) { return c.reply(); });
        EXPECT_EQ(upsert(kName, "pw"), (BiometryUpsertResult{BiometryUpsertStatus::error, c.error})) << c.name;
        // The data folder is new for each test, so a file for vault 1 could only come from one of
        // the failed calls.
        EXPECT_FALSE(fs::exists(protectedFileOf(folder(), 1))) << c.name;
    }
    // A success without an error text on failure keeps the error absent.
    plugin.answer("tpmBiometricEncryptValue", ChannelMap{{"success", false}});
    EXPECT_EQ(upsert(kName, "pw"), (BiometryUpsertResult{BiometryUpsertStatus::error, std::nullopt}));
}

TEST_F(KeychainTest, ReadingWithoutAValueOrWithAFailedPrompt)
{
    // No file exists yet: a missing item is an ok result without a value, not an error.
    EXPECT_EQ(get(kName), (BiometryGetResult{BiometryGetStatus::ok, std::nullopt, std::nullopt}));
    writeFile(protectedFileOf(folder(), 1), "");
    EXPECT_EQ(get(kName), (BiometryGetResult{BiometryGetStatus::ok, std::nullopt, std::nullopt}));
    // Neither the missing nor the empty file may lead to a prompt, since there is nothing to open.
    EXPECT_EQ(callsOf("tpmBiometricDecryptValue"), 0u);

    // From here on there is a text to open, so get reaches the plug-in. What the file says no
    // longer matters, because the replies below are scripted.
    writeFile(protectedFileOf(folder(), 1), "SEALED:pw");
    struct Case {
        ChannelValue reply;
        BiometryGetResult result;
    };
    // The status text picks the result: "user_cancelled" gives cancelledByUser, "lockout" gives
    // lockout and "unknown" gives otherError, each with the plug-in's error text. A null reply has
    // no status and becomes otherError with a fixed text.
    const std::vector<Case> cases{
        {ChannelMap{{"error", "ERROR_CANCELLED"}, {"success", false}, {"status", "user_cancelled"}, {"value", ChannelValue()}},
         {BiometryGetStatus::cancelledByUser, std::string("ERROR_CANCELLED"), std::nullopt}},
        {ChannelMap{{"error", "NTE_DEVICE_NOT_READY"}, {"success", false}, {"status", "lockout"}, {"value", ChannelValue()}},
         {BiometryGetStatus::lockout, std::string("NTE_DEVICE_NOT_READY"), std::nullopt}},
        {ChannelMap{{"error", "NTE_BAD_KEYSET"}, {"success", false}, {"status", "unknown"}, {"value", ChannelValue()}},
         {BiometryGetStatus::otherError, std::string("NTE_BAD_KEYSET"), std::nullopt}},
        {ChannelValue(),
         {BiometryGetStatus::otherError, std::string("WINDOWS KEYCHAIN WRAPPER ERROR: Biometric decryption failed."),
          std::nullopt}},
    };
    for (const Case& c : cases) {
        plugin.answer("tpmBiometricDecryptValue", c.reply);
        EXPECT_EQ(get(kName), c.result) << toDebugString(c.reply);
    }
    plugin.on("tpmBiometricDecryptValue", [](const ChannelValue&, PluginMethodChannel&) {
        return MethodReply(MethodError{"TESSALY_NATIVE_CPP_EXCEPTION", "cpp_unknown_exception", {}});
    });
    // Even a channel error comes back as a result, so a caller of get needs no catch for it.
    EXPECT_EQ(get(kName), (BiometryGetResult{BiometryGetStatus::otherError,
                                             std::string("PlatformException(TESSALY_NATIVE_CPP_EXCEPTION, "
                                                         "cpp_unknown_exception, null)"),
                                             std::nullopt}));
}

TEST_F(KeychainTest, DeletingRemovesBothFilesAndNothingElse)
{
    writeFile(protectedFileOf(folder(), 1), "SEALED:pw");
    writeFile(legacyFileOf(folder(), 1), "LEGACY:pw");
    // The neighbour shows that the deletion goes by the full item name and not by the common
    // prefix.
    writeFile(protectedFileOf(folder(), 2), "SEALED:other");
    EXPECT_EQ(runTask(TessalyPlatform::deleteKeychainItem(kName, "prod")), (KeychainDeleteResult{true, std::nullopt}));
    EXPECT_FALSE(fs::exists(protectedFileOf(folder(), 1)));
    EXPECT_FALSE(fs::exists(legacyFileOf(folder(), 1)));
    EXPECT_TRUE(fs::exists(protectedFileOf(folder(), 2)));
    EXPECT_FALSE(runTask(TessalyPlatform::hasBiometricSecureItem(kName, "prod")));
    // Deleting an item that is already gone succeeds as well, so the call can be repeated.
    EXPECT_EQ(runTask(TessalyPlatform::deleteKeychainItem(kName, "prod")), (KeychainDeleteResult{true, std::nullopt}));
    // Deleting and looking up work on the files alone. Although the last legacy file is gone, the
    // password vault entry is not touched here, unlike after a migration.
    EXPECT_TRUE(plugin.calls().empty());
}

TEST_F(KeychainTest, ANameThatWouldLeaveTheFolderIsRefused)
{
    // The two calls refuse in different ways: storing gives an error status, while the lookup
    // answers false. Neither throws.
    EXPECT_EQ(upsert("../vault1.PASSWORD", "pw").status, BiometryUpsertStatus::error);
    EXPECT_FALSE(fs::exists(folder().parent_path() / "vault1.PASSWORD.txt"));
    EXPECT_FALSE(runTask(TessalyPlatform::hasBiometricSecureItem("../x", "prod")));
}

TEST_F(KeychainTest, ALegacyValueIsMigratedWhenReadWithoutAPrompt)
{
    writeFile(legacyFileOf(folder(), 1), "LEGACY:old password");
    // A legacy file alone already counts as a stored item, so callers see no gap before the
    // migration.
    EXPECT_TRUE(runTask(TessalyPlatform::hasBiometricSecureItem(kName, "prod")));

    EXPECT_EQ(get(kName), (BiometryGetResult{BiometryGetStatus::ok, std::nullopt, std::string("old password")}));
    // The value returned comes from opening the legacy text with the vault key. Sealing it anew
    // does not lead to a decrypt call, which is why the count is still 0.
    EXPECT_EQ(callsOf("tpmBiometricDecryptValue"), 0u);
    EXPECT_EQ(plugin.argumentsOf("getDeprecatedValueFromPasswordVault").at(0),
              ChannelValue(ChannelMap{{"itemKey", "TESSALY_BIOMETRIC_APP_KEY"}}));
    // The value now exists in the protected file only: one get has replaced the old file by the
    // new one.
    EXPECT_FALSE(fs::exists(legacyFileOf(folder(), 1)));
    EXPECT_EQ(readFile(protectedFileOf(folder(), 1)), "SEALED:old password");
    // It was the last legacy file: the password vault entry goes too.
    const std::vector<ChannelValue> removals{ChannelMap{{"itemKey", "TESSALY_BIOMETRIC_APP_KEY"}}};
    EXPECT_EQ(plugin.argumentsOf("deleteDeprecatedPasswordVaultItem"), removals);

    // Next time the protected value is opened the ordinary way.
    EXPECT_EQ(get(kName).itemValue, "old password");
    // Exactly one: the first get added none, and the second found the protected file.
    EXPECT_EQ(callsOf("tpmBiometricDecryptValue"), 1u);
}

// All legacy files are sealed under the one key in the password vault. Removing the entry after
// the first migration would leave the text of vault 2 impossible to open.
TEST_F(KeychainTest, ThePasswordVaultEntryStaysWhileOtherLegacyFilesRemain)
{
    writeFile(legacyFileOf(folder(), 1), "LEGACY:one");
    writeFile(legacyFileOf(folder(), 2), "LEGACY:two");
    EXPECT_EQ(get(kName).itemValue, "one");
    EXPECT_EQ(callsOf("deleteDeprecatedPasswordVaultItem"), 0u);
    EXPECT_TRUE(fs::exists(legacyFileOf(folder(), 2)));
}

TEST_F(KeychainTest, UnreadableOrEmptyLegacyValuesAreDropped)
{
    // "tampered" lacks the "LEGACY:" marker, so the fake answers that authentication failed. Both
    // texts end as an ok result without a value, and nothing is sealed in their place.
    for (const std::string& legacy : {std::string("tampered"), std::string()}) {
        writeFile(legacyFileOf(folder(), 1), legacy);
        EXPECT_EQ(get(kName), (BiometryGetResult{BiometryGetStatus::ok, std::nullopt, std::nullopt})) << legacy;
        EXPECT_FALSE(fs::exists(legacyFileOf(folder(), 1)));
        EXPECT_FALSE(fs::exists(protectedFileOf(folder(), 1)));
    }
    // A key missing from the password vault drops the file as well.
    plugin.answer("getDeprecatedValueFromPasswordVault", ChannelMap{{"success", true}, {"itemValue", ChannelValue()}});
    writeFile(legacyFileOf(folder(), 1), "LEGACY:pw");
    EXPECT_EQ(get(kName).itemValue, std::nullopt);
    EXPECT_FALSE(fs::exists(legacyFileOf(folder(), 1)));
    // Two removals come from the loop and one from the missing key: each drop left the folder
    // without legacy files.
    EXPECT_EQ(callsOf("deleteDeprecatedPasswordVaultItem"), 3u);
}

TEST_F(KeychainTest, AFailedMigrationKeepsTheLegacyFile)
{
    writeFile(legacyFileOf(folder(), 1), "LEGACY:pw");
    // Here the lookup itself fails, which says nothing about whether the key exists. Dropping the
    // file now could lose a password that a later try can still open.
    plugin.answer("getDeprecatedValueFromPasswordVault",
                  ChannelMap{{"error", "Access is denied."}, {"success", false}, {"itemValue", ChannelValue()}});
    EXPECT_EQ(get(kName), (BiometryGetResult{BiometryGetStatus::otherError, std::string("Access is denied."), std::nullopt}));
    EXPECT_TRUE(fs::exists(legacyFileOf(folder(), 1)));

    // Brings back the working vault reply, so that the next get reaches the sealing step and fails
    // there.
    scriptKeyStore(plugin);
    plugin.answer("tpmBiometricEncryptValue",
                  ChannelMap{{"error", "NTE_USER_CANCELLED"}, {"success", false}, {"encryptedValue", ChannelValue()}});
    // A cancelled prompt while sealing is reported as otherError, not as cancelledByUser, which
    // get gives for a cancelled decrypt prompt.
    EXPECT_EQ(get(kName), (BiometryGetResult{BiometryGetStatus::otherError, std::string("NTE_USER_CANCELLED"), std::nullopt}));
    EXPECT_TRUE(fs::exists(legacyFileOf(folder(), 1)));
    EXPECT_FALSE(fs::exists(protectedFileOf(folder(), 1)));
    // The key has to stay as long as the legacy file does, or the next try could not open it.
    EXPECT_EQ(callsOf("deleteDeprecatedPasswordVaultItem"), 0u);
}

// Runs the migration over the whole folder and writes its callbacks to events, one text per call.
// A vault is confirmed unless its index is in declined.
class BulkMigrationTest : public KeychainTest {
protected:
    bool migrate(std::vector<std::int64_t> indices)
    {
        // The callback for the end is passed before the one for the start. Both take no arguments,
        // so swapping them would show only in the order of events.
        return runTask(TessalyPlatform::migrateDeprecatedPasswordVaultProtectedValues(
            "prod", std::move(indices), [this] { events.push_back("end"); }, [this] { events.push_back("start"); },
            [this](std::int64_t index) -> QCoro::Task<bool> {
                // This lambda is a coroutine and reads this through the closure object, so the
                // closure has to live until the returned task is done.
                events.push_back("confirm " + std::to_string(index));
                co_return !declined.contains(index);
            }));
    }

    std::vector<std::string> events;
    std::set<std::int64_t> declined;
};

TEST_F(BulkMigrationTest, VaultsOutsideTheListAreDroppedWithoutAsking)
{
    writeFile(legacyFileOf(folder(), 1), "LEGACY:one");
    writeFile(legacyFileOf(folder(), 3), "LEGACY:three");
    // Vault 1 is in the list and has a file, so it is asked about and migrated. Vault 2 has no
    // file and causes no question. Vault 3 is not in the list, so its file is deleted without
    // being converted.
    EXPECT_TRUE(migrate({1, 2}));
    EXPECT_EQ(events, (std::vector<std::string>{"start", "confirm 1", "end"}));
    EXPECT_EQ(readFile(protectedFileOf(folder(), 1)), "SEALED:one");
    EXPECT_FALSE(fs::exists(legacyFileOf(folder(), 3)));
    EXPECT_FALSE(fs::exists(protectedFileOf(folder(), 3)));
    // At least one removal is enough here; the test leaves open whether the entry is removed more
    // than once.
    EXPECT_GE(callsOf("deleteDeprecatedPasswordVaultItem"), 1u);
}

TEST_F(BulkMigrationTest, WithoutLegacyFilesNoCallbackRunsAndTheEntryStillGoes)
{
    EXPECT_TRUE(migrate({1}));
    EXPECT_TRUE(events.empty());
    // The exact list shows that the key is not read and nothing is sealed when there is no legacy
    // file.
    EXPECT_EQ(plugin.methodsCalled(), std::vector<std::string>{"deleteDeprecatedPasswordVaultItem"});
}

TEST_F(BulkMigrationTest, ADeclinedVaultStopsTheLoopAndLeavesTheRest)
{
    writeFile(legacyFileOf(folder(), 1), "LEGACY:one");
    writeFile(legacyFileOf(folder(), 2), "LEGACY:two");
    declined = {1};
    // An empty list does not drop the files as unlisted: both survive. Vault 1 comes first, and
    // declining it ends the loop before vault 2 is asked about. The call still returns true, so a
    // refusal by the user is not a failure.
    EXPECT_TRUE(migrate({}));
    EXPECT_EQ(events, (std::vector<std::string>{"start", "confirm 1", "end"}));
    EXPECT_TRUE(fs::exists(legacyFileOf(folder(), 1)));
    EXPECT_TRUE(fs::exists(legacyFileOf(folder(), 2)));
    // Both files still need the key.
    EXPECT_EQ(callsOf("deleteDeprecatedPasswordVaultItem"), 0u);
}

TEST_F(BulkMigrationTest, AFailureIsRaisedAfterTheOtherVaultsAndOnEnd)
{
    writeFile(legacyFileOf(folder(), 1), "LEGACY:one");
    writeFile(legacyFileOf(folder(), 2), "LEGACY:two");
    // Sealing fails for the value "one" only, so one run shows a failed vault followed by a good
    // one.
    plugin.on("tpmBiometricEncryptValue", [](const ChannelValue& arguments, PluginMethodChannel&) {
        const std::string value = arguments.get<ChannelMap>().find("plaintext")->get<std::string>();
        if (value == "one")
            return MethodReply(MethodSuccess{ChannelMap{{"error", "NTE_FAIL"}, {"success", false}}});
        return MethodReply(MethodSuccess{ChannelMap{{"success", true}, {"encryptedValue", "SEALED:" + value}}});
    });
    try {
        migrate({1, 2});
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "NTE_FAIL");
    }
    // "confirm 2" and "end" are logged although vault 1 failed: the error is held back until the
    // loop and the end callback are through.
    EXPECT_EQ(events, (std::vector<std::string>{"start", "confirm 1", "confirm 2", "end"}));
    EXPECT_TRUE(fs::exists(legacyFileOf(folder(), 1)));
    EXPECT_EQ(readFile(protectedFileOf(folder(), 2)), "SEALED:two");
    // Vault 1 still has its legacy file, so the key stays for another try.
    EXPECT_EQ(callsOf("deleteDeprecatedPasswordVaultItem"), 0u);
}

TEST_F(BulkMigrationTest, ALegacyFileOfNoVaultIsAFailureOfItsOwn)
{
    // "settings" has no vault index to confirm, so this file ends as invalid_argument and leaves
    // no entry in events. Vault 4 is migrated all the same before the exception reaches the
    // caller.
    writeFile(folder() / "KEYCHAIN_PROTECTED_settings.txt", "LEGACY:x");
    writeFile(legacyFileOf(folder(), 4), "LEGACY:four");
    EXPECT_THROW(migrate({}), std::invalid_argument);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "confirm 4", "end"}));
    EXPECT_EQ(readFile(protectedFileOf(folder(), 4)), "SEALED:four");
}

}  // namespace
}  // namespace tessaly

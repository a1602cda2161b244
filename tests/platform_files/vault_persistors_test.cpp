/*
 * Checks the persistors that keep vault data, shared vaults, offline caches, the vault list and
 * device key pairs in files of the data folder. Tests plant a file or write one through a
 * persistor, then compare the bytes on disk and the value read back. Bad content is treated by
 * kind. A vault list with broken JSON, if long enough to hold data, is set aside and then repaired
 * or replaced by the default, while one of the wrong shape raises and stays. A damaged key pair
 * raises on reading and is set aside when overwritten.
 */
#include <filesystem>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "platform/files/damaged_file_exception.h"
#include "platform/files/perso_shared_vault_persistor.h"
#include "platform/files/perso_vault_persistor.h"
#include "platform/files/pro_device_key_pair_persistor.h"
#include "platform/files/pro_vault_offline_cache_persistor.h"
#include "platform/files/raw_vault_list_persistor.h"
#include "platform/files/tessaly_files.h"
#include "support/data_folder_fixture.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The two literals join into one object, whose closing brace comes from the second. It is compared
// with the file byte for byte, so key order and the lack of spaces matter.
constexpr const char* kDefaultList = R"({"nextVaultIndex":1,"persoVaultList":[],"proVaultList":[])"
                                     "}";
constexpr const char* kOneVault =
    R"({"nextVaultIndex":2,"persoVaultList":[{"index":1,"name":"Home"}],"proVaultList":[]})";

class VaultPersistorsTest : public DataFolderTest {
protected:
    // The names of the files set aside as damaged.
    std::vector<std::string> setAsideNames() const
    {
        std::vector<std::string> names;
        for (const std::string& name : fileNames()) {
            if (name.find(".damaged-") != std::string::npos) names.push_back(name);
        }
        return names;
    }

    ScopedRecordingReporter reporter;
};

TEST_F(VaultPersistorsTest, DataFilesAreReadAndReplacedWhole)
{
    EXPECT_EQ(runTask(PersoVaultPersistor::read(3)), std::nullopt);
    runTask(PersoVaultPersistor::write(3, "line1\nline2"));
    EXPECT_EQ(readFile(stored("vault3.DATA.txt")), "line1\nline2");
    EXPECT_EQ(runTask(PersoVaultPersistor::read(3)), "line1\nline2");

    runTask(ProVaultOfflineCachePersistor::write(4, "cache"));
    EXPECT_EQ(readFile(stored("vault4.OFFLINE_CACHE.json")), "cache");
    EXPECT_EQ(runTask(ProVaultOfflineCachePersistor::read(4)), "cache");
    ProVaultOfflineCachePersistor::remove(4);
    // Removing a file that is already gone is no error.
    ProVaultOfflineCachePersistor::remove(4);
    EXPECT_EQ(runTask(ProVaultOfflineCachePersistor::read(4)), std::nullopt);
}

TEST_F(VaultPersistorsTest, ConcurrentWritesOfOneFileNeverMix)
{
    const std::string first(3 * 1024 * 1024, 'a');
    // Shorter than the first text, so that an overwrite in place would leave a mebibyte of the
    // letter a at the end.
    const std::string second(2 * 1024 * 1024, 'b');
    // QCoro tasks start when they are called, so the three operations are under way before the
    // first is awaited. They have to take effect in the order of the calls.
    auto one = PersoVaultPersistor::write(1, first);
    auto two = PersoVaultPersistor::write(1, second);
    auto reading = PersoVaultPersistor::read(1);
    runTask(std::move(one));
    runTask(std::move(two));
    // The read waited for both writes.
    EXPECT_EQ(runTask(std::move(reading)), second);
    EXPECT_EQ(readFile(stored("vault1.DATA.txt")), second);
}

TEST_F(VaultPersistorsTest, SharedVaultFilesAreNamedByVaultAndIdentifier)
{
    EXPECT_FALSE(PersoSharedVaultPersistor::hasFile(2, "abc"));
    auto writing = PersoSharedVaultPersistor::write(2, "abc", "shared");
    // Answers while the write runs, without waiting for it.
    EXPECT_FALSE(PersoSharedVaultPersistor::hasFile(2, "abc"));
    runTask(std::move(writing));
    EXPECT_TRUE(PersoSharedVaultPersistor::hasFile(2, "abc"));
    EXPECT_EQ(readFile(stored("vault2.sharedVaultabc.txt")), "shared");
    EXPECT_EQ(runTask(PersoSharedVaultPersistor::read(2, "abc")), "shared");

    runTask(PersoSharedVaultPersistor::remove(2, "abc"));
    runTask(PersoSharedVaultPersistor::remove(2, "abc"));
    EXPECT_EQ(runTask(PersoSharedVaultPersistor::read(2, "abc")), std::nullopt);

    // An identifier cannot lead outside the folder.
    EXPECT_THROW(runTask(PersoSharedVaultPersistor::write(2, "/../../x", "y")),
                 std::invalid_argument);
}

TEST_F(VaultPersistorsTest, MissingVaultListIsCreatedWithTheDefaultList)
{
    // Reading a missing list also writes the default one, so the next read finds a file.
    const PersistableVaultList list = runTask(RawVaultListPersistor::read());
    EXPECT_EQ(list, PersistableVaultList::defaultList());
    EXPECT_EQ(readFile(stored("vaults.json")), kDefaultList);
}

TEST_F(VaultPersistorsTest, PersistedListReadsBack)
{
    PersistableVaultList list = PersistableVaultList::defaultList();
    list.nextVaultIndex = 2;
    list.persoVaultList.push_back({1, "Home"});
    runTask(RawVaultListPersistor::persist(list));
    // The text is checked as well as the round trip, since a reader and a writer that shared a
    // mistake would still agree with each other.
    EXPECT_EQ(readFile(stored("vaults.json")), kOneVault);
    EXPECT_EQ(runTask(RawVaultListPersistor::read()), list);
}

TEST_F(VaultPersistorsTest, StrayTrailingCharacterIsRepairedAndTheFileKept)
{
    createFolder();
    const std::string damaged = std::string(kOneVault) + "}";
    writeFile(stored("vaults.json"), damaged);

    const PersistableVaultList list = runTask(RawVaultListPersistor::read());

    EXPECT_EQ(list.nextVaultIndex, 2);
    ASSERT_EQ(list.persoVaultList.size(), 1u);
    EXPECT_EQ(list.persoVaultList[0].name, "Home");
    // The log line carries the whole damaged text, unlike the one for damaged settings, which ends
    // after the colon.
    EXPECT_THAT(logLines(), ElementsAre(HasSubstr(" - Vault list file bad format exception : " + damaged)));
    // The damaged text is kept aside and reported; the file holds the repaired list.
    const auto aside = setAsideNames();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_THAT(aside[0], StartsWith("v6-vaults.json.damaged-"));
    EXPECT_EQ(readFile(folder() / aside[0]), damaged);
    EXPECT_EQ(readFile(stored("vaults.json")), kOneVault);
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].context, "RawVaultListPersistor.read");
    EXPECT_EQ(reporter->reports[0].message,
              "DamagedFileException: v6-vaults.json set aside as " + aside[0]);
}

TEST_F(VaultPersistorsTest, TornVaultListIsSetAsideNotReplacedSilently)
{
    createFolder();
    // A write cut short: no repair can bring the vaults back.
    const std::string torn = std::string(kOneVault).substr(0, 50);
    // The 50 characters end inside the first vault entry, after its index and the opening quote of
    // the next key, so the name Home is lost and dropping a stray character cannot complete the
    // object.
    writeFile(stored("vaults.json"), torn);

    // The caller gets the default list and no exception; the loss shows in the report and the copy
    // set aside.
    EXPECT_EQ(runTask(RawVaultListPersistor::read()), PersistableVaultList::defaultList());

    const auto aside = setAsideNames();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(folder() / aside[0]), torn);
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_TRUE(reporter->reports[0].error);

    // The next write cannot touch what the torn file held.
    runTask(RawVaultListPersistor::persist(PersistableVaultList::defaultList()));
    EXPECT_EQ(readFile(folder() / aside[0]), torn);
}

TEST_F(VaultPersistorsTest, VaultListOfTheWrongShapeFailsAndStaysInPlace)
{
    createFolder();
    writeFile(stored("vaults.json"), "[1]");
    // The text is valid JSON of the wrong shape. Raising leaves it in place, whereas falling back
    // to the default would let the next write erase it.
    EXPECT_THROW(runTask(RawVaultListPersistor::read()), JsonReadError);
    EXPECT_EQ(readFile(stored("vaults.json")), "[1]");
    EXPECT_TRUE(setAsideNames().empty());
}

TEST_F(VaultPersistorsTest, VaultListTooShortForDataIsTheDefaultListWithoutLog)
{
    createFolder();
    // A single brace holds no vault, so unlike the torn list above it leaves no log line, no copy
    // and no report.
    writeFile(stored("vaults.json"), "{");
    EXPECT_EQ(runTask(RawVaultListPersistor::read()), PersistableVaultList::defaultList());
    EXPECT_TRUE(logLines().empty());
    EXPECT_TRUE(setAsideNames().empty());
    EXPECT_TRUE(reporter->reports.empty());
}

TEST_F(VaultPersistorsTest, KeyPairFilesHoldTheJsonObjectForTheUserOnly)
{
    EXPECT_EQ(runTask(ProDeviceAuthenticationKeyPairPersistor::get(5)), std::nullopt);
    const Base64KeyPair pair{"cHVibGlj", "cHJpdmF0ZQ=="};
    runTask(ProDeviceAuthenticationKeyPairPersistor::set(5, pair));
    // Both persistors get the same vault index, so the reads below also show that their files are
    // separate.
    runTask(ProDevicePasswordBackupKeyPairPersistor::set(5, {"b3RoZXI=", "c2VjcmV0"}));

    const fs::path file = stored("vault5.deviceAuthenticationKeyPair.txt");
    EXPECT_EQ(readFile(file), R"({"public":"cHVibGlj","private":"cHJpdmF0ZQ=="})");
    EXPECT_EQ(permissionsOf(file), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(permissionsOf(folder()), fs::perms::owner_all);
    EXPECT_EQ(runTask(ProDeviceAuthenticationKeyPairPersistor::get(5)), pair);
    EXPECT_EQ(runTask(ProDevicePasswordBackupKeyPairPersistor::get(5)),
              (Base64KeyPair{"b3RoZXI=", "c2VjcmV0"}));
}

TEST_F(VaultPersistorsTest, PlainKeyPairFileWrittenElsewhereIsRead)
{
    createFolder();
    // With spaces and the keys in reverse order, so the members have to be found by name, not by
    // position.
    writeFile(stored("vault7.devicePasswordBackupKeyPair.txt"),
              R"({ "private": "cHJpdg==", "public": "cHVi" })");
    EXPECT_EQ(runTask(ProDevicePasswordBackupKeyPairPersistor::get(7)),
              (Base64KeyPair{"cHVi", "cHJpdg=="}));
}

TEST_F(VaultPersistorsTest, DamagedKeyPairFailsToReadAndIsSetAsideBeforeAnOverwrite)
{
    createFolder();
    // Cut off inside the private value, which leaves both the string and the object open.
    const std::string damaged = R"({"public":"cHVi","private":"cHJp)";
    writeFile(stored("vault8.deviceAuthenticationKeyPair.txt"), damaged);
    // No default stands in for a key pair: the failure reaches the caller.
    EXPECT_THROW(runTask(ProDeviceAuthenticationKeyPairPersistor::get(8)), FormatException);

    runTask(ProDeviceAuthenticationKeyPairPersistor::set(8, {"bmV3", "bmV3"}));

    const auto aside = setAsideNames();
    // One copy in total, although the file was both read and overwritten.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(folder() / aside[0]), damaged);
    EXPECT_EQ(runTask(ProDeviceAuthenticationKeyPairPersistor::get(8)),
              (Base64KeyPair{"bmV3", "bmV3"}));
    ASSERT_EQ(reporter->reports.size(), 1u);
    // The report names the files, never their content.
    EXPECT_THAT(reporter->reports[0].message, ::testing::Not(HasSubstr("cHJp")));
}

}  // namespace
}  // namespace tessaly::testing

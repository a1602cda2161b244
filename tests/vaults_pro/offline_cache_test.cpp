// The offline copy of a professional vault: the masked password challenge, the partial updates,
// the permission to keep it, and the synchronisation when the network comes back.

#include <memory>
#include <string>
#include <vector>

#include <QSemaphore>
#include <QThreadPool>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/json_read.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "state/app/app_visibility.h"
#include "state/app/sync_state.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/allocation_count.h"
#include "support/data_folder_fixture.h"
#include "support/pro_vault_without_access.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "vaults/pro/pro_vault_offline_cache.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The same number stands in the file name that file() builds, so the two must change together.
constexpr std::int64_t kIndex = 4;

ProSharedVaultRemoteData sharedVault(std::int64_t id, const std::string& name)
{
    // Every text is derived from the name, so two entries with one id but different names differ
    // in all their texts, and a test can tell which one was stored.
    return {id, name, AccessLevel::EditorAccess, "formatK002-nonce-" + name, "sealed-" + name, "stamp-" + name};
}

class OfflineCache : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        createFolder();
        // Must come before the first use of serverText, which encrypts.
        TessalyCryptographyV2::init();
    }

    // The tests look at this file directly, to check what really lies on the disk and not only
    // what the cache reads back.
    std::filesystem::path file() const { return stored("vault4.OFFLINE_CACHE.json"); }

    // A password-encrypted text with its challenge, as the server sends it.
    static const std::string& serverText()
    {
        // Encrypted once and kept for the whole process. Each caller gets the identical text, so a
        // test can compare the fields of a stored copy with those of a later call.
        static const std::string text = runTask(TessalyCryptographyV2::encryptWithPassword("{\"v\":1}", "pw", true));
        return text;
    }

    // The complete copy of serverText with two shared vaults.
    void writeFullCopy() const
    {
        // The first flag is the permission to keep a copy, the second becomes allowedToExport.
        runTask(ProVaultOfflineCache::updateFullOfflineCache(true, true, "stamp-1", serverText(),
                                                             {sharedVault(7, "a"), sharedVault(9, "b")}, kIndex));
    }

    std::vector<std::int64_t> sharedIds() const
    {
        std::vector<std::int64_t> ids;
        // value() throws when there is no copy, so a missing file fails the test instead of
        // passing for an empty list.
        const RawProVaultOfflineCacheContent copy = runTask(ProVaultOfflineCache::readOfflineCache(kIndex)).value();
        for (const auto& vault : copy.sharedVaults) {
            ids.push_back(vault.id);
        }
        return ids;
    }

    ScopedRecordingReporter reporter;
};

// Splits at each dash and keeps empty fields: "a-b-" gives "a", "b" and "". In a
// password-encrypted text the challenge is field 5 and its tag field 6, counted from 0.
std::vector<std::string> dashFields(const std::string& text)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t dash; (dash = text.find('-', start)) != std::string::npos; start = dash + 1) {
        fields.push_back(text.substr(start, dash - start));
    }
    // The rest after the last dash; a text without a dash comes back as its only field.
    fields.push_back(text.substr(start));
    return fields;
}

TEST_F(OfflineCache, OnlyTheChallengeAndItsTagAreMasked)
{
    // The masked fields have 24 and 44 characters and get as many stars, so the fields around them
    // stay unchanged and at the same positions.
    const std::string text = "formatP003-argon2id13-2-67108864-c2FsdA==-" + std::string(24, 'C') + "-" +
                             std::string(44, 'T') + "-bm9uY2U=-Ym94";
    const std::string hidden = ProVaultOfflineCache::_hideChallenges(text);
    EXPECT_EQ(hidden, "formatP003-argon2id13-2-67108864-c2FsdA==-" + std::string(24, '*') + "-" +
                          std::string(44, '*') + "-bm9uY2U=-Ym94");
    // This format has no challenge field. Refusing it matters more than passing it through, since
    // the caller would otherwise store a text nobody has masked.
    EXPECT_THROW(ProVaultOfflineCache::_hideChallenges("formatK002-bm9uY2U=-Ym94"), std::invalid_argument);
}

// The text is the whole vault as the server sent it: masked where it lies, not copied.
TEST_F(OfflineCache, TheChallengeOfALargeTextIsMaskedWithoutACopy)
{
    // The last field is 4 MiB of filler, so a single copy of the text would exceed the limit below
    // about a thousand times.
    std::string text = "formatP003-argon2id13-2-67108864-c2FsdA==-" + std::string(24, 'C') + "-" + std::string(44, 'T') +
                       "-bm9uY2U=-" + std::string(4 << 20, 'V');
    // Counting starts once the text exists, so its own block is left out. The text is then moved
    // in, because passing it by copy would itself be counted.
    const testing::AllocationCount count;
    const std::string hidden = ProVaultOfflineCache::_hideChallenges(std::move(text));
    EXPECT_TRUE(ProVaultOfflineCache::hasHiddenChallenges(hidden));
    // The count also covers the hasHiddenChallenges call above, so that check may not copy the
    // text either.
    EXPECT_LT(count.bytes(), 4096u);
}

// After an import the unsent events are tens of megabytes: they go into the copy as they come,
// and the copy's text is the one more block they take.
TEST_F(OfflineCache, LargeUnsentEventsGoIntoTheCopyWithoutACopy)
{
    constexpr std::size_t kEvents = 4 << 20;
    writeFullCopy();
    // Built before the counting starts, so only what the update itself allocates is measured.
    std::optional<std::string> events = std::string(kEvents, 'e');
    const testing::AllocationCount count;
    EXPECT_TRUE(runTask(ProVaultOfflineCache::updateUnsentEvents(true, std::move(events), kIndex)));
    // One and a half times the events, 6 MiB here: room for the one block of 4 MiB and small
    // change, but not for a second. Measured before the copy is read back, as reading allocates
    // the events again.
    EXPECT_LT(count.bytes(), kEvents + kEvents / 2);
    EXPECT_EQ(runTask(ProVaultOfflineCache::readOfflineCache(kIndex)).value().encryptedUnsentEvents->size(), kEvents);
}

// The copy holds the whole vault: its text is written on a worker, not on the thread that asks
// for the copy (the interface thread). With every worker held, asking writes nothing yet.
TEST_F(OfflineCache, TheCopysTextIsWrittenOnAWorker)
{
    constexpr std::size_t kVault = 4 << 20;
    // The filler only lengthens the last field, so the challenge can still be found and masked.
    // Nothing here decrypts the result.
    const std::string large = serverText() + std::string(kVault, 'V');
    QThreadPool& pool = *QThreadPool::globalInstance();
    QSemaphore release;
    // One blocked task per worker fills the pool, so any work started afterwards has to wait in
    // its queue.
    for (int i = 0; i < pool.maxThreadCount(); ++i) pool.start([&release] { release.acquire(); });
    std::size_t askedBytes = 0;
    QCoro::Task<> writing;
    // Copied outside the counted block, so that the call below can take the text by move.
    std::string encryptedData = large;
    {
        const testing::AllocationCount count;
        // The task is stored and not awaited: the call runs on this thread up to its first
        // suspension, and that part alone is what gets measured.
        writing = ProVaultOfflineCache::updateFullOfflineCache(true, true, "stamp-1", std::move(encryptedData), {}, kIndex);
        // Read while the workers are still held, so nothing the writing does on a worker can be
        // included.
        askedBytes = count.bytes();
    }
    // One permit for each blocked task. It has to come before runTask, which would otherwise wait
    // for a write no worker is free to do.
    release.release(pool.maxThreadCount());
    runTask(std::move(writing));
    // Composing the copy's text on this thread would take at least the size of the filler.
    EXPECT_LT(askedBytes, kVault);
    // Masking keeps the length, so an equal size shows that the whole text arrived.
    EXPECT_EQ(runTask(ProVaultOfflineCache::readOfflineCache(kIndex)).value().encryptedDataWithoutChallenge.size(),
              large.size());
}

TEST_F(OfflineCache, TheStoredCopyNeverHoldsTheChallengeAndStillOpens)
{
    writeFullCopy();
    const std::string onDisk = readFile(file());
    const std::vector<std::string> fields = dashFields(serverText());
    // Guards the accesses to fields 5 and 6 below; a text with fewer fields would be read out of
    // bounds.
    ASSERT_EQ(fields.size(), 9u);
    EXPECT_THAT(onDisk, Not(HasSubstr(fields[5])));
    EXPECT_THAT(onDisk, Not(HasSubstr(fields[6])));

    const auto copy = runTask(ProVaultOfflineCache::readOfflineCache(kIndex)).value();
    // The mask has the length of the real challenge, and the field keeps its place.
    EXPECT_EQ(dashFields(copy.encryptedDataWithoutChallenge)[5], std::string(fields[5].size(), '*'));
    // The stars do not hinder opening: the right password still decrypts the stored text.
    EXPECT_EQ(runTask(TessalyCryptographyV2::decryptWithPassword(copy.encryptedDataWithoutChallenge, "pw")).value,
              "{\"v\":1}");
    EXPECT_EQ(copy.lastUpdatedAt, "stamp-1");
    EXPECT_TRUE(copy.allowedToExport);
    // The keys in their order.
    EXPECT_EQ(onDisk.find("\"encryptedDataWithoutChallenge\""), 1u);
    // The position of a key in the raw text shows the order in which it was written, which parsing
    // would hide.
    EXPECT_LT(onDisk.find("\"sharedVaults\""), onDisk.find("\"lastUpdatedAt\""));
    EXPECT_LT(onDisk.find("\"lastUpdatedAt\""), onDisk.find("\"allowedToExport\""));
}

TEST_F(OfflineCache, ATextThatCannotBeMaskedIsNeverWritten)
{
    // A valid copy must exist first; otherwise an unchanged file would only mean that nothing was
    // there to damage.
    writeFullCopy();
    const std::string before = readFile(file());
    EXPECT_THROW(runTask(ProVaultOfflineCache::updateProVaultOfflineCache(true, "stamp-2", "formatK002-bm9uY2U=-Ym94",
                                                                          kIndex)),
                 std::invalid_argument);
    // The stamp and the export flag differ from the stored ones as well, so even a partial write
    // would change the file and show up in the comparison below.
    EXPECT_THROW(runTask(ProVaultOfflineCache::updateFullOfflineCache(true, false, "stamp-2", "plain text", {}, kIndex)),
                 std::invalid_argument);
    EXPECT_EQ(readFile(file()), before);
    // No temporary file left beside it either.
    EXPECT_THAT(fileNames(), ElementsAre("v6-vault4.OFFLINE_CACHE.json"));
}

TEST_F(OfflineCache, PartialUpdatesKeepTheCopyInStepAndNeverCreateOne)
{
    // Same password, other content, so the new text can be told from serverText in the copy.
    const std::string newer = runTask(TessalyCryptographyV2::encryptWithPassword("{\"v\":2}", "pw", true));
    // Permission is given in these three calls, so the missing file afterwards is due to there
    // being no copy to update, not to a deletion.
    runTask(ProVaultOfflineCache::updateProVaultOfflineCache(true, "stamp-2", newer, kIndex));
    runTask(ProVaultOfflineCache::updateProSharedVaultOfflineCache(true, sharedVault(7, "a"), kIndex));
    runTask(ProVaultOfflineCache::removeProSharedVaultOfflineCache(true, 7, kIndex));
    EXPECT_FALSE(std::filesystem::exists(file()));

    writeFullCopy();
    runTask(ProVaultOfflineCache::updateProVaultOfflineCache(true, "stamp-2", newer, kIndex));
    const auto copy = runTask(ProVaultOfflineCache::readOfflineCache(kIndex)).value();
    EXPECT_EQ(copy.lastUpdatedAt, "stamp-2");
    // Compared with the masked form, since a partial update has to mask the text just as a full
    // one does.
    EXPECT_EQ(copy.encryptedDataWithoutChallenge, ProVaultOfflineCache::_hideChallenges(newer));
    // Updating the vault's own text leaves the shared vaults in the copy alone.
    EXPECT_EQ(copy.sharedVaults.size(), 2u);

    // Replaced in place, appended, removed; an unknown id rewrites the copy unchanged.
    runTask(ProVaultOfflineCache::updateProSharedVaultOfflineCache(true, sharedVault(7, "renamed"), kIndex));
    EXPECT_EQ(runTask(ProVaultOfflineCache::readOfflineCache(kIndex)).value().sharedVaults[0].name, "renamed");
    runTask(ProVaultOfflineCache::updateProSharedVaultOfflineCache(true, sharedVault(3, "c"), kIndex));
    // The new id 3 comes last although it is the smallest: the list keeps the order of arrival and
    // is not sorted by id.
    EXPECT_THAT(sharedIds(), ElementsAre(7, 9, 3));
    runTask(ProVaultOfflineCache::removeProSharedVaultOfflineCache(true, 9, kIndex));
    EXPECT_THAT(sharedIds(), ElementsAre(7, 3));
    runTask(ProVaultOfflineCache::removeProSharedVaultOfflineCache(true, 42, kIndex));
    EXPECT_THAT(sharedIds(), ElementsAre(7, 3));
}

TEST_F(OfflineCache, EveryUpdateWithoutPermissionDeletesTheCopy)
{
    // All four updates are brought to one function type so a single loop can check them. The
    // second is wrapped in a coroutine that drops the result of the update it awaits.
    const std::vector<std::function<QCoro::Task<>()>> updates = {
        [] { return ProVaultOfflineCache::updateFullOfflineCache(false, true, "s", serverText(), {}, kIndex); },
        []() -> QCoro::Task<> { co_await ProVaultOfflineCache::updateProVaultOfflineCache(false, "s", serverText(), kIndex); },
        [] { return ProVaultOfflineCache::updateProSharedVaultOfflineCache(false, sharedVault(1, "x"), kIndex); },
        [] { return ProVaultOfflineCache::removeProSharedVaultOfflineCache(false, 7, kIndex); },
    };
    for (std::size_t i = 0; i < updates.size(); ++i) {
        // Written anew in each round, as the previous update deleted it; without this the later
        // rounds would pass with nothing to delete.
        writeFullCopy();
        runTask(updates[i]());
        EXPECT_FALSE(std::filesystem::exists(file())) << "update " << i;
        EXPECT_FALSE(runTask(hasOfflineCache(kIndex))) << "update " << i;
    }
}

TEST_F(OfflineCache, AnEmptyFileIsACopyThatReadsAsNone)
{
    // hasOfflineCache goes by the file and readOfflineCache by its content, so the two may
    // disagree. A caller that was told there is a copy must still handle getting none.
    writeFile(file(), "");
    EXPECT_TRUE(runTask(hasOfflineCache(kIndex)));
    EXPECT_FALSE(runTask(ProVaultOfflineCache::readOfflineCache(kIndex)).has_value());

    // This text has content but lacks allowedToExport. Such a copy raises an error instead of
    // passing for none, so it is not mistaken for the empty file above.
    writeFile(file(), "{\"encryptedDataWithoutChallenge\":\"x\",\"sharedVaults\":[],\"lastUpdatedAt\":\"s\"}");
    EXPECT_THROW(runTask(ProVaultOfflineCache::readOfflineCache(kIndex)), JsonReadError);
}

// A vault whose synchronisation is recorded.
class SyncedVault final : public ProVaultWithoutAccess {
public:
    // All vaults of a test write to one shared log, which makes the order between them visible.
    SyncedVault(std::int64_t index, std::shared_ptr<std::vector<std::string>> log) : m_index(index), m_log(std::move(log)) {}

    // Sets an unlocked state with default fields, enough for the vault to count as unlocked. A
    // vault never opened stays out of the round.
    void open() { setValue(std::make_shared<const ProVaultStateUnlocked>(ProVaultStateUnlocked::Fields{})); }

    ProVaultPublicDescription description() const override
    {
        return ProVaultPublicDescription(m_index, "device", "me@example.com", ProVaultConfig{"Org", false, {}},
                                         "https://org.example.test/1", ProVaultDeviceMetadata{});
    }
    QCoro::Task<> launchFullSynchro(bool onlyIfNeeded, bool withShamirRefresh) override
    {
        // Records the arguments together with the loader's state at that moment, as in "sync 2
        // onlyIfNeeded while SyncState.syncing". Written before the failure below, so a failed
        // attempt is in the log too.
        m_log->push_back("sync " + std::to_string(m_index) + (onlyIfNeeded ? " onlyIfNeeded" : "") +
                         (withShamirRefresh ? " shamir" : "") + " while " + toString(synchronizationState().value()));
        if (fails) throw std::runtime_error("organisation server unreachable");
        co_return;
    }

    bool fails = false;

private:
    std::int64_t m_index;
    std::shared_ptr<std::vector<std::string>> m_log;
};

class Reconnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three vaults are registered but only the first and the last are opened, so index 5 in
        // the middle shows whether locked vaults are skipped.
        for (std::int64_t index : {2, 5, 8}) {
            auto vault = std::make_shared<SyncedVault>(index, log);
            vaultListOrchestrator().registerProVault(vault);
            vaults.push_back(vault);
        }
        vaults[0]->open();
        vaults[2]->open();
        isAppVisibleNotifier().setValue(true);
    }
    void TearDown() override
    {
        // The vault list, the visibility and the loader state outlive the fixture, so each is put
        // back here; a vault left behind would join the next test's round.
        for (const auto& vault : vaults) vaultListOrchestrator().removeProVault(vault->vaultIndex());
        isAppVisibleNotifier().setValue(false);
        syncLoaderSuccess();
    }

    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    std::vector<std::shared_ptr<SyncedVault>> vaults;
    ScopedRecordingReporter reporter;
};

TEST_F(Reconnection, TheUnlockedVaultsSynchroniseInTurnOnlyWhenTheWindowIsVisible)
{
    // SetUp makes the window visible, so the hidden case has to be set explicitly.
    isAppVisibleNotifier().setValue(false);
    runTask(onConnectivityRestored());
    EXPECT_THAT(*log, IsEmpty());

    isAppVisibleNotifier().setValue(true);
    runTask(onConnectivityRestored());
    // Vault 8 comes after vault 2, both ask for a synchronisation only if needed and neither asks
    // for the Shamir refresh. The loader is still syncing at the second one, so it covers the
    // whole round.
    EXPECT_THAT(*log, ElementsAre("sync 2 onlyIfNeeded while SyncState.syncing", "sync 8 onlyIfNeeded while SyncState.syncing"));
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
    EXPECT_THAT(reporter->reports, IsEmpty());
}

TEST_F(Reconnection, AFailureStopsTheRoundAndShowsAFailedSynchronisation)
{
    vaults[0]->fails = true;
    // Returns normally although the vault threw: the error ends in the loader's state and in a
    // report, not with the caller.
    runTask(onConnectivityRestored());
    // Vault 8 is unlocked too, but its turn never comes once vault 2 has failed.
    EXPECT_THAT(*log, ElementsAre("sync 2 onlyIfNeeded while SyncState.syncing"));
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    // ASSERT, because the next line reads the first report and needs it to exist.
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].context, "onConnectivityRestored");
}

}  // namespace
}  // namespace tessaly::testing

/*
 * Checks how the vault list gives out indexes, stores and publishes vaults, finds them again and
 * locks them together. The tests put fakes into the process-wide list through the fixture, then
 * compare the published list, the files in the temporary data folder and the fakes' shared event
 * log. Locking tests rely on syncLock, which running synchronisations hold as well, and on the log
 * to prove the order.
 */
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/state_error.h"
#include "platform/async/shared_completion.h"
#include "platform/native/tessaly_platform_channel.h"
#include "platform/settings/lock_with_session_persistor.h"
#include "state/app/sync_lock.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/session_lock_actions.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "state/vaults/vault_lookups.h"
#include "state_fixture.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class VaultListTest : public BusinessStateTest {
protected:
    void touch(const std::string& name) const
    {
        // The content does not matter, only the name. The temporary stream closes at the end of
        // the statement, so the file exists when the call returns.
        std::ofstream(std::filesystem::path(dataFolder()) / name) << "x";
    }
    std::string fileText(const std::string& name) const
    {
        std::ifstream in(std::filesystem::path(dataFolder()) / name);
        // A missing file gives an empty string rather than an error.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(VaultListTest, NextVaultIndexSkipsEveryIndexWithFilesInMemoryOnly)
{
    struct Case {
        std::int64_t stored;
        std::vector<std::string> files;
        std::int64_t expected;
    };
    // Each case is the stored index, the files present and the index expected. In the second, 3 is
    // taken by its data file and 4 by its shared file, so the search that starts at 3 ends at 5.
    const std::vector<Case> cases = {
        {3, {}, 3},
        {3, {"v6-vault3.DATA.txt", "v6-vault4.shared.txt"}, 5},
        // Names are matched on their beginning: vault 10's files make 1 look taken.
        {1, {"v6-vault10.DATA.txt"}, 2},
        // Only files of the app ("v6-") count, and only plain files.
        {2, {"vault2.DATA.txt"}, 2},
    };
    for (const Case& c : cases) {
        // The folder is emptied for each case, since files left by the previous one would make
        // indexes look taken.
        std::filesystem::remove_all(dataFolder());
        std::filesystem::create_directories(dataFolder());
        for (const auto& file : c.files) touch(file);
        auto& list = vaultListOrchestrator();
        list.setRawVaultList(PersistableVaultList{c.stored, {}, {}});

        EXPECT_EQ(list.getNextVaultIndex(), c.expected) << c.stored;
        EXPECT_EQ(list.rawVaultList().nextVaultIndex, c.expected);
        // The new index is kept in the raw list only; asking for it must not write the list file.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dataFolder()) / "v6-vaults.json"));
    }
    // The name begins like a file of vault 7, but it is a folder, so 7 stays free.
    std::filesystem::create_directories(std::filesystem::path(dataFolder()) / "v6-vault7.dir");
    vaultListOrchestrator().setRawVaultList(PersistableVaultList{7, {}, {}});
    EXPECT_EQ(vaultListOrchestrator().getNextVaultIndex(), 7);
}

TEST_F(VaultListTest, VaultNameTakenOnlyByAPersonalVaultOfExactlyThatName)
{
    addPerso(1, "Perso");
    addPro(2, "Acme", "me@acme.test");
    const auto& list = vaultListOrchestrator();
    EXPECT_TRUE(list.isVaultNameTaken("Perso"));
    EXPECT_FALSE(list.isVaultNameTaken("perso"));
    EXPECT_FALSE(list.isVaultNameTaken("Perso "));
    // Neither the displayed name of a professional vault nor its organisation blocks a personal
    // vault's name.
    EXPECT_FALSE(list.isVaultNameTaken("Acme - me@acme.test"));
    EXPECT_FALSE(list.isVaultNameTaken("Acme"));
}

TEST_F(VaultListTest, PublishedListIsPersonalVaultsThenProfessionalOnesInStoredOrder)
{
    addPro(4, "Acme", "me@acme.test");
    addPerso(3, "Second");
    addPerso(1, "First");
    // Added as 4, 3, 1 and published as 3, 1, 4: personal vaults move to the front, but within a
    // kind the order is that of adding, not of the index.
    const auto& published = vaultListOrchestrator().value();
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(vaultIndex(published[0]), 3);
    EXPECT_EQ(vaultIndex(published[1]), 1);
    EXPECT_EQ(vaultIndex(published[2]), 4);
}

TEST_F(VaultListTest, AddedPersonalVaultIsWrittenThenRegisteredAndPublished)
{
    vaultListOrchestrator().setRawVaultList(PersistableVaultList{5, {}, {}});
    auto orchestrator = std::make_shared<FakePersoOrchestrator>(5, "New", log);

    runTask(vaultListOrchestrator().addPersoVault(orchestrator));

    EXPECT_EQ(personalVault(5), orchestrator);
    EXPECT_EQ(vaultListOrchestrator().value().size(), 1u);
    EXPECT_EQ(vaultNameWithId(5), "New");
    const auto stored = boost::json::parse(fileText("v6-vaults.json")).as_object();
    // Adding vault 5 moves the stored next index from 5 to 6, so the index is not given out twice.
    EXPECT_EQ(stored.at("nextVaultIndex").to_number<std::int64_t>(), 6);
    EXPECT_EQ(stored.at("persoVaultList").as_array().size(), 1u);
}

TEST_F(VaultListTest, FailedListWriteLeavesTheVaultUnregisteredAndUnpublished)
{
    // A folder where the write's temporary file should go makes the write fail.
    std::filesystem::create_directories(std::filesystem::path(dataFolder()) / "v6-vaults.json.tmp");
    auto orchestrator = std::make_shared<FakePersoOrchestrator>(1, "New", log);

    EXPECT_ANY_THROW(runTask(vaultListOrchestrator().addPersoVault(orchestrator)));

    EXPECT_EQ(personalVault(1), nullptr);
    EXPECT_THAT(vaultListOrchestrator().value(), IsEmpty());
    // The raw list in memory keeps the new description although the write failed; only
    // registration and publication are held back.
    EXPECT_EQ(vaultListOrchestrator().rawVaultList().persoVaultList.size(), 1u);
}

TEST_F(VaultListTest, LookupsFindOrchestratorsByIndexAndKind)
{
    auto perso = addPerso(1, "Perso");
    auto pro = addPro(2, "Acme", "me@acme.test");
    EXPECT_EQ(personalVault(1), perso);
    EXPECT_EQ(personalVault(2), nullptr);
    EXPECT_EQ(proVault(2), pro);
    EXPECT_EQ(proVault(1), nullptr);
    // The template form returns the concrete fake, so a test can reach members that the interface
    // lacks.
    EXPECT_EQ(personalVault<FakePersoOrchestrator>(1), perso);
    EXPECT_EQ(proVault<FakeProOrchestrator>(2), pro);
    // The plain lookups return null for a wrong kind, while the requiring one throws.
    EXPECT_THROW(requireProVault(1), StateError);

    EXPECT_EQ(vaultNameWithId(1), "Perso");
    EXPECT_EQ(vaultNameWithId(2), "Acme - me@acme.test");
    EXPECT_EQ(vaultNameWithId(9), "");
    EXPECT_FALSE(vaultDTOWithId(9));

    const auto& descriptions = vaultListOrchestrator().value();
    EXPECT_EQ(vaultEmailByIndex(descriptions, 2), "me@acme.test");
    // A personal vault has no email, so it gives the same empty result as an unknown index or no
    // index at all.
    EXPECT_EQ(vaultEmailByIndex(descriptions, 1), std::nullopt);
    EXPECT_EQ(vaultEmailByIndex(descriptions, 9), std::nullopt);
    EXPECT_EQ(vaultEmailByIndex(descriptions, std::nullopt), std::nullopt);
}

TEST_F(VaultListTest, NameScreensFollowTheVaultList)
{
    addPerso(1, "Perso");
    int rebuilds = 0;
    Subscriber screen([&] { ++rebuilds; });
    // Reading the name through the screen also subscribes it, which is what makes the later rename
    // count as a rebuild.
    EXPECT_EQ(useVaultNameWithId(1, screen), "Perso");
    auto& list = vaultListOrchestrator();
    list.setRawVaultList(list.rawVaultList().copyWith(
        std::nullopt, std::vector<PersoVaultPublicDescription>{{1, "Renamed"}}));
    list.recomputeState();
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(useVaultNameWithId(1, screen), "Renamed");
}

TEST_F(VaultListTest, LockAllWithEveryVaultLockedOnlyLogs)
{
    addPerso(1, "Perso");
    addPro(2, "Acme", "me@acme.test");
    runTask(vaultListOrchestrator().lockAll());
    // A locked fake logs nothing even when its lock is called, so this shows that no vault changed
    // state, not that no lock was attempted. The reporter's logs below are a separate list.
    EXPECT_THAT(*log, IsEmpty());
    EXPECT_THAT(reporter->logs, ElementsAre("lockAll"));
}

TEST_F(VaultListTest, LockAllLocksPersonalVaultsThenProfessionalOnesAndClearsTheCurrentVault)
{
    auto pro = addPro(5, "Acme", "me@acme.test");
    auto first = addPerso(3, "First");
    auto locked = addPerso(4, "Locked");
    auto second = addPerso(1, "Second");
    pro->unlock();
    first->unlock();
    second->unlock();
    // The second argument is false for a personal vault, so this selects `second`.
    setCurrentVault(1, false);

    runTask(vaultListOrchestrator().lockAll());

    // The vaults were added as 5, 3, 4, 1. Personal ones go first in stored order, 4 is left out
    // because it was already locked, and professional vault 5 comes last.
    EXPECT_THAT(*log, ElementsAre("lock 3", "lock 1", "lock 5"));
    EXPECT_FALSE(currentVault().value());
    EXPECT_FALSE(syncLock().isLocked());
}

TEST_F(VaultListTest, LockAllWaitsForARunningSynchronisation)
{
    auto perso = addPerso(1, "Perso");
    perso->unlock();
    SharedCompletion<> syncMayEnd;
    // Kept as a named local because the running coroutine uses its captures after it has been
    // suspended.
    auto synchronisation = [&](SyncLockGuard&) -> QCoro::Task<> {
        co_await syncMayEnd.wait();
        log->push_back("synchronisation ends");
    };
    auto running = syncLock().synchronized(synchronisation);

    // A QCoro task starts running when it is called, so lockAll has already gone as far as it can
    // here. The vault is still unlocked because the synchronisation holds syncLock.
    auto locking = vaultListOrchestrator().lockAll();
    EXPECT_TRUE(perso->isUnlocked());

    syncMayEnd.complete();
    runTask(std::move(locking));
    EXPECT_THAT(*log, ElementsAre("synchronisation ends", "lock 1"));
}

TEST_F(VaultListTest, FailingLockStopsLockAll)
{
    auto perso = addPerso(1, "Perso");
    auto pro = addPro(2, "Acme", "me@acme.test");
    perso->unlock();
    pro->unlock();
    // The fake throws this before it changes its state. Personal vaults are locked first, so the
    // professional one is never reached.
    perso->failure = std::make_exception_ptr(std::runtime_error("disk full"));

    EXPECT_THROW(runTask(vaultListOrchestrator().lockAll()), std::runtime_error);
    EXPECT_TRUE(pro->isUnlocked());
    // The exception must still release syncLock, or later synchronisations and locks would wait
    // forever.
    EXPECT_FALSE(syncLock().isLocked());
}

TEST_F(VaultListTest, SessionLockLocksEveryVaultWhenTheCurrentOneAsksForIt)
{
    auto current = addPerso(1, "Current");
    auto other = addPro(2, "Acme", "me@acme.test");
    current->unlock();
    other->unlock();
    int returnsToRoot = 0;
    installSessionLockActions([&] { ++returnsToRoot; });

    // Without current vault, or when the current vault does not lock with the session: nothing.
    runTask(TessalyPlatformChannel::handlePlatformSessionLock());
    setCurrentVault(1, false);
    runTask(TessalyPlatformChannel::handlePlatformSessionLock());
    EXPECT_THAT(*log, IsEmpty());

    // The setting is stored for vault 1 alone, yet vault 2 is locked too: the current vault's
    // setting decides for all of them.
    runTask(LockWithSessionPersistor::setShouldAutolockWithSession(1, true));
    runTask(TessalyPlatformChannel::handlePlatformSessionLock());
    EXPECT_THAT(*log, ElementsAre("lock 1", "lock 2"));
    // One return to the root for three session locks: the two that locked nothing must not call
    // it.
    EXPECT_EQ(returnsToRoot, 1);
    // The installed action refers to the local counter, so it has to be removed before the test
    // returns.
    TessalyPlatformChannel::setSessionLockActions({});
}

}  // namespace
}  // namespace tessaly::testing

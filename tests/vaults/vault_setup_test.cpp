// New vault contents, the creation story, start-up, the forced synchronisation and the logout.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base64.h"
#include "model/events/device_events.h"
#include "platform/files/raw_vault_list_persistor.h"
#include "platform/settings/simple_storage.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/devices/perso_devices.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "state/vaults/vault_lookups.h"
#include "support/pro_vault_without_access.h"
#include "support/run_task.h"
#include "vaults/initialize/vault_list_start.h"
#include "vaults/initialize/vault_page_stories.h"
#include "vaults/pro/pro_vault_orchestration.h"
#include "vaults/setup/create_perso_vault_story.h"
#include "vaults/setup/perso_vault_create_method.h"
#include "vaults/unlock/unlock_story.h"
#include "vaults_fixture.h"

namespace tessaly::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Descriptions differ by index alone: index 5 gives the device "device-5", and the remaining
// fields are the same for each vault.
ProVaultPublicDescription proDescription(std::int64_t index)
{
    return ProVaultPublicDescription(index, "device-" + std::to_string(index), "me@acme.example",
                                     ProVaultConfig{"Acme", false, std::nullopt}, "https://pro.example.test",
                                     ProVaultDeviceMetadata{});
}

// A professional vault that stays locked.
class LockedProVault final : public ProVaultWithoutAccess {
public:
    explicit LockedProVault(ProVaultPublicDescription description) : m_description(std::move(description)) {}

    ProVaultPublicDescription description() const override { return m_description; }

private:
    ProVaultPublicDescription m_description;
};

// Records what start-up asks of the professional side.
class RecordingProOrchestration final : public ProVaultOrchestration {
public:
    std::shared_ptr<ProVaultOrchestratorInterface> createProVaultOrchestrator(
        ProVaultPublicDescription description) override
    {
        // The index is read before the next statement moves the description away.
        calls.push_back("create " + std::to_string(description.index()));
        return std::make_shared<LockedProVault>(std::move(description));
    }
    // Records the call and finishes at once. The recorded index lets a test check which vault was
    // meant as well as the order of the steps.
    QCoro::Task<> subStoryUpdateProVaultConfig(std::shared_ptr<ProVaultOrchestratorInterface> proVault) override
    {
        calls.push_back("updateConfig " + std::to_string(proVault->vaultIndex()));
        co_return;
    }
    QCoro::Task<> subStorySyncProVaultDeviceMetadata(std::shared_ptr<ProVaultOrchestratorInterface> proVault) override
    {
        calls.push_back("syncDeviceMetadata " + std::to_string(proVault->vaultIndex()));
        co_return;
    }
    QCoro::Task<> restartShamirRecoveryStatusPeriodicFetch(
        std::shared_ptr<ProVaultOrchestratorInterface> proVault) override
    {
        calls.push_back("shamirStatus " + std::to_string(proVault->vaultIndex()));
        co_return;
    }
    QCoro::Task<bool> createOrUnlockProVault(ProUnlockRequest request) override
    {
        calls.push_back("unlock " + std::to_string(request.vaultIndex) + " " + request.unlockTitle + " / " +
                        request.cancelLabel);
        // Sampled during the call, because the flag is cleared again by the time the story has
        // returned and the test can look.
        inProgressDuringUnlock = unlockInProgress;
        co_return unlocks;
    }

    // One line per call with the vault index, in the order of the calls.
    std::vector<std::string> calls;
    // The scripted answer of createOrUnlockProVault; set to false it plays an authentication that
    // did not open the vault.
    bool unlocks = true;
    bool inProgressDuringUnlock = false;
};

// Puts a recording double in the place of the professional side for the length of a test, so the
// setup stories can run and be checked without a real professional vault.
class VaultSetup : public PersoVaultTest {
protected:
    void SetUp() override
    {
        PersoVaultTest::SetUp();
        setProVaultOrchestration(pro);
    }
    void TearDown() override
    {
        // The orchestration was installed for the whole program, so it is taken out again before
        // the base fixture goes, and the next test cannot reach this recorder.
        setProVaultOrchestration(nullptr);
        PersoVaultTest::TearDown();
    }

    // Pairing data of a vault whose devices 1 and 3 were added.
    static DevicePairingDataToTransfer pairingWithDevices1And3(bool withBackupKey)
    {
        DevicePairingDataToTransfer pairing;
        pairing.syncID = "0123456789abcdef0123456789abcdef";
        pairing.syncAuthCode = "auth-code";
        pairing.syncKey = base64Encode(Bytes(32, 7));
        // Optional because a test needs pairing data without it, which the creation must refuse.
        // The other events keep positions 1 and 2 either way.
        if (withBackupKey) pairing.eventList.insert_or_assign(0, PasswordBackupKeyGenerationEvent(base64Encode(Bytes(32, 9))));
        pairing.eventList.insert_or_assign(1, DeviceAdditionEvent(1, "laptop", "7.0.0", DateTime::local(2024, 1, 1)));
        // The device index 3 is not the event position 2. Leaving out device 2 makes the highest
        // index differ from the number of devices, which tells the two ways of choosing the next
        // index apart.
        pairing.eventList.insert_or_assign(2, DeviceAdditionEvent(3, "phone", "7.0.0", DateTime::local(2024, 2, 1)));
        return pairing;
    }

    std::shared_ptr<RecordingProOrchestration> pro = std::make_shared<RecordingProOrchestration>();
};

// A creation whose callbacks record what they were called with.
CreatePersoVaultRequest creation(std::vector<std::string>& callbacks, std::string name)
{
    // The lambdas hold the caller's vector by reference, so it must outlive the request. They are
    // given by position: name taken, created, finished, known error, unexpected failure.
    return {std::move(name),
            [&](const std::string& taken) { callbacks.push_back("taken " + taken); },
            [&](const std::string& created) { callbacks.push_back("created " + created); },
            [&] { callbacks.push_back("finished"); },
            [&](const TessalyException&) { callbacks.push_back("error"); },
            [&] { callbacks.push_back("unexpected"); }};
}

// Runs the same creation twice. The first leaves an open, current and stored vault; the second
// meets its name in use and must change nothing.
TEST_F(VaultSetup, TheCreationStoryAddsAnUnlockedCurrentVaultToTheList)
{
    std::vector<std::string> callbacks;
    runTask(storyCreatePersoVault(creation(callbacks, "Personal")));
    EXPECT_THAT(callbacks, ElementsAre("created Personal", "finished"));
    EXPECT_EQ(currentVault().value(), (CurrentVault{1, false}));
    const auto vault = personalVault<PersoVaultOrchestrator>(1);
    ASSERT_TRUE(vault);
    EXPECT_TRUE(vault->isUnlocked());
    EXPECT_EQ(vault->description(), (PersoVaultPublicDescription{1, "Personal"}));
    EXPECT_EQ(vaultListOrchestrator().value().size(), 1u);
    // Read back from storage, to show that the list was persisted and not just held in memory. The
    // vault took index 1, so the next free one is 2.
    const PersistableVaultList stored = runTask(RawVaultListPersistor::read());
    EXPECT_EQ(stored.persoVaultList, (std::vector<PersoVaultPublicDescription>{{1, "Personal"}}));
    EXPECT_EQ(stored.nextVaultIndex, 2);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);

    callbacks.clear();
    // Turns true at the first notification of the loading state. It must stay false, as a name in
    // use is noticed before any loader shows.
    bool loaderShown = false;
    const auto watching = loadingStateNotifier().subscribe([&] { loaderShown = true; });
    runTask(storyCreatePersoVault(creation(callbacks, "Personal")));
    EXPECT_THAT(callbacks, ElementsAre("taken Personal"));
    EXPECT_FALSE(loaderShown);
    EXPECT_EQ(vaultListOrchestrator().value().size(), 1u);
}

TEST_F(VaultSetup, ANewVaultFirstClearsWhatAnEarlierVaultLeftUnderItsIndex)
{
    writeFile(stored("vault3.DATA.txt"), "old data");
    writeFile(stored("vault3.sv1_2.txt"), "old shared vault");
    // Shares the beginning "vault3" with the files to be cleared. A cleaning that compared this
    // prefix alone would delete another vault's data.
    writeFile(stored("vault30.DATA.txt"), "another vault");
    runTask(SimpleStorage::set(SimpleStorage::buildKeyForVault(3, "AUTO_LOCK_DELAY_IN_SECONDS"), boost::json::value(60)));
    // The same trap for the settings: index 30 also begins with 3, and its delay has to survive.
    runTask(SimpleStorage::set(SimpleStorage::buildKeyForVault(30, "AUTO_LOCK_DELAY_IN_SECONDS"), boost::json::value(60)));

    createVault(3, "Personal", false);
    EXPECT_FALSE(std::filesystem::exists(stored("vault3.sv1_2.txt")));
    // The data file exists again after the creation, so its content is compared instead of its
    // absence.
    EXPECT_NE(dataFile(3), "old data");
    EXPECT_EQ(readFile(stored("vault30.DATA.txt")), "another vault");
    EXPECT_FALSE(runTask(SimpleStorage::get(SimpleStorage::buildKeyForVault(3, "AUTO_LOCK_DELAY_IN_SECONDS"))));
    EXPECT_TRUE(runTask(SimpleStorage::get(SimpleStorage::buildKeyForVault(30, "AUTO_LOCK_DELAY_IN_SECONDS"))));
}

TEST_F(VaultSetup, AJoiningDeviceTakesTheNextDeviceIndexAndTheGivenPassword)
{
    const auto joined = runTask(PersoVaultCreateMethod::createPersoVaultFromPairingData(
        {2, "Family"}, pairingWithDevices1And3(true), std::string("shared password")));
    const RawPersoVaultContent& content = *contentOf(*joined);
    // Devices 1 and 3 are known, so the new one is 4, one above the highest. Counting the devices
    // would have given 3, which the phone already has.
    EXPECT_EQ(content.metadata.currentDeviceIndex, 4);
    EXPECT_EQ(content.metadata.syncID, "0123456789abcdef0123456789abcdef");
    // The joining device's own addition is the first event waiting to be sent.
    EXPECT_EQ(content.eventQueue.at(0).as<DeviceAdditionEvent>().deviceIndex(), 4);
    EXPECT_EQ(masterPasswordOf(*joined), "shared password");
    EXPECT_TRUE(joined->isUnlocked());
    EXPECT_EQ(hasPasswordSetting(2), true);
    // The two devices from the pairing data and the one that has just joined.
    EXPECT_EQ(joined->unlockedState()->devices().size(), 3u);

    // The same pairing data without the password backup key event is refused.
    EXPECT_THROW(runTask(PersoVaultCreateMethod::createPersoVaultFromPairingData({5, "Family"},
                                                                                pairingWithDevices1And3(false),
                                                                                std::nullopt)),
                 std::runtime_error);
}

TEST_F(VaultSetup, ARestoredVaultHoldsTheServerLogUnderItsNewPassword)
{
    const auto original = createVault(0, "Personal");
    original->addEvent(folderCreation("1_1", "Bank"));
    runTask(original->launchDeviceSynchro());
    // A copy, so the comparisons below do not depend on what the original vault does later.
    const PersoVaultMetadata metadata = contentOf(*original)->metadata;

    // The backup given here is an empty list of events. The folder and the other earlier events
    // found later can therefore only come from the server's log.
    const auto restored = runTask(PersoVaultCreateMethod::restorePersoVault(
        {1, "Restored"}, metadata.syncKey, metadata.syncAuthCode, DataBackupToRestore{metadata.syncID.value(), "[]"},
        "new password"));
    const RawPersoVaultContent& content = *contentOf(*restored);
    // The original vault is device 1, so the restored one joins as device 2.
    EXPECT_EQ(content.metadata.currentDeviceIndex, 2);
    EXPECT_EQ(content.metadata.syncID, metadata.syncID);
    // Its own addition, and the password it joined with, went up with the full synchronisation.
    EXPECT_TRUE(content.eventQueue.empty());
    const std::vector<TessalyEvent> log = content.eventsInLogOrder();
    // The first three events come from the original vault, the last two from the restored device:
    // it adds itself, then records the password it was given.
    EXPECT_THAT(tags(log),
                ElementsAre("generatePasswordBackupKey", "addDevice", "createFolder", "addDevice", "updateMasterPassword"));
    EXPECT_EQ(log.back().as<MasterPasswordUpdate>().deviceIndex(), 2);
    EXPECT_EQ(log.back().as<MasterPasswordUpdate>().masterPwd(), "new password");
    EXPECT_EQ(masterPasswordOf(*restored), "new password");
    EXPECT_EQ(hasPasswordSetting(1), true);
    EXPECT_THAT(createdFolders(restored->_allVaultEvents()), ElementsAre("1_1"));
}

TEST_F(VaultSetup, AProfessionalVaultUnlocksThroughItsAuthenticationProcess)
{
    int unlocked = 0;
    // The empty arguments are callbacks this path does not need here; the last one counts
    // successful unlocks.
    runTask(storyOnSelectVaultForUnlock({proDescription(5), "Cancel", "Unlock vault", {}, {}, {}, {}, [&] { ++unlocked; }}));
    EXPECT_THAT(pro->calls, ElementsAre("unlock 5 Unlock vault / Cancel"));
    EXPECT_TRUE(pro->inProgressDuringUnlock);
    // The flag was seen as true during the authentication and must be down again afterwards.
    EXPECT_FALSE(unlockInProgress);
    EXPECT_EQ(unlocked, 1);
    // The second field is true for a professional vault, false for a personal one.
    EXPECT_EQ(currentVault().value(), (CurrentVault{5, true}));

    pro->unlocks = false;
    // Another vault is made current first, so that a refused unlock can be seen to leave the
    // selection as it was.
    setCurrentVault(0, false);
    runTask(storyOnSelectVaultForUnlock({proDescription(5), "Cancel", "Unlock vault", {}, {}, {}, {}, [&] { ++unlocked; }}));
    // Still 1 from the first unlock: the refused one did not call back.
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(currentVault().value(), (CurrentVault{0, false}));
}

TEST_F(VaultSetup, StartUpRegistersALockedOrchestratorForEveryVault)
{
    PersistableVaultList list;
    list.nextVaultIndex = 6;
    // The indexes leave gaps, so a vault has to be registered under its stored index and not under
    // its place in the list.
    list.persoVaultList = {{0, "Personal"}, {2, "Family"}};
    list.proVaultList = {proDescription(5)};
    runTask(RawVaultListPersistor::persist(list));

    runTask(_initVaultList());
    EXPECT_EQ(vaultListOrchestrator().rawVaultList(), list);
    EXPECT_EQ(vaultListOrchestrator().value().size(), 3u);
    for (const std::int64_t index : {0, 2}) {
        const auto vault = personalVault<PersoVaultOrchestrator>(index);
        ASSERT_TRUE(vault) << index;
        EXPECT_FALSE(vault->isUnlocked());
        // A locked vault has no content in memory; start-up registers it without opening its data.
        EXPECT_EQ(contentOf(*vault), nullptr);
    }
    ASSERT_TRUE(proVault(5));
    // The calls to the professional side may still be under way when the start-up task ends, so
    // the test waits for all four before comparing their order.
    spinUntil([&] { return pro->calls.size() == 4; });
    EXPECT_THAT(pro->calls, ElementsAre("create 5", "updateConfig 5", "syncDeviceMetadata 5", "shamirStatus 5"));
}

TEST_F(VaultSetup, TheDailyRefreshUpdatesEveryProfessionalVaultsConfiguration)
{
    // With no professional vault registered there is nothing to refresh.
    runDailyProVaultRefresh();
    EXPECT_THAT(pro->calls, IsEmpty());

    vaultListOrchestrator().registerProVault(std::make_shared<LockedProVault>(proDescription(4)));
    vaultListOrchestrator().registerProVault(std::make_shared<LockedProVault>(proDescription(7)));
    runDailyProVaultRefresh();
    // The refresh hands back no task to wait for, so the test spins until both calls are recorded.
    spinUntil([&] { return pro->calls.size() == 2; });
    EXPECT_THAT(pro->calls, ElementsAre("updateConfig 4", "updateConfig 7"));
}

// Goes through the states of the indicator: no current vault, a synchronisation already showing, a
// server error, then a retry. The unsent folder event shows at each point whether anything was
// sent.
TEST_F(VaultSetup, AForcedSynchronisationFollowsTheIndicator)
{
    const auto vault = createVault(0, "Personal");
    vaultListOrchestrator().registerPersoVault(vault);
    vault->addEvent(folderCreation("1_1", "Bank"));
    std::vector<std::string> errors;
    // The error may be null; it is then recorded as "none", so the number of entries still counts
    // the calls.
    const auto onError = [&](const TessalyException* error) { errors.push_back(error ? error->toString() : "none"); };

    // Nothing without current vault, nor while a synchronisation shows.
    syncLoaderFailure();
    runTask(storyForceSync(onError));
    // The failure set just before is still there, so the story returned without touching the
    // indicator.
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    setCurrentVault(0, false);
    syncLoaderStart();
    runTask(storyForceSync(onError));
    // The event is still unsent, which shows that a second synchronisation does not start while
    // one is showing.
    EXPECT_EQ(contentOf(*vault)->eventQueue.size(), 1u);

    // Ends the synchronisation shown above; otherwise the next call would be ignored as well.
    syncLoaderSuccess();
    // Given without a count, the fault hits one request: the retry below passes without it being
    // deleted.
    addFault({{"action", "error"}, {"endpoint", "get-perso-vault-events"}});
    runTask(storyForceSync(onError));
    EXPECT_EQ(synchronizationState().value(), SyncState::failure);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(reportContexts(), Contains("storyForceSync"));

    runTask(storyForceSync(onError));
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
    EXPECT_TRUE(contentOf(*vault)->eventQueue.empty());
    // Still the one error of the failed attempt; the successful retry reported none.
    EXPECT_EQ(errors.size(), 1u);
    // The device list of the vault page follows each synchronisation.
    ASSERT_EQ(persoDeviceStatusesState().value().size(), 1u);
    EXPECT_EQ(persoDeviceStatusesState().value()[0].deviceIndex, 1);
    EXPECT_TRUE(vault->isCurrentDevice(1));
    EXPECT_FALSE(vault->isCurrentDevice(2));
}

// The laptop is device 1, the phone device 3 and this device 4. Each is compared by the last
// password recorded for it.
TEST_F(VaultSetup, DevicesWhoseLastRecordedPasswordDiffersFromThisOneAreListed)
{
    const auto vault = runTask(PersoVaultCreateMethod::createPersoVaultFromPairingData(
        {2, "Family"}, pairingWithDevices1And3(true), std::string("own password")));
    vault->addEvent(MasterPasswordUpdate(3, "old password", DateTime::local(2024, 3, 1)));
    // Overrides the line before: the phone once had another password, but its latest one matches,
    // so it is not listed.
    vault->addEvent(MasterPasswordUpdate(3, "own password", DateTime::local(2024, 3, 2)));
    vault->addEvent(MasterPasswordUpdate(1, "another password", DateTime::local(2024, 3, 3)));
    // The lists are read from the rebuilt state, so it is refreshed after the events were added by
    // hand.
    vault->_rebuildFullState();
    // Device 4, this one, recorded the password it joined with.
    EXPECT_THAT(vault->devicesWithDifferentMasterPassword(), ElementsAre("laptop"));
    // Position 0 of the queue is the device's own addition, and the password it joined with comes
    // right after it.
    EXPECT_EQ(contentOf(*vault)->eventQueue.at(1).as<MasterPasswordUpdate>().deviceIndex(), 4);
    EXPECT_TRUE(vault->hasPassword());
}

TEST_F(VaultSetup, LogoutLocksTheCurrentVaultUnlessASynchronisationShows)
{
    const auto vault = createVault(0, "Personal", false);
    vaultListOrchestrator().registerPersoVault(vault);
    std::vector<std::string> steps;
    // Records whether the vault was still open when called, since this step has to come before the
    // lock.
    const auto beforeLock = [&] { steps.push_back(vault->isUnlocked() ? "before lock" : "too late"); };
    // A personal vault keeps its unsent changes in its file: nothing to ask.
    const ConfirmLosingUnsentChanges confirm = [&]() -> QCoro::Task<bool> {
        steps.push_back("asked");
        co_return true;
    };

    // No vault is current yet, so this call must do nothing.
    runTask(storyLogout(beforeLock, confirm));
    setCurrentVault(0, false);
    syncLoaderStart();
    // Now a vault is current but a synchronisation shows, and the logout is ignored again. The two
    // checks below cover both calls.
    runTask(storyLogout(beforeLock, confirm));
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(vault->isUnlocked());

    syncLoaderSuccess();
    runTask(storyLogout(beforeLock, confirm));
    // A single entry: the callback ran once with the vault still open, and "asked" is missing
    // because no confirmation was needed.
    EXPECT_THAT(steps, ElementsAre("before lock"));
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_EQ(currentVault().value(), std::nullopt);
    // One restart in all, so the two ignored calls did not cause one.
    EXPECT_EQ(hooks->count("restart"), 1);
}

}  // namespace
}  // namespace tessaly::testing

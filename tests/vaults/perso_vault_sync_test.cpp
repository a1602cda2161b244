// Synchronisation of personal vaults with the local personal server: several devices, events other
// devices miss, and exchanges cut short by the server.
#include <algorithm>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base64.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "model/perso/device_pairing_data_to_transfer.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "support/run_task.h"
#include "vaults/setup/perso_vault_create_method.h"
#include "vaults_fixture.h"

namespace tessaly::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Gives the numbered log alone as JSON, so that two devices of one vault can be compared. It works
// on a copy with the queue emptied and the metadata set to defaults, because the device index, for
// one, differs between devices and would make equal logs compare unequal.
std::string eventListJson(const PersoVaultOrchestrator& vault)
{
    RawPersoVaultContent content = *contentOf(vault);
    content.eventQueue.clear();
    content.metadata = PersoVaultMetadata::defaults();
    return content.toJsonString();
}

// The events of the server's log, all readable, in index order.
std::vector<TessalyEvent> readable(const std::vector<std::pair<std::int64_t, std::optional<TessalyEvent>>>& log)
{
    std::vector<TessalyEvent> events;
    for (const auto& [index, event] : log) {
        // An unreadable event fails the test without stopping it and is left out of the result, so
        // the caller's comparison still runs and shows what could be read.
        EXPECT_TRUE(event.has_value()) << "unreadable event " << index;
        if (event) events.push_back(*event);
    }
    return events;
}

DeviceSyncStatusResponse statusOf(const std::vector<DeviceSyncStatusResponse>& statuses, std::int64_t device)
{
    const auto found = std::find_if(statuses.begin(), statuses.end(),
                                    [device](const DeviceSyncStatusResponse& s) { return s.deviceIndex == device; });
    EXPECT_NE(found, statuses.end()) << "no status of device " << device;
    // EXPECT_NE does not end the function, so a missing device must not reach the dereference: it
    // yields a default status instead.
    return found == statuses.end() ? DeviceSyncStatusResponse{} : *found;
}

class PersoVaultSync : public PersoVaultTest {
protected:
    std::vector<DeviceSyncStatusResponse> statuses(const PersoVaultOrchestrator& vault)
    {
        const PersoVaultMetadata& metadata = contentOf(vault)->metadata;
        return runTask(api().listDeviceSyncStatuses(metadata.syncID.value(), metadata.syncAuthCode,
                                                    metadata.currentDeviceIndex));
    }
};

TEST_F(PersoVaultSync, TwoDevicesOfOneVaultReceiveEachOthersEvents)
{
    const auto first = createVault(0, "Personal");
    // A new vault's log opens with the backup key at 0 and the device at 1, so this folder becomes
    // event 2. The second device's addDevice then takes 3, and the two later folders 4 and 5.
    first->addEvent(folderCreation("1_1", "Bank"));
    runTask(first->launchDeviceSynchro());

    // The second device starts from the first one's numbered events and keys.
    auto pairing = DevicePairingDataToTransfer::fromContentJson(contentOf(*first)->toJsonString());
    const auto second =
        runTask(PersoVaultCreateMethod::createPersoVaultFromPairingData({1, "Personal"}, pairing, std::nullopt));
    EXPECT_EQ(contentOf(*second)->metadata.currentDeviceIndex, 2);
    EXPECT_EQ(contentOf(*second)->metadata.syncID, contentOf(*first)->metadata.syncID);
    EXPECT_THAT(tags(contentOf(*second)->eventQueue), ElementsAre("addDevice"));
    EXPECT_EQ(masterPasswordOf(*second), "8361");
    EXPECT_EQ(hasPasswordSetting(1), false);
    runTask(second->launchDeviceSynchro());

    first->addEvent(folderCreation("1_2", "Taxes"));
    runTask(first->launchDeviceSynchro());
    second->addEvent(folderCreation("2_1", "Car"));
    runTask(second->launchDeviceSynchro());
    // The first device has not yet pulled event 5, the folder 2_1 that the second one has just
    // sent. Without this last exchange its log and its reported index would stop at 4.
    runTask(first->launchDeviceSynchro());

    EXPECT_THAT(indices(contentOf(*first)->eventList), ElementsAre(0, 1, 2, 3, 4, 5));
    EXPECT_EQ(eventListJson(*first), eventListJson(*second));
    EXPECT_THAT(createdFolders(first->_allVaultEvents()), ElementsAre("1_1", "1_2", "2_1"));
    EXPECT_TRUE(contentOf(*first)->eventQueue.empty());
    EXPECT_TRUE(contentOf(*second)->eventQueue.empty());
    ASSERT_EQ(first->unlockedState()->devices().size(), 2u);
    EXPECT_EQ(second->unlockedState()->devices()[1].index, 2);
    EXPECT_EQ(first->unlockedState()->folders().size(), 3u);

    // Each device told the server how far it is.
    const auto reported = statuses(*first);
    EXPECT_EQ(statusOf(reported, 1).lastEventIndex, 5);
    EXPECT_EQ(statusOf(reported, 2).lastEventIndex, 5);
    EXPECT_THAT(statusOf(reported, 2).missingEventIndices, IsEmpty());
}

// An import's events go up with the exchange after it, and the state is rebuilt then: the
// exchange only numbered them, so the log holds the very same events in the same order and the
// state built at the import's end is published again rather than built a second time (an exchange
// rebuilds once, and once more after it). Listeners are told at each rebuild all the same; an
// event from another device makes a new state.
TEST_F(PersoVaultSync, ARebuildFromTheVeryEventsOfTheLastOneKeepsItsState)
{
    const auto first = createVault(0, "Personal");
    runTask(first->launchDeviceSynchroThenRefreshState());
    first->addEvent(folderCreation("1_1", "Bank"));
    // The state is built while the folder is still queued, so the next exchange changes that event
    // only by giving it a number.
    first->_rebuildFullState();
    const auto built = first->unlockedState();
    int told = 0;
    const Subscription listening = first->subscribe([&told] { ++told; });

    runTask(first->launchDeviceSynchroThenRefreshState());
    EXPECT_TRUE(contentOf(*first)->eventQueue.empty());
    EXPECT_EQ(first->unlockedState(), built);
    EXPECT_EQ(told, 2);

    auto pairing = DevicePairingDataToTransfer::fromContentJson(contentOf(*first)->toJsonString());
    const auto second =
        runTask(PersoVaultCreateMethod::createPersoVaultFromPairingData({1, "Personal"}, pairing, std::nullopt));
    second->addEvent(folderCreation("2_1", "Car"));
    runTask(second->launchDeviceSynchro());
    // The pull brings the second device's addDevice and folder events, so the log differs from the
    // one the kept state was built from. The two further rebuilds take the count from 2 to 4.
    runTask(first->launchDeviceSynchroThenRefreshState());
    EXPECT_NE(first->unlockedState(), built);
    EXPECT_EQ(first->unlockedState()->folders().size(), 2u);
    EXPECT_EQ(told, 4);
}

TEST_F(PersoVaultSync, AnEventAnotherDeviceCannotReadIsSentToItAgain)
{
    const auto first = createVault(0, "Personal");
    first->addEvent(folderCreation("1_1", "Bank"));
    first->addEvent(folderCreation("1_2", "Taxes"));
    runTask(first->launchDeviceSynchro());
    const PersoVaultMetadata metadata = contentOf(*first)->metadata;

    // The server's copy of event 2 no longer opens with the vault's key.
    const std::string unreadable =
        TessalyCryptographyV2::encryptWithSecretKey("{}", TessalyCryptographyV2::generateSecretKeyForEncryption());
    // The queue argument is empty and the event goes in as a missing one under its index, so the
    // server replaces its copy of event 2 instead of appending to the log.
    runTask(api().updatePersoVaultEvents(metadata.syncID.value(), metadata.syncAuthCode, 1, {}, {{2, unreadable}}));

    // A device that starts from the first two events only.
    auto pairing = DevicePairingDataToTransfer::fromContentJson(contentOf(*first)->toJsonString());
    // Erasing from event 2 to the end leaves 0 and 1, so the second device has to pull 2 and 3 and
    // can open only the latter. Its own addDevice becomes 4.
    pairing.eventList.erase(pairing.eventList.find(2), pairing.eventList.end());
    const auto second =
        runTask(PersoVaultCreateMethod::createPersoVaultFromPairingData({1, "Personal"}, pairing, std::nullopt));
    runTask(second->launchDeviceSynchro());
    // A gap does not stop the exchange: the device keeps event 3, numbers its own event 4, and
    // reports 4 as its last index with 2 as missing.
    EXPECT_THAT(indices(contentOf(*second)->eventList), ElementsAre(0, 1, 3, 4));
    EXPECT_THAT(recorder().logs, Contains("Perso vault: remote event 2 could not be decrypted."));
    EXPECT_THAT(statusOf(statuses(*first), 2).missingEventIndices, ElementsAre(2));
    EXPECT_EQ(statusOf(statuses(*first), 2).lastEventIndex, 4);

    // The first device sends its copy with its next exchange, though it has nothing queued.
    runTask(first->launchDeviceSynchro());
    runTask(second->launchDeviceSynchro());
    EXPECT_THAT(indices(contentOf(*second)->eventList), ElementsAre(0, 1, 2, 3, 4));
    EXPECT_EQ(eventListJson(*first), eventListJson(*second));
    EXPECT_THAT(createdFolders(second->_allVaultEvents()), ElementsAre("1_1", "1_2"));
    EXPECT_THAT(statusOf(statuses(*first), 2).missingEventIndices, IsEmpty());
}

TEST_F(PersoVaultSync, AnEventQueuedWhileTheUploadWaitsGoesWithTheNextExchange)
{
    const auto vault = createVault(0, "Personal");
    vault->addEvent(folderCreation("1_1", "Sent now"));
    addFault({{"action", "delay"}, {"endpoint", "update-perso-vault-events"}, {"ms", 800}});

    // The task is kept rather than run to its end, and the fault's match count shows when the
    // upload has reached the server. What the request carries is settled by then, so the event
    // added next cannot be part of it.
    auto synchronising = vault->launchDeviceSynchro();
    spinUntil([this] { return faultMatches() >= 1; });
    vault->addEvent(folderCreation("1_2", "Queued meanwhile"));
    runTask(std::move(synchronising));

    // Finishing the exchange must take out of the queue just the events it sent. Clearing the
    // whole queue would lose 1_2, which has no number yet.
    EXPECT_THAT(createdFolders(contentOf(*vault)->eventQueue), ElementsAre("1_2"));
    EXPECT_THAT(createdFolders(readable(serverLog(*vault))), ElementsAre("1_1"));
    runTask(vault->launchDeviceSynchro());
    EXPECT_TRUE(contentOf(*vault)->eventQueue.empty());
    EXPECT_THAT(createdFolders(readable(serverLog(*vault))), ElementsAre("1_1", "1_2"));
}

TEST_F(PersoVaultSync, AnExchangeWithNothingNewSendsNothingAndLeavesTheFileAlone)
{
    const auto vault = createVault(0, "Personal");
    const std::string file = dataFile(0);
    // The fault with times 0 serves as a counter of upload requests; the full synchronisation test
    // below counts pulls the same way. createVault has already sent the vault's first events, so
    // no upload is expected.
    addFault({{"action", "delay"}, {"endpoint", "update-perso-vault-events"}, {"times", 0}});

    runTask(vault->launchDeviceSynchro());
    EXPECT_EQ(faultMatches(), 0);
    EXPECT_EQ(dataFile(0), file);
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(PersoVaultSync, AVaultCreatedOfflineRegistersAtItsFirstExchange)
{
    // Pointing the registry at an endpoint where no server is expected to answer makes the
    // registration fail. This has to come before createVault, which reports the failure and still
    // gives a vault with its first two events queued.
    registerTessalyApi(std::make_shared<TessalyApi>("7.5.0", "http://127.0.0.1:1"));
    const auto vault = createVault(0, "Personal", false);
    EXPECT_EQ(contentOf(*vault)->metadata.syncID, std::nullopt);
    EXPECT_THAT(tags(contentOf(*vault)->eventQueue), ElementsAre("generatePasswordBackupKey", "addDevice"));
    EXPECT_THAT(reportContexts(), ElementsAre("PersoVaultCreateMethod.createVirginVault"));
    EXPECT_FALSE(dataFile(0).empty());

    // Registered, then the pull fails: the identifier is kept in the file all the same.
    registerTessalyApi(std::make_shared<TessalyApi>("7.5.0", server->baseUrl()));
    addFault({{"action", "error"}, {"endpoint", "get-perso-vault-events"}});
    // Registration comes before the pull, so the identifier must already be in the file when this
    // call throws. Were it saved only at the end of the exchange, the reloaded vault would have
    // none and would need to register again.
    EXPECT_ANY_THROW(runTask(vault->launchDeviceSynchro()));
    const auto again = reloaded(*vault);
    runTask(again->authWithoutPassword());
    // Checked apart from the comparison below, which would also pass with two empty optionals.
    ASSERT_TRUE(contentOf(*again)->metadata.syncID.has_value());
    EXPECT_EQ(contentOf(*again)->metadata.syncID, contentOf(*vault)->metadata.syncID);

    runTask(again->launchDeviceSynchro());
    EXPECT_TRUE(contentOf(*again)->eventQueue.empty());
    EXPECT_THAT(tags(readable(serverLog(*again))), ElementsAre("generatePasswordBackupKey", "addDevice"));
}

using ScriptedSharedVault = TestSharedVault;

TEST_F(PersoVaultSync, AFullSynchronisationCollectsTheFailuresOfSharedVaultsAndGoesOn)
{
    const auto vault = createVault(0, "Personal");
    // The three shared vaults stand for three outcomes: an app exception that is reported and
    // handed back to the caller, a foreign exception that is reported but not handed back, and a
    // vault that has left.
    auto revoked = std::make_shared<ScriptedSharedVault>();
    revoked->failure = std::make_exception_ptr(SharedVaultAccessRevokedException());
    auto broken = std::make_shared<ScriptedSharedVault>();
    broken->failure = std::make_exception_ptr(std::runtime_error("not one of the app's exceptions"));
    auto leaving = std::make_shared<ScriptedSharedVault>();
    leaving->leavesTheVault = true;
    PersoVaultOrchestratorTestAccess::sharedVaults(*vault).insert("1_1", revoked);
    PersoVaultOrchestratorTestAccess::sharedVaults(*vault).insert("1_2", broken);
    PersoVaultOrchestratorTestAccess::sharedVaults(*vault).insert("1_3", leaving);
    addFault({{"action", "delay"}, {"endpoint", "get-perso-vault-events"}, {"times", 0}});
    const long rebuildsBefore = hooks->count("broadcast");

    const std::vector<std::exception_ptr> nonFatal = runTask(vault->launchFullSynchro());
    ASSERT_EQ(nonFatal.size(), 1u);
    EXPECT_THROW(std::rethrow_exception(nonFatal[0]), SharedVaultAccessRevokedException);
    for (const auto& sharedVault : {revoked, broken, leaving}) {
        EXPECT_EQ(sharedVault->synchronisations, 1);
        EXPECT_TRUE(sharedVault->enteredThroughTheHolder);
    }
    const std::vector<std::string> contexts = reportContexts();
    EXPECT_EQ(std::count(contexts.begin(), contexts.end(), "PersoSynchroMethods.launchFullSynchro"), 2);
    // A shared vault that left asks for one more exchange of the vault's own log.
    EXPECT_EQ(faultMatches(), 2);
    EXPECT_GT(hooks->count("broadcast"), rebuildsBefore);
}

// One server fault during the exchange of two queued events.
struct FaultCase {
    const char* name;
    boost::json::object fault;
    // The exchange fails, and with IncompleteServerUpdateException when said.
    bool fails;
    // Read only when fails is true, so a case that must succeed leaves it false.
    bool incomplete;
    // The two events are still queued after the failure.
    bool queueSurvives;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

class PersoVaultFaults : public PersoVaultTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PersoVaultFaults, AnInterruptedExchangeLosesAndDuplicatesNothing)
{
    const FaultCase& c = GetParam();
    const auto vault = createVault(0, "Personal");
    vault->addEvent(folderCreation("1_1", "Bank"));
    vault->addEvent(folderCreation("1_2", "Taxes"));
    addFault(c.fault);

    // The exception is kept instead of being left to end the test, because the queue, the file and
    // a second exchange are checked after failures and successes alike.
    std::exception_ptr failure;
    try {
        runTask(vault->launchDeviceSynchro());
    } catch (...) {
        failure = std::current_exception();
    }
    if (c.fails) {
        // This check has to be fatal, since rethrowing a null exception_ptr below is undefined
        // behaviour.
        ASSERT_TRUE(failure);
        EXPECT_THAT(reportContexts(), Contains("PersoSynchroMethods.launchDeviceSynchro"));
        if (c.incomplete) {
            EXPECT_THROW(std::rethrow_exception(failure), IncompleteServerUpdateException);
        }
    } else {
        ASSERT_FALSE(failure);
    }
    const std::vector<std::string> stillQueued =
        c.queueSurvives ? std::vector<std::string>{"1_1", "1_2"} : std::vector<std::string>{};
    EXPECT_EQ(createdFolders(contentOf(*vault)->eventQueue), stillQueued);
    // The file holds what memory holds.
    const auto again = reloaded(*vault);
    runTask(again->authWithoutPassword());
    EXPECT_EQ(contentOf(*again)->toJsonString(), contentOf(*vault)->toJsonString());

    // Retrying from the reloaded vault shows that the file alone is enough to recover. When the
    // fault struck after the upload was stored, the server already holds both events while they
    // are still queued here; appending them again would give 1_1, 1_2, 1_1, 1_2 in the log.
    runTask(again->launchDeviceSynchro());
    EXPECT_TRUE(contentOf(*again)->eventQueue.empty());
    const std::vector<TessalyEvent> onServer = readable(serverLog(*again));
    EXPECT_THAT(createdFolders(onServer), ElementsAre("1_1", "1_2"));
    EXPECT_EQ(onServer, contentOf(*again)->eventsInLogOrder());
}

// Describes a fault of one endpoint. With the default phase, before, an upload is not stored when
// the fault strikes; with after, the server has stored the events and only the reply is spoilt.
boost::json::object fault(const char* action, const char* endpoint, const char* phase = "before")
{
    return {{"action", action}, {"endpoint", endpoint}, {"phase", phase}};
}

// The flags follow the order of an exchange: pull, upload, numbering, status report. A failure up
// to the upload's reply leaves both events queued, while one of the status report comes after the
// numbering, so the queue is empty although the exchange fails. In the short reply, position 0
// gets index 2 and position 1 gets none; the exchange counts as incomplete, and even the numbered
// event stays queued.
INSTANTIATE_TEST_SUITE_P(
    EachFault, PersoVaultFaults,
    ::testing::Values(
        FaultCase{"slow upload", {{"action", "delay"}, {"endpoint", "update-perso-vault-events"}, {"ms", 300}},
                  false, false, false},
        FaultCase{"error before the upload is stored", fault("error", "update-perso-vault-events"), true, false, true},
        FaultCase{"error after the upload is stored", fault("error", "update-perso-vault-events", "after"), true,
                  false, true},
        FaultCase{"connection dropped before the upload is stored", fault("drop", "update-perso-vault-events"), true,
                  false, true},
        FaultCase{"connection dropped after the upload is stored",
                  fault("drop", "update-perso-vault-events", "after"), true, false, true},
        FaultCase{"reply numbering one event of two",
                  {{"action", "error"},
                   {"endpoint", "update-perso-vault-events"},
                   {"phase", "after"},
                   {"status", 200},
                   {"body", {{"insertedEventIdsMap", {{"0", 2}}}}}},
                  true, true, true},
        FaultCase{"error of the pull", fault("error", "get-perso-vault-events"), true, false, true},
        FaultCase{"error of the status report", fault("error", "update-device-sync-status"), true, false, false}),
    [](const ::testing::TestParamInfo<FaultCase>& info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so "slow
        // upload" becomes "slow_upload".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
}  // namespace tessaly::testing

/*
 * Checks the device lists, device statuses, pairing codes and backup devices that screens show for
 * a vault. Fake vaults hold the answers; a fetch run to its end publishes them, and the use
 * functions read the result for a subscribing screen. A recurring theme is failure: runtime errors
 * become reported error states or leave the old data in place, while logic errors pass through to
 * the caller. Tests that switch vaults also check that data of one kind of vault does not show up
 * for the other.
 */
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "state/devices/pairing_code_state.h"
#include "state/devices/perso_devices.h"
#include "state/devices/pro_devices.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "state_fixture.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using DevicesTest = BusinessStateTest;

std::vector<DeviceDTO> devices(int count)
{
    std::vector<DeviceDTO> result;
    // Personal device indexes start at 1, so devices(2) yields "Device 1" and "Device 2".
    for (int i = 1; i <= count; ++i) result.push_back(DeviceDTO{i, "Device " + std::to_string(i)});
    return result;
}

std::vector<ProAuthorizedDevice> proDevices(int count)
{
    // The count must not be negative, since the cast would turn it into a huge size. The
    // identifiers start at 0: two devices are "d0" and "d1".
    std::vector<ProAuthorizedDevice> result(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) result[static_cast<std::size_t>(i)].deviceId = "d" + std::to_string(i);
    return result;
}

TEST_F(DevicesTest, PersonalDeviceListFollowsTheCurrentUnlockedVault)
{
    auto perso = addPerso(1, "Perso");
    setCurrentVault(1, false);
    // Being current is not enough; the list stays empty until the vault is unlocked.
    EXPECT_THAT(persoDeviceListState().value(), IsEmpty());

    perso->unlock(devices(2));
    const auto& list = persoDeviceListState().value();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name(), "Device 2");

    currentVault().setValue(std::nullopt);
    EXPECT_THAT(persoDeviceListState().value(), IsEmpty());
}

TEST_F(DevicesTest, NeedsMoreDevicesWhenTheVaultHasFewerThanTwo)
{
    // The last three inputs matter just for professional vaults. A failure shows up through the
    // fetch, so a failed case also needs loaded to be true.
    struct Case {
        std::string name;
        bool pro;
        int devices;
        bool shamirBackup;
        bool loaded;
        bool failed;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"personal, one device", false, 1, false, true, false, true},
        {"personal, two devices", false, 2, false, true, false, false},
        {"professional, one device", true, 1, false, true, false, true},
        {"professional, two devices", true, 2, false, true, false, false},
        {"professional, one device, Shamir backup", true, 1, true, true, false, false},
        {"professional, loading", true, 1, false, false, false, false},
        {"professional, failed", true, 1, false, true, true, false},
    };
    for (const Case& c : cases) {
        // The cases share global state, so vaults, device lists and error flags of the previous
        // case have to go before the next one starts.
        resetBusinessState();
        if (c.pro) {
            auto pro = addPro(2, "Acme", "me@acme.test");
            pro->unlock();
            setCurrentVault(2, true);
            pro->hasShamirBackupNotifier.setValue(c.shamirBackup);
            pro->authorizedDevices = proDevices(c.devices);
            if (c.failed) pro->failure = std::make_exception_ptr(std::runtime_error("offline"));
            if (c.loaded) runTask(fetchProDevices());
        } else {
            addPerso(1, "Perso")->unlock(devices(c.devices));
            setCurrentVault(1, false);
        }
        Subscriber screen([] {});
        // While the devices are loading or could not be fetched, their number is unknown and no
        // more devices are asked for, even though the fake holds just one.
        EXPECT_EQ(useNeedsMoreDevices(screen), c.expected) << c.name;
    }
}

TEST_F(DevicesTest, NeedsMoreDevicesScreenFollowsTheShamirBackupFlag)
{
    auto pro = addPro(2, "Acme", "me@acme.test");
    setCurrentVault(2, true);
    pro->authorizedDevices = proDevices(1);
    runTask(fetchProDevices());
    int rebuilds = 0;
    Subscriber screen([&] { ++rebuilds; });
    // This call also subscribes the screen to the backup flag, so setting the flag below causes
    // the rebuild that is counted.
    EXPECT_TRUE(useNeedsMoreDevices(screen));
    pro->hasShamirBackupNotifier.setValue(true);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_FALSE(useNeedsMoreDevices(screen));
}

TEST_F(DevicesTest, ProfessionalDeviceFetchPublishesOrFlagsTheFailure)
{
    auto pro = addPro(2, "Acme", "me@acme.test");
    addPerso(1, "Perso");
    Subscriber screen([] {});

    // No current vault: only the error flag is cleared.
    proDevicesErrorNotifier().setValue(true);
    runTask(fetchProDevices());
    EXPECT_FALSE(proDevicesErrorNotifier().value());
    // Without a current vault nothing was fetched, so the screen still sees loading rather than an
    // empty list.
    EXPECT_TRUE(std::holds_alternative<ProDevicesLoading>(useProDevices(screen)));

    setCurrentVault(2, true);
    pro->authorizedDevices = proDevices(2);
    runTask(fetchProDevices());
    const auto loaded = useProDevices(screen);
    // The assertion stops the test here on a wrong alternative; std::get would otherwise throw.
    ASSERT_TRUE(std::holds_alternative<ProDevicesList>(loaded));
    EXPECT_EQ(std::get<ProDevicesList>(loaded).devices.size(), 2u);

    // The list of two devices was loaded before this failure, and the error still takes precedence
    // over it for the screen.
    pro->failure = std::make_exception_ptr(std::runtime_error("offline"));
    runTask(fetchProDevices());
    EXPECT_TRUE(std::holds_alternative<ProDevicesError>(useProDevices(screen)));
    EXPECT_FALSE(isLoadingProDevicesNotifier().value());
    EXPECT_THAT(reportContexts(*reporter), ElementsAre("fetchProDevices"));

    // A personal vault has no authorised devices; the loading flag is left alone.
    resetProDevices();
    setCurrentVault(1, false);
    // One device is put in by hand so that the fetch has something to clear. The loading flag is
    // still true afterwards because this path does not touch it.
    proDevicesNotifier().setValue(proDevices(1));
    runTask(fetchProDevices());
    EXPECT_THAT(proDevicesNotifier().value(), IsEmpty());
    EXPECT_TRUE(isLoadingProDevicesNotifier().value());
}

TEST_F(DevicesTest, CurrentDeviceChecksReadTheCurrentVault)
{
    auto perso = addPerso(1, "Perso");
    addPro(2, "Acme", "me@acme.test");
    Subscriber screen([] {});
    perso->currentDeviceIndex = 3;
    // The index matches, but no vault is current yet, so there is nothing to compare it with.
    EXPECT_FALSE(usePersoIsCurrentDevice(3, screen));

    perso->unlock();
    setCurrentVault(1, false);
    EXPECT_TRUE(usePersoIsCurrentDevice(3, screen));
    EXPECT_FALSE(usePersoIsCurrentDevice(2, screen));
    // A personal vault is current here, so the professional check is false whatever the
    // identifier. The same identifier matches once the professional vault is current.
    EXPECT_FALSE(useProIsCurrentDevice("device-1", &screen));

    setCurrentVault(2, true);
    EXPECT_FALSE(usePersoIsCurrentDevice(3, screen));
    EXPECT_TRUE(useProIsCurrentDevice("device-1", nullptr));
    EXPECT_FALSE(useProIsCurrentDevice("device-2", nullptr));
}

TEST_F(DevicesTest, DeviceStatusesArePublishedOrKeptOnFailure)
{
    auto perso = addPerso(1, "Perso");
    addPro(2, "Acme", "me@acme.test");
    const auto status = [](std::int64_t deviceIndex, std::string appVersion) {
        DeviceStatus result;
        result.deviceIndex = deviceIndex;
        result.appVersion = std::move(appVersion);
        return result;
    };
    // Index 2 appears twice on purpose. The lookup returns the first match, "6.1.0", while the
    // published list keeps all three entries.
    perso->deviceStatuses = {status(1, "6.0.0"), status(2, "6.1.0"), status(2, "dup")};
    setCurrentVault(1, false);
    runTask(fetchPersoDeviceStatuses());
    Subscriber screen([] {});
    EXPECT_EQ(usePersoDeviceStatus(2, screen)->appVersion, "6.1.0");
    EXPECT_FALSE(usePersoDeviceStatus(5, screen));

    perso->failure = std::make_exception_ptr(std::runtime_error("device_revoked"));
    runTask(fetchPersoDeviceStatuses());
    // The failed fetch leaves the three earlier statuses in place and adds a report. Switching to
    // a professional vault, in contrast, empties the list.
    EXPECT_EQ(persoDeviceStatusesState().value().size(), 3u);
    EXPECT_THAT(reportContexts(*reporter), ElementsAre("fetchPersoDeviceStatuses"));

    setCurrentVault(2, true);
    runTask(fetchPersoDeviceStatuses());
    EXPECT_THAT(persoDeviceStatusesState().value(), IsEmpty());
}

TEST_F(DevicesTest, PairingCodeGoesThroughLoadingToTheCodeOrTheError)
{
    auto perso = addPerso(1, "Perso");
    auto state = PairingCodeStateNotifier::ready();
    EXPECT_TRUE(std::holds_alternative<PairingCodeReady>(state->value()));
    std::vector<std::size_t> seen;
    // Records the index of the variant's alternative at each change. A success gives 1, 2 and the
    // failed second attempt 1, 3, so a new attempt goes back through loading. The initial ready
    // state is not recorded, since the subscription starts after it.
    auto subscription = state->subscribe([&] { seen.push_back(state->value().index()); });

    runTask(state->generateCode(1));
    ASSERT_TRUE(std::holds_alternative<PairingCodeSuccess>(state->value()));
    EXPECT_EQ(std::get<PairingCodeSuccess>(state->value()).code, "sync1-abcdefgh-ijklmnop");

    perso->failure = std::make_exception_ptr(PhysicalTransferExpired());
    runTask(state->generateCode(1));
    ASSERT_TRUE(std::holds_alternative<PairingCodeError>(state->value()));
    EXPECT_THROW(std::rethrow_exception(std::get<PairingCodeError>(state->value()).exception),
                 PhysicalTransferExpired);
    EXPECT_THAT(reportContexts(*reporter), ElementsAre("PairingCodeState.generateCode"));
    EXPECT_THAT(seen, ElementsAre(1, 2, 1, 3));

    // A programming fault is not the screen's to show.
    perso->failure = std::make_exception_ptr(std::logic_error("fault"));
    EXPECT_THROW(runTask(state->generateCode(1)), std::logic_error);
    // The exception leaves generateCode before a result is set, so the state stays at loading. The
    // report count is still 1, from the expired transfer.
    EXPECT_TRUE(std::holds_alternative<PairingCodeLoading>(state->value()));
    EXPECT_EQ(reporter->reports.size(), 1u);
}

TEST_F(DevicesTest, PairingCodeStateOutlivesItsScreenWhileWaiting)
{
    auto perso = addPerso(1, "Perso");
    perso->gate.emplace();
    // The gate holds the fake's answer back. The test keeps its own copy so that it can open the
    // gate later.
    const auto gate = *perso->gate;
    auto state = PairingCodeStateNotifier::ready();
    std::weak_ptr<PairingCodeStateNotifier> watcher = state;
    auto generating = state->generateCode(1);
    // The test gives up its only owning reference here. The state must be kept alive by the
    // unfinished task, which still has to write its result to it.
    state.reset();
    EXPECT_FALSE(watcher.expired());
    auto opened = gate;
    opened.complete();
    runTask(std::move(generating));
    // Once the task is done, nothing may hold the state any longer; a leftover reference would be
    // a leak.
    EXPECT_TRUE(watcher.expired());
}

TEST_F(DevicesTest, DevicesWithBackupAreFetchedOncePerOrchestrator)
{
    auto pro = addPro(2, "Acme", "me@acme.test");
    pro->devicesWithBackup = {DeviceWithBackup{"Laptop", "desktop", "linux"}};
    ProDevicesWithBackup view;
    int rebuilds = 0;
    Subscriber screen([&] { ++rebuilds; });

    auto result = view.use(2, screen);
    // The first use starts the fetch without waiting for it, so the test waits until the fake's
    // notifier has a value before it uses the view again.
    spinUntil([&] { return pro->devicesWithBackupNotifier.value().has_value(); });
    result = view.use(2, screen);
    ASSERT_TRUE(result.devices);
    EXPECT_EQ(result.devices->at(0).name, "Laptop");
    EXPECT_FALSE(result.error);
    // The exact number of rebuilds is not fixed here; what matters is that the screen was told at
    // least once.
    EXPECT_GE(rebuilds, 1);
    view.use(2, screen);
    // Three uses of the view led to a single fetch.
    EXPECT_THAT(pro->calls, ElementsAre("getDevicesWithStandardBackup"));

    // The vault was replaced by a new orchestrator of the same index.
    auto replacement = std::make_shared<FakeProOrchestrator>(2, "Acme", "me@acme.test", log);
    vaultListOrchestrator().registerProVault(replacement);
    pro.reset();
    replacement->failure = std::make_exception_ptr(std::runtime_error("offline"));
    // The view and the index are the same as before, but the orchestrator is new, so another fetch
    // has to start. It fails this time, and the old vault's devices must not be shown beside the
    // error.
    view.use(2, screen);
    spinUntil([&] { return replacement->devicesWithBackupErrorNotifier.value(); });
    result = view.use(2, screen);
    EXPECT_FALSE(result.devices);
    EXPECT_TRUE(result.error);
    EXPECT_THAT(reportContexts(*reporter), ElementsAre("fetchProDevicesWithBackup"));

    // Without orchestrator: nothing and no error.
    ProDevicesWithBackup other;
    const auto none = other.use(7, screen);
    EXPECT_FALSE(none.devices);
    EXPECT_FALSE(none.error);
}

TEST_F(DevicesTest, DevicesWithBackupFaultPassesThrough)
{
    auto pro = addPro(2, "Acme", "me@acme.test");
    pro->failure = std::make_exception_ptr(std::logic_error("fault"));
    // A logic error reaches the caller without a report and without setting the error flag, unlike
    // the runtime error in the test above.
    EXPECT_THROW(runTask(fetchProDevicesWithBackup(2)), std::logic_error);
    EXPECT_THAT(reporter->reports, IsEmpty());
    EXPECT_FALSE(pro->devicesWithBackupErrorNotifier.value());
    // An index without a vault ends quietly; an exception here would fail the test.
    runTask(fetchProDevicesWithBackup(9));
}

}  // namespace
}  // namespace tessaly::testing

#include "state_fixture.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/files/tessaly_files.h"
#include "platform/settings/simple_storage.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/devices/perso_devices.h"
#include "state/devices/pro_devices.h"
#include "state/vaults/biometry_flags.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/initial_pro_vault.h"
#include "state/vaults/vault_list_orchestrator.h"

namespace tessaly::testing {

std::int64_t countPasswordOccurrences(
    const std::vector<std::shared_ptr<const InternetAccountState>>& accounts,
    const std::string& password)
{
    return std::count_if(accounts.begin(), accounts.end(),
                         [&password](const auto& account) { return account->password() == password; });
}

// The gate is waited at before the failure is looked at, so a test can start an operation, then
// set the failure while it waits, and still see it thrown.
QCoro::Task<> FakeOperations::pass()
{
    if (gate) {
        // The gate is moved out of the member before waiting, so it holds back one operation only:
        // a second one started meanwhile finds no gate and goes on. The local lives in the
        // coroutine frame for as long as the wait lasts.
        const auto waiting = *gate;
        gate.reset();
        co_await waiting.wait();
    }
    // The exchange empties the member before throwing, so the next operation succeeds without the
    // test having to clean up.
    if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
}

template <class Vault, class LockedState>
QCoro::Task<> FakeOperations::lockUnderSyncLock(Vault* vault, const SyncLockGuard* holder,
                                                EventLog log)
{
    // The captures of a coroutine lambda live in the lambda object, not in its coroutine frame. It
    // is therefore a named local that outlives the await below; `vault` is a plain pointer, so the
    // test must keep the fake alive until the lock has ended.
    auto locking = [vault, log](SyncLockGuard&) -> QCoro::Task<> {
        // This comes before the state check, so a set failure is thrown even for a locked vault,
        // and a failing lock leaves the state, the log and the current vault as they were. The
        // state is read after the wait, so a vault locked in the meantime is not logged twice.
        co_await vault->pass();
        if (!vault->isUnlocked()) co_return;
        log->push_back("lock " + std::to_string(vault->vaultIndex()));
        vault->setValue(std::make_shared<const LockedState>());
        const auto& current = currentVault().value();
        // The kind is compared as well as the index: locking professional vault 1 must not clear a
        // current personal vault 1.
        if (current && current->isPro == vault->isPro() && current->index == vault->vaultIndex()) {
            currentVault().setValue(std::nullopt);
        }
    };
    co_await synchronizedOnSyncLock(holder, locking);
}

FakePersoOrchestrator::FakePersoOrchestrator(std::int64_t index, std::string name, EventLog log)
    : m_description{index, std::move(name)}, m_log(std::move(log))
{
    // Registered before any state is set by a test, so unlocking and locking the fake both run
    // this listener.
    addListener(vaultStateDidUpdate);
}

// Fields other than these two keep their defaults; unlockWith takes the whole set when a test
// needs more, such as internet accounts to count passwords in.
void FakePersoOrchestrator::unlock(std::vector<DeviceDTO> devices,
                                   InsertionOrderedMap<SharedVaultDTO> sharedVaults)
{
    PersoVaultStateUnlocked::Fields fields;
    fields.devices = std::move(devices);
    fields.sharedVaults = std::move(sharedVaults);
    setValue(std::make_shared<const PersoVaultStateUnlocked>(std::move(fields)));
}

void FakePersoOrchestrator::unlockWith(PersoVaultStateUnlocked::Fields fields)
{
    setValue(std::make_shared<const PersoVaultStateUnlocked>(std::move(fields)));
}

std::int64_t FakePersoOrchestrator::getPasswordOccurencesCount(const std::string& password) const
{
    const auto state = unlockedState();
    // A locked vault has no accounts to look at and counts as 0.
    return state ? countPasswordOccurrences(state->internetAccounts(), password) : 0;
}

QCoro::Task<std::vector<DeviceStatus>> FakePersoOrchestrator::getDeviceSyncStatuses()
{
    co_await pass();
    // The list is read after the wait, so what a test assigns while the call is held at the gate
    // is what the caller gets.
    co_return std::vector<DeviceStatus>(deviceStatuses);
}

QCoro::Task<PhysicalDataTransferDTO> FakePersoOrchestrator::generateDevicePairingCode()
{
    co_await pass();
    co_return PhysicalDataTransferDTO("sync1", "abcdefgh", "ijklmnop", DateTime());
}

QCoro::Task<> FakePersoOrchestrator::lock(const SyncLockGuard* syncLockHolder)
{
    co_await lockUnderSyncLock<FakePersoOrchestrator, PersoVaultStateLocked>(this, syncLockHolder,
                                                                            m_log);
}

QCoro::Task<bool> FakePersoOrchestrator::isBiometrySetup()
{
    co_await pass();
    co_return bool(biometrySetup);
}

QCoro::Task<> FakePersoOrchestrator::setupAuthenticationWithBiometrics()
{
    co_await pass();
    // Reached only when pass() did not throw, so a failed setup leaves the flag unchanged.
    biometrySetup = true;
}

QCoro::Task<> FakePersoOrchestrator::setupAuthenticationWithoutBiometrics()
{
    co_await pass();
    biometrySetup = false;
}

FakeProOrchestrator::FakeProOrchestrator(std::int64_t index, std::string organisation,
                                         std::string email, EventLog log, std::string deviceId)
    : m_description(proDescription(index, std::move(organisation), std::move(email),
                                   std::move(deviceId))),
      m_log(std::move(log))
{
    addListener(vaultStateDidUpdate);
}

void FakeProOrchestrator::unlock(ProVaultStateUnlocked::Fields fields)
{
    setValue(std::make_shared<const ProVaultStateUnlocked>(std::move(fields)));
}

std::int64_t FakeProOrchestrator::getPasswordOccurencesCount(const std::string& password) const
{
    if (!isUnlocked()) return 0;
    // The cast is valid only because the check above has returned for a state that is not
    // unlocked; keep the two together.
    const auto& state = static_cast<const ProVaultStateUnlocked&>(*value());
    return countPasswordOccurrences(state.internetAccounts(), password);
}

QCoro::Task<std::vector<WebsiteConfig>> FakeProOrchestrator::getUrlList()
{
    // Recorded before the wait, here and in the other server calls below, so a call that is still
    // held or that fails is already listed.
    calls.push_back("getUrlList");
    co_await pass();
    co_return std::vector<WebsiteConfig>(urlList);
}

QCoro::Task<std::vector<ProAuthorizedDevice>> FakeProOrchestrator::getAuthorizedDevices()
{
    calls.push_back("getAuthorizedDevices");
    co_await pass();
    co_return std::vector<ProAuthorizedDevice>(authorizedDevices);
}

QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>>
FakeProOrchestrator::getRecipientsForSharedVaults(std::int64_t sharedVaultId)
{
    // The id is only recorded, for example as "getRecipientsForSharedVaults 7"; the same
    // `recipients` are returned whichever shared vault is asked for.
    calls.push_back("getRecipientsForSharedVaults " + std::to_string(sharedVaultId));
    co_await pass();
    co_return std::vector<ProSharedVaultRecipientWithEmail>(recipients);
}

QCoro::Task<std::vector<std::string>> FakeProOrchestrator::getMatchingEmailAddressesForSharing(
    std::string searchText)
{
    // The text is recorded but not used to filter: `matchingEmails` comes back whole, so the test
    // decides what matches.
    calls.push_back("getMatchingEmailAddressesForSharing " + searchText);
    co_await pass();
    co_return std::vector<std::string>(matchingEmails);
}

QCoro::Task<std::vector<DeviceWithBackup>> FakeProOrchestrator::getDevicesWithStandardBackup()
{
    calls.push_back("getDevicesWithStandardBackup");
    co_await pass();
    co_return std::vector<DeviceWithBackup>(devicesWithBackup);
}

QCoro::Task<> FakeProOrchestrator::lock(const SyncLockGuard* syncLockHolder)
{
    co_await lockUnderSyncLock<FakeProOrchestrator, ProVaultStateLocked>(this, syncLockHolder,
                                                                        m_log);
}

QCoro::Task<bool> FakeProOrchestrator::isBiometrySetup()
{
    co_await pass();
    co_return bool(biometrySetup);
}

QCoro::Task<> FakeProOrchestrator::setupAuthenticationWithBiometrics()
{
    co_await pass();
    biometrySetup = true;
}

QCoro::Task<> FakeProOrchestrator::setupAuthenticationWithoutBiometrics()
{
    co_await pass();
    biometrySetup = false;
}

void resetBusinessState()
{
    // Cleared before the orchestrators are removed, so the current vault does not name one that is
    // already gone.
    currentVault().setValue(std::nullopt);
    auto& list = vaultListOrchestrator();
    for (const auto& orchestrator : list.persoVaults().values()) {
        list.removePersoVault(orchestrator->vaultIndex());
    }
    for (const auto& orchestrator : list.proVaults().values()) {
        list.removeProVault(orchestrator->vaultIndex());
    }
    list.setRawVaultList(PersistableVaultList::defaultList());
    // Must follow the change of the raw list, so that the published list is rebuilt from the
    // default one.
    list.recomputeState();
    biometryEnabledByVault().setValue({});
    persoDeviceStatusesState().setValue({});
    resetProDevices();
    initialProVaultIndexNotifier().setValue(std::nullopt);
    hideLoader();
    syncLoaderSuccess();
}

void BusinessStateTest::SetUp()
{
    // A failed assertion here ends SetUp and skips the test body, so no test runs without its own
    // folder.
    ASSERT_TRUE(m_folder.isValid());
    const std::string folder = dataFolder();
    std::filesystem::create_directories(folder);
    // Set before the resets below, so that any file access they cause goes to the temporary
    // folder. The path is captured by value and does not depend on the fixture.
    TessalyFiles::setFolderProvider([folder] { return std::optional<std::string>(folder); });
    SimpleStorage::resetForTesting();
    resetBusinessState();
    // Emptied last, so that nothing the resets logged or reported counts towards the test.
    reporter->logs.clear();
    reporter->reports.clear();
}

void BusinessStateTest::TearDown()
{
    // Runs while the provider still points at the temporary folder, which is deleted only later,
    // when the fixture is destroyed.
    resetBusinessState();
    SimpleStorage::resetForTesting();
    TessalyFiles::setFolderProvider({});
}

std::shared_ptr<FakePersoOrchestrator> BusinessStateTest::addPerso(std::int64_t index,
                                                                   std::string name)
{
    // The name is copied here because it is moved into the description below.
    auto orchestrator = std::make_shared<FakePersoOrchestrator>(index, name, log);
    auto& list = vaultListOrchestrator();
    auto persoVaultList = list.rawVaultList().persoVaultList;
    persoVaultList.push_back(PersoVaultPublicDescription{index, std::move(name)});
    // The list is copied, extended and put back. New vaults go at the end, so adding 3 and then 1
    // stores them in that order.
    list.setRawVaultList(list.rawVaultList().copyWith(std::nullopt, std::move(persoVaultList)));
    list.registerPersoVault(orchestrator);
    list.recomputeState();
    return orchestrator;
}

std::shared_ptr<FakeProOrchestrator> BusinessStateTest::addPro(std::int64_t index,
                                                               std::string organisation,
                                                               std::string email)
{
    auto orchestrator = std::make_shared<FakeProOrchestrator>(index, organisation, email, log);
    auto& list = vaultListOrchestrator();
    auto proVaultList = list.rawVaultList().proVaultList;
    // Taken from the fake itself, so the stored description and the orchestrator's own cannot
    // differ, device id included.
    proVaultList.push_back(orchestrator->description());
    list.setRawVaultList(
        list.rawVaultList().copyWith(std::nullopt, std::nullopt, std::move(proVaultList)));
    list.registerProVault(orchestrator);
    list.recomputeState();
    return orchestrator;
}

std::string BusinessStateTest::dataFolder() const
{
    return (std::filesystem::path(m_folder.path().toStdString()) / "data").string();
}

ProVaultPublicDescription proDescription(std::int64_t index, std::string organisation,
                                         std::string email, std::string deviceId)
{
    // The constructor takes the device id before the email, unlike this function's parameters. All
    // are strings, so a swap would still compile.
    return ProVaultPublicDescription(index, std::move(deviceId), std::move(email),
                                     ProVaultConfig{std::move(organisation), false, std::nullopt},
                                     "https://pro.example.test", ProVaultDeviceMetadata{});
}

std::vector<std::string> reportContexts(const RecordingErrorReporter& reporter)
{
    std::vector<std::string> contexts;
    for (const auto& report : reporter.reports) contexts.push_back(report.context);
    return contexts;
}

}  // namespace tessaly::testing

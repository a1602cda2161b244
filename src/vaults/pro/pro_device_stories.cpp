/*
 * Runs the actions a user takes on the devices of the vault being shown, and tells at start which
 * changes a deactivation lost. The revoking and renaming coroutines keep the callbacks and hand
 * the work that can throw to helpers, whose exception `attempt` turns into a result. Success or
 * failure is then chosen in one place, once the loader is hidden. The helpers look the vault up
 * when they run, through the current vault and the vault list, and throw StateError when it does
 * not fit.
 */
#include "vaults/pro/pro_device_stories.h"

#include <memory>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "platform/async/attempt.h"
#include "platform/settings/changes_lost_at_deactivation_persistor.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/devices/pro_devices.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/pro/pro_vault_list_entries.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly {

namespace {

// The vault screen's vault of that kind; it must exist.
std::int64_t currentVaultIndex(bool isPro)
{
    // The kind is compared because personal and professional vaults are found by index in separate
    // lists: an index of the wrong kind could match another vault there.
    const std::optional<CurrentVault> current = currentVault().value();
    if (!current || current->isPro != isPro) throw StateError("The vault shown is not of the expected kind");
    return current->index;
}

std::shared_ptr<ProVaultOrchestrator> currentProOrchestrator(std::int64_t index)
{
    // The cast gives null for an orchestrator of another type, so the check below refuses it like
    // a missing one.
    auto vault = std::dynamic_pointer_cast<ProVaultOrchestrator>(vaultListOrchestrator().proVaults().find(index));
    if (!vault) throw StateError("No professional vault " + std::to_string(index));
    return vault;
}

// The pointers lead into the calling story's frame, which stays alive while it awaits this
// coroutine.
QCoro::Task<> revokeProDevice(const ProAuthorizedDevice* device, const std::function<void()>* onThisDeviceRevoked)
{
    showLoader();
    // Read once, before the first suspension: the deletion below must hit the vault whose device
    // was revoked, even if another one is shown meanwhile.
    const std::int64_t index = currentVaultIndex(true);
    const auto vault = currentProOrchestrator(index);
    // A revocation that fails throws here, before any local data is deleted.
    co_await vault->revokeDeviceAuthenticated(device->deviceId);
    if (useProIsCurrentDevice(device->deviceId, nullptr)) {
        (*onThisDeviceRevoked)();
        // Comes after the callback because deleting the vault restarts the app.
        co_await subStoryDeleteProVaultFromVaultListAndLocalData(index);
    } else {
        co_await fetchProDevices();
    }
}

QCoro::Task<> renameProDevice(const ProAuthorizedDevice* device, std::string newName)
{
    showLoader();
    syncLoaderStart();
    const auto vault = currentProOrchestrator(currentVaultIndex(true));
    co_await vault->renameDevice(device->deviceId, std::move(newName));
    // The loader goes before the list is reloaded, so the user does not wait behind it for the
    // reload.
    hideLoader();
    syncLoaderSuccess();
    co_await fetchProDevices();
}

QCoro::Task<> revokePersoDevice(const PersoDeviceState* device)
{
    showLoader();
    const std::int64_t index = currentVaultIndex(false);
    auto vault = std::dynamic_pointer_cast<PersoVaultOrchestrator>(vaultListOrchestrator().persoVaults().find(index));
    if (!vault) throw StateError("No personal vault " + std::to_string(index));
    co_await vault->revokeDevice(device->index());
}

}  // namespace

QCoro::Task<> storyRevokeProDevice(ProAuthorizedDevice device, std::function<void(const std::string& deviceName)> onError,
                                   std::function<void()> onThisDeviceRevoked, std::function<void()> onSuccess,
                                   ConfirmDeviceRevocation confirm)
{
    errorReporter().addLog("storyRevokeProDevice");
    auto confirming = confirm();
    // Nothing has been shown yet, so a refusal has no loader to hide.
    if (!co_await std::move(confirming)) co_return;
    const Attempt<> done = co_await attempt(revokeProDevice(&device, &onThisDeviceRevoked));
    // Reached on both outcomes, since `attempt` holds the exception: the helper shows the loader
    // and leaves hiding it to this line.
    hideLoader();
    if (done.succeeded()) {
        onSuccess();
        co_return;
    }
    errorReporter().reportException(done.failure(), "storyRevokeProDevice");
    onError(device.deviceName);
}

QCoro::Task<> storyEditProDeviceName(ProAuthorizedDevice device, std::string newName, std::function<void()> onError,
                                     std::function<void()> onSuccess)
{
    errorReporter().addLog("storyEditProDeviceName");
    const Attempt<> done = co_await attempt(renameProDevice(&device, std::move(newName)));
    if (done.succeeded()) {
        onSuccess();
        co_return;
    }
    // An exception from the renaming itself leaves the loader shown and the indicator running,
    // because the helper's calls that end them come after it.
    hideLoader();
    syncLoaderFailure();
    errorReporter().reportException(done.failure(), "storyEditProDeviceName");
    onError();
}

QCoro::Task<> storyRevokePersoDevice(PersoDeviceState device, std::function<void(const std::string& deviceName)> onError,
                                     std::function<void()> onSuccess, ConfirmDeviceRevocation confirm)
{
    errorReporter().addLog("storyRevokePersoDevice");
    auto confirming = confirm();
    if (!co_await std::move(confirming)) co_return;
    const Attempt<> done = co_await attempt(revokePersoDevice(&device));
    hideLoader();
    if (done.succeeded()) {
        onSuccess();
        co_return;
    }
    errorReporter().reportException(done.failure(), "storyRevokePersoDevice");
    onError(device.name());
}

QCoro::Task<> storyTellChangesLostAtDeactivation(
    std::function<QCoro::Task<>(ProVaultPublicDescription vault, RevokedByAdminException deactivated)> tell)
{
    // A copy: the list may change while the user reads.
    const std::vector<ProVaultPublicDescription> vaults = vaultListOrchestrator().rawVaultList().proVaultList;
    for (const ProVaultPublicDescription& vault : vaults) {
        const std::int64_t index = vault.index();
        // Kept when it cannot be read now (a keyring still locked): a later start tells it.
        Attempt<std::optional<ChangesLostAtDeactivation>> kept =
            co_await attempt(ChangesLostAtDeactivationPersistor::read(index), "storyTellChangesLostAtDeactivation");
        if (kept.failed() || !kept.value()) continue;
        ChangesLostAtDeactivation lost = *kept.takeValue();
        co_await tell(vault, RevokedByAdminException(lost.changes, std::move(lost.elementNames)));
        // Forgotten after the user was told, so an app closed during the message still finds the
        // record at its next start.
        co_await attempt(ChangesLostAtDeactivationPersistor::forget(index), "storyTellChangesLostAtDeactivation");
    }
}

}  // namespace tessaly

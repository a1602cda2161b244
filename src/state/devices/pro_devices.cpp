/*
 * Publishes the professional vault's devices through three notifiers, which fetchProDevices fills,
 * resetProDevices clears and useProDevices folds into one result. useNeedsMoreDevices weighs that
 * result against the personal device list. Devices holding a backup take another path:
 * ProDevicesWithBackup::use starts fetchProDevicesWithBackup, which publishes into the vault's
 * orchestrator, and the screen reads them from there.
 */
#include "state/devices/pro_devices.h"

#include <exception>
#include <utility>

#include "core/error_reporter_interface.h"
#include "state/app/exception_kind.h"
#include "state/devices/perso_devices.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"

namespace tessaly {

ValueNotifier<std::vector<ProAuthorizedDevice>>& proDevicesNotifier()
{
    static ValueNotifier<std::vector<ProAuthorizedDevice>> notifier({});
    return notifier;
}

ValueNotifier<bool>& isLoadingProDevicesNotifier()
{
    static ValueNotifier<bool> notifier(true);
    return notifier;
}

ValueNotifier<bool>& proDevicesErrorNotifier()
{
    static ValueNotifier<bool> notifier(false);
    return notifier;
}

void resetProDevices()
{
    // Each setValue notifies by itself, so a listener may run between these lines and see some
    // values reset and others not yet.
    proDevicesNotifier().setValue({});
    isLoadingProDevicesNotifier().setValue(true);
    proDevicesErrorNotifier().setValue(false);
}

QCoro::Task<> fetchProDevices()
{
    try {
        proDevicesErrorNotifier().setValue(false);
        const auto current = currentVault().value();
        if (!current) co_return;
        if (current->isPro) {
            isLoadingProDevicesNotifier().setValue(true);
            const auto orchestrator = requireProVault(current->index);
            auto devices = co_await orchestrator->getAuthorizedDevices();
            // The list is stored while the loading flag still hides it in useProDevices; clearing
            // the flag first would show the old list for a moment.
            proDevicesNotifier().setValue(std::move(devices));
            isLoadingProDevicesNotifier().setValue(false);
        } else {
            proDevicesNotifier().setValue({});
        }
    } catch (...) {
        // Same order for a failed fetch: with the error set before loading ends, useProDevices
        // goes from loading straight to the error.
        proDevicesErrorNotifier().setValue(true);
        isLoadingProDevicesNotifier().setValue(false);
        errorReporter().reportException(std::current_exception(), "fetchProDevices");
    }
}

ProDevicesResult useProDevices(Subscriber& subscriber)
{
    // All three are subscribed before the early returns, because the next change may come from a
    // value that this call does not get to read.
    subscriber.listen(proDevicesNotifier());
    subscriber.listen(isLoadingProDevicesNotifier());
    subscriber.listen(proDevicesErrorNotifier());
    if (isLoadingProDevicesNotifier().value()) return ProDevicesLoading{};
    if (proDevicesErrorNotifier().value()) return ProDevicesError{};
    return ProDevicesList{proDevicesNotifier().value()};
}

bool useProIsCurrentDevice(const std::string& deviceId, Subscriber* subscriber)
{
    const auto current = useCurrentVault(subscriber);
    if (!current || !current->isPro) return false;
    const auto orchestrator = proVault(current->index);
    return orchestrator && orchestrator->description().deviceId() == deviceId;
}

bool useNeedsMoreDevices(Subscriber& subscriber)
{
    subscriber.listen(persoDeviceListState());
    const ProDevicesResult proDevices = useProDevices(subscriber);
    const auto current = useCurrentVault(&subscriber);
    bool hasShamirBackup = false;
    if (current && current->isPro) {
        if (const auto orchestrator = proVault(current->index)) {
            subscriber.listen(orchestrator->hasShamirBackupNotifier);
            hasShamirBackup = orchestrator->hasShamirBackupNotifier.value();
        }
    }

    // One personal device gives true and two give false, whatever the professional list holds.
    // Without personal devices, a loaded professional list of 0 or 1 gives true unless the Shamir
    // backup is in place; loading and error give false.
    const auto& persoDevices = persoDeviceListState().value();
    if (!persoDevices.empty()) return persoDevices.size() < 2;
    if (const auto* list = std::get_if<ProDevicesList>(&proDevices); list && !hasShamirBackup) {
        return list->devices.size() < 2;
    }
    return false;
}

QCoro::Task<> fetchProDevicesWithBackup(std::int64_t vaultIndex)
{
    // This shared pointer stays in the coroutine frame, so the orchestrator's notifiers remain
    // valid after the wait.
    const auto orchestrator = proVault(vaultIndex);
    if (!orchestrator) co_return;
    try {
        auto devices = co_await orchestrator->getDevicesWithStandardBackup();
        orchestrator->devicesWithBackupNotifier.setValue(std::move(devices));
        orchestrator->devicesWithBackupErrorNotifier.setValue(false);
    } catch (...) {
        const auto error = std::current_exception();
        // Rethrown before the two notifiers are touched, so a programming fault leaves the
        // previous list and flag.
        if (!isException(error)) throw;
        errorReporter().reportException(error, "fetchProDevicesWithBackup");
        orchestrator->devicesWithBackupNotifier.setValue(std::nullopt);
        orchestrator->devicesWithBackupErrorNotifier.setValue(true);
    }
}

ProDevicesWithBackup::Result ProDevicesWithBackup::use(std::int64_t vaultIndex,
                                                       Subscriber& subscriber)
{
    const auto orchestrator = proVault(vaultIndex);
    if (orchestrator) {
        subscriber.listen(orchestrator->devicesWithBackupNotifier);
        subscriber.listen(orchestrator->devicesWithBackupErrorNotifier);
    }
    // The address alone is not enough: a new orchestrator may be allocated where a destroyed one
    // was, and the expired weak pointer reveals that.
    const bool changed = !m_used || orchestrator.get() != m_seen ||
                         (orchestrator && m_seenAlive.expired());
    // Recorded before the fetch starts, because a notifier it sets can call the screen back into
    // use(), which must then find nothing changed and not start a second fetch.
    m_used = true;
    m_seen = orchestrator.get();
    m_seenAlive = orchestrator;
    if (changed && orchestrator) {
        // Not waited for: the screen follows the orchestrator's values.
        fetchProDevicesWithBackup(vaultIndex);
    }

    if (!orchestrator) return Result{};
    return Result{orchestrator->devicesWithBackupNotifier.value(),
                  orchestrator->devicesWithBackupErrorNotifier.value()};
}

}  // namespace tessaly

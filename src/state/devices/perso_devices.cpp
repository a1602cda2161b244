/*
 * Keeps two app-wide values about the current personal vault: device statuses, fetched on request,
 * and the device list, which the cascade registry recomputes. fetchPersoDeviceStatuses writes the
 * first; the use helpers answer for one device index and subscribe the caller to the value they
 * read.
 */
#include "state/devices/perso_devices.h"

#include <exception>
#include <utility>

#include "core/error_reporter_interface.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"

namespace tessaly {

CascadeValueNotifier<std::vector<DeviceStatus>>& persoDeviceStatusesState()
{
    // Allocated once and not freed: the registry keeps a callback with a raw pointer to the value
    // and has no way to remove it.
    static auto* value = new CascadeValueNotifier<std::vector<DeviceStatus>>({});
    return *value;
}

CascadeValueNotifier<std::vector<PersoDeviceState>>& persoDeviceListState()
{
    // The orchestrator's state is read in the lambda without being a dependency itself, so a
    // change of it shows up here only when one of the two listed values changes.
    static auto* value = new CascadeValueNotifier<std::vector<PersoDeviceState>>(
        []() -> std::vector<PersoDeviceState> {
            const auto& current = currentVault().value();
            if (!current || current->isPro) return {};
            const auto orchestrator = personalVault(current->index);
            const auto state = orchestrator ? orchestrator->unlockedState() : nullptr;
            if (!state) return {};
            std::vector<PersoDeviceState> devices;
            devices.reserve(state->devices().size());
            for (const auto& device : state->devices()) {
                devices.push_back(PersoDeviceState::fromDTO(device));
            }
            return devices;
        },
        {currentVault().cascadeIdx(), vaultStateUpdateCounter().cascadeIdx()}, {});
    return *value;
}

QCoro::Task<> fetchPersoDeviceStatuses()
{
    try {
        const auto current = currentVault().value();
        if (!current) co_return;
        if (current->isPro) {
            persoDeviceStatusesState().setValue({});
            co_return;
        }
        const auto orchestrator = requirePersonalVault(current->index);
        auto statuses = co_await orchestrator->getDeviceSyncStatuses();
        persoDeviceStatusesState().setValue(std::move(statuses));
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "fetchPersoDeviceStatuses");
    }
}

bool usePersoIsCurrentDevice(std::int64_t deviceIndex, Subscriber& subscriber)
{
    const auto current = useCurrentVault(&subscriber);
    if (!current || current->isPro) return false;
    const auto orchestrator = personalVault(current->index);
    return orchestrator && orchestrator->isCurrentDevice(deviceIndex);
}

std::optional<DeviceStatus> usePersoDeviceStatus(std::int64_t deviceIndex, Subscriber& subscriber)
{
    // Subscribed whether or not a status matches, so a screen that got nullopt is called again
    // once the statuses change.
    subscriber.listen(persoDeviceStatusesState());
    for (const auto& status : persoDeviceStatusesState().value()) {
        if (status.deviceIndex == deviceIndex) return status;
    }
    return std::nullopt;
}

}  // namespace tessaly

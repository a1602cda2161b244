#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <qcorotask.h>

#include "model/server/device_status.h"
#include "model/views/perso_device_state.h"
#include "state/engine/cascade_value_notifier.h"
#include "state/engine/subscriber.h"

namespace tessaly {

// Root cascade value: the synchronisation statuses of the current personal vault's devices,
// initially empty.
CascadeValueNotifier<std::vector<DeviceStatus>>& persoDeviceStatusesState();

// Derived from currentVault and vaultStateUpdateCounter: the devices of the current personal
// vault, in its state's order, while it is unlocked; empty otherwise.
CascadeValueNotifier<std::vector<PersoDeviceState>>& persoDeviceListState();

// Publishes the statuses of the current personal vault's devices (an empty list for a
// professional vault; nothing without current vault). Any error is reported with the context
// "fetchPersoDeviceStatuses" and leaves the statuses as they were.
QCoro::Task<> fetchPersoDeviceStatuses();

// Whether the device index is this device's in the current personal vault; false without current
// vault or for a professional one. The screen follows the current vault.
bool usePersoIsCurrentDevice(std::int64_t deviceIndex, Subscriber& subscriber);

// The first status of that device; the screen follows the statuses.
std::optional<DeviceStatus> usePersoDeviceStatus(std::int64_t deviceIndex, Subscriber& subscriber);

}  // namespace tessaly

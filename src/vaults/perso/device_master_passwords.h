#pragma once

#include <string>
#include <vector>

#include "model/elements/device_dto.h"
#include "model/events/tessaly_event.h"

namespace tessaly {

// The master password each device of a personal vault last recorded ("updateMasterPassword"),
// one per device in the given order; the default master password for a device that never
// recorded one. A joining device records its own when it has one, so only a device that really
// uses the default one is counted with it.
std::vector<std::string> deviceMasterPasswords(const std::vector<TessalyEvent>& events,
                                               const std::vector<DeviceDTO>& devices);

// The distinct passwords of the devices of that log, in the order of the devices of its state, a
// password counted at its first device.
std::vector<std::string> distinctDeviceMasterPasswords(const std::vector<TessalyEvent>& events);

}  // namespace tessaly

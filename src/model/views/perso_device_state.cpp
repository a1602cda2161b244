/*
 * Copies a device record into a view for the device list and renders that view as debug text. The
 * view keeps its own values and no link to the record.
 */
#include "model/views/perso_device_state.h"

#include <utility>

#include "model/elements/debug_text.h"
#include "model/elements/device_dto.h"

namespace tessaly {

PersoDeviceState::PersoDeviceState(std::int64_t index, std::string name, std::string appVersion,
                                   DateTime creationDate)
    : m_index(index),
      m_name(std::move(name)),
      m_appVersion(std::move(appVersion)),
      m_creationDate(creationDate)
{
}

PersoDeviceState PersoDeviceState::fromDTO(const DeviceDTO& device)
{
    return PersoDeviceState(device.index, device.name, device.appVersion, device.creationDate);
}

// The text opens with "DeviceState(", which is not the class name; keep that in mind when
// searching for it in output.
std::string PersoDeviceState::toString() const
{
    return DebugText("DeviceState(")
        .field("index", m_index)
        .field("name", m_name)
        .field("appVersion", m_appVersion)
        .field("creationDate", m_creationDate)
        .close();
}

}  // namespace tessaly

/*
 * Gives a device its debug text and its hash, each from the same four fields that equality
 * compares.
 */
#include "model/elements/device_dto.h"

#include "core/hash_combine.h"
#include "model/elements/debug_text.h"

namespace tessaly {

std::string DeviceDTO::toString() const
{
    return DebugText("DeviceDTO(")
        .field("index", index)
        .field("name", name)
        .field("appVersion", appVersion)
        .field("creationDate", creationDate)
        .close();
}

std::size_t DeviceDTO::hashCode() const noexcept
{
    return hashValues(std::string_view("DeviceDTO"), index, name, appVersion, creationDate);
}

}  // namespace tessaly

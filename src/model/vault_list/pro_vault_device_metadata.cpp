/*
 * Builds the description of a device from its metadata or from JSON, and writes it back. The JSON
 * side handles two keys for the operating system text: toMap fills both, and fromJson prefers
 * "osNameAndVersion".
 */
#include "model/vault_list/pro_vault_device_metadata.h"

#include <utility>

#include "core/hash_combine.h"
#include "core/json_read.h"

namespace tessaly {

ProVaultDeviceMetadata ProVaultDeviceMetadata::fromDeviceMetadata(const DeviceMetadata& device,
                                                                  std::string appVersion)
{
    return {device.deviceName, device.osNameAndVersion, std::move(appVersion), device.installType};
}

ProVaultDeviceMetadata ProVaultDeviceMetadata::fromJson(const boost::json::object& object)
{
    const auto installType = json::readOptional<json::Text>(object, "installType");
    auto osNameAndVersion = json::readOptional<json::Text>(object, "osNameAndVersion");
    // Falls back to the other key only when the first gave no value; an empty text counts as a
    // value and is kept. With only "osVersion": "X 14" the result is "X 14", and with neither key
    // it is an empty string.
    if (!osNameAndVersion) {
        osNameAndVersion = json::readOptional<json::Text>(object, "osVersion");
    }
    return {
        json::read<json::Text>(object, "deviceName"),
        osNameAndVersion.value_or(std::string()),
        json::read<json::Text>(object, "appVersion"),
        installTypeFromJson(installType),
    };
}

boost::json::object ProVaultDeviceMetadata::toMap() const
{
    return {
        {"deviceName", deviceName},
        {"osNameAndVersion", osNameAndVersion},
        {"osVersion", osNameAndVersion},
        {"appVersion", appVersion},
        {"installType", installTypeName(installType)},
    };
}

}  // namespace tessaly

std::size_t std::hash<tessaly::ProVaultDeviceMetadata>::operator()(
    const tessaly::ProVaultDeviceMetadata& value) const noexcept
{
    // Takes in the same four fields that the defaulted operator== compares.
    return tessaly::hashValues(value.deviceName, value.osNameAndVersion, value.appVersion,
                               value.installType);
}

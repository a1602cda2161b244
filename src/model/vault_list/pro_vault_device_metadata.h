#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <boost/json/object.hpp>

#include "model/vault_list/device_metadata.h"
#include "model/vault_list/install_type.h"

namespace tessaly {

// How this device was last described to an organisation server.
struct ProVaultDeviceMetadata {
    std::string deviceName;
    std::string osNameAndVersion;
    std::string appVersion;
    InstallType installType = InstallType::store;

    // `appVersion` without its build number.
    static ProVaultDeviceMetadata fromDeviceMetadata(const DeviceMetadata& device,
                                                     std::string appVersion);

    static ProVaultDeviceMetadata fromJson(const boost::json::object& object);
    // The operating system text goes under both "osNameAndVersion" and "osVersion".
    boost::json::object toMap() const;

    friend bool operator==(const ProVaultDeviceMetadata&, const ProVaultDeviceMetadata&) = default;
};

}  // namespace tessaly

template <>
struct std::hash<tessaly::ProVaultDeviceMetadata> {
    std::size_t operator()(const tessaly::ProVaultDeviceMetadata& value) const noexcept;
};

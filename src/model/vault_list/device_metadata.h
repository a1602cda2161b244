#pragma once

#include <string>

#include "model/vault_list/install_type.h"

namespace tessaly {

// This device's description, computed once per run by the platform services; never stored.
struct DeviceMetadata {
    std::string osFamily;
    std::string osNameAndVersion;
    std::string deviceType;
    std::string deviceName;
    InstallType installType = InstallType::msi;

    friend bool operator==(const DeviceMetadata&, const DeviceMetadata&) = default;
};

}  // namespace tessaly

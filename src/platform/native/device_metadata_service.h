#pragma once

#include <functional>
#include <string>

#include <qcorotask.h>

#include "model/vault_list/device_metadata.h"

namespace tessaly {

// What the operating system says of itself, for the device description.
struct OperatingSystemInfo {
    std::string productName;
    std::string displayVersion;
    int majorVersion = 0;
    int minorVersion = 0;
    int buildNumber = 0;
    std::string computerName;
};

// This device's description, computed on the first call and kept for the run: "windows", the
// system's product name + " " + display version + " (" + major.minor.build + ")", the plug-in's
// device type ("PC" when it gives nothing, an empty text or fails), the computer name, and store
// or msi. A system that cannot be read gives "Windows version ???" and "Unknown PC". Never
// raises; failures are reported with the context "device_info._getWindowsDeviceMetadata".
QCoro::Task<DeviceMetadata> getDeviceMetadataWithCache();

// Reads the operating system: os-release's NAME and VERSION_ID, the kernel release's first three
// numbers and the host name. Raises std::runtime_error when a part is missing.
OperatingSystemInfo readOperatingSystemInfo();

// Tests only: replaces the reader (an empty one restores readOperatingSystemInfo) and forgets
// the kept description.
void setOperatingSystemInfoReaderForTesting(std::function<OperatingSystemInfo()> reader);

}  // namespace tessaly

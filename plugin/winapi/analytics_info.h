#pragma once

#include <functional>
#include <memory>
#include <string>

#include "plugin/winapi/replaceable.h"

// Stands in for AnalyticsInfo.VersionInfo: the device family of this platform.
namespace tessaly::winapi {

class AnalyticsVersionInfo {
public:
    // "Linux.Desktop", unless a test installed another source; raises what that source raises.
    std::string DeviceFamily() const;
};

class AnalyticsInfo {
public:
    static AnalyticsVersionInfo VersionInfo() { return {}; }
};

using DeviceFamilySource = std::function<std::string()>;
Replaceable<DeviceFamilySource>& DeviceFamilySources();

// Replaces where the device family comes from until the object dies.
class ScopedDeviceFamilySource : public ScopedReplacement<DeviceFamilySource, &DeviceFamilySources> {
public:
    explicit ScopedDeviceFamilySource(DeviceFamilySource source)
        : ScopedReplacement(std::make_shared<DeviceFamilySource>(std::move(source)))
    {
    }
};

}  // namespace tessaly::winapi

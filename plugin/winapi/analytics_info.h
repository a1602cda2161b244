#pragma once

#include <functional>
#include <string>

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

// Replaces where the device family comes from until the object dies.
class ScopedDeviceFamilySource {
public:
    explicit ScopedDeviceFamilySource(std::function<std::string()> source);
    ~ScopedDeviceFamilySource();
    ScopedDeviceFamilySource(const ScopedDeviceFamilySource&) = delete;
    ScopedDeviceFamilySource& operator=(const ScopedDeviceFamilySource&) = delete;

private:
    std::function<std::string()> m_previous;
};

}  // namespace tessaly::winapi

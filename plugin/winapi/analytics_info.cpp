/*
 * Answers the device family from a replaceable source, with a fixed name by default.
 */
#include "plugin/winapi/analytics_info.h"

namespace tessaly::winapi {

Replaceable<DeviceFamilySource>& DeviceFamilySources()
{
    static Replaceable<DeviceFamilySource> sources([] { return std::shared_ptr<DeviceFamilySource>(); });
    return sources;
}

std::string AnalyticsVersionInfo::DeviceFamily() const
{
    const std::shared_ptr<DeviceFamilySource> source = DeviceFamilySources().Get();
    // Two cases give the default: no source, or one holding an empty function.
    return source && *source ? (*source)() : "Linux.Desktop";
}

}  // namespace tessaly::winapi

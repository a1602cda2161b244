/*
 * Answers with the device family text, or with a fixed text when reading it throws, so the caller
 * gets a success reply either way.
 */
#include "plugin/handlers/device_information.h"
#include "plugin/winapi/analytics_info.h"

namespace tessaly::plugin {

void GetDeviceType(const ChannelValue&, const std::shared_ptr<MethodResult>& result)
{
    std::string family;
    try {
        family = winapi::AnalyticsInfo::VersionInfo().DeviceFamily();
    } catch (...) {
        family = "Unknown windows device";
    }
    result->success(family);
}

}  // namespace tessaly::plugin

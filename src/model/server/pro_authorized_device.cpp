/*
 * Builds a device record from one JSON object of an organisation server, accepting newer and older
 * key names. Each system text is looked up under its newer key first, then under the older one, so
 * the record has one shape for both.
 */
#include "model/server/pro_authorized_device.h"

#include "core/json_read.h"

namespace tessaly {

namespace {

// `preferred` when present and not null, else `fallback`, which is then required.
std::string readWithFallback(const boost::json::object& object, std::string_view preferred,
                             std::string_view fallback)
{
    // An empty text counts as present and is kept.
    if (auto text = json::readOptional<json::Text>(object, preferred)) {
        return std::move(*text);
    }
    return json::read<json::Text>(object, fallback);
}

}  // namespace

ProAuthorizedDevice ProAuthorizedDevice::fromMap(const boost::json::object& object)
{
    ProAuthorizedDevice device;
    device.deviceName = json::read<json::Text>(object, "deviceName");
    device.deviceId = json::read<json::Text>(object, "deviceId");
    device.createdAt = json::read<json::Date>(object, "createdAt");
    // "deviceType" may be missing here, but the next line requires it when "osFamily" is missing:
    // with only "deviceType" set to "Windows", both members become "Windows".
    device.deviceType = json::readOr<json::Text>(object, "deviceType", {});
    device.osFamily = readWithFallback(object, "osFamily", "deviceType");
    device.osNameAndVersion = readWithFallback(object, "osNameAndVersion", "osVersion");
    device.installType = installTypeFromJson(json::readOptional<json::Text>(object, "installType"));
    device.appVersion = json::read<json::Text>(object, "appVersion");
    return device;
}

std::string ProAuthorizedDevice::toString() const
{
    // The qualified toString is needed because this member function hides the free one for
    // InstallType.
    return "ProAuthorizedDevice(deviceName: " + deviceName + ", deviceId: " + deviceId +
           ", createdAt: " + createdAt.toString() + ", deviceType: " + deviceType +
           ", osFamily: " + osFamily + ", osNameAndVersion: " + osNameAndVersion +
           ", installType: " + std::string(tessaly::toString(installType)) +
           ", appVersion: " + appVersion + ")";
}

}  // namespace tessaly

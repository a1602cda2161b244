#include "platform/native/biometry_get_result.h"

#include <array>
#include <cstddef>

#include "platform/native/reply_map.h"

namespace tessaly {
namespace {

struct Entry {
    BiometryGetStatus status;
    std::string_view wire;  // empty: never read from a reply
    std::string_view name;
};

constexpr std::array kEntries{
    Entry{BiometryGetStatus::ok, "ok", "ok"},
    Entry{BiometryGetStatus::cancelledByUser, "user_cancelled", "cancelledByUser"},
    Entry{BiometryGetStatus::failedAuth, "auth_failed", "failedAuth"},
    Entry{BiometryGetStatus::lockout, "lockout", "lockout"},
    Entry{BiometryGetStatus::securityUpdateRequired, "security_update_required", "securityUpdateRequired"},
    Entry{BiometryGetStatus::deviceBusy, "device_busy", "deviceBusy"},
    Entry{BiometryGetStatus::missingDevice, "device_not_present", "missingDevice"},
    Entry{BiometryGetStatus::notEnrolled, "not_enrolled", "notEnrolled"},
    Entry{BiometryGetStatus::disabledByPolicy, "disabled_by_policy", "disabledByPolicy"},
    Entry{BiometryGetStatus::otherError, "", "otherError"},
};

}  // namespace

BiometryGetStatus biometryGetStatusFromString(std::optional<std::string_view> text)
{
    if (text && !text->empty())
        for (const Entry& entry : kEntries)
            if (entry.wire == *text) return entry.status;
    return BiometryGetStatus::otherError;
}

std::string toString(BiometryGetStatus status)
{
    return "BiometryGetStatus." + std::string(kEntries[static_cast<std::size_t>(status)].name);
}

BiometryGetResult BiometryGetResult::fromMap(const ChannelMap* map)
{
    if (!map) return {};
    const ReplyMap reply(*map, "BiometryGetResult");
    return {biometryGetStatusFromString(reply.optionalText("status")), reply.optionalText("error"),
            reply.optionalText("itemValue")};
}

std::string BiometryGetResult::toString() const
{
    return "{status: " + tessaly::toString(status) + ", error: " + error.value_or("null") + " }";
}

}  // namespace tessaly

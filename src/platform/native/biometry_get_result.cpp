/*
 * Decodes the reply to a protected read into a status, an optional error and an optional value.
 * One table serves both directions: wire words are found by search, printed names by the enum's
 * numeric value. Whatever the table does not recognise ends as otherError, so an unfamiliar reply
 * never passes for ok.
 */
#include "platform/native/biometry_get_result.h"

#include <array>
#include <cstddef>

#include "platform/native/reply_map.h"

namespace tessaly {
namespace {

struct GetStatusEntry {
    BiometryGetStatus status;
    std::string_view wire;  // empty: never read from a reply
    std::string_view name;
};

// Kept in the enum's declaration order, since toString indexes it: missingDevice is 6 and sits in
// the seventh row. Wire word and name may differ, as in "device_not_present" for missingDevice.
constexpr std::array kGetStatuses{
    GetStatusEntry{BiometryGetStatus::ok, "ok", "ok"},
    GetStatusEntry{BiometryGetStatus::cancelledByUser, "user_cancelled", "cancelledByUser"},
    GetStatusEntry{BiometryGetStatus::failedAuth, "auth_failed", "failedAuth"},
    GetStatusEntry{BiometryGetStatus::lockout, "lockout", "lockout"},
    GetStatusEntry{BiometryGetStatus::securityUpdateRequired, "security_update_required", "securityUpdateRequired"},
    GetStatusEntry{BiometryGetStatus::deviceBusy, "device_busy", "deviceBusy"},
    GetStatusEntry{BiometryGetStatus::missingDevice, "device_not_present", "missingDevice"},
    GetStatusEntry{BiometryGetStatus::notEnrolled, "not_enrolled", "notEnrolled"},
    GetStatusEntry{BiometryGetStatus::disabledByPolicy, "disabled_by_policy", "disabledByPolicy"},
    GetStatusEntry{BiometryGetStatus::otherError, "", "otherError"},
};

}  // namespace

BiometryGetStatus biometryGetStatusFromString(std::optional<std::string_view> text)
{
    if (text && !text->empty())
        for (const GetStatusEntry& entry : kGetStatuses)
            if (entry.wire == *text) return entry.status;
    return BiometryGetStatus::otherError;
}

std::string toString(BiometryGetStatus status)
{
    return "BiometryGetStatus." + std::string(kGetStatuses[static_cast<std::size_t>(status)].name);
}

BiometryGetResult BiometryGetResult::fromMap(const ChannelMap* map)
{
    // The member defaults supply the result here: otherError, with neither error nor value.
    if (!map) return {};
    const ReplyMap reply(*map, "BiometryGetResult");
    return {biometryGetStatusFromString(reply.optionalText("status")), reply.optionalText("error"),
            reply.optionalText("itemValue")};
}

std::string BiometryGetResult::toString() const
{
    // The qualified call is needed because the member toString hides the free function of the same
    // name.
    return "{status: " + tessaly::toString(status) + ", error: " + error.value_or("null") + " }";
}

}  // namespace tessaly

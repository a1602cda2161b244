#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/channel_value.h"

namespace tessaly {

// The outcome of opening a protected value with Windows Hello.
enum class BiometryGetStatus {
    ok,
    cancelledByUser,
    failedAuth,
    lockout,
    securityUpdateRequired,
    deviceBusy,
    missingDevice,
    notEnrolled,
    disabledByPolicy,
    otherError,
};

// "ok", "user_cancelled", "auth_failed", "lockout", "security_update_required", "device_busy",
// "device_not_present", "not_enrolled", "disabled_by_policy"; anything else, or none, otherError.
BiometryGetStatus biometryGetStatusFromString(std::optional<std::string_view> text);
// "BiometryGetStatus.ok"
std::string toString(BiometryGetStatus status);

struct BiometryGetResult {
    BiometryGetStatus status = BiometryGetStatus::otherError;
    std::optional<std::string> error;
    std::optional<std::string> itemValue;

    // Reads "status", "error" and "itemValue"; no map reads as otherError without error or value.
    static BiometryGetResult fromMap(const ChannelMap* map);

    // "{status: BiometryGetStatus.ok, error: null }": never the item value.
    std::string toString() const;

    friend bool operator==(const BiometryGetResult&, const BiometryGetResult&) = default;
};

}  // namespace tessaly

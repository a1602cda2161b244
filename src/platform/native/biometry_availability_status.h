#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// Whether Windows Hello verification can be used on this computer.
enum class BiometryAvailabilityStatus {
    availableAndEnrolled,
    availableButNotEnrolled,
    notAvailable,
    disabledByPolicy,
    unimplementedPriorToWindows10,
    securityUpdateRequired,
    unsupportedAndroidVersion,
};

// "available_and_enrolled", "available_but_not_enrolled", "not_available", "disabled_by_policy",
// "unimplemented_prior_to_windows10", "security_update_required", "unsupported_android_version";
// any other text, or none, is notAvailable.
BiometryAvailabilityStatus getBiometryAvailabilityStatusFromString(std::optional<std::string_view> text);

// "BiometryAvailabilityStatus.availableAndEnrolled"
std::string toString(BiometryAvailabilityStatus status);

}  // namespace tessaly

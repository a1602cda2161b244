/*
 * Translates between the wire words for biometric availability, the enum and its printed name, all
 * through one constant table. Reading searches the table by wire word, while printing indexes it
 * by the enum's numeric value. Unknown or absent text becomes notAvailable, so a new wire word
 * reads as unavailable until it has a row here.
 */
#include "platform/native/biometry_availability_status.h"

#include <array>
#include <cstddef>

namespace tessaly {
namespace {

struct AvailabilityEntry {
    BiometryAvailabilityStatus status;
    std::string_view wire;
    std::string_view name;
};

// Rows must stay in the enum's declaration order, because toString uses the value as an index:
// disabledByPolicy is 3 and must be the fourth row. A new enumerator needs its row at the same
// position.
constexpr std::array kAvailabilities{
    AvailabilityEntry{BiometryAvailabilityStatus::availableAndEnrolled, "available_and_enrolled", "availableAndEnrolled"},
    AvailabilityEntry{BiometryAvailabilityStatus::availableButNotEnrolled, "available_but_not_enrolled", "availableButNotEnrolled"},
    AvailabilityEntry{BiometryAvailabilityStatus::notAvailable, "not_available", "notAvailable"},
    AvailabilityEntry{BiometryAvailabilityStatus::disabledByPolicy, "disabled_by_policy", "disabledByPolicy"},
    AvailabilityEntry{BiometryAvailabilityStatus::unimplementedPriorToWindows10, "unimplemented_prior_to_windows10",
          "unimplementedPriorToWindows10"},
    AvailabilityEntry{BiometryAvailabilityStatus::securityUpdateRequired, "security_update_required", "securityUpdateRequired"},
    AvailabilityEntry{BiometryAvailabilityStatus::unsupportedAndroidVersion, "unsupported_android_version",
          "unsupportedAndroidVersion"},
};

}  // namespace

BiometryAvailabilityStatus getBiometryAvailabilityStatusFromString(std::optional<std::string_view> text)
{
    if (text)
        for (const AvailabilityEntry& entry : kAvailabilities)
            if (entry.wire == *text) return entry.status;
    return BiometryAvailabilityStatus::notAvailable;
}

std::string toString(BiometryAvailabilityStatus status)
{
    return "BiometryAvailabilityStatus." + std::string(kAvailabilities[static_cast<std::size_t>(status)].name);
}

}  // namespace tessaly

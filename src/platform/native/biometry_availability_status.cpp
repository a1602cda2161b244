#include "platform/native/biometry_availability_status.h"

#include <array>
#include <cstddef>

namespace tessaly {
namespace {

struct Entry {
    BiometryAvailabilityStatus status;
    std::string_view wire;
    std::string_view name;
};

constexpr std::array kEntries{
    Entry{BiometryAvailabilityStatus::availableAndEnrolled, "available_and_enrolled", "availableAndEnrolled"},
    Entry{BiometryAvailabilityStatus::availableButNotEnrolled, "available_but_not_enrolled", "availableButNotEnrolled"},
    Entry{BiometryAvailabilityStatus::notAvailable, "not_available", "notAvailable"},
    Entry{BiometryAvailabilityStatus::disabledByPolicy, "disabled_by_policy", "disabledByPolicy"},
    Entry{BiometryAvailabilityStatus::unimplementedPriorToWindows10, "unimplemented_prior_to_windows10",
          "unimplementedPriorToWindows10"},
    Entry{BiometryAvailabilityStatus::securityUpdateRequired, "security_update_required", "securityUpdateRequired"},
    Entry{BiometryAvailabilityStatus::unsupportedAndroidVersion, "unsupported_android_version",
          "unsupportedAndroidVersion"},
};

}  // namespace

BiometryAvailabilityStatus getBiometryAvailabilityStatusFromString(std::optional<std::string_view> text)
{
    if (text)
        for (const Entry& entry : kEntries)
            if (entry.wire == *text) return entry.status;
    return BiometryAvailabilityStatus::notAvailable;
}

std::string toString(BiometryAvailabilityStatus status)
{
    return "BiometryAvailabilityStatus." + std::string(kEntries[static_cast<std::size_t>(status)].name);
}

}  // namespace tessaly

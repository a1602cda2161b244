#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tessaly {

// The state of an account deletion requested from a connector partner.
enum class DeletionStatus { pending, denied, canceled, done, error };

inline constexpr std::array kDeletionStatuses = {
    DeletionStatus::pending, DeletionStatus::denied, DeletionStatus::canceled,
    DeletionStatus::done,    DeletionStatus::error,
};

// "pending"
std::string_view deletionStatusName(DeletionStatus status);
// "DeletionStatus.pending"
std::string toString(DeletionStatus status);

// The status whose name in upper case equals the text ("PENDING"); any other text, "pending"
// included, raises std::invalid_argument "Value <text> not managed".
DeletionStatus deletionStatusFromString(std::string_view text);

}  // namespace tessaly

#pragma once

#include <optional>
#include <string>

#include "host/channel_value.h"

namespace tessaly {

enum class BiometryUpsertStatus { ok, error };

// "BiometryUpsertStatus.ok"
std::string toString(BiometryUpsertStatus status);

// The outcome of storing a protected value.
struct BiometryUpsertResult {
    BiometryUpsertStatus status = BiometryUpsertStatus::error;
    std::optional<std::string> error;

    // ok only when "status" is the text "ok"; "error".
    static BiometryUpsertResult fromMap(const ChannelMap* map);

    // "{status: BiometryUpsertStatus.ok, error: null }"
    std::string toString() const;

    friend bool operator==(const BiometryUpsertResult&, const BiometryUpsertResult&) = default;
};

}  // namespace tessaly

#pragma once

#include <optional>
#include <string>

#include "host/channel_value.h"

namespace tessaly {

// A value read from the legacy password vault.
struct KeychainGetResult {
    std::optional<std::string> error;
    bool success = false;
    std::optional<std::string> itemValue;

    // Reads "error", "success" (false when absent) and "itemValue"; no map gives all absent.
    static KeychainGetResult fromMap(const ChannelMap* map);

    // "{success: true, error: null }": never the item value.
    std::string toString() const;

    friend bool operator==(const KeychainGetResult&, const KeychainGetResult&) = default;
};

// The outcome of deleting a protected value.
struct KeychainDeleteResult {
    bool success = false;
    std::optional<std::string> error;

    // "{success: true, error: null }"
    std::string toString() const;

    friend bool operator==(const KeychainDeleteResult&, const KeychainDeleteResult&) = default;
};

}  // namespace tessaly

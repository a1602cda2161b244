#pragma once

#include <optional>
#include <string>

namespace tessaly {

// The outcome of a decryption that can fail softly: a wrong key or password and an altered text
// give a failed result, never an exception.
struct DecryptionResult {
    // True only when the text was opened and its authentication tag checked.
    bool authenticationSuccess = false;
    // The decrypted UTF-8 text; absent on failure.
    std::optional<std::string> value;

    static DecryptionResult success(std::string value) { return {true, std::move(value)}; }
    static DecryptionResult error() { return {false, std::nullopt}; }

    bool operator==(const DecryptionResult&) const = default;
};

}  // namespace tessaly

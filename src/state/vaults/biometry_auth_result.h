#pragma once

#include <string>
#include <variant>

#include "platform/native/biometry_get_result.h"

namespace tessaly {

// The master password read back from the biometric key store.
struct BiometryAuthSuccess {
    std::string password;
};
// The key store refused, with its status.
struct BiometryAuthFail {
    BiometryGetStatus status = BiometryGetStatus::otherError;
};
// Not set up, or the user dismissed the prompt.
struct BiometryAuthCancelled {};

using BiometryAuthResult = std::variant<BiometryAuthSuccess, BiometryAuthFail, BiometryAuthCancelled>;

}  // namespace tessaly

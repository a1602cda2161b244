#pragma once

#include <string_view>

#include "platform/crypto/guarded_bytes.h"

namespace tessaly {

// The shared vault's 32-byte key from its Base64 text, ignoring every character outside the
// Base64 alphabet (line breaks and spaces that a copy may have brought in).
GuardedBytes persoSharedVaultKey(std::string_view secretKeyBase64);

}  // namespace tessaly

#pragma once

namespace tessaly {

// The version of a password-encrypted text, and of an organisation server's password challenge:
// "formatP002" (read only) and "formatP003".
enum class PasswordEncryptedDataFormat { deprecatedP002, p003 };

}  // namespace tessaly

#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "plugin/winapi/secure_bytes.h"

// Files of the software key stores that stand in for the TPM and for Windows Hello.
namespace tessaly::winapi {

// The folder that holds the stand-ins' persisted keys, one sub-folder per store:
// $XDG_DATA_HOME/Tessaly/platform-keys (XDG_DATA_HOME defaulting to ~/.local/share). Empty when
// neither an absolute XDG_DATA_HOME nor HOME is set.
std::filesystem::path PlatformKeyFolder();

// Whether a key name can be a file name of its own: letters, digits, "-", "_" and ".", not
// starting with ".".
bool IsValidKeyName(std::string_view name);

// The key file's bytes (opened when sealed, see keyring_sealing.h), or nothing when it does not
// exist. Raises std::filesystem::filesystem_error when it exists but cannot be read, HResultError
// when it is sealed and does not open.
std::optional<SecureBytes> ReadKeyFile(const std::filesystem::path& file);

enum class KeyFileWrite { Written, AlreadyExists, Failed };

// Creates the file, sealed when the keyring is used, readable and writable by the user only
// (0600), inside a folder only the user can enter (0700, created when missing). The file appears
// whole or not at all, and never replaces an existing one: of two writers racing for one name,
// one gets AlreadyExists. Raises HResultError when the keyring refuses to seal.
KeyFileWrite WriteKeyFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

// True when the file is gone afterwards (also when it never existed).
bool RemoveKeyFile(const std::filesystem::path& file);

}  // namespace tessaly::winapi

#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// The master password of a personal vault without a password of its own: its data file is still
// encrypted, with this text, and pairing data of such a vault travels encrypted with it, so it
// must be the same on every device of a deployment. Never logged.
inline constexpr std::string_view kCompiledDefaultMasterPassword = "8361";

// TESSALY_DEFAULT_VAULT_PASSWORD when it is set and not empty, else the compiled default.
std::string defaultMasterPassword();

}  // namespace tessaly

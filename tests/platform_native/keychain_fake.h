#pragma once

#include <filesystem>
#include <string>

#include "fake_native_channel.h"

namespace tessaly::testing {

// Scripts the plug-in methods of the biometric key store on a fake native side: sealing gives
// "SEALED:" + value and opening gives the value back; the legacy key is in the password vault;
// a legacy text "LEGACY:" + value opens to the value under that key, any other text fails
// authentication.
void scriptKeyStore(FakeNativeChannel& plugin);

// "TPM_PROTECTED_vault<index>.PASSWORD.txt" and "KEYCHAIN_PROTECTED_vault<index>.PASSWORD.txt".
std::filesystem::path protectedFileOf(const std::filesystem::path& folder, int index);
std::filesystem::path legacyFileOf(const std::filesystem::path& folder, int index);

}  // namespace tessaly::testing

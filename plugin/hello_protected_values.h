#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plugin/native_result.h"
#include "plugin/winapi/key_credential_manager.h"

// Values sealed with a key only Windows Hello releases:
//   "ZEZ-BIO:" Base64(challenge[32]) "|" AES envelope under SHA-256(signature of the challenge by
//   the key credential "Tessaly-KeyCredential").
// Opening signs the stored challenge again, so the same key credential gives the same content key.
namespace tessaly::plugin {

inline constexpr std::string_view kHelloKeyName = "Tessaly-KeyCredential";

NativeResult HelloEncrypt(std::string_view plaintext);
NativeResult HelloDecrypt(std::string_view sealedText);
// 0 when the key credential no longer exists afterwards.
winapi::HRESULT HelloDeleteKey();

winapi::HRESULT OpenOrCreateHelloKey(std::string_view name, std::optional<winapi::KeyCredential>& credential);
winapi::HRESULT DeriveHelloContentKey(const winapi::KeyCredential& credential, winapi::ByteSpan challenge,
                                      winapi::SecureBytes& contentKey);

winapi::HRESULT HelloStatusToHresult(winapi::KeyCredentialStatus status);
// The HRESULT reported for a platform error raised while sealing or opening.
winapi::HRESULT HelloErrorToHresult(winapi::HRESULT code, winapi::HRESULT defaultCode);

// The "status" of an opening: "ok", "user_cancelled", "auth_failed", "device_not_present",
// "lockout", "disabled_by_policy" or "unknown", from the name of its HRESULT.
std::string HelloDecryptionStatus(winapi::HRESULT status);

}  // namespace tessaly::plugin

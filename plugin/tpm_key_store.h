#pragma once

#include <string_view>

#include "plugin/native_result.h"
#include "plugin/winapi/secure_bytes.h"

// Texts protected by keys the platform key store holds for the user, without asking the user:
//   "TPM-NO-UI-ECC:" Base64(ephemeral ECCPUBLICBLOB) "|" envelope: content key SHA-256 of the
//                    ECDH secret with the persisted key "Tessaly-StorageKeyECC";
//   "TPM-NO-UI-RSA:" Base64(RSA-OAEP-SHA256 of a random content key) "|" envelope: under the
//                    persisted key "Tessaly-StorageKeyRSA", used only when no ECC key can be had.
// The envelope is the AES envelope under the 32-byte content key.
namespace tessaly::plugin {

inline constexpr std::string_view kTpmEccKeyName = "Tessaly-StorageKeyECC";
inline constexpr std::string_view kTpmRsaKeyName = "Tessaly-StorageKeyRSA";

NativeResult TpmEncrypt(std::string_view plaintext);
NativeResult TpmDecrypt(std::string_view protectedText);

// The key header (as the result's text) and the content key; opens or creates the persisted key.
NativeResult TpmWrapContentKey(winapi::SecureBytes& contentKey);
// The content key of a key header.
winapi::HRESULT TpmUnwrapContentKey(std::string_view header, winapi::SecureBytes& contentKey);

// Deletes both persisted keys; a key that does not exist is not an error.
winapi::HRESULT TpmDeleteKeys();

}  // namespace tessaly::plugin

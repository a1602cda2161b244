#pragma once

#include <cstdint>
#include <string_view>

#include "plugin/native_result.h"
#include "plugin/winapi/cryptography.h"

namespace tessaly::plugin {

// The envelope of one protected value under a content key, in one of two text forms:
//   "AESGCM:"     Base64(nonce[12] | AES-GCM ciphertext without tag), the content key used as is;
//   "AESCBCHMAC:" Base64(IV[16] | AES-256-CBC/PKCS#7 ciphertext | HMAC-SHA256[32] over IV and
//                 ciphertext), under subkeys SHA-256(key | 0x01) and SHA-256(key | 0x02).
// The writer tries the first form and writes the second when the platform refuses it (ours
// always refuses encryption that nothing authenticates); the reader takes both.

// Status 0 and the envelope; a platform failure of the CBC form raises HResultError.
NativeResult AesEnvelopeEncrypt(winapi::ByteSpan contentKey, std::string_view plaintext);

// The plaintext with status 0, or an empty text with NTE_BAD_DATA for a text without either
// prefix, a body too short for its form or a MAC that differs. A body that is not Base64, a
// padding error or plaintext that is not UTF-8 raises HResultError.
NativeResult AesEnvelopeDecrypt(winapi::ByteSpan contentKey, std::string_view envelope);

// SHA-256 of the content key followed by the one byte.
winapi::SecureBytes DeriveEnvelopeSubkey(winapi::ByteSpan contentKey, std::uint8_t which);

}  // namespace tessaly::plugin

#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/base64.h"
#include "plugin/winapi/replaceable.h"
#include "plugin/winapi/secure_bytes.h"

// Stands in for the Windows Runtime cryptography classes (CryptographicBuffer, the symmetric,
// MAC and hash algorithm providers, CryptographicEngine) over OpenSSL libcrypto. Failures raise
// HResultError with the code and description Windows gives for them.
namespace tessaly::winapi {

using ByteSpan = std::span<const std::uint8_t>;

// Where random bytes come from: OpenSSL's generator unless a test installs a fixed source.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void fill(std::span<std::uint8_t> out) = 0;
};

Replaceable<RandomSource>& RandomSources();
// Installs a random source for the whole process until the object dies (known-answer tests).
using ScopedRandomSource = ScopedReplacement<RandomSource, &RandomSources>;

class CryptographicBuffer {
public:
    static SecureBytes GenerateRandom(std::size_t count);
    // Standard alphabet with "=" padding, no line breaks.
    static std::string EncodeToBase64String(ByteSpan bytes);
    // Strict standard Base64; anything else raises E_INVALIDARG. The bytes may be key material,
    // so they are wiped when released.
    static SecureBytes DecodeFromBase64String(std::string_view text);
    // BinaryStringEncoding.Utf8 both ways; bytes that are not UTF-8 raise
    // HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION).
    static SecureBytes ConvertStringToBinary(std::string_view text);
    static std::string ConvertBinaryToString(ByteSpan bytes);
    // Same length and same bytes; the bytes are compared in constant time.
    static bool Compare(ByteSpan a, ByteSpan b);
};

enum class SymmetricAlgorithm {
    AesGcm,       // SymmetricAlgorithmNames.AesGcm
    AesCbcPkcs7,  // SymmetricAlgorithmNames.AesCbcPkcs7
};

// A key of SymmetricKeyAlgorithmProvider.CreateSymmetricKey, with CryptographicEngine's Encrypt
// and Decrypt. Holds its own copy of the key bytes, wiped when released.
class SymmetricKey {
public:
    // A key of 16, 24 or 32 bytes; any other length raises E_INVALIDARG.
    SymmetricKey(SymmetricAlgorithm algorithm, ByteSpan keyMaterial);

    // AES-GCM without an authentication tag is refused (NTE_NOT_SUPPORTED): encryption that
    // nothing authenticates is not offered. AES-CBC pads with PKCS#7 under a 16-byte IV.
    Bytes Encrypt(ByteSpan data, ByteSpan iv) const;
    // AES-GCM is read without a tag (the keystream under a 12-byte nonce). AES-CBC input that is
    // not a whole number of blocks raises HRESULT_FROM_WIN32(ERROR_INVALID_USER_BUFFER), bad
    // padding HRESULT_FROM_WIN32(ERROR_CRC).
    SecureBytes Decrypt(ByteSpan data, ByteSpan iv) const;

private:
    SymmetricAlgorithm m_algorithm;
    SecureBytes m_key;
};

// HashAlgorithmNames.Sha256 over the pieces in order.
SecureBytes Sha256(std::initializer_list<ByteSpan> pieces);
// MacAlgorithmNames.HmacSha256: CreateHash(key), Append(data), GetValueAndReset.
Bytes HmacSha256(ByteSpan key, ByteSpan data);

}  // namespace tessaly::winapi

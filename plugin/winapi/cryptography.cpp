/*
 * Implements the Windows cryptography calls over OpenSSL: random bytes, Base64 and text
 * conversion, AES, SHA-256 and HMAC. Failures are raised as platform errors with Windows codes, so
 * callers handle one kind of error. Random bytes come from a replaceable source shared by the
 * process. SymmetricKey checks the key length once on construction, and its later calls build on
 * that.
 */
#include "plugin/winapi/cryptography.h"

#include <climits>
#include <mutex>
#include <utility>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "core/format_exception.h"
#include "plugin/winapi/hresult.h"

namespace tessaly::winapi {
namespace {

class OpenSslRandom final : public RandomSource {
public:
    void fill(std::span<std::uint8_t> out) override
    {
        // RAND_bytes reports success as 1 only; an empty span asks for nothing and skips the call.
        if (!out.empty() && RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) throw PlatformError(NTE_FAIL);
    }
};


// Strict UTF-8, as MultiByteToWideChar with MB_ERR_INVALID_CHARS reads it: no overlong forms,
// no surrogates, nothing above U+10FFFF, no truncated sequence.
bool isUtf8(ByteSpan bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        // The smallest code point that needs this length. C0 80 decodes to 0, below 0x80, and is
        // rejected as overlong.
        std::uint32_t min;
        std::uint32_t codePoint;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, min = 0x80, codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, min = 0x800, codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, codePoint = lead & 0x07;
        } else {
            return false;
        }
        // Checked before the loop reads on, so that a sequence cut off at the end is not read past
        // the buffer.
        if (bytes.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC, the
            // euro sign.
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
        }
        if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// Frees the context on every way out, including when check throws. Users test ctx for null
// themselves.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

const EVP_CIPHER* cipherFor(SymmetricAlgorithm algorithm, std::size_t keySize)
{
    const bool gcm = algorithm == SymmetricAlgorithm::AesGcm;
    switch (keySize) {
    case 16: return gcm ? EVP_aes_128_gcm() : EVP_aes_128_cbc();
    case 24: return gcm ? EVP_aes_192_gcm() : EVP_aes_192_cbc();
    // Means 32 bytes, since the SymmetricKey constructor lets only 16, 24 and 32 through.
    default: return gcm ? EVP_aes_256_gcm() : EVP_aes_256_cbc();
    }
}

void check(int status)
{
    if (status != 1) throw PlatformError(NTE_FAIL);
}

int sizeOf(ByteSpan bytes)
{
    // OpenSSL takes lengths as int. The margin of 64 keeps the size plus one extra cipher block
    // within that range.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX - 64)) throw PlatformError(E_INVALIDARG);
    return static_cast<int>(bytes.size());
}

}  // namespace

Replaceable<RandomSource>& RandomSources()
{
    static Replaceable<RandomSource> sources([]() -> std::shared_ptr<RandomSource> {
        // One shared instance is handed out however often the factory runs.
        static const auto openSsl = std::make_shared<OpenSslRandom>();
        return openSsl;
    });
    return sources;
}

// An installed replacement source decides these bytes too, including the content key of the RSA
// path in the TPM key store.
SecureBytes CryptographicBuffer::GenerateRandom(std::size_t count)
{
    SecureBytes bytes(count);
    RandomSources().Get()->fill(bytes);
    return bytes;
}

std::string CryptographicBuffer::EncodeToBase64String(ByteSpan bytes)
{
    return base64Encode(bytes);
}

SecureBytes CryptographicBuffer::DecodeFromBase64String(std::string_view text)
{
    Bytes decoded;
    try {
        decoded = base64Decode(text);
    } catch (const FormatException&) {
        // Translated so that callers which catch only HResultError also cover malformed text.
        throw PlatformError(E_INVALIDARG);
    }
    SecureBytes bytes(decoded.begin(), decoded.end());
    // The plain vector is wiped once its content has been copied, as it would otherwise leave
    // decoded key material in freed memory.
    WipeBuffer(decoded);
    return bytes;
}

SecureBytes CryptographicBuffer::ConvertStringToBinary(std::string_view text)
{
    return SecureBytes(text.begin(), text.end());
}

std::string CryptographicBuffer::ConvertBinaryToString(ByteSpan bytes)
{
    // Validates only; the bytes are returned unchanged.
    if (!isUtf8(bytes)) throw PlatformError(HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION));
    return std::string(bytes.begin(), bytes.end());
}

bool CryptographicBuffer::Compare(ByteSpan a, ByteSpan b)
{
    // CRYPTO_memcmp takes the same time wherever the bytes differ. Only a difference in length
    // ends the comparison early.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

SymmetricKey::SymmetricKey(SymmetricAlgorithm algorithm, ByteSpan keyMaterial)
    : m_algorithm(algorithm), m_key(keyMaterial.begin(), keyMaterial.end())
{
    if (m_key.size() != 16 && m_key.size() != 24 && m_key.size() != 32) throw PlatformError(E_INVALIDARG);
}

// Encrypts with CBC and PKCS#7 padding, which OpenSSL applies by default; GCM keys are refused.
Bytes SymmetricKey::Encrypt(ByteSpan data, ByteSpan iv) const
{
    if (m_algorithm == SymmetricAlgorithm::AesGcm) throw PlatformError(NTE_NOT_SUPPORTED);
    if (iv.size() != 16) throw PlatformError(E_INVALIDARG);
    const int size = sizeOf(data);
    CipherContext cipher;
    if (!cipher.ctx) throw PlatformError(E_OUTOFMEMORY);
    check(EVP_EncryptInit_ex(cipher.ctx, cipherFor(m_algorithm, m_key.size()), nullptr, m_key.data(), iv.data()));
    // Padding adds 1 to 16 bytes, so one extra block is enough. For 20 bytes the update writes 16
    // and the final step 16, giving 32; for 16 bytes the result is also 32.
    Bytes out(static_cast<std::size_t>(size) + 16);
    int written = 0;
    int last = 0;
    check(EVP_EncryptUpdate(cipher.ctx, out.data(), &written, data.data(), size));
    check(EVP_EncryptFinal_ex(cipher.ctx, out.data() + written, &last));
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

SecureBytes SymmetricKey::Decrypt(ByteSpan data, ByteSpan iv) const
{
    const bool gcm = m_algorithm == SymmetricAlgorithm::AesGcm;
    // No IV length is set on the context, so GCM runs with OpenSSL's default of 12 bytes; CBC
    // needs a full block.
    if (iv.size() != (gcm ? 12u : 16u)) throw PlatformError(E_INVALIDARG);
    // Padded CBC output is made of whole blocks and has at least one, even for empty plaintext.
    if (!gcm && (data.empty() || data.size() % 16 != 0))
        throw PlatformError(HRESULT_FROM_WIN32(ERROR_INVALID_USER_BUFFER));
    const int size = sizeOf(data);
    CipherContext cipher;
    if (!cipher.ctx) throw PlatformError(E_OUTOFMEMORY);
    check(EVP_DecryptInit_ex(cipher.ctx, cipherFor(m_algorithm, m_key.size()), nullptr, m_key.data(), iv.data()));
    SecureBytes out(static_cast<std::size_t>(size) + 16);
    int written = 0;
    check(EVP_DecryptUpdate(cipher.ctx, out.data(), &written, data.data(), size));
    if (!gcm) {
        // GCM has no final step here: without a tag there is nothing to verify.
        int last = 0;
        // CBC holds back the last block until here, where its padding is checked and removed. Bad
        // padding, as a wrong key usually causes, gets its own code, apart from the NTE_FAIL of
        // check.
        if (EVP_DecryptFinal_ex(cipher.ctx, out.data() + written, &last) != 1)
            throw PlatformError(HRESULT_FROM_WIN32(ERROR_CRC));
        written += last;
    }
    out.resize(static_cast<std::size_t>(written));
    return out;
}

// Hashes the pieces in order as if joined, without marking where one ends: "ab", "c" and "a", "bc"
// give the same digest.
SecureBytes Sha256(std::initializer_list<ByteSpan> pieces)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx) throw PlatformError(E_OUTOFMEMORY);
    check(EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr));
    for (ByteSpan piece : pieces) check(EVP_DigestUpdate(ctx.get(), piece.data(), piece.size()));
    SecureBytes digest(32);
    unsigned int size = 0;
    check(EVP_DigestFinal_ex(ctx.get(), digest.data(), &size));
    return digest;
}

Bytes HmacSha256(ByteSpan key, ByteSpan data)
{
    Bytes mac(32);
    unsigned int size = 0;
    // The data pointer of an empty span may be null. This gives HMAC a valid address instead, and
    // with length 0 the byte is not read.
    static const std::uint8_t kEmpty = 0;
    if (!HMAC(EVP_sha256(), key.empty() ? &kEmpty : key.data(), static_cast<int>(key.size()),
              data.empty() ? &kEmpty : data.data(), data.size(), mac.data(), &size))
        throw PlatformError(NTE_FAIL);
    return mac;
}

}  // namespace tessaly::winapi

/*
 * Turns a text into a prefixed Base64 envelope under a content key, and back again. Encryption
 * tries the GCM form and falls back to CBC with HMAC when that attempt raises HResultError;
 * decryption picks its branch from the prefix alone, so an envelope stays readable whichever form
 * was written. Both writers put the fresh random nonce or IV in front of the ciphertext, and both
 * readers cut the decoded bytes apart at the same fixed sizes. Changing a prefix, a size or a
 * subkey byte therefore makes envelopes already written unreadable.
 */
#include "plugin/aes_envelope.h"

#include "plugin/winapi/hresult.h"

namespace tessaly::plugin {
namespace {

using namespace winapi;

constexpr std::string_view kGcmPrefix = "AESGCM:";
constexpr std::string_view kCbcPrefix = "AESCBCHMAC:";
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kIvSize = 16;
constexpr std::size_t kMacSize = 32;
// The two bytes must differ: they are all that separates the encryption key from the MAC key.
constexpr std::uint8_t kEncryptionSubkey = 0x01;
constexpr std::uint8_t kAuthenticationSubkey = 0x02;

template <typename Container>
void append(Container& to, ByteSpan bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

std::string encryptGcm(ByteSpan contentKey, ByteSpan plaintext)
{
    const SymmetricKey key(SymmetricAlgorithm::AesGcm, contentKey);
    const SecureBytes nonce = CryptographicBuffer::GenerateRandom(kNonceSize);
    const Bytes ciphertext = key.Encrypt(plaintext, nonce);
    Bytes body(nonce.begin(), nonce.end());
    append(body, ciphertext);
    return std::string(kGcmPrefix) + CryptographicBuffer::EncodeToBase64String(body);
}

std::string encryptCbc(ByteSpan contentKey, ByteSpan plaintext)
{
    const SecureBytes encryptionKey = DeriveEnvelopeSubkey(contentKey, kEncryptionSubkey);
    const SecureBytes authenticationKey = DeriveEnvelopeSubkey(contentKey, kAuthenticationSubkey);
    const SymmetricKey key(SymmetricAlgorithm::AesCbcPkcs7, encryptionKey);
    const SecureBytes iv = CryptographicBuffer::GenerateRandom(kIvSize);
    Bytes body(iv.begin(), iv.end());
    append(body, key.Encrypt(plaintext, iv));
    // The MAC is taken while the body holds just IV and ciphertext, the same range the reader
    // checks; it must be computed before it is appended.
    const Bytes mac = HmacSha256(authenticationKey, body);
    append(body, mac);
    return std::string(kCbcPrefix) + CryptographicBuffer::EncodeToBase64String(body);
}

NativeResult decryptGcm(ByteSpan contentKey, std::string_view body)
{
    const SecureBytes bytes = CryptographicBuffer::DecodeFromBase64String(body);
    if (bytes.size() < kNonceSize) return NativeResult::failure(NTE_BAD_DATA);
    const ByteSpan all(bytes);
    const SymmetricKey key(SymmetricAlgorithm::AesGcm, contentKey);
    const SecureBytes plaintext = key.Decrypt(all.subspan(kNonceSize), all.first(kNonceSize));
    return NativeResult::success(CryptographicBuffer::ConvertBinaryToString(plaintext));
}

NativeResult decryptCbc(ByteSpan contentKey, std::string_view body)
{
    const SecureBytes bytes = CryptographicBuffer::DecodeFromBase64String(body);
    // At least 48 bytes, so the cuts below stay in range. A 5-byte plaintext pads to 16, giving a
    // 64-byte body: IV 0-15, ciphertext 16-31, MAC 32-63.
    if (bytes.size() < kIvSize + kMacSize) return NativeResult::failure(NTE_BAD_DATA);
    const ByteSpan all(bytes);
    const ByteSpan ivAndCiphertext = all.first(all.size() - kMacSize);
    const ByteSpan storedMac = all.last(kMacSize);

    const SecureBytes authenticationKey = DeriveEnvelopeSubkey(contentKey, kAuthenticationSubkey);
    // Checked before decryption, so altered bytes end here and never reach the padding check.
    if (!CryptographicBuffer::Compare(HmacSha256(authenticationKey, ivAndCiphertext), storedMac))
        return NativeResult::failure(NTE_BAD_DATA);

    const SecureBytes encryptionKey = DeriveEnvelopeSubkey(contentKey, kEncryptionSubkey);
    const SymmetricKey key(SymmetricAlgorithm::AesCbcPkcs7, encryptionKey);
    const SecureBytes plaintext = key.Decrypt(ivAndCiphertext.subspan(kIvSize), ivAndCiphertext.first(kIvSize));
    return NativeResult::success(CryptographicBuffer::ConvertBinaryToString(plaintext));
}

bool hasForm(std::string_view envelope, std::string_view prefix)
{
    // Strictly longer: a bare prefix has no body and counts as neither form.
    return envelope.size() > prefix.size() && envelope.starts_with(prefix);
}

}  // namespace

SecureBytes DeriveEnvelopeSubkey(ByteSpan contentKey, std::uint8_t which)
{
    return Sha256({contentKey, ByteSpan(&which, 1)});
}

NativeResult AesEnvelopeEncrypt(ByteSpan contentKey, std::string_view plaintext)
{
    // Converted outside the try, so a failure here reaches the caller instead of triggering the
    // fallback.
    const SecureBytes plaintextBytes = CryptographicBuffer::ConvertStringToBinary(plaintext);
    try {
        return NativeResult::success(encryptGcm(contentKey, plaintextBytes));
    } catch (const HResultError&) {
        // The platform does not offer this form: the authenticated one is written instead.
    }
    return NativeResult::success(encryptCbc(contentKey, plaintextBytes));
}

NativeResult AesEnvelopeDecrypt(ByteSpan contentKey, std::string_view envelope)
{
    if (hasForm(envelope, kGcmPrefix)) return decryptGcm(contentKey, envelope.substr(kGcmPrefix.size()));
    if (hasForm(envelope, kCbcPrefix)) return decryptCbc(contentKey, envelope.substr(kCbcPrefix.size()));
    return NativeResult::failure(NTE_BAD_DATA);
}

}  // namespace tessaly::plugin

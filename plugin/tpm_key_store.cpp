/*
 * Protects a text in two layers: a content key made anew for each text encrypts it, and a
 * persisted platform key lets that content key be recovered. TpmEncrypt has TpmWrapContentKey fill
 * the content key and return a header, then joins header and envelope with a bar. TpmDecrypt
 * splits them again, and TpmUnwrapContentKey picks the ECC or RSA path by the header's prefix. No
 * handle is kept between calls: each one opens the provider and the key by name.
 */
#include "plugin/tpm_key_store.h"

#include <memory>

#include "plugin/aes_envelope.h"
#include "plugin/winapi/cryptography.h"
#include "plugin/winapi/ncrypt.h"

namespace tessaly::plugin {
namespace {

using namespace winapi;

// The prefixes are stored with the texts, so changing one makes earlier texts fail with
// NTE_BAD_DATA. Both are 14 characters long, which lets TpmDecrypt test the length against just
// one of them.
constexpr std::string_view kEccPrefix = "TPM-NO-UI-ECC:";
constexpr std::string_view kRsaPrefix = "TPM-NO-UI-RSA:";
// Only the RSA path needs this; the ECC path gets the same 32 bytes as the length of a SHA-256
// digest.
constexpr std::size_t kContentKeySize = 32;

struct NCryptFree {
    void operator()(NCryptObject* object) const { NCryptFreeObject(object); }
};
using NCryptHandle = std::unique_ptr<NCryptObject, NCryptFree>;

template <NTSTATUS (*Destroy)(NCryptObject*)>
struct BCryptFree {
    void operator()(NCryptObject* object) const { Destroy(object); }
};
// Fixes the flags argument, because BCryptFree takes a function of the handle alone.
NTSTATUS closeAlgorithm(BCRYPT_ALG_HANDLE algorithm)
{
    return BCryptCloseAlgorithmProvider(algorithm, 0);
}
using BCryptAlgorithm = std::unique_ptr<NCryptObject, BCryptFree<closeAlgorithm>>;
using BCryptKey = std::unique_ptr<NCryptObject, BCryptFree<BCryptDestroyKey>>;
using BCryptSecret = std::unique_ptr<NCryptObject, BCryptFree<BCryptDestroySecret>>;

// Fills a handle holder through the out parameter of a call.
template <typename Holder>
class Out {
public:
    explicit Out(Holder& holder) : m_holder(holder) {}
    // The temporary dies at the end of the full expression, so the holder is filled after the call
    // has returned and before the next statement. reset also frees a handle the holder had before.
    ~Out() { m_holder.reset(m_raw); }
    operator NCryptObject**() { return &m_raw; }

private:
    Holder& m_holder;
    NCryptObject* m_raw = nullptr;
};

template <typename Holder>
Out<Holder> out(Holder& holder)
{
    return Out<Holder>(holder);
}

// Wrapping and unwrapping must derive with the same hash; otherwise the two sides get different
// content keys.
const BCryptBufferDesc kHashSha256 = {{KDF_HASH_ALGORITHM, std::string(BCRYPT_SHA256_ALGORITHM)}};
const BCRYPT_OAEP_PADDING_INFO kOaepSha256 = {BCRYPT_SHA256_ALGORITHM, {}};

HRESULT openProvider(NCryptHandle& provider)
{
    return NCryptOpenStorageProvider(out(provider), MS_PLATFORM_CRYPTO_PROVIDER, 0);
}

// Opens the persisted key, or creates it when it cannot be opened. When another call created it
// in the meantime (NTE_EXISTS), that key is opened: two first uses at once must not end with one
// failing or taking the RSA path.
HRESULT openOrCreateKey(const NCryptHandle& provider, std::string_view name, std::string_view algorithm,
                        NCryptHandle& key)
{
    if (!FAILED(NCryptOpenKey(provider.get(), out(key), name, 0, 0))) return S_OK;
    HRESULT status = NCryptCreatePersistedKey(provider.get(), out(key), algorithm, name, 0, 0);
    // The length has to be set between creating and finalizing the key. ECC needs no such step,
    // since its algorithm name already fixes the curve.
    if (!FAILED(status) && algorithm == NCRYPT_RSA_ALGORITHM) {
        const std::uint8_t length[4] = {0x00, 0x08, 0x00, 0x00};  // 2048, little-endian
        status = NCryptSetProperty(key.get(), NCRYPT_LENGTH_PROPERTY, length, 0);
    }
    if (!FAILED(status)) status = NCryptFinalizeKey(key.get(), 0);
    if (status == NTE_EXISTS) status = NCryptOpenKey(provider.get(), out(key), name, 0, 0);
    // A key that was created but not finalized would still leave a handle here, and
    // TpmWrapContentKey takes a non-empty handle to mean that ECC is usable.
    if (FAILED(status)) key.reset();
    return status;
}

// The provider and its persisted key of that name, created when missing.
HRESULT openPersistedKey(NCryptHandle& provider, std::string_view name, std::string_view algorithm, NCryptHandle& key)
{
    const HRESULT status = openProvider(provider);
    return FAILED(status) ? status : openOrCreateKey(provider, name, algorithm, key);
}

// Draws a random content key and stores it encrypted in the header. The content key counts only
// when the result is a success, as it is filled before the key store is asked.
NativeResult wrapWithRsa(SecureBytes& contentKey)
{
    contentKey = CryptographicBuffer::GenerateRandom(kContentKeySize);
    NCryptHandle provider;
    NCryptHandle key;
    HRESULT status = openPersistedKey(provider, kTpmRsaKeyName, NCRYPT_RSA_ALGORITHM, key);
    if (FAILED(status)) return NativeResult::failure(status);
    Bytes encrypted;
    status = NCryptEncrypt(key.get(), contentKey, &kOaepSha256, &encrypted, NCRYPT_PAD_OAEP_FLAG);
    if (FAILED(status)) return NativeResult::failure(status);
    return NativeResult::success(std::string(kRsaPrefix) + CryptographicBuffer::EncodeToBase64String(encrypted));
}

// Agrees on a secret between a fresh key pair and the public half of the persisted key, and hashes
// it into the content key. The header carries only the fresh public key; its private half is
// dropped on return, so afterwards the persisted private key is needed to derive the content key
// again.
NativeResult wrapWithEcc(const NCryptHandle& persistedKey, SecureBytes& contentKey)
{
    Bytes persistedPublic;
    HRESULT status = NCryptExportKey(persistedKey.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, nullptr, &persistedPublic, 0);
    if (FAILED(status)) return NativeResult::failure(status);

    BCryptAlgorithm algorithm;
    BCryptKey ephemeral;
    BCryptKey persistedPublicKey;
    BCryptSecret secret;
    Bytes ephemeralPublic;
    status = BCryptOpenAlgorithmProvider(out(algorithm), BCRYPT_ECDH_P256_ALGORITHM, {}, 0);
    if (!FAILED(status)) status = BCryptGenerateKeyPair(algorithm.get(), out(ephemeral), 256, 0);
    if (!FAILED(status)) status = BCryptFinalizeKeyPair(ephemeral.get(), 0);
    // The persisted key lives in the key store, while this agreement runs in BCrypt, so its
    // exported public part is imported there first.
    if (!FAILED(status))
        status = BCryptImportKeyPair(algorithm.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, out(persistedPublicKey),
                                     persistedPublic, 0);
    if (!FAILED(status)) status = BCryptSecretAgreement(ephemeral.get(), persistedPublicKey.get(), out(secret), 0);
    if (!FAILED(status)) status = BCryptDeriveKey(secret.get(), BCRYPT_KDF_HASH, &kHashSha256, &contentKey, 0);
    if (!FAILED(status)) status = BCryptExportKey(ephemeral.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, &ephemeralPublic, 0);
    if (FAILED(status)) return NativeResult::failure(status);
    return NativeResult::success(std::string(kEccPrefix) + CryptographicBuffer::EncodeToBase64String(ephemeralPublic));
}

// Mirrors wrapWithEcc with the roles swapped: persisted private key and ephemeral public key give
// the same secret, and the same hash gives the same content key.
HRESULT unwrapEcc(std::string_view keyData, SecureBytes& contentKey)
{
    NCryptHandle provider;
    NCryptHandle persistedKey;
    HRESULT status = openPersistedKey(provider, kTpmEccKeyName, NCRYPT_ECDH_P256_ALGORITHM, persistedKey);
    if (FAILED(status)) return status;
    // Malformed Base64 leaves as an exception, which TpmDecrypt turns into a failed result.
    const SecureBytes ephemeralPublic = CryptographicBuffer::DecodeFromBase64String(keyData);
    NCryptHandle importedKey;
    NCryptHandle secret;
    status = NCryptImportKey(provider.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, nullptr, out(importedKey), ephemeralPublic, 0);
    if (!FAILED(status)) status = NCryptSecretAgreement(persistedKey.get(), importedKey.get(), out(secret), 0);
    if (!FAILED(status)) status = NCryptDeriveKey(secret.get(), BCRYPT_KDF_HASH, &kHashSha256, &contentKey, 0);
    return status;
}

HRESULT unwrapRsa(std::string_view keyData, SecureBytes& contentKey)
{
    NCryptHandle provider;
    NCryptHandle key;
    if (const HRESULT status = openPersistedKey(provider, kTpmRsaKeyName, NCRYPT_RSA_ALGORITHM, key); FAILED(status))
        return status;
    const SecureBytes encrypted = CryptographicBuffer::DecodeFromBase64String(keyData);
    // The padding information must equal the one used in wrapWithRsa, or the decryption fails.
    return NCryptDecrypt(key.get(), encrypted, &kOaepSha256, &contentKey, NCRYPT_PAD_OAEP_FLAG);
}

// Deletes the persisted key when it exists: S_OK when it did not.
HRESULT deleteIfPresent(const NCryptHandle& provider, std::string_view name)
{
    NCryptHandle key;
    if (FAILED(NCryptOpenKey(provider.get(), out(key), name, 0, NCRYPT_SILENT_FLAG))) return S_OK;
    const HRESULT status = NCryptDeleteKey(key.get(), 0);
    if (!FAILED(status)) key.release();  // freed by the deletion
    return status;
}

}  // namespace

// The status of the ECC attempt is dropped; an empty handle is what selects RSA. Once an ECC key
// is there, a failure in wrapWithEcc is returned and RSA is not tried.
NativeResult TpmWrapContentKey(SecureBytes& contentKey)
{
    NCryptHandle eccKey;
    {
        NCryptHandle provider;
        if (!FAILED(openProvider(provider)))
            openOrCreateKey(provider, kTpmEccKeyName, NCRYPT_ECDH_P256_ALGORITHM, eccKey);
    }
    if (!eccKey) return wrapWithRsa(contentKey);
    return wrapWithEcc(eccKey, contentKey);
}

// Expects the header without the bar. The prefix alone decides the path, so a text wrapped with
// RSA still opens after an ECC key has become available.
HRESULT TpmUnwrapContentKey(std::string_view header, SecureBytes& contentKey)
{
    if (header.starts_with(kEccPrefix)) return unwrapEcc(header.substr(kEccPrefix.size()), contentKey);
    if (header.starts_with(kRsaPrefix)) return unwrapRsa(header.substr(kRsaPrefix.size()), contentKey);
    return NTE_BAD_DATA;
}

// Errors arrive in two ways, as failed results and as exceptions (from the random source, for
// example); both leave as a failed result with their code.
NativeResult TpmEncrypt(std::string_view plaintext)
{
    SecureBytes contentKey;
    try {
        NativeResult header = TpmWrapContentKey(contentKey);
        if (header.failed()) return header;
        const NativeResult envelope = AesEnvelopeEncrypt(contentKey, plaintext);
        if (envelope.failed()) return envelope;
        return NativeResult::success(header.text + "|" + envelope.text);
    } catch (const HResultError& error) {
        return NativeResult::failure(error.code());
    }
}

NativeResult TpmDecrypt(std::string_view protectedText)
{
    // Foreign text is turned away before the key store is touched.
    if (protectedText.size() <= kEccPrefix.size() ||
        (!protectedText.starts_with(kEccPrefix) && !protectedText.starts_with(kRsaPrefix)))
        return NativeResult::failure(NTE_BAD_DATA);
    SecureBytes contentKey;
    try {
        // Base64 has no bar, so the first one ends the header. In "TPM-NO-UI-ECC:AAAA|xyz" it is
        // at 18: the header is the first 18 characters, and the envelope "xyz" starts at 19.
        const std::size_t bar = protectedText.find('|');
        if (bar == std::string_view::npos) return NativeResult::failure(NTE_BAD_DATA);
        const HRESULT status = TpmUnwrapContentKey(protectedText.substr(0, bar), contentKey);
        if (FAILED(status)) return NativeResult::failure(status);
        return AesEnvelopeDecrypt(contentKey, protectedText.substr(bar + 1));
    } catch (const HResultError& error) {
        return NativeResult::failure(error.code());
    }
}

// Stops at the first failure, so the RSA key is left in place when deleting the ECC key fails.
HRESULT TpmDeleteKeys()
{
    NCryptHandle provider;
    if (const HRESULT status = openProvider(provider); FAILED(status)) return status;
    if (const HRESULT status = deleteIfPresent(provider, kTpmEccKeyName); FAILED(status)) return status;
    return deleteIfPresent(provider, kTpmRsaKeyName);
}

}  // namespace tessaly::plugin

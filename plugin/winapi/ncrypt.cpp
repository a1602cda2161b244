/*
 * Carries out a subset of the NCrypt and BCrypt calls with OpenSSL keys and key files. A handle is
 * a heap object that the caller owns until it passes it to the matching free, destroy, close or
 * delete call; its dynamic type and its family are checked before use. A persisted key is created
 * as an empty handle, may be given a length, and comes into being when finalized, which also saves
 * it through the provider's device; opening loads it again. Both families share the ECDH steps of
 * importing a public key, agreeing on a secret and deriving from it, with a Statuses table
 * supplying each family's codes.
 */
#include "plugin/winapi/ncrypt.h"

#include <mutex>

#include "plugin/winapi/cryptography.h"
#include "plugin/winapi/hresult_error.h"
#include "plugin/winapi/key_files.h"
#include "plugin/winapi/openssl_keys.h"

namespace tessaly::winapi {

// The base behind the handles. Its virtual destructor allows both the dynamic_cast in objectOf and
// deletion through a handle.
struct NCryptObject {
    explicit NCryptObject(bool primitive) : primitive(primitive) {}
    virtual ~NCryptObject() = default;
    const bool primitive;  // a BCrypt object, not an NCrypt one
};

namespace {

// Keys copy the shared device pointer, so they keep working after their provider handle is freed.
struct ProviderObject final : NCryptObject {
    ProviderObject(bool primitive, std::shared_ptr<PlatformKeyDevice> device)
        : NCryptObject(primitive), device(std::move(device))
    {
    }
    std::shared_ptr<PlatformKeyDevice> device;  // null for the primitive provider
};

// Begins without key material unless it was opened or imported. A name marks a persisted key, and
// such a key also has a device.
struct KeyObject final : NCryptObject {
    using NCryptObject::NCryptObject;
    std::shared_ptr<PlatformKeyDevice> device;
    std::string name;  // empty for a key that is not persisted
    std::string algorithm;
    // In bits, and read only when an RSA key is generated; an opened RSA key keeps this default
    // whatever its real size.
    DWORD length = 2048;
    // True only once `key` holds a usable key. Operations test it before they touch `key`.
    bool finalized = false;
    openssl::Pkey key;
};

// Holds its own copy of the raw ECDH result, so it does not depend on the two keys it came from
// and can be derived from more than once.
struct SecretObject final : NCryptObject {
    using NCryptObject::NCryptObject;
    SecureBytes secret;
};

// Turns a handle into the wanted type, or null when it is null, of another type or of the other
// family; callers report null as an invalid handle. The handle must still be alive, since the cast
// reads the object.
template <typename T>
T* objectOf(NCryptObject* handle, bool primitive)
{
    auto* object = dynamic_cast<T*>(handle);
    return object && object->primitive == primitive ? object : nullptr;
}

// "signing" becomes "signing.key". Callers check IsValidKeyName first, which keeps separators out
// of the path.
std::string fileNameOf(std::string_view keyName)
{
    return std::string(keyName) + ".key";
}

// Builds the 72-byte public blob: a 4-byte magic, the 4-byte coordinate size, then X and Y of 32
// bytes each. Both numbers are little-endian, so the size 32 is written as 20 00 00 00 in hex.
Bytes eccPublicBlob(const Bytes& xy)
{
    Bytes blob;
    for (DWORD value : {BCRYPT_ECDH_PUBLIC_P256_MAGIC, DWORD{32}})
        for (int shift = 0; shift < 32; shift += 8) blob.push_back(static_cast<std::uint8_t>(value >> shift));
    blob.insert(blob.end(), xy.begin(), xy.end());
    return blob;
}

// Reads the first four bytes, which the caller must have made sure exist. The bytes 00 08 00 00
// give 8 << 8 = 2048.
DWORD littleEndian(std::span<const std::uint8_t> bytes)
{
    DWORD value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= static_cast<DWORD>(bytes[i]) << (8 * i);
    return value;
}

// The reverse of eccPublicBlob: 4 + 4 + 32 + 32 = 72 bytes exactly, so a short or padded blob is
// rejected before its header is read.
openssl::Pkey publicKeyFromBlob(std::string_view blobType, std::span<const std::uint8_t> blob)
{
    if (blobType != BCRYPT_ECCPUBLIC_BLOB || blob.size() != 72) return nullptr;
    if (littleEndian(blob.first(4)) != BCRYPT_ECDH_PUBLIC_P256_MAGIC || littleEndian(blob.subspan(4, 4)) != 32)
        return nullptr;
    return openssl::EcPublicKeyFromXY(blob.subspan(8));
}

// HASH with SHA256 is the one derivation offered.
bool derivesSha256(std::string_view kdf, const BCryptBufferDesc* parameters)
{
    // Each parameter must name SHA256 as the hash. One of another type is refused and not ignored,
    // because ignoring it would yield a different key than the caller asked for. An empty list is
    // refused as well.
    if (kdf != BCRYPT_KDF_HASH || !parameters) return false;
    for (const BCryptBuffer& parameter : *parameters)
        if (parameter.BufferType != KDF_HASH_ALGORITHM || parameter.value != BCRYPT_SHA256_ALGORITHM) return false;
    return !parameters->empty();
}

// Runs a call, turning exceptions (memory, unreadable key files) into the status given; a
// platform error (a keyring that refuses) keeps its own.
template <typename Call>
std::int32_t guarded(std::int32_t onException, Call call)
{
    // The specific handler has to come first. It lets, for instance, the NTE_DEVICE_NOT_READY of a
    // locked keyring reach the caller in place of a general failure.
    try {
        return call();
    } catch (const HResultError& error) {
        return error.code();
    } catch (...) {
        return onException;
    }
}

// The statuses of one family of calls: the key storage provider's (NCrypt) or the primitive
// provider's (BCrypt), which share the ECDH operations below.
struct Statuses {
    // Passed on to objectOf, so a shared operation called with one family's table rejects the
    // other family's handles.
    bool primitive;
    std::int32_t ok;
    std::int32_t invalidHandle;
    std::int32_t invalidParameter;
    std::int32_t notSupported;
    // For a public blob that cannot be turned into a key.
    std::int32_t badData;
    std::int32_t internalError;
    std::int32_t noMemory;
};

constexpr Statuses kNCrypt{false,          S_OK,
                           NTE_INVALID_HANDLE, NTE_INVALID_PARAMETER,
                           NTE_NOT_SUPPORTED,  NTE_BAD_DATA,
                           NTE_INTERNAL_ERROR, NTE_FAIL};
// The initializers follow the field order of Statuses. This family reports bad data as
// STATUS_INVALID_PARAMETER, the same code as for a bad argument.
constexpr Statuses kBCrypt{true,                  STATUS_SUCCESS,
                           STATUS_INVALID_HANDLE, STATUS_INVALID_PARAMETER,
                           STATUS_NOT_SUPPORTED,  STATUS_INVALID_PARAMETER,
                           STATUS_INTERNAL_ERROR, STATUS_NO_MEMORY};

// Makes a key handle from a public blob. The result has no name or device, so it cannot be
// finalized or deleted as a persisted key. After the first check the output is null on each
// failure.
std::int32_t importEccPublic(const Statuses& s, std::string_view blobType, std::span<const std::uint8_t> data,
                             NCryptObject** key)
{
    if (!key) return s.invalidParameter;
    *key = nullptr;
    // Checked apart from the content, so that an unknown blob type gives notSupported and a
    // malformed blob gives badData.
    if (blobType != BCRYPT_ECCPUBLIC_BLOB) return s.notSupported;
    openssl::Pkey pkey = publicKeyFromBlob(blobType, data);
    if (!pkey) return s.badData;
    auto object = std::make_unique<KeyObject>(s.primitive);
    object->algorithm = std::string(NCRYPT_ECDH_P256_ALGORITHM);
    // Nothing is left to generate, and agree and exportEccPublic refuse keys that are not
    // finalized.
    object->finalized = true;
    object->key = std::move(pkey);
    *key = object.release();
    return s.ok;
}

// Computes the ECDH secret of two finalized P-256 keys of one family. An imported public key
// passed as the private one is rejected with invalidParameter, as it has no private half. The
// secret handle is written only on success.
std::int32_t agree(const Statuses& s, NCryptObject* privateHandle, NCryptObject* publicHandle, NCryptObject** secret)
{
    auto* privateKey = objectOf<KeyObject>(privateHandle, s.primitive);
    auto* publicKey = objectOf<KeyObject>(publicHandle, s.primitive);
    if (!privateKey || !publicKey || !privateKey->finalized || !publicKey->finalized) return s.invalidHandle;
    if (!secret || !openssl::IsEcP256(privateKey->key.get()) || !openssl::HasPrivateKey(privateKey->key.get()) ||
        !openssl::IsEcP256(publicKey->key.get()))
        return s.invalidParameter;
    std::optional<SecureBytes> shared = openssl::EcdhSecret(privateKey->key.get(), publicKey->key.get());
    if (!shared) return s.internalError;
    auto object = std::make_unique<SecretObject>(s.primitive);
    object->secret = std::move(*shared);
    *secret = object.release();
    return s.ok;
}

// Gives the SHA-256 digest of the raw shared secret, so the output is 32 bytes. Both sides of an
// agreement arrive at the same value. The secret handle stays valid afterwards.
std::int32_t derive(const Statuses& s, NCryptObject* handle, std::string_view kdf, const BCryptBufferDesc* parameters,
                    SecureBytes* output)
{
    auto* secret = objectOf<SecretObject>(handle, s.primitive);
    if (!secret) return s.invalidHandle;
    if (!output) return s.invalidParameter;
    if (!derivesSha256(kdf, parameters)) return s.notSupported;
    return guarded(s.noMemory, [&] {
        *output = Sha256({ByteSpan(secret->secret)});
        return s.ok;
    });
}

// Exports the public coordinates only, for generated, opened and imported keys alike. No call here
// hands out a private key.
std::int32_t exportEccPublic(const Statuses& s, NCryptObject* handle, std::string_view blobType, Bytes* output)
{
    auto* key = objectOf<KeyObject>(handle, s.primitive);
    if (!key || !key->finalized) return s.invalidHandle;
    if (!output) return s.invalidParameter;
    if (blobType != BCRYPT_ECCPUBLIC_BLOB) return s.notSupported;
    const std::optional<Bytes> xy = openssl::EcPublicXY(key->key.get());
    if (!xy) return s.invalidParameter;
    *output = eccPublicBlob(*xy);
    return s.ok;
}

// RSA-OAEP with SHA-256 and no label is the one padding offered.
SECURITY_STATUS checkOaep(const KeyObject* key, bool hasOutput, const BCRYPT_OAEP_PADDING_INFO* paddingInfo, DWORD flags)
{
    // objectOf's null result ends up here, which lets NCryptEncrypt and NCryptDecrypt pass it on
    // unchecked. The handle is judged before the arguments, and the padding last.
    if (!key || !key->finalized) return NTE_INVALID_HANDLE;
    if (!hasOutput || !openssl::IsRsa(key->key.get())) return NTE_INVALID_PARAMETER;
    // The flags must equal the OAEP flag exactly; an additional bit is refused.
    if (flags != NCRYPT_PAD_OAEP_FLAG || !paddingInfo || paddingInfo->pszAlgId != BCRYPT_SHA256_ALGORITHM ||
        !paddingInfo->label.empty())
        return NTE_NOT_SUPPORTED;
    return S_OK;
}

}  // namespace

FileKeyDevice::FileKeyDevice(std::filesystem::path folder) : m_folder(std::move(folder)) {}

SECURITY_STATUS FileKeyDevice::Open()
{
    // An empty folder is reported as a missing device. Going on with it would make the key paths
    // relative to the working directory.
    return m_folder.empty() ? NTE_DEVICE_NOT_FOUND : S_OK;
}

bool FileKeyDevice::Supports(std::string_view algorithm)
{
    // NCryptFinalizeKey treats whatever is not RSA as P-256, so an algorithm added here needs a
    // branch there too.
    return algorithm == NCRYPT_ECDH_P256_ALGORITHM || algorithm == NCRYPT_RSA_ALGORITHM;
}

std::optional<SecureBytes> FileKeyDevice::Load(std::string_view name)
{
    // An invalid name counts as a key that does not exist, so NCryptOpenKey answers it with
    // NTE_BAD_KEYSET.
    if (!IsValidKeyName(name)) return std::nullopt;
    return ReadKeyFile(m_folder / fileNameOf(name));
}

// WriteKeyFile does not replace files, so a name taken since NCryptCreatePersistedKey looked is
// caught here as NTE_EXISTS.
SECURITY_STATUS FileKeyDevice::Save(std::string_view name, std::span<const std::uint8_t> privateKey)
{
    if (!IsValidKeyName(name)) return NTE_INVALID_PARAMETER;
    switch (WriteKeyFile(m_folder / fileNameOf(name), privateKey)) {
    case KeyFileWrite::Written: return S_OK;
    case KeyFileWrite::AlreadyExists: return NTE_EXISTS;
    case KeyFileWrite::Failed: break;
    }
    return NTE_FAIL;
}

// Succeeds for a key that was never saved, since RemoveKeyFile counts a missing file as gone.
SECURITY_STATUS FileKeyDevice::Remove(std::string_view name)
{
    if (!IsValidKeyName(name)) return NTE_INVALID_PARAMETER;
    return RemoveKeyFile(m_folder / fileNameOf(name)) ? S_OK : NTE_FAIL;
}

Replaceable<PlatformKeyDevice>& PlatformKeyDevices()
{
    // Made on each use: the data folder comes from the environment.
    static Replaceable<PlatformKeyDevice> devices([]() -> std::shared_ptr<PlatformKeyDevice> {
        const std::filesystem::path folder = PlatformKeyFolder();
        // An empty folder is passed on as it is: joined with "tpm" it would become a relative
        // path, and FileKeyDevice::Open could no longer tell that there is no data folder.
        return std::make_shared<FileKeyDevice>(folder.empty() ? folder : folder / "tpm");
    });
    return devices;
}

// Only the platform provider's name is known. The device is asked through Open before a handle is
// made, so a machine without a key folder fails here and not at the first key.
SECURITY_STATUS NCryptOpenStorageProvider(NCRYPT_PROV_HANDLE* provider, std::string_view providerName, DWORD)
{
    if (!provider) return NTE_INVALID_PARAMETER;
    *provider = nullptr;
    if (providerName != MS_PLATFORM_CRYPTO_PROVIDER) return NTE_PROV_DLL_NOT_FOUND;
    return guarded(NTE_FAIL, [&] {
        std::shared_ptr<PlatformKeyDevice> device = PlatformKeyDevices().Get();
        const SECURITY_STATUS status = device->Open();
        if (FAILED(status)) return status;
        *provider = new ProviderObject(false, std::move(device));
        return S_OK;
    });
}

// Loads the named key and returns it ready for use. A missing key gives NTE_BAD_KEYSET, and bytes
// that do not parse as a private key give NTE_BAD_DATA.
SECURITY_STATUS NCryptOpenKey(NCRYPT_PROV_HANDLE providerHandle, NCRYPT_KEY_HANDLE* key, std::string_view keyName,
                              DWORD, DWORD)
{
    auto* provider = objectOf<ProviderObject>(providerHandle, false);
    if (!provider) return NTE_INVALID_HANDLE;
    if (!key) return NTE_INVALID_PARAMETER;
    *key = nullptr;
    return guarded(NTE_FAIL, [&] {
        const std::optional<SecureBytes> stored = provider->device->Load(keyName);
        if (!stored) return NTE_BAD_KEYSET;
        openssl::Pkey pkey = openssl::PrivateKeyFromDer(*stored);
        if (!pkey) return NTE_BAD_DATA;
        // Owned by unique_ptr until release, so an exception while the fields are filled does not
        // leak the object.
        auto object = std::make_unique<KeyObject>(false);
        object->device = provider->device;
        object->name = std::string(keyName);
        // The file stores no algorithm name, so it is worked out from the key itself.
        object->algorithm = std::string(openssl::IsRsa(pkey.get()) ? NCRYPT_RSA_ALGORITHM : NCRYPT_ECDH_P256_ALGORITHM);
        object->finalized = true;
        object->key = std::move(pkey);
        *key = object.release();
        return S_OK;
    });
}

// Reserves nothing on disk: the handle only remembers name, algorithm and device until
// NCryptFinalizeKey generates and saves the key.
SECURITY_STATUS NCryptCreatePersistedKey(NCRYPT_PROV_HANDLE providerHandle, NCRYPT_KEY_HANDLE* key,
                                         std::string_view algorithm, std::string_view keyName, DWORD, DWORD)
{
    auto* provider = objectOf<ProviderObject>(providerHandle, false);
    if (!provider) return NTE_INVALID_HANDLE;
    if (!key || !IsValidKeyName(keyName)) return NTE_INVALID_PARAMETER;
    *key = nullptr;
    return guarded(NTE_FAIL, [&] {
        if (!provider->device->Supports(algorithm)) return NTE_NOT_SUPPORTED;
        // An early answer for the caller. Another writer can still take the name before
        // finalizing, and Save then reports it. Load also opens the file, so a keyring that
        // refuses shows up here.
        if (provider->device->Load(keyName)) return NTE_EXISTS;
        auto object = std::make_unique<KeyObject>(false);
        object->device = provider->device;
        object->name = std::string(keyName);
        object->algorithm = std::string(algorithm);
        *key = object.release();
        return S_OK;
    });
}

// Sets the RSA length, the one property offered. The value is a 4-byte little-endian number of
// bits: 00 0C 00 00 in hex is 12 * 256 = 3072.
SECURITY_STATUS NCryptSetProperty(NCRYPT_HANDLE handle, std::string_view property, std::span<const std::uint8_t> value,
                                  DWORD)
{
    auto* key = objectOf<KeyObject>(handle, false);
    if (!key) return NTE_INVALID_HANDLE;
    if (property != NCRYPT_LENGTH_PROPERTY) return NTE_NOT_SUPPORTED;
    // Once the key is finalized a new length could no longer affect it.
    if (value.size() != 4 || key->finalized || key->algorithm != NCRYPT_RSA_ALGORITHM) return NTE_INVALID_PARAMETER;
    const DWORD length = littleEndian(value);
    // Whole bytes between 1024 and 4096 bits: 2048 passes, 2050 fails because it leaves 2 when
    // divided by 8, and 8192 is too long.
    if (length < 1024 || length > 4096 || length % 8 != 0) return NTE_NOT_SUPPORTED;
    key->length = length;
    return S_OK;
}

// Generates the key, saves it, and only then marks the handle as usable. Keys without a name, such
// as imported ones, are refused as invalid handles.
SECURITY_STATUS NCryptFinalizeKey(NCRYPT_KEY_HANDLE handle, DWORD)
{
    auto* key = objectOf<KeyObject>(handle, false);
    if (!key || key->name.empty()) return NTE_INVALID_HANDLE;
    if (key->finalized) return NTE_INVALID_PARAMETER;
    return guarded(NTE_FAIL, [&] {
        openssl::Pkey pkey = key->algorithm == NCRYPT_RSA_ALGORITHM ? openssl::GenerateRsa(key->length)
                                                                    : openssl::GenerateEcP256();
        if (!pkey) return NTE_FAIL;
        const std::optional<SecureBytes> der = openssl::PrivateKeyDer(pkey.get());
        if (!der) return NTE_FAIL;
        // Saved before the handle takes the key. If saving fails the handle stays unfinalized and
        // the call can be repeated, which then generates a different key.
        const SECURITY_STATUS status = key->device->Save(key->name, *der);
        if (FAILED(status)) return status;
        key->key = std::move(pkey);
        key->finalized = true;
        return S_OK;
    });
}

SECURITY_STATUS NCryptExportKey(NCRYPT_KEY_HANDLE key, NCRYPT_KEY_HANDLE, std::string_view blobType,
                                const BCryptBufferDesc*, Bytes* output, DWORD)
{
    return exportEccPublic(kNCrypt, key, blobType, output);
}

// The provider handle is only checked. The imported key lives in memory and is not saved to the
// device.
SECURITY_STATUS NCryptImportKey(NCRYPT_PROV_HANDLE providerHandle, NCRYPT_KEY_HANDLE, std::string_view blobType,
                                const BCryptBufferDesc*, NCRYPT_KEY_HANDLE* key, std::span<const std::uint8_t> data,
                                DWORD)
{
    if (!objectOf<ProviderObject>(providerHandle, false)) return NTE_INVALID_HANDLE;
    return importEccPublic(kNCrypt, blobType, data, key);
}

SECURITY_STATUS NCryptEncrypt(NCRYPT_KEY_HANDLE handle, std::span<const std::uint8_t> input,
                              const BCRYPT_OAEP_PADDING_INFO* paddingInfo, Bytes* output, DWORD flags)
{
    auto* key = objectOf<KeyObject>(handle, false);
    if (const SECURITY_STATUS status = checkOaep(key, output != nullptr, paddingInfo, flags); FAILED(status)) return status;
    // OAEP with SHA-256 takes 2 * 32 + 2 = 66 bytes of the modulus size, so a 2048-bit key
    // encrypts at most 256 - 66 = 190 bytes and a 1024-bit key 128 - 66 = 62. Longer input ends in
    // NTE_BAD_DATA.
    std::optional<Bytes> encrypted = openssl::RsaOaepSha256Encrypt(key->key.get(), input);
    if (!encrypted) return NTE_BAD_DATA;
    *output = std::move(*encrypted);
    return S_OK;
}

// No check for a private half is needed: RSA handles come only from NCryptOpenKey and
// NCryptFinalizeKey, which both hold the whole key. A failed decryption leaves the output
// untouched.
SECURITY_STATUS NCryptDecrypt(NCRYPT_KEY_HANDLE handle, std::span<const std::uint8_t> input,
                              const BCRYPT_OAEP_PADDING_INFO* paddingInfo, SecureBytes* output, DWORD flags)
{
    auto* key = objectOf<KeyObject>(handle, false);
    if (const SECURITY_STATUS status = checkOaep(key, output != nullptr, paddingInfo, flags); FAILED(status)) return status;
    std::optional<SecureBytes> decrypted = openssl::RsaOaepSha256Decrypt(key->key.get(), input);
    if (!decrypted) return NTE_INVALID_PARAMETER;
    *output = std::move(*decrypted);
    return S_OK;
}

SECURITY_STATUS NCryptSecretAgreement(NCRYPT_KEY_HANDLE privateKey, NCRYPT_KEY_HANDLE publicKey,
                                      NCRYPT_SECRET_HANDLE* secret, DWORD)
{
    return agree(kNCrypt, privateKey, publicKey, secret);
}

SECURITY_STATUS NCryptDeriveKey(NCRYPT_SECRET_HANDLE secret, std::string_view kdf, const BCryptBufferDesc* parameters,
                                SecureBytes* output, DWORD)
{
    return derive(kNCrypt, secret, kdf, parameters, output);
}

// Deletes the stored key and then the handle. After success the handle is gone and must not be
// passed to NCryptFreeObject; after a failure it is still valid and still the caller's to free.
SECURITY_STATUS NCryptDeleteKey(NCRYPT_KEY_HANDLE handle, DWORD)
{
    auto* key = objectOf<KeyObject>(handle, false);
    if (!key || key->name.empty()) return NTE_INVALID_HANDLE;
    const SECURITY_STATUS status = guarded(NTE_FAIL, [&] { return key->device->Remove(key->name); });
    if (!FAILED(status)) delete key;
    return status;
}

// Frees providers, keys and secrets of the NCrypt family through the virtual destructor. A
// persisted key's file stays, so the key can be opened again.
SECURITY_STATUS NCryptFreeObject(NCRYPT_HANDLE object)
{
    if (!object || object->primitive) return NTE_INVALID_HANDLE;
    delete object;
    return S_OK;
}

// The provider needs no device, because BCrypt keys here are not persisted.
NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* algorithm, std::string_view algorithmId, std::string_view,
                                     DWORD)
{
    if (!algorithm) return STATUS_INVALID_PARAMETER;
    *algorithm = nullptr;
    if (algorithmId != BCRYPT_ECDH_P256_ALGORITHM) return STATUS_NOT_SUPPORTED;
    *algorithm = new ProviderObject(true, nullptr);
    return STATUS_SUCCESS;
}

// Returns a handle without key material. The pair itself is generated by BCryptFinalizeKeyPair,
// and until then the handle cannot be used for agreement or export.
NTSTATUS BCryptGenerateKeyPair(BCRYPT_ALG_HANDLE algorithm, BCRYPT_KEY_HANDLE* key, DWORD length, DWORD)
{
    if (!objectOf<ProviderObject>(algorithm, true)) return STATUS_INVALID_HANDLE;
    if (!key || length != 256) return STATUS_INVALID_PARAMETER;
    auto object = std::make_unique<KeyObject>(true);
    object->algorithm = std::string(BCRYPT_ECDH_P256_ALGORITHM);
    *key = object.release();
    return STATUS_SUCCESS;
}

NTSTATUS BCryptFinalizeKeyPair(BCRYPT_KEY_HANDLE handle, DWORD)
{
    auto* key = objectOf<KeyObject>(handle, true);
    if (!key) return STATUS_INVALID_HANDLE;
    // A second call is refused, so a pair whose public half may already have been exported is not
    // replaced.
    if (key->finalized) return STATUS_INVALID_PARAMETER;
    key->key = openssl::GenerateEcP256();
    if (!key->key) return STATUS_INTERNAL_ERROR;
    // Set only after generation has succeeded; a failed call leaves the handle open to another
    // try.
    key->finalized = true;
    return STATUS_SUCCESS;
}

NTSTATUS BCryptImportKeyPair(BCRYPT_ALG_HANDLE algorithm, BCRYPT_KEY_HANDLE, std::string_view blobType,
                             BCRYPT_KEY_HANDLE* key, std::span<const std::uint8_t> input, DWORD)
{
    if (!objectOf<ProviderObject>(algorithm, true)) return STATUS_INVALID_HANDLE;
    return importEccPublic(kBCrypt, blobType, input, key);
}

NTSTATUS BCryptSecretAgreement(BCRYPT_KEY_HANDLE privateKey, BCRYPT_KEY_HANDLE publicKey, BCRYPT_SECRET_HANDLE* secret,
                               DWORD)
{
    return agree(kBCrypt, privateKey, publicKey, secret);
}

NTSTATUS BCryptDeriveKey(BCRYPT_SECRET_HANDLE secret, std::string_view kdf, const BCryptBufferDesc* parameters,
                         SecureBytes* output, DWORD)
{
    return derive(kBCrypt, secret, kdf, parameters, output);
}

NTSTATUS BCryptExportKey(BCRYPT_KEY_HANDLE key, BCRYPT_KEY_HANDLE, std::string_view blobType, Bytes* output, DWORD)
{
    return exportEccPublic(kBCrypt, key, blobType, output);
}

// Accepts secrets only. The separate type check in each destroy call keeps a key or provider
// handle from being freed through the wrong one.
NTSTATUS BCryptDestroySecret(BCRYPT_SECRET_HANDLE secret)
{
    if (!objectOf<SecretObject>(secret, true)) return STATUS_INVALID_HANDLE;
    delete secret;
    return STATUS_SUCCESS;
}

// Secrets agreed with this key stay usable, as they hold their own bytes.
NTSTATUS BCryptDestroyKey(BCRYPT_KEY_HANDLE key)
{
    if (!objectOf<KeyObject>(key, true)) return STATUS_INVALID_HANDLE;
    delete key;
    return STATUS_SUCCESS;
}

// Keys made or imported through this provider keep no link to it, so it may be closed before them.
NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE algorithm, DWORD)
{
    if (!objectOf<ProviderObject>(algorithm, true)) return STATUS_INVALID_HANDLE;
    delete algorithm;
    return STATUS_SUCCESS;
}

}  // namespace tessaly::winapi

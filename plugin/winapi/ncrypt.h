#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base64.h"
#include "plugin/winapi/hresult.h"
#include "plugin/winapi/last_error.h"
#include "plugin/winapi/replaceable.h"
#include "plugin/winapi/secure_bytes.h"

// Stands in for the CNG calls the TPM key store makes: the key storage provider
// "Microsoft Platform Crypto Provider" (NCrypt) and the primitive provider (BCrypt) for the
// ephemeral key. The provider here is a software key store: persisted keys are files readable by
// the user only. Outputs are byte vectors rather than the size-then-data calls of the originals.
namespace tessaly::winapi {

inline constexpr std::string_view MS_PLATFORM_CRYPTO_PROVIDER = "Microsoft Platform Crypto Provider";
inline constexpr std::string_view NCRYPT_ECDH_P256_ALGORITHM = "ECDH_P256";
inline constexpr std::string_view NCRYPT_RSA_ALGORITHM = "RSA";
inline constexpr std::string_view NCRYPT_LENGTH_PROPERTY = "Length";
inline constexpr std::string_view BCRYPT_ECCPUBLIC_BLOB = "ECCPUBLICBLOB";
inline constexpr std::string_view BCRYPT_KDF_HASH = "HASH";
inline constexpr std::string_view BCRYPT_SHA256_ALGORITHM = "SHA256";
inline constexpr std::string_view BCRYPT_ECDH_P256_ALGORITHM = "ECDH_P256";
inline constexpr DWORD NCRYPT_SILENT_FLAG = 0x00000040;
inline constexpr DWORD NCRYPT_PAD_OAEP_FLAG = 0x00000004;
inline constexpr DWORD BCRYPT_ECDH_PUBLIC_P256_MAGIC = 0x314B4345;  // "ECK1"
inline constexpr DWORD KDF_HASH_ALGORITHM = 0;

struct BCryptBuffer {
    DWORD BufferType;
    std::string value;
};
using BCryptBufferDesc = std::vector<BCryptBuffer>;

struct BCRYPT_OAEP_PADDING_INFO {
    std::string_view pszAlgId;
    Bytes label;
};

// The device behind the provider: where persisted keys live and what it offers. Tests replace
// it to make the provider unavailable, refuse an algorithm or fail a write.
class PlatformKeyDevice {
public:
    virtual ~PlatformKeyDevice() = default;

    // S_OK when the provider can be opened, else the status opening it gives.
    virtual SECURITY_STATUS Open() = 0;
    // Whether keys of the algorithm can be created on the device.
    virtual bool Supports(std::string_view algorithm) = 0;
    // The stored private key, nothing when there is none.
    virtual std::optional<SecureBytes> Load(std::string_view name) = 0;
    virtual SECURITY_STATUS Save(std::string_view name, std::span<const std::uint8_t> privateKey) = 0;
    // S_OK also when there was nothing to remove.
    virtual SECURITY_STATUS Remove(std::string_view name) = 0;
};

// The software device: one file per key in a folder of its own, ECDH P-256 and RSA keys.
class FileKeyDevice : public PlatformKeyDevice {
public:
    explicit FileKeyDevice(std::filesystem::path folder);

    SECURITY_STATUS Open() override;
    bool Supports(std::string_view algorithm) override;
    std::optional<SecureBytes> Load(std::string_view name) override;
    SECURITY_STATUS Save(std::string_view name, std::span<const std::uint8_t> privateKey) override;
    SECURITY_STATUS Remove(std::string_view name) override;

    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

// The device the provider opens: a FileKeyDevice over PlatformKeyFolder()/"tpm" unless a test
// installed another.
Replaceable<PlatformKeyDevice>& PlatformKeyDevices();
using ScopedPlatformKeyDevice = ScopedReplacement<PlatformKeyDevice, &PlatformKeyDevices>;

struct NCryptObject;
using NCRYPT_HANDLE = NCryptObject*;
using NCRYPT_PROV_HANDLE = NCryptObject*;
using NCRYPT_KEY_HANDLE = NCryptObject*;
using NCRYPT_SECRET_HANDLE = NCryptObject*;

SECURITY_STATUS NCryptOpenStorageProvider(NCRYPT_PROV_HANDLE* provider, std::string_view providerName, DWORD flags);
// NTE_BAD_KEYSET when no key of that name is persisted.
SECURITY_STATUS NCryptOpenKey(NCRYPT_PROV_HANDLE provider, NCRYPT_KEY_HANDLE* key, std::string_view keyName,
                              DWORD legacyKeySpec, DWORD flags);
// A key that exists once NCryptFinalizeKey has persisted it; NTE_EXISTS when the name is taken,
// NTE_NOT_SUPPORTED for an algorithm the device does not offer.
SECURITY_STATUS NCryptCreatePersistedKey(NCRYPT_PROV_HANDLE provider, NCRYPT_KEY_HANDLE* key,
                                         std::string_view algorithm, std::string_view keyName, DWORD legacyKeySpec,
                                         DWORD flags);
// Only "Length" (a 4-byte little-endian number) of a key not yet finalized.
SECURITY_STATUS NCryptSetProperty(NCRYPT_HANDLE object, std::string_view property, std::span<const std::uint8_t> value,
                                  DWORD flags);
SECURITY_STATUS NCryptFinalizeKey(NCRYPT_KEY_HANDLE key, DWORD flags);
// "ECCPUBLICBLOB" of an ECDH P-256 key.
SECURITY_STATUS NCryptExportKey(NCRYPT_KEY_HANDLE key, NCRYPT_KEY_HANDLE exportKey, std::string_view blobType,
                                const BCryptBufferDesc* parameters, Bytes* output, DWORD flags);
// An "ECCPUBLICBLOB" as a public key of the provider (not persisted).
SECURITY_STATUS NCryptImportKey(NCRYPT_PROV_HANDLE provider, NCRYPT_KEY_HANDLE importKey, std::string_view blobType,
                                const BCryptBufferDesc* parameters, NCRYPT_KEY_HANDLE* key,
                                std::span<const std::uint8_t> data, DWORD flags);
// RSA with NCRYPT_PAD_OAEP_FLAG and SHA-256 only.
SECURITY_STATUS NCryptEncrypt(NCRYPT_KEY_HANDLE key, std::span<const std::uint8_t> input,
                              const BCRYPT_OAEP_PADDING_INFO* paddingInfo, Bytes* output, DWORD flags);
SECURITY_STATUS NCryptDecrypt(NCRYPT_KEY_HANDLE key, std::span<const std::uint8_t> input,
                              const BCRYPT_OAEP_PADDING_INFO* paddingInfo, SecureBytes* output, DWORD flags);
SECURITY_STATUS NCryptSecretAgreement(NCRYPT_KEY_HANDLE privateKey, NCRYPT_KEY_HANDLE publicKey,
                                      NCRYPT_SECRET_HANDLE* secret, DWORD flags);
// "HASH" with KDF_HASH_ALGORITHM "SHA256": SHA-256 of the shared secret.
SECURITY_STATUS NCryptDeriveKey(NCRYPT_SECRET_HANDLE secret, std::string_view kdf, const BCryptBufferDesc* parameters,
                                SecureBytes* output, DWORD flags);
// Removes the persisted key; on success the handle is freed too.
SECURITY_STATUS NCryptDeleteKey(NCRYPT_KEY_HANDLE key, DWORD flags);
SECURITY_STATUS NCryptFreeObject(NCRYPT_HANDLE object);

// The primitive provider's statuses (NTSTATUS).
using NTSTATUS = std::int32_t;
inline constexpr NTSTATUS STATUS_SUCCESS = 0;
inline constexpr NTSTATUS STATUS_INVALID_HANDLE = static_cast<NTSTATUS>(0xC0000008);
inline constexpr NTSTATUS STATUS_INVALID_PARAMETER = static_cast<NTSTATUS>(0xC000000D);
inline constexpr NTSTATUS STATUS_NO_MEMORY = static_cast<NTSTATUS>(0xC0000017);
inline constexpr NTSTATUS STATUS_NOT_SUPPORTED = static_cast<NTSTATUS>(0xC00000BB);
inline constexpr NTSTATUS STATUS_INTERNAL_ERROR = static_cast<NTSTATUS>(0xC00000E5);

using BCRYPT_ALG_HANDLE = NCryptObject*;
using BCRYPT_KEY_HANDLE = NCryptObject*;
using BCRYPT_SECRET_HANDLE = NCryptObject*;

NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* algorithm, std::string_view algorithmId,
                                     std::string_view implementation, DWORD flags);
NTSTATUS BCryptGenerateKeyPair(BCRYPT_ALG_HANDLE algorithm, BCRYPT_KEY_HANDLE* key, DWORD length, DWORD flags);
NTSTATUS BCryptFinalizeKeyPair(BCRYPT_KEY_HANDLE key, DWORD flags);
NTSTATUS BCryptImportKeyPair(BCRYPT_ALG_HANDLE algorithm, BCRYPT_KEY_HANDLE importKey, std::string_view blobType,
                             BCRYPT_KEY_HANDLE* key, std::span<const std::uint8_t> input, DWORD flags);
NTSTATUS BCryptSecretAgreement(BCRYPT_KEY_HANDLE privateKey, BCRYPT_KEY_HANDLE publicKey, BCRYPT_SECRET_HANDLE* secret,
                               DWORD flags);
NTSTATUS BCryptDeriveKey(BCRYPT_SECRET_HANDLE secret, std::string_view kdf, const BCryptBufferDesc* parameters,
                         SecureBytes* output, DWORD flags);
NTSTATUS BCryptExportKey(BCRYPT_KEY_HANDLE key, BCRYPT_KEY_HANDLE exportKey, std::string_view blobType, Bytes* output,
                         DWORD flags);
NTSTATUS BCryptDestroySecret(BCRYPT_SECRET_HANDLE secret);
NTSTATUS BCryptDestroyKey(BCRYPT_KEY_HANDLE key);
NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE algorithm, DWORD flags);

}  // namespace tessaly::winapi

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "core/base64.h"
#include "plugin/winapi/secure_bytes.h"

typedef struct evp_pkey_st EVP_PKEY;

// The asymmetric key operations under the key-store stand-ins, over OpenSSL. Every function
// returns nothing (or false) on failure; the stand-ins turn that into their own statuses.
namespace tessaly::winapi::openssl {

struct PkeyFree {
    void operator()(EVP_PKEY* key) const;
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

Pkey GenerateEcP256();
Pkey GenerateRsa(unsigned bits);

bool IsEcP256(const EVP_PKEY* key);
bool IsRsa(const EVP_PKEY* key);
bool HasPrivateKey(const EVP_PKEY* key);

// The private key's DER form (wiped when released), and back.
std::optional<SecureBytes> PrivateKeyDer(const EVP_PKEY* key);
Pkey PrivateKeyFromDer(std::span<const std::uint8_t> der);

// The public point of a P-256 key as X and Y of 32 bytes each, and a public key from them
// (nothing when the point is not on the curve).
std::optional<Bytes> EcPublicXY(const EVP_PKEY* key);
Pkey EcPublicKeyFromXY(std::span<const std::uint8_t> xy);

// The ECDH shared secret (the X coordinate, 32 bytes).
std::optional<SecureBytes> EcdhSecret(const EVP_PKEY* privateKey, const EVP_PKEY* peerPublicKey);

// RSA-OAEP with SHA-256 for the hash and MGF1, no label.
std::optional<Bytes> RsaOaepSha256Encrypt(const EVP_PKEY* key, std::span<const std::uint8_t> data);
std::optional<SecureBytes> RsaOaepSha256Decrypt(const EVP_PKEY* key, std::span<const std::uint8_t> data);

// RSASSA-PKCS1-v1_5 with SHA-256: deterministic, the same data always gives the same signature.
std::optional<Bytes> RsaPkcs1Sha256Sign(const EVP_PKEY* key, std::span<const std::uint8_t> data);

}  // namespace tessaly::winapi::openssl

#include "plugin/winapi/openssl_keys.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace tessaly::winapi::openssl {
namespace {

struct CtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

Ctx contextFor(const EVP_PKEY* key)
{
    return Ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, const_cast<EVP_PKEY*>(key), nullptr));
}

bool bignumParam(const EVP_PKEY* key, const char* name, std::uint8_t* out)
{
    BIGNUM* value = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &value) != 1) return false;
    const bool ok = BN_bn2binpad(value, out, 32) == 32;
    BN_free(value);
    return ok;
}

bool setOaep(EVP_PKEY_CTX* ctx)
{
    return EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING) > 0 &&
           EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha256()) > 0 && EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha256()) > 0;
}

using CipherInit = int (*)(EVP_PKEY_CTX*);
using Cipher = int (*)(EVP_PKEY_CTX*, unsigned char*, size_t*, const unsigned char*, size_t);

template <typename Out, CipherInit Init, Cipher Run>
std::optional<Out> rsaOaep(const EVP_PKEY* key, std::span<const std::uint8_t> data)
{
    Ctx ctx = contextFor(key);
    size_t size = 0;
    if (!ctx || Init(ctx.get()) != 1 || !setOaep(ctx.get()) || Run(ctx.get(), nullptr, &size, data.data(), data.size()) != 1)
        return std::nullopt;
    Out out(size);
    if (Run(ctx.get(), out.data(), &size, data.data(), data.size()) != 1) return std::nullopt;
    out.resize(size);
    return out;
}

}  // namespace

void PkeyFree::operator()(EVP_PKEY* key) const
{
    EVP_PKEY_free(key);
}

Pkey GenerateEcP256()
{
    return Pkey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
}

Pkey GenerateRsa(unsigned bits)
{
    return Pkey(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits)));
}

bool IsEcP256(const EVP_PKEY* key)
{
    char group[32] = {};
    return key && EVP_PKEY_is_a(key, "EC") &&
           EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, nullptr) == 1 &&
           std::string_view(group) == "prime256v1";
}

bool IsRsa(const EVP_PKEY* key)
{
    return key && EVP_PKEY_is_a(key, "RSA");
}

bool HasPrivateKey(const EVP_PKEY* key)
{
    if (!key) return false;
    BIGNUM* value = nullptr;
    const char* name = EVP_PKEY_is_a(key, "RSA") ? OSSL_PKEY_PARAM_RSA_D : OSSL_PKEY_PARAM_PRIV_KEY;
    const bool has = EVP_PKEY_get_bn_param(key, name, &value) == 1;
    BN_clear_free(value);
    return has;
}

std::optional<SecureBytes> PrivateKeyDer(const EVP_PKEY* key)
{
    unsigned char* der = nullptr;
    const int size = i2d_PrivateKey(key, &der);
    if (size <= 0) return std::nullopt;
    SecureBytes out(der, der + size);
    OPENSSL_clear_free(der, static_cast<size_t>(size));
    return out;
}

Pkey PrivateKeyFromDer(std::span<const std::uint8_t> der)
{
    const unsigned char* in = der.data();
    return Pkey(d2i_AutoPrivateKey(nullptr, &in, static_cast<long>(der.size())));
}

std::optional<Bytes> EcPublicXY(const EVP_PKEY* key)
{
    if (!IsEcP256(key)) return std::nullopt;
    Bytes xy(64);
    if (!bignumParam(key, OSSL_PKEY_PARAM_EC_PUB_X, xy.data()) || !bignumParam(key, OSSL_PKEY_PARAM_EC_PUB_Y, xy.data() + 32))
        return std::nullopt;
    return xy;
}

Pkey EcPublicKeyFromXY(std::span<const std::uint8_t> xy)
{
    if (xy.size() != 64) return nullptr;
    Bytes point{0x04};
    point.insert(point.end(), xy.begin(), xy.end());

    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> builder(OSSL_PARAM_BLD_new(), &OSSL_PARAM_BLD_free);
    if (!builder ||
        OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) != 1 ||
        OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()) != 1)
        return nullptr;
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(builder.get()), &OSSL_PARAM_free);
    Ctx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        return nullptr;
    Pkey result(key);
    Ctx check = contextFor(key);
    if (!check || EVP_PKEY_public_check(check.get()) != 1) return nullptr;
    return result;
}

std::optional<SecureBytes> EcdhSecret(const EVP_PKEY* privateKey, const EVP_PKEY* peerPublicKey)
{
    Ctx ctx = contextFor(privateKey);
    size_t size = 0;
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 ||
        EVP_PKEY_derive_set_peer(ctx.get(), const_cast<EVP_PKEY*>(peerPublicKey)) != 1 ||
        EVP_PKEY_derive(ctx.get(), nullptr, &size) != 1)
        return std::nullopt;
    SecureBytes secret(size);
    if (EVP_PKEY_derive(ctx.get(), secret.data(), &size) != 1) return std::nullopt;
    secret.resize(size);
    return secret;
}

std::optional<Bytes> RsaOaepSha256Encrypt(const EVP_PKEY* key, std::span<const std::uint8_t> data)
{
    return rsaOaep<Bytes, EVP_PKEY_encrypt_init, EVP_PKEY_encrypt>(key, data);
}

std::optional<SecureBytes> RsaOaepSha256Decrypt(const EVP_PKEY* key, std::span<const std::uint8_t> data)
{
    return rsaOaep<SecureBytes, EVP_PKEY_decrypt_init, EVP_PKEY_decrypt>(key, data);
}

std::optional<Bytes> RsaPkcs1Sha256Sign(const EVP_PKEY* key, std::span<const std::uint8_t> data)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_PKEY_CTX* pkeyCtx = nullptr;
    size_t size = 0;
    if (!ctx || EVP_DigestSignInit_ex(ctx.get(), &pkeyCtx, "SHA256", nullptr, nullptr, const_cast<EVP_PKEY*>(key), nullptr) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(pkeyCtx, RSA_PKCS1_PADDING) <= 0 ||
        EVP_DigestSign(ctx.get(), nullptr, &size, data.data(), data.size()) != 1)
        return std::nullopt;
    Bytes signature(size);
    if (EVP_DigestSign(ctx.get(), signature.data(), &size, data.data(), data.size()) != 1) return std::nullopt;
    signature.resize(size);
    return signature;
}

}  // namespace tessaly::winapi::openssl

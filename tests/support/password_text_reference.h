#pragma once

// The password-encrypted text ("formatP003", no challenge) read and written from its format
// alone with libsodium, apart from the app's code: a text the app writes must open here, and one
// written here must open in the app.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sodium.h>

#include "core/base64.h"

namespace tessaly::testing {

// Nothing when the text does not open with the password.
inline std::optional<std::string> openPasswordText(std::string_view text, std::string_view password)
{
    std::string_view fields[9];
    std::size_t start = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        const std::size_t end = i == 8 ? text.size() : text.find('-', start);
        if (end == std::string_view::npos) return std::nullopt;
        fields[i] = text.substr(start, end - start);
        start = end + 1;
    }
    const Bytes salt = base64Decode(fields[4]);
    const Bytes nonce = base64Decode(fields[7]);
    const Bytes sealed = base64Decode(fields[8]);
    unsigned char key[crypto_secretbox_KEYBYTES + crypto_auth_KEYBYTES];
    if (salt.size() != crypto_pwhash_SALTBYTES || nonce.size() != crypto_secretbox_NONCEBYTES ||
        sealed.size() < crypto_secretbox_MACBYTES ||
        crypto_pwhash(key, sizeof key, password.data(), password.size(), salt.data(),
                      std::stoull(std::string(fields[2])), std::stoull(std::string(fields[3])),
                      crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    std::string opened(sealed.size() - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(opened.data()), sealed.data(), sealed.size(),
                                   nonce.data(), key) != 0) {
        return std::nullopt;
    }
    return opened;
}

// With libsodium's smallest hashing limits, which the text names like any others.
inline std::string sealPasswordText(std::string_view message, std::string_view password)
{
    const std::uint64_t ops = crypto_pwhash_OPSLIMIT_MIN;
    const std::size_t mem = crypto_pwhash_MEMLIMIT_MIN;
    Bytes salt(crypto_pwhash_SALTBYTES);
    Bytes nonce(crypto_secretbox_NONCEBYTES);
    randombytes_buf(salt.data(), salt.size());
    randombytes_buf(nonce.data(), nonce.size());
    unsigned char key[crypto_secretbox_KEYBYTES + crypto_auth_KEYBYTES];
    if (crypto_pwhash(key, sizeof key, password.data(), password.size(), salt.data(), ops, mem,
                      crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return {};
    }
    Bytes sealed(crypto_secretbox_MACBYTES + message.size());
    crypto_secretbox_easy(sealed.data(), reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                          nonce.data(), key);
    return "formatP003-argon2id13-" + std::to_string(ops) + "-" + std::to_string(mem) + "-" + base64Encode(salt) +
           "---" + base64Encode(nonce) + "-" + base64Encode(sealed);
}

}  // namespace tessaly::testing

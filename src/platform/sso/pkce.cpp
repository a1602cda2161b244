/*
 * Makes the random texts of a sign-on and derives the challenge sent to the provider from the
 * verifier kept here.
 */
#include "platform/sso/pkce.h"

#include <array>
#include <cstdint>
#include <stdexcept>

#include <sodium.h>

#include "core/base64.h"

namespace tessaly::pkce {

std::string randomString(std::size_t length)
{
    // libsodium returns 1 when it is already initialised, so repeated calls pass; only a negative
    // result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        // A plain remainder by 66 would favour the first characters of the alphabet; this draw
        // does not.
        text.push_back(kAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kAlphabet.size()))]);
    }
    return text;
}

std::string codeChallengeS256(std::string_view codeVerifier)
{
    std::array<std::uint8_t, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(codeVerifier.data()),
                       codeVerifier.size());
    // The 32-byte digest encodes to 43 characters and one "=", which the loop below removes.
    std::string challenge = base64UrlEncode(digest);
    while (!challenge.empty() && challenge.back() == '=') challenge.pop_back();
    return challenge;
}

}  // namespace tessaly::pkce

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Proof key for code exchange (RFC 7636) and the other random texts of a sign-on.

namespace tessaly::pkce {

// The 66 characters verifiers and nonces are drawn from.
inline constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

// `length` characters of kAlphabet, each drawn uniformly by the system's secure generator.
std::string randomString(std::size_t length);

// The S256 challenge: SHA-256 of the verifier's UTF-8 bytes in URL-safe Base64 without "=".
std::string codeChallengeS256(std::string_view codeVerifier);

}  // namespace tessaly::pkce

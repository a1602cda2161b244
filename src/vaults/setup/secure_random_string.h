#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaly {

// The alphanumeric alphabet of the password generator: a to z, A to Z without Y, 1 to 9 and 0.
inline constexpr std::string_view kAlphanumericAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXZ1234567890";

// `length` characters, each drawn uniformly from the alphanumeric alphabet by the system's secure
// random generator.
std::string generateSecureRandomString(std::size_t length);

}  // namespace tessaly

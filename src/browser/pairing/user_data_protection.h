#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// Our stand-in for the operating system's per-user data protection (CryptProtectData): values
// sealed with a key of this user's only, kept in the data folder as "v6-user-protection.key"
// (readable by the user only, created on first use). A protected text is "protected:" followed by
// a "formatK002" text, which no Base64 text can be.
class UserDataProtection {
public:
    UserDataProtection() = delete;

    static constexpr std::string_view kPrefix = "protected:";

    static std::string protect(std::string_view value);
    // Nothing when the text is not in protected form. A protected text that does not open (no
    // key, another key, altered text) raises std::runtime_error, without the value.
    static std::optional<std::string> unprotect(std::string_view text);
    static bool isProtected(std::string_view text);
};

}  // namespace tessaly

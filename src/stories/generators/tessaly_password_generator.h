#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// The app's generated passwords, PINs and random codes, drawn from one secure random source
// (libsodium) with uniform indices, so every character of an alphabet is equally likely.
class TessalyPasswordGenerator {
public:
    // Lower case, upper case without "Y", digits 1 to 9 then 0, then 29 symbols (last: backslash).
    static constexpr std::string_view fullAlphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXZ1234567890~!@#$%^&*,=?._+-(){}[]|:;<>/\\";
    static constexpr std::string_view alphanumericAlphabet = fullAlphabet.substr(0, 61);
    static constexpr std::string_view pinDigits = "1234567890";

    // `length` characters of the full alphabet holding a lower-case letter, an upper-case
    // letter, a digit and a special character ("<" and ">" do not count); a whole draw is redone
    // until it qualifies. Raises std::invalid_argument below 4.
    static std::string generateRandomPassword(int length);
    // `length` alphanumeric characters holding a lower-case letter, an upper-case letter and a
    // digit. Raises std::invalid_argument below 3.
    static std::string generateRandomPasswordWithoutSpecialCharacters(int length);
    // Six digits; a leading 0 stays.
    static std::string generateRandomDigicode();
    // `length` alphanumeric characters as drawn.
    static std::string generateSecureRandomString(int length);

    // Whether the character counts as special in a generated password.
    static bool isSpecialCharacter(char c) noexcept;
};

}  // namespace tessaly

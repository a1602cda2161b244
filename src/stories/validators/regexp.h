#pragma once

#include <string>
#include <string_view>

// The form patterns, as ECMAScript regular expression texts (case-sensitive, over UTF-16 code
// units), for the forms that bind them to their fields. The validators apply the same rules.
namespace tessaly::regexp {

inline constexpr std::string_view cardNumberRegExp = R"(^\d{12,19}$)";
inline constexpr std::string_view expiryDateRegExp = R"(^(0[1-9]|1[0-2])\/([0-9]{2})$)";
// The only characters that can be typed into the expiry field.
inline constexpr std::string_view expiryDatePattern = R"([0-9/])";
inline constexpr std::string_view cvvRegExp = R"(^\d{3}\d?\d?$)";
inline constexpr std::string_view bicRegExp = R"(^([a-zA-Z]{4} ?[a-zA-Z]{2}[a-zA-Z0-9]{2} ?([a-zA-Z0-9]{3})?)$)";
inline constexpr std::string_view ibanCharacterSetRegExp = R"(^[A-Z]{2}[0-9]{2}[A-Z0-9]+$)";
inline constexpr std::string_view emailRegExp =
    R"(^[a-zA-Z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-zA-Z0-9!#$%&'*+/=?^_`{|}~-]+)*@(?:[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?\.)+[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?$)";

// The characters a master password may hold besides ASCII letters and digits, in their stored
// order: 47 symbols and 83 letters (µ, ª, º and precomposed accented Latin letters).
inline constexpr std::u32string_view masterPasswordCharacters =
    U" @&(§!)-#°_\\$*€%£=+:/;.,?\"~•{¡}—≠÷…∞[]|µ^¨≤≥¿¥‰±"
    U"àâªæáäãåāéèêëęėēÿûùüúūîïìíįīôœºöòóõøōçćčñń"
    U"ÀÂÆÁÄÃÅĀÉÈÊËĘĖĒŸÛÙÜÚŪÎÏÌÍĮĪÔŒÖÒÓÕØŌÑŃÇĆČ";

// At least one lower-case, upper-case, digit and master password character, and 12 characters.
const std::string& strongPasswordRegExp();
// One character that a master password may not hold.
const std::string& unallowedCharactersRegExp();

// JavaScript's \s.
bool isRegExpSpace(char32_t c) noexcept;

}  // namespace tessaly::regexp

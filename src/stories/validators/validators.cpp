/*
 * Checks the text of form fields and gives either nothing or an error message already in the
 * interface language. Each field validator first decides what an empty field means, then tests the
 * text and picks its message through textOf. The card, expiry, CVV, BIC, IBAN and master password
 * rules are coded directly as character tests, while the e-mail goes to matchesEmailPattern. An
 * IBAN passes through a chain of checks where the later ones rely on the earlier ones, and the
 * master password is the one field that gathers several messages. Nothing mutable is shared, so
 * calls may come in any order.
 */
#include "stories/validators/validators.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <QString>

#include "core/email_pattern.h"
#include "core/utf16.h"
#include "core/utf8.h"
#include "stories/interface_language.h"
#include "stories/validators/regexp.h"

namespace tessaly {
namespace {

struct Message {
    const char* english;
    const char* french;
};

// Copies the chosen text into a string, so the result does not depend on the language code's view
// staying alive.
std::string textOf(const Message& message, std::string_view languageCode)
{
    return isFrenchInterface(languageCode) ? message.french : message.english;
}

constexpr Message kRequired{"This field is required", "Ce champ est requis"};
constexpr Message kInvalidEmail{"Invalid email", "Email incorrect"};
constexpr Message kInvalidFormat{"Invalid format", "Format incorrect"};
constexpr Message kInvalidCardNumber{"Card number should contain between 12 and 19 digits.",
                                     "Le numéro de carte doit comporter entre 12 et 19 chiffres."};
constexpr Message kInvalidBic{"Invalid BIC", "BIC invalide"};

constexpr Message kNoUppercase{"You must add at least one uppercase", "Vous devez ajouter au moins une majuscule"};
constexpr Message kNoLowercase{"You must add at least one lowercase", "Vous devez ajouter au moins une minuscule"};
constexpr Message kNoNumber{"You must add at least one number", "Vous devez ajouter au moins un chiffre"};
constexpr Message kNoSpecial{"You must add at least one special character",
                             "Vous devez ajouter au moins un caractère spécial"};
constexpr Message kTooShort{"Your password must contain at least 12 characters",
                            "Votre mot de passe doit contenir au moins 12 caractères"};
constexpr Message kUnauthorized{"Unauthorized character(s) in password:",
                                "Votre mot de passe contient un ou plusieurs caractère(s) non autorisé(s) :"};

// In the order of IbanError.
constexpr std::array<Message, 5> kIbanMessages = {{
    {"IBAN too short", "IBAN trop court"},
    {"This country code is not supported", "Ce code pays n'est pas reconnu"},
    {"Not the right length for this country code", "Mauvaise longueur pour ce code pays"},
    {"Invalid IBAN (control key)", "IBAN incorrect (clé de contrôle)"},
    {"Invalid characters", "Caractères incorrects"},
}};

constexpr std::size_t kMasterPasswordMinimumLength = 12;

bool isAsciiLower(char32_t c) { return c >= U'a' && c <= U'z'; }
bool isAsciiUpper(char32_t c) { return c >= U'A' && c <= U'Z'; }
bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// Accented letters are outside these ranges: "É" does not count as an upper-case letter, but it is
// one of the masterPasswordCharacters and so can serve as the special character.
bool isAsciiAlphanumeric(char32_t c) { return isAsciiLower(c) || isAsciiUpper(c) || isAsciiDigit(c); }
bool isMasterPasswordCharacter(char32_t c)
{
    return regexp::masterPasswordCharacters.find(c) != std::u32string_view::npos;
}
// What "." does not match.
bool isLineTerminator(char32_t c) { return c == U'\n' || c == U'\r' || c == U'\u2028' || c == U'\u2029'; }

std::u32string codePoints(std::string_view text)
{
    std::u32string points;
    // The loop has no step of its own: readUtf8CodePoint moves pos past the character it reads.
    for (std::size_t pos = 0; pos < text.size();) points.push_back(readUtf8CodePoint(text, pos));
    return points;
}

template <class Test>
bool any(std::u32string_view text, Test test)
{
    return std::any_of(text.begin(), text.end(), test);
}

// The strong password pattern: its look-aheads all start at the beginning, so they only see the
// first line.
bool matchesStrongPassword(std::u32string_view text)
{
    // Cut at the first line terminator, since "." stops there: of "Abcdef1!", a line feed and
    // "abcdefgh", only the 8 characters before the line feed count, so the text fails on its
    // length.
    const std::u32string_view line(text.begin(), std::find_if(text.begin(), text.end(), isLineTerminator));
    // The length is in UTF-16 units, as the pattern counts it: a code point above U+FFFF takes
    // two.
    std::size_t units = 0;
    for (char32_t c : line) units += c > 0xFFFF ? 2 : 1;
    return any(line, isAsciiLower) && any(line, isAsciiUpper) && any(line, isAsciiDigit) &&
           any(line, isMasterPasswordCharacter) && units >= kMasterPasswordMinimumLength;
}

std::string appendCodePoint(std::string text, char32_t c)
{
    return text + QString::fromStdU32String(std::u32string(1, c)).toStdString();
}

bool isEmpty(FieldText text) { return !text || text->empty(); }

std::optional<std::string> unless(bool valid, const Message& message, std::string_view languageCode)
{
    if (valid) return std::nullopt;
    return textOf(message, languageCode);
}

// Length of the whole IBAN by country, with the country code and the check digits included. The
// rows are sorted by length and not by code, so the lookup must stay a linear search. The array
// size has to follow the number of rows.
constexpr std::array<std::pair<std::string_view, int>, 64> kIbanLengths = {{
    {"NO", 15}, {"BE", 16}, {"DK", 18}, {"FI", 18}, {"FO", 18}, {"GL", 18}, {"NL", 18}, {"MK", 19}, {"SI", 19},
    {"AT", 20}, {"BA", 20}, {"EE", 20}, {"KZ", 20}, {"LT", 20}, {"LU", 20}, {"CR", 21}, {"CH", 21}, {"HR", 21},
    {"LI", 21}, {"LV", 21}, {"BG", 22}, {"BH", 22}, {"DE", 22}, {"GB", 22}, {"GE", 22}, {"IE", 22}, {"ME", 22},
    {"RS", 22}, {"AE", 23}, {"GI", 23}, {"IL", 23}, {"AD", 24}, {"CZ", 24}, {"ES", 24}, {"MD", 24}, {"PK", 24},
    {"RO", 24}, {"SA", 24}, {"SE", 24}, {"SK", 24}, {"VG", 24}, {"TN", 24}, {"PT", 25}, {"IS", 26}, {"TR", 26},
    {"FR", 27}, {"GR", 27}, {"IT", 27}, {"MC", 27}, {"MR", 27}, {"SM", 27}, {"AL", 28}, {"AZ", 28}, {"CY", 28},
    {"DO", 28}, {"GT", 28}, {"HU", 28}, {"LB", 28}, {"PL", 28}, {"BR", 29}, {"PS", 29}, {"KW", 30}, {"MU", 30},
    {"MT", 31},
}};

// ^[A-Z]{2}[0-9]{2}[A-Z0-9]+$
bool matchesIbanCharacterSet(std::string_view iban)
{
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The size test comes first so that the indexed reads stay in range. It also requires one
    // character after the check digits, so "FR76" alone is refused.
    return iban.size() >= 5 && upper(iban[0]) && upper(iban[1]) && digit(iban[2]) && digit(iban[3]) &&
           std::all_of(iban.begin() + 4, iban.end(), [&](char c) { return upper(c) || digit(c); });
}

// ISO 7064 MOD 97-10 on the decimal text, ten digits at a time so no number grows large.
bool hasValidControlKey(std::string_view iban)
{
    // Relies on matchesIbanCharacterSet having accepted the text: the split needs at least four
    // characters, and the letter values need capitals. The country code and check digits move to
    // the end, so "GB82WEST" would become "WESTGB82".
    std::string rearranged = std::string(iban.substr(4)) + std::string(iban.substr(0, 4));
    std::string digits;
    for (char c : rearranged) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        } else {
            // A letter turns into two digits, from 10 for "A" to 35 for "Z".
            digits += std::to_string(c - 'A' + 10);
        }
    }
    const auto above97 = [](std::string_view text) { return text.size() == 2 && std::stoi(std::string(text)) > 97; };
    // Each pass replaces up to ten leading digits with their remainder, which has at most two,
    // until a number no greater than 97 is left. For example "3214282912345698" starts with
    // 3214282912, whose remainder is 23, and goes on as "23345698". A final "98" takes one more
    // pass and becomes "1".
    while (digits.size() > 2 || above97(digits)) {
        const std::size_t chunk = std::min<std::size_t>(10, digits.size());
        const std::uint64_t value = std::stoull(digits.substr(0, chunk));
        digits = std::to_string(value % 97) + digits.substr(chunk);
    }
    return digits == "1";
}

// ^([a-zA-Z]{4} ?[a-zA-Z]{2}[a-zA-Z0-9]{2} ?([a-zA-Z0-9]{3})?)$
bool matchesBic(std::string_view bic)
{
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto alnum = [&](char c) { return letter(c) || (c >= '0' && c <= '9'); };
    std::size_t pos = 0;
    // Consumes count characters that pass the test, advancing the shared pos. A failed take leaves
    // pos part of the way through, so the caller must give up at once and not try another branch.
    const auto take = [&](std::size_t count, auto test) {
        for (std::size_t k = 0; k < count; ++k, ++pos) {
            if (pos >= bic.size() || !test(bic[pos])) return false;
        }
        return true;
    };
    const auto optionalSpace = [&] {
        if (pos < bic.size() && bic[pos] == ' ') ++pos;
    };
    if (!take(4, letter)) return false;
    optionalSpace();
    if (!take(2, letter) || !take(2, alnum)) return false;
    optionalSpace();
    // The last three characters are all or nothing: "ABCDFR2A" and "ABCD FR2A XXX" pass, while
    // "ABCDFR2AXX" fails because the last take finds only two. Text left over after the three
    // fails the comparison with the size.
    if (pos == bic.size()) return true;
    return take(3, alnum) && pos == bic.size();
}

}  // namespace

Validator useRequiredStringValidator(std::string_view languageCode)
{
    // The message is chosen now and captured by value, so the validator keeps the language it was
    // built with and holds no view of the language code. After a change of language a new
    // validator is needed.
    return [message = textOf(kRequired, languageCode)](FieldText text) -> std::optional<std::string> {
        if (isEmpty(text)) return message;
        return std::nullopt;
    };
}

Validator useEmailValidator(std::string_view languageCode)
{
    return [required = textOf(kRequired, languageCode),
            invalid = textOf(kInvalidEmail, languageCode)](FieldText text) -> std::optional<std::string> {
        if (isEmpty(text)) return required;
        if (!matchesEmailPattern(*text)) return invalid;
        return std::nullopt;
    };
}

// An empty text returns at once with a single message. Otherwise strict adds a message for each
// unmet rule, the search for forbidden characters runs in both modes, and the messages are joined
// in that order.
std::optional<std::string> masterPasswordValidator(FieldText text, std::string_view languageCode, bool strict)
{
    if (isEmpty(text)) return textOf(kRequired, languageCode);
    const std::u32string password = codePoints(*text);
    std::vector<std::string> messages;
    // The checks below look at the whole text while the pattern sees only its first line, so a
    // text with a line feed can fail the pattern and still pass them all. It is refused all the
    // same, because line terminators are not master password characters and end up in the
    // forbidden list.
    if (strict && !matchesStrongPassword(password)) {
        const auto check = [&](bool valid, const Message& message) {
            if (!valid) messages.push_back(textOf(message, languageCode));
        };
        check(any(password, isAsciiUpper), kNoUppercase);
        check(any(password, isAsciiLower), kNoLowercase);
        check(any(password, isAsciiDigit), kNoNumber);
        // Anything but an ASCII letter or digit satisfies this check, even a character that is not
        // allowed. A password whose only symbol is "<" therefore gets the message about
        // unauthorized characters and not this one.
        check(any(password, [](char32_t c) { return !isAsciiAlphanumeric(c); }), kNoSpecial);
        check(utf16Length(*text) >= kMasterPasswordMinimumLength, kTooShort);
    }
    std::u32string forbidden;
    for (char32_t c : password) {
        // The find keeps each character to one mention, in order of first appearance: for "a<b<>"
        // the message ends with "< >".
        if (!isAsciiAlphanumeric(c) && !isMasterPasswordCharacter(c) && forbidden.find(c) == std::u32string::npos) {
            forbidden.push_back(c);
        }
    }
    if (!forbidden.empty()) {
        std::string message = textOf(kUnauthorized, languageCode);
        for (char32_t c : forbidden) message = appendCodePoint(message + " ", c);
        messages.push_back(std::move(message));
    }
    if (messages.empty()) return std::nullopt;
    std::string joined;
    for (const std::string& message : messages) {
        if (!joined.empty()) joined.push_back('\n');
        joined += message;
    }
    return joined;
}

std::string withoutWhitespace(std::string_view text)
{
    std::string kept;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        // Copies the input bytes from start to pos instead of encoding the code point again, so
        // what is kept stays exactly as typed. A no-break space, common in pasted text, is dropped
        // like a plain one.
        if (!regexp::isRegExpSpace(readUtf8CodePoint(text, pos))) kept.append(text.substr(start, pos - start));
    }
    return kept;
}

// The order of the checks matters: the character set comes first because it guarantees the two
// letters looked up next and the input the control key needs. "FR7612345" has a known country but
// 9 characters instead of 27, so it stops at invalidCountryCodeLength and its key is not computed.
std::optional<IbanError> checkIban(std::string_view text)
{
    const std::string iban = withoutWhitespace(text);
    if (!matchesIbanCharacterSet(iban)) return IbanError::invalidCharacters;
    const auto country = std::find_if(kIbanLengths.begin(), kIbanLengths.end(),
                                      [&](const auto& entry) { return entry.first == iban.substr(0, 2); });
    if (country == kIbanLengths.end()) return IbanError::unsupportedCountryCode;
    if (iban.size() != static_cast<std::size_t>(country->second)) return IbanError::invalidCountryCodeLength;
    if (!hasValidControlKey(iban)) return IbanError::invalidControlKey;
    return std::nullopt;
}

std::optional<std::string> ibanValidator(FieldText text, std::string_view languageCode)
{
    if (isEmpty(text)) return textOf(kRequired, languageCode);
    const auto error = checkIban(*text);
    if (!error) return std::nullopt;
    // The enumerator's value is the index, so a new IbanError needs its message at the same
    // position in kIbanMessages.
    return textOf(kIbanMessages[static_cast<std::size_t>(*error)], languageCode);
}

std::optional<std::string> cardNumberValidator(FieldText text, std::string_view languageCode)
{
    if (isEmpty(text)) return textOf(kRequired, languageCode);
    // Only digits are counted and other characters are passed over: "1234 5678 9012" has 12 and is
    // accepted.
    const auto digits = std::count_if(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; });
    return unless(digits >= 12 && digits <= 19, kInvalidCardNumber, languageCode);
}

std::optional<std::string> expiryDateValidator(FieldText text, std::string_view languageCode)
{
    if (isEmpty(text)) return textOf(kRequired, languageCode);
    const std::string_view date = *text;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The size test guards the indexed reads. "09/27" passes; "00/27" and "13/27" fail on the
    // month, and "9/27" on its size. The date is not compared with today's.
    const bool valid = date.size() == 5 && date[2] == '/' && digit(date[3]) && digit(date[4]) &&
                       ((date[0] == '0' && date[1] >= '1' && date[1] <= '9') ||
                        (date[0] == '1' && date[1] >= '0' && date[1] <= '2'));
    return unless(valid, kInvalidFormat, languageCode);
}

std::optional<std::string> cvvValidator(FieldText text, std::string_view languageCode)
{
    // Must come before the size test, which would refuse an empty field. A filled one needs three
    // to five digits.
    if (isEmpty(text)) return std::nullopt;
    const bool valid = text->size() >= 3 && text->size() <= 5 &&
                       std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; });
    return unless(valid, kInvalidFormat, languageCode);
}

std::optional<std::string> bicValidator(FieldText text, std::string_view languageCode)
{
    if (isEmpty(text)) return std::nullopt;
    // The pattern allows no leading space, hence the trimming. A field holding only spaces is not
    // empty, so it gets the invalid message.
    return unless(matchesBic(trimWhitespace(*text)), kInvalidBic, languageCode);
}

}  // namespace tessaly

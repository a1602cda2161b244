#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Form validators: each takes the field's text (absent when the field has none) and gives nothing
// when it is acceptable, else the message in the interface language (French for a French
// language code, English otherwise). Several messages are joined by a line feed.
namespace tessaly {

using FieldText = std::optional<std::string_view>;
using Validator = std::function<std::optional<std::string>(FieldText)>;

// "This field is required" for an absent or empty text (a text of spaces is not empty).
Validator useRequiredStringValidator(std::string_view languageCode);
// Required, then the e-mail pattern on the untrimmed text.
Validator useEmailValidator(std::string_view languageCode);

// Required; with `strict`, the missing kinds of character and the minimum length; always, the
// characters a master password may not hold.
std::optional<std::string> masterPasswordValidator(FieldText text, std::string_view languageCode, bool strict);

enum class IbanError { tooShort, unsupportedCountryCode, invalidCountryCodeLength, invalidControlKey, invalidCharacters };

// Nothing for a valid IBAN (white space ignored, letters in capitals), else why it is not.
std::optional<IbanError> checkIban(std::string_view iban);
std::optional<std::string> ibanValidator(FieldText text, std::string_view languageCode);

std::optional<std::string> cardNumberValidator(FieldText text, std::string_view languageCode);
std::optional<std::string> expiryDateValidator(FieldText text, std::string_view languageCode);
// Optional fields: empty is acceptable.
std::optional<std::string> cvvValidator(FieldText text, std::string_view languageCode);
std::optional<std::string> bicValidator(FieldText text, std::string_view languageCode);

// The text without any white space: how an IBAN and its BIC are saved.
std::string withoutWhitespace(std::string_view text);

}  // namespace tessaly

#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tessaly {

// The kinds of personal data a connector partner can request, in declaration order.
enum class RequestableField {
    firstname,
    lastname,
    dateOfBirth,
    title,
    email,
    postalAddress,
    phoneNumber,
    iban,
    newsletterConsent,
};

inline constexpr std::array kRequestableFields = {
    RequestableField::firstname,     RequestableField::lastname,
    RequestableField::dateOfBirth,   RequestableField::title,
    RequestableField::email,         RequestableField::postalAddress,
    RequestableField::phoneNumber,   RequestableField::iban,
    RequestableField::newsletterConsent,
};

// The JSON form: the name exactly ("dateOfBirth").
std::string_view requestableFieldName(RequestableField field);
// "RequestableField.dateOfBirth".
std::string toString(RequestableField field);

// The field whose name equals the text, letter case included; any other text raises
// std::invalid_argument "Value <text> not managed".
RequestableField fieldFromString(std::string_view text);

}  // namespace tessaly

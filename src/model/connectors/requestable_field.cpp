#include "model/connectors/requestable_field.h"

#include "model/connectors/enum_lookup.h"

namespace tessaly {

std::string_view requestableFieldName(RequestableField field)
{
    switch (field) {
    case RequestableField::firstname:
        return "firstname";
    case RequestableField::lastname:
        return "lastname";
    case RequestableField::dateOfBirth:
        return "dateOfBirth";
    case RequestableField::title:
        return "title";
    case RequestableField::email:
        return "email";
    case RequestableField::postalAddress:
        return "postalAddress";
    case RequestableField::phoneNumber:
        return "phoneNumber";
    case RequestableField::iban:
        return "iban";
    case RequestableField::newsletterConsent:
        return "newsletterConsent";
    }
    return "firstname";
}

std::string toString(RequestableField field)
{
    return "RequestableField." + std::string(requestableFieldName(field));
}

RequestableField fieldFromString(std::string_view text)
{
    return detail::enumFromWireName<RequestableField>(text, kRequestableFields,
                                                      requestableFieldName);
}

}  // namespace tessaly

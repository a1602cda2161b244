/*
 * Translates requestable fields to and from their JSON names through one table used in both
 * directions, so a written name reads back as the same field. Its order must follow the enum,
 * since the enumerator's value is the index.
 */
#include "model/connectors/requestable_field.h"

#include <cstddef>

#include "model/connectors/enum_lookup.h"

namespace tessaly {
namespace {

// In declaration order.
constexpr std::array<std::string_view, kRequestableFields.size()> kFieldNames = {
    "firstname",     "lastname",    "dateOfBirth", "title",           "email",
    "postalAddress", "phoneNumber", "iban",        "newsletterConsent"};

}  // namespace

std::string_view requestableFieldName(RequestableField field)
{
    // at() raises std::out_of_range for a number cast from beyond the enum.
    return kFieldNames.at(static_cast<std::size_t>(field));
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

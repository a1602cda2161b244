/*
 * Moves a credit card between JSON and its struct, and derives a debug text and a hash from it.
 * JSON and hash cover all seven fields, the debug text five. A field added to the struct joins the
 * equality by itself but has to be added to the other functions by hand.
 */
#include "model/elements/credit_card_dto.h"

#include "core/hash_combine.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"

namespace tessaly {

CreditCardDTO CreditCardDTO::fromJson(const boost::json::object& object)
{
    // The card number is read as text, which keeps blanks and leading zeros. The expiry date goes
    // through the date reader, and cvv alone may be missing.
    return CreditCardDTO{
        .id = json::read<json::Text>(object, "id"),
        .cardTitle = json::read<json::Text>(object, "cardTitle"),
        .cardNumber = json::read<json::Text>(object, "cardNumber"),
        .nameOnCard = json::read<json::Text>(object, "nameOnCard"),
        .expiryDate = json::read<json::Date>(object, "expiryDate"),
        .postalCode = json::read<json::Text>(object, "postalCode"),
        .cvv = json::readOptional<json::Text>(object, "cvv"),
    };
}

boost::json::object CreditCardDTO::toJson() const
{
    boost::json::object out;
    out.reserve(7);
    out["id"] = json::toValue(id);
    out["cardTitle"] = json::toValue(cardTitle);
    out["cardNumber"] = json::toValue(cardNumber);
    out["nameOnCard"] = json::toValue(nameOnCard);
    out["expiryDate"] = json::toValue(expiryDate);
    out["postalCode"] = json::toValue(postalCode);
    // The key is set even for a card without a cvv, so the object has seven entries either way.
    out["cvv"] = json::toValue(cvv);
    return out;
}

std::string CreditCardDTO::toString() const
{
    return DebugText("CreditCardDTO(")
        .field("id", id)
        .field("cardTitle", cardTitle)
        .field("nameOnCard", nameOnCard)
        .field("expiryDate", expiryDate)
        .field("postalCode", postalCode)
        .close();
}

std::size_t CreditCardDTO::hashCode() const noexcept
{
    return hashValues(std::string_view("CreditCardDTO"), id, cardTitle, cardNumber, nameOnCard,
                      expiryDate, postalCode, cvv);
}

}  // namespace tessaly

/*
 * Moves a bank account between JSON and its struct, and derives its debug text and hash. The
 * fields are plain texts, taken over without a check of the number's format or check digits.
 */
#include "model/elements/iban_dto.h"

#include "core/hash_combine.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"

namespace tessaly {

IbanDTO IbanDTO::fromJson(const boost::json::object& object)
{
    // None of the five has a fallback, so an account without a bic needs an empty text rather than
    // a missing key.
    return IbanDTO{
        .id = json::read<json::Text>(object, "id"),
        .ibanTitle = json::read<json::Text>(object, "ibanTitle"),
        .ibanNumber = json::read<json::Text>(object, "ibanNumber"),
        .bic = json::read<json::Text>(object, "bic"),
        .holderName = json::read<json::Text>(object, "holderName"),
    };
}

boost::json::object IbanDTO::toJson() const
{
    boost::json::object out;
    out.reserve(5);
    out["id"] = json::toValue(id);
    out["ibanTitle"] = json::toValue(ibanTitle);
    out["ibanNumber"] = json::toValue(ibanNumber);
    out["bic"] = json::toValue(bic);
    out["holderName"] = json::toValue(holderName);
    return out;
}

std::string IbanDTO::toString() const
{
    return DebugText("IbanDTO(")
        .field("id", id)
        .field("ibanTitle", ibanTitle)
        .field("ibanNumber", ibanNumber)
        .field("bic", bic)
        .field("holderName", holderName)
        .close();
}

std::size_t IbanDTO::hashCode() const noexcept
{
    // The number enters the hash as it is written: the same one with and without blanks counts as
    // two different values, just as in the equality.
    return hashValues(std::string_view("IbanDTO"), id, ibanTitle, ibanNumber, bic, holderName);
}

}  // namespace tessaly

/*
 * Copies a bank account record into a read-only view for the payment list, and derives from it the
 * grouped number and a debug text. The stored number itself is never reformatted.
 */
#include "model/views/iban_state.h"

#include <utility>

#include "model/elements/debug_text.h"
#include "model/elements/iban_dto.h"
#include "model/views/payment_formatting.h"

namespace tessaly {

IbanState::IbanState(Fields fields)
    : PaymentElement(std::move(fields.id)),
      m_ibanTitle(std::move(fields.ibanTitle)),
      m_ibanNumber(std::move(fields.ibanNumber)),
      m_bic(std::move(fields.bic)),
      m_holderName(std::move(fields.holderName))
{
}

IbanState IbanState::fromDTO(const IbanDTO& iban)
{
    return IbanState({.id = iban.id,
                      .ibanTitle = iban.ibanTitle,
                      .ibanNumber = iban.ibanNumber,
                      .bic = iban.bic,
                      .holderName = iban.holderName});
}

std::string IbanState::prettyIbanNumber() const
{
    // Grouped anew on each call. A stored blank counts as a character: "AB12 3456" becomes "AB12
    // 345 6", so even groups need a number stored without blanks.
    return groupByFour(m_ibanNumber);
}

std::string IbanState::toString() const
{
    return DebugText("Iban(")
        .field("id", id())
        .field("ibanTitle", m_ibanTitle)
        .field("ibanNumber", m_ibanNumber)
        .field("bic", m_bic)
        .field("holderName", m_holderName)
        .close();
}

}  // namespace tessaly

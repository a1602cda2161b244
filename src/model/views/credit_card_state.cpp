/*
 * Builds the view of a credit card and formats its number for display. The digits are stored
 * without separators, and the grouped and hidden forms are worked out from them at each call.
 */
#include "model/views/credit_card_state.h"

#include <utility>

#include "model/elements/credit_card_dto.h"
#include "model/elements/debug_text.h"
#include "model/views/payment_formatting.h"

namespace tessaly {

// Takes the card number as it comes: only fromDTO strips other characters, so a caller filling
// Fields directly must give digits only.
CreditCardState::CreditCardState(Fields fields)
    : PaymentElement(std::move(fields.id)),
      m_cardTitle(std::move(fields.cardTitle)),
      m_cardNumber(std::move(fields.cardNumber)),
      m_nameOnCard(std::move(fields.nameOnCard)),
      m_expiryDate(fields.expiryDate),
      m_cvv(std::move(fields.cvv)),
      m_postalCode(std::move(fields.postalCode))
{
}

CreditCardState CreditCardState::fromDTO(const CreditCardDTO& card)
{
    return CreditCardState({.id = card.id,
                            .cardTitle = card.cardTitle,
                            .cardNumber = removeNonNumericCharacters(card.cardNumber),
                            .nameOnCard = card.nameOnCard,
                            .expiryDate = card.expiryDate,
                            .cvv = card.cvv,
                            .postalCode = card.postalCode});
}

std::string CreditCardState::formattedCardNumber() const
{
    return groupByFour(m_cardNumber);
}

std::string CreditCardState::formattedHiddenCardNumber() const
{
    // Groups first, because hiding works on whole groups: "1234567890" becomes "1234 5678 90" and
    // then "**** **** 90".
    return hideAllButLastGroup(formattedCardNumber());
}

std::string CreditCardState::toString() const
{
    // A field added to this chain shows up wherever the text is written, so m_cardNumber and m_cvv
    // must stay out of it.
    return DebugText("CreditCardState(")
        .field("id", id())
        .field("cardTitle", m_cardTitle)
        .field("nameOnCard", m_nameOnCard)
        .field("expiryDate", m_expiryDate)
        .field("postalCode", m_postalCode)
        .close();
}

}  // namespace tessaly

#pragma once

#include <optional>
#include <string>

#include "core/date_time.h"
#include "model/views/payment_element.h"

namespace tessaly {

struct CreditCardDTO;

// A credit card as the payment list shows it.
class CreditCardState final : public PaymentElement {
public:
    struct Fields {
        std::string id = {};
        std::string cardTitle = {};
        // Decimal digits only.
        std::string cardNumber = {};
        std::string nameOnCard = {};
        DateTime expiryDate = {};
        std::optional<std::string> cvv = {};
        std::string postalCode = {};
    };

    explicit CreditCardState(Fields fields);
    // The card number keeps its digits only.
    static CreditCardState fromDTO(const CreditCardDTO& card);

    const std::string& cardTitle() const noexcept { return m_cardTitle; }
    const std::string& cardNumber() const noexcept { return m_cardNumber; }
    const std::string& nameOnCard() const noexcept { return m_nameOnCard; }
    const DateTime& expiryDate() const noexcept { return m_expiryDate; }
    const std::optional<std::string>& cvv() const noexcept { return m_cvv; }
    const std::string& postalCode() const noexcept { return m_postalCode; }

    // Groups of four digits separated by blanks; the last group may be shorter.
    std::string formattedCardNumber() const;
    // The grouped number with every group but the last as "****".
    std::string formattedHiddenCardNumber() const;

    // Leaves the card number and the security code out.
    std::string toString() const override;

private:
    std::string m_cardTitle;
    std::string m_cardNumber;
    std::string m_nameOnCard;
    DateTime m_expiryDate;
    std::optional<std::string> m_cvv;
    std::string m_postalCode;
};

}  // namespace tessaly

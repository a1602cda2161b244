#pragma once

#include <string>

#include "model/views/payment_element.h"

namespace tessaly {

struct IbanDTO;

// A bank account number as the payment list shows it.
class IbanState final : public PaymentElement {
public:
    struct Fields {
        std::string id = {};
        std::string ibanTitle = {};
        std::string ibanNumber = {};
        std::string bic = {};
        std::string holderName = {};
    };

    explicit IbanState(Fields fields);
    static IbanState fromDTO(const IbanDTO& iban);

    const std::string& ibanTitle() const noexcept { return m_ibanTitle; }
    // As stored.
    const std::string& ibanNumber() const noexcept { return m_ibanNumber; }
    const std::string& bic() const noexcept { return m_bic; }
    const std::string& holderName() const noexcept { return m_holderName; }

    // The number as stored, blanks included, with a blank after every fourth character.
    std::string prettyIbanNumber() const;

    std::string toString() const override;

private:
    std::string m_ibanTitle;
    std::string m_ibanNumber;
    std::string m_bic;
    std::string m_holderName;
};

}  // namespace tessaly

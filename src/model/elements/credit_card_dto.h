#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <boost/json/object.hpp>

#include "core/date_time.h"
#include "model/elements/hash_code.h"

namespace tessaly {

// One credit card. The number is kept exactly as entered, blanks included.
struct CreditCardDTO {
    std::string id = {};
    std::string cardTitle = {};
    std::string cardNumber = {};
    std::string nameOnCard = {};
    DateTime expiryDate = {};
    std::string postalCode = {};
    std::optional<std::string> cvv = {};

    static CreditCardDTO fromJson(const boost::json::object& object);
    boost::json::object toJson() const;
    // Leaves the card number and the security code out.
    std::string toString() const;
    std::size_t hashCode() const noexcept;

    friend bool operator==(const CreditCardDTO&, const CreditCardDTO&) = default;
};

}  // namespace tessaly

TESSALY_STD_HASH_FROM_HASH_CODE(tessaly::CreditCardDTO)

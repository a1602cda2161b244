/*
 * Declares a bank account number as a plain value that can be compared, converted to JSON and used
 * as a key in unordered containers.
 */
#pragma once

#include <cstddef>
#include <string>

#include <boost/json/object.hpp>

#include "model/elements/hash_code.h"

namespace tessaly {

// One bank account number.
struct IbanDTO {
    std::string id = {};
    std::string ibanTitle = {};
    std::string ibanNumber = {};
    std::string bic = {};
    std::string holderName = {};

    static IbanDTO fromJson(const boost::json::object& object);
    boost::json::object toJson() const;
    std::string toString() const;
    std::size_t hashCode() const noexcept;

    friend bool operator==(const IbanDTO&, const IbanDTO&) = default;
};

}  // namespace tessaly

// Stays outside the namespace, because std::hash can't be specialised from within tessaly.
TESSALY_STD_HASH_FROM_HASH_CODE(tessaly::IbanDTO)

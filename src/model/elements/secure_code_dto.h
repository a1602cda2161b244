/*
 * Holds a secure code as plain values, compared field by field and converted to JSON, text and a
 * hash.
 */
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <boost/json/object.hpp>

#include "model/elements/hash_code.h"

namespace tessaly {

// One secure code.
struct SecureCodeDTO {
    std::string id = {};
    std::string parentID = {};
    std::string name = {};
    std::string code = {};
    std::optional<std::string> note = {};

    static SecureCodeDTO fromJson(const boost::json::object& object);
    boost::json::object toJson() const;
    // Leaves the code out.
    std::string toString() const;
    std::size_t hashCode() const noexcept;

    // Compares all five fields, so hashCode may use any of them but must not depend on anything
    // else.
    friend bool operator==(const SecureCodeDTO&, const SecureCodeDTO&) = default;
};

}  // namespace tessaly

TESSALY_STD_HASH_FROM_HASH_CODE(tessaly::SecureCodeDTO)

/*
 * Declares an internet account as a plain value with JSON conversion, comparison and hashing, so
 * that it can serve as a key in unordered containers.
 */
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "model/elements/hash_code.h"
#include "model/elements/totp_url_descriptor.h"

namespace tessaly {

// One internet account.
struct InternetAccountDTO {
    std::string id = {};
    std::string parentID = {};
    std::string name = {};
    std::vector<std::string> urls = {};
    std::string login = {};
    std::string password = {};
    // An absent note and an empty one are different values to the equality.
    std::optional<std::string> note = {};
    std::optional<TotpUrlDescriptor> totpV2 = {};

    static InternetAccountDTO fromJson(const boost::json::object& object);
    boost::json::object toJson() const;

    // The password isn't optional, so an empty text is what stands for having none.
    bool hasPassword() const noexcept { return !password.empty(); }

    // Leaves the password and the one-time-password descriptor out.
    std::string toString() const;
    std::size_t hashCode() const noexcept;

    friend bool operator==(const InternetAccountDTO&, const InternetAccountDTO&) = default;
};

}  // namespace tessaly

// Needs the complete type above, since the generated operator calls hashCode.
TESSALY_STD_HASH_FROM_HASH_CODE(tessaly::InternetAccountDTO)

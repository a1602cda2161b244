#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "model/elements/hash_code.h"

namespace tessaly {

// One account opened on a partner site through the connector protocol.
struct ConnectorAccountDTO {
    std::string id = {};
    std::string parentID = {};
    std::string name = {};
    // The partner's address.
    std::string url = {};
    // The user identifier at the partner.
    std::string login = {};
    std::string password = {};
    std::optional<std::string> note = {};
    // The fields shared with the partner ({"type", "key", "value"}), kept unparsed.
    std::vector<boost::json::object> accountData = {};

    static ConnectorAccountDTO fromJson(const boost::json::object& object);
    boost::json::object toJson() const;
    // Leaves the password out.
    std::string toString() const;
    std::size_t hashCode() const noexcept;

    friend bool operator==(const ConnectorAccountDTO&, const ConnectorAccountDTO&) = default;
};

}  // namespace tessaly

TESSALY_STD_HASH_FROM_HASH_CODE(tessaly::ConnectorAccountDTO)

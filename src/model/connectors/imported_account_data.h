#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

#include "model/connectors/shared_field_structure.h"

namespace tessaly {

// What a connector partner returns when an existing account is linked.
struct ImportedAccountData {
    // The user identifier at the partner.
    std::string userId = {};
    std::vector<SharedFieldStructure> userData = {};

    // A text that is not JSON raises FormatException; JSON that is not an object, or an object
    // of the wrong shape, raises JsonReadError.
    static ImportedAccountData fromJson(std::string_view text);
    static ImportedAccountData fromMap(const boost::json::object& object);

    std::string toString() const;
};

}  // namespace tessaly

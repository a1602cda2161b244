#pragma once

#include <string>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "model/connectors/requestable_field.h"

namespace tessaly {

// One piece of personal data shared with a connector partner; the items of a connector
// account's `accountData`. The value is any JSON value, kept as it came (an e-mail address is
// {"address": ...}).
struct SharedFieldStructure {
    RequestableField type = RequestableField::firstname;
    // The partner's key for the field.
    std::string key = {};
    boost::json::value value = {};

    static SharedFieldStructure fromMap(const boost::json::object& object);
    boost::json::object toMap() const;
    std::string toString() const;
};

}  // namespace tessaly

#pragma once

#include <optional>
#include <string>

#include <boost/json/object.hpp>

#include "model/connectors/requestable_field.h"

namespace tessaly {

// One field that a connector partner's button asks for.
struct ButtonFieldDeclaration {
    RequestableField type = RequestableField::firstname;
    // The partner's own name for the field.
    std::string key = {};
    std::optional<bool> mandatory = {};

    static ButtonFieldDeclaration fromJson(const boost::json::object& object);
    boost::json::object toJson() const;
    std::string toString() const;
};

}  // namespace tessaly

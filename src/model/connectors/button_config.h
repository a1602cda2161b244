#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

#include "model/connectors/button_field_declaration.h"

namespace tessaly {

// A connector partner's button configuration: the fields it wants.
struct ButtonConfig {
    std::vector<ButtonFieldDeclaration> fields = {};
    std::string generalConfigVersion = {};
    std::optional<bool> forceFormDisplay = {};
    std::optional<bool> disableAccountCreation = {};

    // A text that is not JSON raises FormatException; JSON that is not an object, or an object
    // of the wrong shape, raises JsonReadError; a field of an unknown kind fails as
    // fieldFromString does.
    static ButtonConfig fromJson(std::string_view text);
    static ButtonConfig fromMap(const boost::json::object& object);

    std::string toString() const;
};

}  // namespace tessaly

/*
 * Builds a button configuration from JSON text or from an object already parsed, and renders it as
 * text for debugging; the text form only parses and then goes through fromMap.
 */
#include "model/connectors/button_config.h"

#include "core/json_read.h"
#include "model/elements/debug_text.h"

namespace tessaly {

ButtonConfig ButtonConfig::fromJson(std::string_view text)
{
    return fromMap(json::parseObject(text));
}

ButtonConfig ButtonConfig::fromMap(const boost::json::object& object)
{
    // Designated initializers must follow the order in which the struct declares its members, so
    // reordering them there means reordering them here.
    return ButtonConfig{
        .fields = json::read<json::ListOf<json::Record<ButtonFieldDeclaration>>>(object, "fields"),
        .generalConfigVersion = json::read<json::Text>(object, "generalConfigVersion"),
        .forceFormDisplay = json::readOptional<json::Boolean>(object, "forceFormDisplay"),
        .disableAccountCreation =
            json::readOptional<json::Boolean>(object, "disableAccountCreation"),
    };
}

std::string ButtonConfig::toString() const
{
    return DebugText("ButtonConfig(")
        .field("fields", fields)
        .field("generalConfigVersion", generalConfigVersion)
        .field("forceFormDisplay", forceFormDisplay)
        .field("disableAccountCreation", disableAccountCreation)
        .close();
}

}  // namespace tessaly

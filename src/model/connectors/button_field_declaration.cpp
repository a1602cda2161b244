/*
 * Converts one requested button field between a JSON object and its struct, and renders it as
 * debug text. toJson writes the type under the same name that fieldFromString matches, so that
 * name reads back as the same type.
 */
#include "model/connectors/button_field_declaration.h"

#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"

namespace tessaly {

ButtonFieldDeclaration ButtonFieldDeclaration::fromJson(const boost::json::object& object)
{
    // Members are initialised top to bottom, so an unknown type raises std::invalid_argument
    // before key is looked at.
    return ButtonFieldDeclaration{
        .type = fieldFromString(json::read<json::Text>(object, "type")),
        .key = json::read<json::Text>(object, "key"),
        .mandatory = json::readOptional<json::Boolean>(object, "mandatory"),
    };
}

boost::json::object ButtonFieldDeclaration::toJson() const
{
    boost::json::object out;
    out.reserve(3);
    out["type"] = json::toValue(requestableFieldName(type));
    out["key"] = json::toValue(key);
    out["mandatory"] = json::toValue(mandatory);
    return out;
}

std::string ButtonFieldDeclaration::toString() const
{
    return DebugText("ButtonFieldDeclaration(")
        .field("type", type)
        .field("key", key)
        .field("mandatory", mandatory)
        .close();
}

}  // namespace tessaly

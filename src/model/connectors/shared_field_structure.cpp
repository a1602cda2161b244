/*
 * Reads and writes one shared field, whose value may be any JSON and passes through without
 * interpretation.
 */
#include "model/connectors/shared_field_structure.h"

#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"

namespace tessaly {

SharedFieldStructure SharedFieldStructure::fromMap(const boost::json::object& object)
{
    // if_contains yields a null pointer for a missing key, which becomes JSON null below. A
    // missing value and an explicit null are therefore the same afterwards, and toMap writes
    // "value" as null for both.
    const boost::json::value* value = object.if_contains("value");
    return SharedFieldStructure{
        .type = fieldFromString(json::read<json::Text>(object, "type")),
        .key = json::read<json::Text>(object, "key"),
        .value = value != nullptr ? *value : boost::json::value(nullptr),
    };
}

boost::json::object SharedFieldStructure::toMap() const
{
    boost::json::object out;
    out.reserve(3);
    out["type"] = json::toValue(requestableFieldName(type));
    out["key"] = json::toValue(key);
    out["value"] = value;
    return out;
}

std::string SharedFieldStructure::toString() const
{
    return DebugText("SharedFieldStructure(")
        .field("type", type)
        .field("key", key)
        .field("value", value)
        .close();
}

}  // namespace tessaly

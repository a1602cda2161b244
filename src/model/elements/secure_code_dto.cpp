/*
 * Converts a secure code to and from a JSON object and reduces it to a debug text and a hash.
 * fromJson and toJson use the same five keys, so both have to change together when a field is
 * added. Only the note may be absent.
 */
#include "model/elements/secure_code_dto.h"

#include "core/hash_combine.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"

namespace tessaly {

SecureCodeDTO SecureCodeDTO::fromJson(const boost::json::object& object)
{
    return SecureCodeDTO{
        .id = json::read<json::Text>(object, "id"),
        .parentID = json::read<json::Text>(object, "parentID"),
        .name = json::read<json::Text>(object, "name"),
        .code = json::read<json::Text>(object, "code"),
        .note = json::readOptional<json::Text>(object, "note"),
    };
}

boost::json::object SecureCodeDTO::toJson() const
{
    boost::json::object out;
    out.reserve(5);
    out["id"] = json::toValue(id);
    out["parentID"] = json::toValue(parentID);
    out["name"] = json::toValue(name);
    out["code"] = json::toValue(code);
    out["note"] = json::toValue(note);
    return out;
}

std::string SecureCodeDTO::toString() const
{
    return DebugText("SecureCodeDTO(")
        .field("id", id)
        .field("parentID", parentID)
        .field("name", name)
        .field("note", note)
        .close();
}

std::size_t SecureCodeDTO::hashCode() const noexcept
{
    // The code counts here though toString omits it: two records that differ only in it are
    // unequal.
    return hashValues(std::string_view("SecureCodeDTO"), id, parentID, name, code, note);
}

}  // namespace tessaly

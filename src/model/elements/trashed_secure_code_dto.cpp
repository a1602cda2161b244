#include "model/elements/trashed_secure_code_dto.h"

#include "core/hash_combine.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"

namespace tessaly {

TrashedSecureCodeDTO TrashedSecureCodeDTO::fromJson(const boost::json::object& object)
{
    return TrashedSecureCodeDTO{
        .id = json::read<json::Text>(object, "id"),
        .parentID = json::read<json::Text>(object, "parentID"),
        .name = json::read<json::Text>(object, "name"),
        .code = json::read<json::Text>(object, "code"),
        .note = json::readOptional<json::Text>(object, "note"),
        .deletedAt = json::read<json::Date>(object, "deletedAt"),
        .isOneElementSharedVault =
            json::readOr<json::Boolean>(object, "isOneElementSharedVault", false),
    };
}

boost::json::object TrashedSecureCodeDTO::toJson() const
{
    boost::json::object out;
    out.reserve(7);
    out["id"] = json::toValue(id);
    out["parentID"] = json::toValue(parentID);
    out["name"] = json::toValue(name);
    out["code"] = json::toValue(code);
    out["note"] = json::toValue(note);
    out["deletedAt"] = json::toValue(deletedAt);
    out["isOneElementSharedVault"] = isOneElementSharedVault;
    return out;
}

std::string TrashedSecureCodeDTO::toString() const
{
    return DebugText("TrashedSecureCodeDTO(")
        .field("id", id)
        .field("parentID", parentID)
        .field("name", name)
        .field("note", note)
        .field("deletedAt", deletedAt)
        .field("isOneElementSharedVault", isOneElementSharedVault)
        .close();
}

std::size_t TrashedSecureCodeDTO::hashCode() const noexcept
{
    return hashValues(std::string_view("TrashedSecureCodeDTO"), id, parentID, name, code, note,
                      deletedAt, isOneElementSharedVault);
}

}  // namespace tessaly

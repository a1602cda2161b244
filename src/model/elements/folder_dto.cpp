/*
 * Moves a folder between JSON and its struct, and derives its debug text and hash, all four
 * functions covering the same four fields. The folder names its parent by identifier only; nothing
 * here checks that such a parent exists.
 */
#include "model/elements/folder_dto.h"

#include "core/hash_combine.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"

namespace tessaly {

FolderDTO FolderDTO::fromJson(const boost::json::object& object)
{
    // An object without isSharedVault gives an ordinary folder, while the three texts have no
    // default.
    return FolderDTO{
        .id = json::read<json::Text>(object, "id"),
        .name = json::read<json::Text>(object, "name"),
        .parentID = json::read<json::Text>(object, "parentID"),
        .isSharedVault = json::readOr<json::Boolean>(object, "isSharedVault", false),
    };
}

boost::json::object FolderDTO::toJson() const
{
    boost::json::object out;
    out.reserve(4);
    out["id"] = json::toValue(id);
    out["name"] = json::toValue(name);
    out["parentID"] = json::toValue(parentID);
    // Written for ordinary folders as well, so false is stated rather than left to the reader's
    // default.
    out["isSharedVault"] = isSharedVault;
    return out;
}

std::string FolderDTO::toString() const
{
    return DebugText("FolderDTO(")
        .field("id", id)
        .field("name", name)
        .field("parentID", parentID)
        .field("isSharedVault", isSharedVault)
        .close();
}

std::size_t FolderDTO::hashCode() const noexcept
{
    return hashValues(std::string_view("FolderDTO"), id, name, parentID, isSharedVault);
}

}  // namespace tessaly

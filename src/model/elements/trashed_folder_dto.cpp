/*
 * Moves a folder's data between its live form, its trash form and JSON. fromLive adds the deletion
 * time to the folder's own fields and toLive drops it again, with the id, name, parent and
 * shared-vault flag unchanged. toJson and fromJson handle all five fields themselves and do not go
 * through the live folder's reader or writer.
 */
#include "model/elements/trashed_folder_dto.h"

#include <utility>

#include "core/hash_combine.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"

namespace tessaly {

TrashedFolderDTO TrashedFolderDTO::fromLive(FolderDTO folder, DateTime deletedAt)
{
    // folder is this function's own object, so its strings are moved out of it.
    return TrashedFolderDTO{
        .id = std::move(folder.id),
        .name = std::move(folder.name),
        .parentID = std::move(folder.parentID),
        .deletedAt = deletedAt,
        .isSharedVault = folder.isSharedVault,
    };
}

FolderDTO TrashedFolderDTO::toLive() const
{
    return FolderDTO{.id = id, .name = name, .parentID = parentID, .isSharedVault = isSharedVault};
}

TrashedFolderDTO TrashedFolderDTO::fromJson(const boost::json::object& object)
{
    // A record without isSharedVault reads as an ordinary folder; the other four keys have no
    // fallback.
    return TrashedFolderDTO{
        .id = json::read<json::Text>(object, "id"),
        .name = json::read<json::Text>(object, "name"),
        .parentID = json::read<json::Text>(object, "parentID"),
        .deletedAt = json::read<json::Date>(object, "deletedAt"),
        .isSharedVault = json::readOr<json::Boolean>(object, "isSharedVault", false),
    };
}

boost::json::object TrashedFolderDTO::toJson() const
{
    boost::json::object out;
    out.reserve(5);
    out["id"] = json::toValue(id);
    out["name"] = json::toValue(name);
    out["parentID"] = json::toValue(parentID);
    out["deletedAt"] = json::toValue(deletedAt);
    out["isSharedVault"] = isSharedVault;
    return out;
}

std::string TrashedFolderDTO::toString() const
{
    return DebugText("TrashedFolderDTO(")
        .field("id", id)
        .field("name", name)
        .field("parentID", parentID)
        .field("deletedAt", deletedAt)
        .field("isSharedVault", isSharedVault)
        .close();
}

std::size_t TrashedFolderDTO::hashCode() const noexcept
{
    // Covers every field that operator== compares, deletedAt included.
    return hashValues(std::string_view("TrashedFolderDTO"), id, name, parentID, deletedAt,
                      isSharedVault);
}

}  // namespace tessaly

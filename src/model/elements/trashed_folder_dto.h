#pragma once

#include <cstddef>
#include <string>

#include <boost/json/object.hpp>

#include "core/date_time.h"
#include "model/elements/folder_dto.h"
#include "model/elements/hash_code.h"

namespace tessaly {

// A folder in the trash. Everything trashed with it carries the very same `deletedAt`, UTC or
// local flag included: restoring or purging the folder finds its content by that equality.
struct TrashedFolderDTO {
    std::string id = {};
    std::string name = {};
    // The folder it was in.
    std::string parentID = {};
    DateTime deletedAt = {};
    // A whole shared vault put in the trash.
    bool isSharedVault = false;

    // The folder, shared-vault flag included, put in the trash at `deletedAt`.
    static TrashedFolderDTO fromLive(FolderDTO folder, DateTime deletedAt);
    // The folder as it was before it went to the trash.
    FolderDTO toLive() const;

    static TrashedFolderDTO fromJson(const boost::json::object& object);
    boost::json::object toJson() const;
    std::string toString() const;
    std::size_t hashCode() const noexcept;

    friend bool operator==(const TrashedFolderDTO&, const TrashedFolderDTO&) = default;
};

}  // namespace tessaly

TESSALY_STD_HASH_FROM_HASH_CODE(tessaly::TrashedFolderDTO)

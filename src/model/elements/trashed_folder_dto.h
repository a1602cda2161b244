#pragma once

#include <cstddef>
#include <string>

#include <boost/json/object.hpp>

#include "core/date_time.h"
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

    static TrashedFolderDTO fromJson(const boost::json::object& object);
    boost::json::object toJson() const;
    std::string toString() const;
    std::size_t hashCode() const noexcept;

    friend bool operator==(const TrashedFolderDTO&, const TrashedFolderDTO&) = default;
};

}  // namespace tessaly

TESSALY_STD_HASH_FROM_HASH_CODE(tessaly::TrashedFolderDTO)

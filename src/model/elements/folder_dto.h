#pragma once

#include <cstddef>
#include <string>

#include <boost/json/object.hpp>

#include "model/elements/hash_code.h"

namespace tessaly {

// One folder. `isSharedVault` marks the folder that stands for a whole shared vault in the vault
// that holds it.
struct FolderDTO {
    std::string id = {};
    std::string name = {};
    std::string parentID = {};
    bool isSharedVault = false;

    static FolderDTO fromJson(const boost::json::object& object);
    boost::json::object toJson() const;
    std::string toString() const;
    std::size_t hashCode() const noexcept;

    friend bool operator==(const FolderDTO&, const FolderDTO&) = default;
};

}  // namespace tessaly

TESSALY_STD_HASH_FROM_HASH_CODE(tessaly::FolderDTO)

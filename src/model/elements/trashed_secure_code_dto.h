#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <boost/json/object.hpp>

#include "core/date_time.h"
#include "model/elements/hash_code.h"
#include "model/elements/secure_code_dto.h"

namespace tessaly {

// A secure code in the trash.
struct TrashedSecureCodeDTO {
    std::string id = {};
    // The folder it was in.
    std::string parentID = {};
    std::string name = {};
    std::string code = {};
    std::optional<std::string> note = {};
    DateTime deletedAt = {};
    // The code is the single element of a shared vault put in the trash.
    bool isOneElementSharedVault = false;

    // The code with every content field unchanged, put in the trash at `deletedAt`.
    static TrashedSecureCodeDTO fromLive(SecureCodeDTO code, DateTime deletedAt,
                                         bool isOneElementSharedVault = false);
    // The code as it was before it went to the trash.
    SecureCodeDTO toLive() const;

    static TrashedSecureCodeDTO fromJson(const boost::json::object& object);
    boost::json::object toJson() const;
    // Leaves the code out.
    std::string toString() const;
    std::size_t hashCode() const noexcept;

    friend bool operator==(const TrashedSecureCodeDTO&, const TrashedSecureCodeDTO&) = default;
};

}  // namespace tessaly

TESSALY_STD_HASH_FROM_HASH_CODE(tessaly::TrashedSecureCodeDTO)

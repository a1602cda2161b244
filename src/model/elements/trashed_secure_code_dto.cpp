/*
 * Wraps a secure code for the trash and unwraps it, in memory and in JSON. Reading goes from JSON
 * through SecureCodeDTO to fromLive, and writing goes from toLive through the live writer before
 * the trash keys are added. fromLive and toLive thus decide which content fields survive storage,
 * so they have to list the same ones.
 */
#include "model/elements/trashed_secure_code_dto.h"

#include <utility>

#include "core/hash_combine.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"

namespace tessaly {

TrashedSecureCodeDTO TrashedSecureCodeDTO::fromLive(SecureCodeDTO code, DateTime deletedAt,
                                                    bool isOneElementSharedVault)
{
    return TrashedSecureCodeDTO{
        .id = std::move(code.id),
        .parentID = std::move(code.parentID),
        .name = std::move(code.name),
        .code = std::move(code.code),
        .note = std::move(code.note),
        .deletedAt = deletedAt,
        .isOneElementSharedVault = isOneElementSharedVault,
    };
}

SecureCodeDTO TrashedSecureCodeDTO::toLive() const
{
    // Copies leave this entry usable; only the deletion time and the shared-vault flag are
    // dropped.
    return SecureCodeDTO{.id = id, .parentID = parentID, .name = name, .code = code, .note = note};
}

// The live code's keys come first, in the same order, so its reader and writer serve.
TrashedSecureCodeDTO TrashedSecureCodeDTO::fromJson(const boost::json::object& object)
{
    // Picks out its five keys and ignores the trash keys in the same object.
    SecureCodeDTO live = SecureCodeDTO::fromJson(object);
    const DateTime deletedAt = json::read<json::Date>(object, "deletedAt");
    // A missing flag reads as false.
    return fromLive(std::move(live), deletedAt,
                    json::readOr<json::Boolean>(object, "isOneElementSharedVault", false));
}

boost::json::object TrashedSecureCodeDTO::toJson() const
{
    boost::json::object out = toLive().toJson();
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
    // The code is part of the hash because equality compares it, though toString omits it.
    return hashValues(std::string_view("TrashedSecureCodeDTO"), id, parentID, name, code, note,
                      deletedAt, isOneElementSharedVault);
}

}  // namespace tessaly

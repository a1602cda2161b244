/*
 * Builds the account data a partner returns from JSON text or from an already parsed object, both
 * ending in fromMap.
 */
#include "model/connectors/imported_account_data.h"

#include "core/json_read.h"
#include "model/elements/debug_text.h"

namespace tessaly {

ImportedAccountData ImportedAccountData::fromJson(std::string_view text)
{
    return fromMap(json::parseObject(text));
}

ImportedAccountData ImportedAccountData::fromMap(const boost::json::object& object)
{
    // Without userData the list is empty, whereas userId has no fallback; list items are built by
    // SharedFieldStructure::fromMap.
    return ImportedAccountData{
        .userId = json::read<json::Text>(object, "userId"),
        .userData = json::readOr<json::ListOf<json::Using<&SharedFieldStructure::fromMap>>>(
            object, "userData", {}),
    };
}

std::string ImportedAccountData::toString() const
{
    return DebugText("ImportedAccountData(")
        .field("userId", userId)
        .field("userData", userData)
        .close();
}

}  // namespace tessaly

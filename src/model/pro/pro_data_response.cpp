/*
 * Builds a ProDataResponse from a JSON object; the overload without a buffer lends a local one to
 * the other.
 */
#include "model/pro/pro_data_response.h"

#include "core/json_read.h"

namespace tessaly {

ProDataResponse ProDataResponse::fromMap(const boost::json::object& object)
{
    std::string buffer;
    return fromMap(object, buffer);
}

ProDataResponse ProDataResponse::fromMap(const boost::json::object& object, std::string& buffer)
{
    // Only a view at this point: the text stays in `object` and is copied once the other reads
    // have succeeded.
    const std::string_view encryptedData = json::read<json::TextView>(object, "encryptedData");
    // The values fill the members by position, so these reads must keep the order of the
    // declaration.
    ProDataResponse response{
        {},
        json::read<json::Text>(object, "lastUpdatedAt"),
        json::read<json::ListOf<json::Record<ProSharedVaultRemoteData>>>(object, "sharedVaults"),
        json::read<json::Boolean>(object, "allowedToExport"),
        json::read<json::Boolean>(object, "allowedOffline"),
        json::readOptional<json::Integer>(object, "defaultAutolockDelay"),
        json::readOptional<json::Integer>(object, "maxAutolockDelay"),
        json::read<json::Boolean>(object, "needsPasswordBackup"),
    };
    // Once everything else is read, so that a reply refused keeps its text for the report.
    buffer.assign(encryptedData);
    // Hands the buffer's storage to the response, so the caller must not rely on its contents
    // afterwards.
    response.encryptedData = std::move(buffer);
    return response;
}

}  // namespace tessaly

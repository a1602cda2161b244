#include "model/pro/pro_data_response.h"

#include "core/json_read.h"

namespace tessaly {

ProDataResponse ProDataResponse::fromMap(const boost::json::object& object)
{
    return {
        json::read<json::Text>(object, "encryptedData"),
        json::read<json::Text>(object, "lastUpdatedAt"),
        json::read<json::ListOf<json::Record<ProSharedVaultRemoteData>>>(object, "sharedVaults"),
        json::read<json::Boolean>(object, "allowedToExport"),
        json::read<json::Boolean>(object, "allowedOffline"),
        json::readOptional<json::Integer>(object, "defaultAutolockDelay"),
        json::readOptional<json::Integer>(object, "maxAutolockDelay"),
        json::read<json::Boolean>(object, "needsPasswordBackup"),
    };
}

}  // namespace tessaly

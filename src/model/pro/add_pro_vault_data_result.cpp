/*
 * Reads the reply by position, so the reads must follow the field order; the two delays share a
 * type and would swap unnoticed.
 */
#include "model/pro/add_pro_vault_data_result.h"

#include "core/json_read.h"

namespace tessaly {

AddProVaultDataResult AddProVaultDataResult::fromMap(const boost::json::object& object)
{
    return {
        json::read<json::Text>(object, "lastUpdatedAt"),
        json::read<json::Boolean>(object, "allowedOffline"),
        json::readOptional<json::Integer>(object, "defaultAutolockDelay"),
        json::readOptional<json::Integer>(object, "maxAutolockDelay"),
    };
}

}  // namespace tessaly

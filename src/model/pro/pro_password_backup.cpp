/*
 * Writes a sealed password backup as a JSON object of two text members, both always present.
 */
#include "model/pro/pro_password_backup.h"

#include "core/json_write.h"

namespace tessaly {

boost::json::object ProPasswordBackup::toJson() const
{
    boost::json::object out;
    out["encryptedPassword"] = json::toValue(encryptedPassword);
    out["deviceId"] = json::toValue(deviceId);
    return out;
}

}  // namespace tessaly

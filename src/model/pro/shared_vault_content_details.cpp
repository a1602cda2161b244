/*
 * Turns the public summary of a shared vault into JSON objects, writing the keys in a fixed order;
 * accounts and codes have their own conversions, so the vault's object only nests the two lists
 * under its own keys.
 */
#include "model/pro/shared_vault_content_details.h"

#include "core/json_write.h"
#include "model/json_support/to_map_array.h"

namespace tessaly {

boost::json::object SharedAccountPublicDetails::toMap() const
{
    boost::json::object out;
    out["id"] = json::toValue(id);
    out["urls"] = json::toValue(urls);
    out["name"] = json::toValue(name);
    out["login"] = json::toValue(login);
    return out;
}

boost::json::object SharedCodePublicDetails::toMap() const
{
    boost::json::object out;
    out["id"] = json::toValue(id);
    out["name"] = json::toValue(name);
    return out;
}

boost::json::object SharedVaultContentDetails::toMap() const
{
    boost::json::object out;
    out["accounts"] = toMapArray(accounts);
    out["codes"] = toMapArray(codes);
    return out;
}

}  // namespace tessaly

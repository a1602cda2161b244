#include "model/pro/raw_pro_vault_offline_cache_content.h"

#include <boost/json/serialize.hpp>

#include "core/json_read.h"
#include "core/json_write.h"

namespace tessaly {

RawProVaultOfflineCacheContent RawProVaultOfflineCacheContent::fromJson(const boost::json::object& object)
{
    return {
        json::read<json::Text>(object, "encryptedDataWithoutChallenge"),
        json::read<json::ListOf<json::Record<ProSharedVaultRemoteData>>>(object, "sharedVaults"),
        json::read<json::Text>(object, "lastUpdatedAt"),
        json::read<json::Boolean>(object, "allowedToExport"),
        json::readOptional<json::Text>(object, "encryptedUnsentEvents"),
    };
}

RawProVaultOfflineCacheContent RawProVaultOfflineCacheContent::fromJsonString(std::string_view text)
{
    return fromJson(json::parseObject(text));
}

boost::json::object RawProVaultOfflineCacheContent::toJson() const
{
    boost::json::array shared;
    for (const ProSharedVaultRemoteData& vault : sharedVaults) shared.push_back(vault.toJson());
    boost::json::object out;
    out["encryptedDataWithoutChallenge"] = json::toValue(encryptedDataWithoutChallenge);
    out["sharedVaults"] = std::move(shared);
    out["lastUpdatedAt"] = json::toValue(lastUpdatedAt);
    out["allowedToExport"] = allowedToExport;
    if (encryptedUnsentEvents) out["encryptedUnsentEvents"] = json::toValue(*encryptedUnsentEvents);
    return out;
}

std::string RawProVaultOfflineCacheContent::toJsonString() const
{
    return boost::json::serialize(toJson());
}

}  // namespace tessaly

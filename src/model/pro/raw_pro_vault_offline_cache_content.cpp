/*
 * Converts the offline cache of a professional vault to and from JSON, carrying its encrypted
 * parts as plain texts without opening them. It is written either as a tree or straight as text,
 * and the two must keep the same keys in the same order, so a new key has to go into both and into
 * fromJson.
 */
#include "model/pro/raw_pro_vault_offline_cache_content.h"

#include "core/json_read.h"
#include "core/json_write.h"

namespace tessaly {

RawProVaultOfflineCacheContent RawProVaultOfflineCacheContent::fromJson(const boost::json::object& object)
{
    // The values fill the fields by position, so this order must match their declaration. They are
    // read from top to bottom, and the first unreadable one ends the read.
    return {
        json::read<json::Text>(object, "encryptedDataWithoutChallenge"),
        json::read<json::ListOf<json::Record<ProSharedVaultRemoteData>>>(object, "sharedVaults"),
        json::read<json::Text>(object, "lastUpdatedAt"),
        json::read<json::Boolean>(object, "allowedToExport"),
        json::readOptional<json::Text>(object, "encryptedUnsentEvents"),
        json::readOptional<json::Text>(object, "encryptedSharedVaultsUnsentEvents"),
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
    // An empty optional leaves its key out and does not write null; fromJson reads the missing key
    // back as empty.
    if (encryptedUnsentEvents) out["encryptedUnsentEvents"] = json::toValue(*encryptedUnsentEvents);
    if (encryptedSharedVaultsUnsentEvents) {
        out["encryptedSharedVaultsUnsentEvents"] = json::toValue(*encryptedSharedVaultsUnsentEvents);
    }
    return out;
}

std::string RawProVaultOfflineCacheContent::toJsonString() const
{
    // Written straight into a buffer of its size: the vault's text is tens of megabytes, and a
    // tree of it, then a text grown by doubling, held it three times over.
    std::size_t size = encryptedDataWithoutChallenge.size() + lastUpdatedAt.size() + 128;
    for (const ProSharedVaultRemoteData& vault : sharedVaults) {
        size += vault.name.size() + vault.encryptedData.size() + vault.encryptedKey.size() + vault.lastUpdatedAt.size() + 128;
    }
    // The additions make room for keys and punctuation: this entry needs 27 characters besides its
    // text, within the 32, and the next one 39 of 48. Escaped characters are not counted, so the
    // size is an estimate.
    if (encryptedUnsentEvents) size += encryptedUnsentEvents->size() + 32;
    if (encryptedSharedVaultsUnsentEvents) size += encryptedSharedVaultsUnsentEvents->size() + 48;
    json::TextWriter out(size);
    out += "{\"encryptedDataWithoutChallenge\":";
    out.string(encryptedDataWithoutChallenge);
    out += ",\"sharedVaults\":[";
    for (std::size_t i = 0; i < sharedVaults.size(); ++i) {
        if (i > 0) out += ',';
        // Only one shared vault at a time is held as a tree.
        out.value(sharedVaults[i].toJson());
    }
    out += "],\"lastUpdatedAt\":";
    out.string(lastUpdatedAt);
    // The comma is part of the literal, since a key always stands before this one.
    out += allowedToExport ? ",\"allowedToExport\":true" : ",\"allowedToExport\":false";
    if (encryptedUnsentEvents) {
        out += ",\"encryptedUnsentEvents\":";
        out.string(*encryptedUnsentEvents);
    }
    if (encryptedSharedVaultsUnsentEvents) {
        out += ",\"encryptedSharedVaultsUnsentEvents\":";
        out.string(*encryptedSharedVaultsUnsentEvents);
    }
    out += '}';
    return std::move(out).take();
}

}  // namespace tessaly

/*
 * Reads a Shamir configuration and its holders from JSON, writes them back out, and compares a
 * configuration with the change record it carries. Reading keeps the record twice, as the received
 * text and as the change parsed from it, and toMap writes both side by side. The comparison is a
 * separate step: fromJson does not run isSelfMatching, so a mismatch goes unnoticed until a caller
 * asks.
 */
#include "model/shamir/shamir_config_for_end_user.h"

#include <algorithm>

#include <boost/json/array.hpp>
#include "core/json_write.h"

#include "core/json_read.h"
#include "model/json_support/to_map_array.h"

namespace tessaly {

ShamirHolderForEndUser ShamirHolderForEndUser::fromJson(const boost::json::object& object)
{
    // Values fill the struct by position, so this order must follow the field order in the header;
    // swapping the two keys would still compile.
    return {
        json::read<json::Integer>(object, "id"),
        json::read<json::Text>(object, "sharingPublicKey"),
        json::read<json::Text>(object, "signingPublicKey"),
        json::read<json::Integer>(object, "nbShares"),
    };
}

boost::json::object ShamirHolderForEndUser::toMap() const
{
    return {
        {"id", id},
        {"sharingPublicKey", sharingPublicKey},
        {"signingPublicKey", signingPublicKey},
        {"nbShares", nbShares},
    };
}

ShamirConfigForEndUser ShamirConfigForEndUser::fromJson(const boost::json::object& object)
{
    ShamirConfigForEndUser config;
    config.id = json::read<json::Integer>(object, "id");
    config.name = json::read<json::Text>(object, "name");
    config.minShares = json::read<json::Integer>(object, "minShares");
    config.supportEmail = json::read<json::Text>(object, "supportEmail");
    config.bankPublicId = json::read<json::Text>(object, "bankPublicId");
    config.createdAt = json::read<json::Date>(object, "createdAt");
    config.rawChange = json::read<json::Text>(object, "change");
    // The record is JSON text nested inside the JSON, hence the second parse. toMap puts an object
    // under "change" where this expects text, so its output is not input for fromJson.
    config.change = ShamirChange::fromMap(json::parseObject(config.rawChange));
    config.changeSignatures =
        json::readOr<json::ListOf<json::Using<&ShamirChangeSignature::fromMap>>>(
            object, "changeSignatures", {});
    config.holders =
        json::readOr<json::ListOf<json::Record<ShamirHolderForEndUser>>>(object, "holders", {});
    config.needsUpdate = json::read<json::Boolean>(object, "needsUpdate");
    return config;
}

boost::json::object ShamirConfigForEndUser::toMap() const
{
    return {
        {"id", id},
        {"name", name},
        {"minShares", minShares},
        {"supportEmail", supportEmail},
        {"bankPublicId", bankPublicId},
        {"createdAt", shamirEpochMillis(createdAt)},
        {"rawChange", rawChange},
        {"change", change.toMap()},
        {"changeSignatures", toMapArray(changeSignatures)},
        {"holders", toMapArray(holders)},
        {"needsUpdate", needsUpdate},
    };
}

std::string ShamirConfigForEndUser::toJson() const
{
    return json::serialize(toMap());
}

bool ShamirConfigForEndUser::isSelfMatching() const
{
    const ShamirConfigFootprint& self = change.thisShamirConfig;
    // The record may name more shareholders than there are holders: 5 against 3 goes on to the
    // next check, 3 against 5 fails here.
    if (self.configId != id || self.configName != name || self.minShares != minShares ||
        self.supportEmail != supportEmail || self.createdAt != createdAt ||
        self.bankPublicId != bankPublicId || self.shareholders.size() < holders.size()) {
        return false;
    }
    // Each holder must be found by vault identifier with the same share count and signing key. An
    // empty holder list passes.
    return std::all_of(holders.begin(), holders.end(), [&](const ShamirHolderForEndUser& holder) {
        const auto shareholder = std::find_if(
            self.shareholders.begin(), self.shareholders.end(),
            [&](const ShamirShareholderFootprint& s) { return s.vaultId == holder.id; });
        return shareholder != self.shareholders.end() && shareholder->nbShares == holder.nbShares &&
               shareholder->vaultSigningPubKey == holder.signingPublicKey;
    });
}

}  // namespace tessaly

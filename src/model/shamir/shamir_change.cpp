/*
 * Reads and writes the records of a Shamir configuration change. Shareholder footprints nest in a
 * configuration footprint, and a change pairs the previous configuration with the new one;
 * signatures are records of their own. The fromMap methods go down this nesting and the toMap
 * methods mirror it. Margin, resilience and security are worked out on demand from the minimum and
 * the number of shareholders, so no stored member has to be kept in step with the list.
 */
#include "model/shamir/shamir_change.h"

#include <boost/json/array.hpp>

#include "core/json_read.h"
#include "model/json_support/to_map_array.h"

namespace tessaly {

std::int64_t shamirEpochMillis(const DateTime& date)
{
    const std::int64_t micros = date.microsecondsSinceEpoch();
    // Integer division rounds towards zero, so a negative remainder takes one off: -1500
    // microseconds give -1 with remainder -500, hence -2, while -2000 give exactly -2.
    return micros / 1000 - (micros % 1000 < 0 ? 1 : 0);
}

ShamirShareholderFootprint ShamirShareholderFootprint::fromMap(const boost::json::object& object)
{
    return {
        json::read<json::Integer>(object, "vaultId"),
        json::read<json::Text>(object, "vaultBankPublicId"),
        json::read<json::Text>(object, "vaultSigningPubKey"),
        json::read<json::Integer>(object, "nbShares"),
    };
}

boost::json::object ShamirShareholderFootprint::toMap() const
{
    return {
        {"vaultId", vaultId},
        {"vaultBankPublicId", vaultBankPublicId},
        {"vaultSigningPubKey", vaultSigningPubKey},
        {"nbShares", nbShares},
    };
}

ShamirConfigFootprint ShamirConfigFootprint::fromMap(const boost::json::object& object)
{
    // Filled by position, and several neighbours are texts, so swapping the two addresses would
    // compile unnoticed; keep the order of the declaration.
    return {
        json::read<json::Integer>(object, "configId"),
        json::read<json::Text>(object, "configName"),
        json::read<json::Text>(object, "bankPublicId"),
        json::read<json::Date>(object, "createdAt"),
        json::read<json::Integer>(object, "minShares"),
        json::read<json::Text>(object, "supportEmail"),
        json::read<json::Text>(object, "creatorEmail"),
        json::read<json::ListOf<json::Using<&ShamirShareholderFootprint::fromMap>>>(object,
                                                                                    "shareholders"),
    };
}

boost::json::object ShamirConfigFootprint::toMap() const
{
    return {
        {"configId", configId},         {"configName", configName},
        {"bankPublicId", bankPublicId}, {"createdAt", shamirEpochMillis(createdAt)},
        {"minShares", minShares},       {"supportEmail", supportEmail},
        {"creatorEmail", creatorEmail}, {"shareholders", toMapArray(shareholders)},
    };
}

std::int64_t ShamirConfigFootprint::margin() const
{
    // The cast keeps the subtraction signed: 5 shareholders with a minimum of 3 give 2, and 2
    // shareholders give -1.
    return static_cast<std::int64_t>(shareholders.size()) - minShares;
}

ShamirConfigResilience ShamirConfigFootprint::resilience() const
{
    return shamirConfigResilience(minShares, shareholders.size());
}

ShamirConfigSecurity ShamirConfigFootprint::security() const
{
    return shamirConfigSecurity(minShares, shareholders.size());
}

ShamirChange ShamirChange::fromMap(const boost::json::object& object)
{
    return {
        json::readOptional<json::Using<&ShamirConfigFootprint::fromMap>>(object,
                                                                         "previousShamirConfig"),
        json::read<json::Using<&ShamirConfigFootprint::fromMap>>(object, "thisShamirConfig"),
    };
}

boost::json::object ShamirChange::toMap() const
{
    boost::json::object out;
    // The key is written in both cases; the explicit value gives the two branches one type.
    out["previousShamirConfig"] =
        previousShamirConfig ? boost::json::value(previousShamirConfig->toMap()) : nullptr;
    out["thisShamirConfig"] = thisShamirConfig.toMap();
    return out;
}

// The record holds no reference to the change it answers, so whoever holds it must keep the two
// together.
ShamirChangeSignature ShamirChangeSignature::fromMap(const boost::json::object& object)
{
    return {
        json::read<json::Integer>(object, "holderVaultId"),
        json::read<json::Date>(object, "signedAt"),
        json::read<json::Boolean>(object, "approved"),
        json::read<json::Text>(object, "signature"),
    };
}

boost::json::object ShamirChangeSignature::toMap() const
{
    return {
        {"holderVaultId", holderVaultId},
        {"signedAt", shamirEpochMillis(signedAt)},
        {"approved", approved},
        {"signature", signature},
    };
}

}  // namespace tessaly

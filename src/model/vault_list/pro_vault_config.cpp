/*
 * Reads, writes, compares and hashes the bank name, update popup flag and SSO list of a
 * professional vault. Comparing two configurations, comparing one with a server reply and hashing
 * all have to agree that list order does not count: both comparisons go through
 * sameSSOConfigsInAnyOrder, and the hash adds up the element hashes.
 */
#include "model/vault_list/pro_vault_config.h"

#include <algorithm>

#include "core/hash_combine.h"
#include "core/json_read.h"
#include "model/json_support/to_map_array.h"
#include "model/server/pro_config_response.h"

namespace tessaly {

bool sameSSOConfigsInAnyOrder(const std::vector<SSOConfig>& a, const std::vector<SSOConfig>& b)
{
    // The size test has to come first, since this overload of is_permutation reads as many
    // elements from b as a holds. Repeats count: [A, A, B] does not match [A, B, B].
    return a.size() == b.size() && std::is_permutation(a.begin(), a.end(), b.begin());
}

ProVaultConfig ProVaultConfig::fromJson(const boost::json::object& object)
{
    return {
        json::read<json::Text>(object, "bankName"),
        json::readOptional<json::Boolean>(object, "preventUpdatePopup"),
        json::readOptional<json::ListOf<json::Record<SSOConfig>>>(object, "ssoConfigs"),
    };
}

boost::json::object ProVaultConfig::toMap() const
{
    boost::json::object out;
    out["bankName"] = bankName;
    out["preventUpdatePopup"] =
        preventUpdatePopup ? boost::json::value(*preventUpdatePopup) : nullptr;
    out["ssoConfigs"] = ssoConfigs ? boost::json::value(toMapArray(*ssoConfigs)) : nullptr;
    return out;
}

bool ProVaultConfig::isEqual(const ProConfigResponse& response) const
{
    // An absent ssoConfigs gives false even when the reply's list is empty; a present but empty
    // list matches it.
    return bankName == response.bankName && preventUpdatePopup == response.preventUpdatePopup &&
           ssoConfigs && sameSSOConfigsInAnyOrder(*ssoConfigs, response.ssoConfigs);
}

bool operator==(const ProVaultConfig& a, const ProVaultConfig& b)
{
    if (a.bankName != b.bankName || a.preventUpdatePopup != b.preventUpdatePopup ||
        a.ssoConfigs.has_value() != b.ssoConfigs.has_value()) {
        return false;
    }
    return !a.ssoConfigs || sameSSOConfigsInAnyOrder(*a.ssoConfigs, *b.ssoConfigs);
}

}  // namespace tessaly

std::size_t std::hash<tessaly::ProVaultConfig>::operator()(
    const tessaly::ProVaultConfig& value) const noexcept
{
    // A sum, so that the order of the SSO configurations does not count.
    std::optional<std::size_t> ssoConfigs;
    if (value.ssoConfigs) {
        // The sum starts only when a list is present, so an absent list stays distinct from an
        // empty one (0), as in operator==.
        ssoConfigs = 0;
        for (const tessaly::SSOConfig& config : *value.ssoConfigs) {
            *ssoConfigs += std::hash<tessaly::SSOConfig>{}(config);
        }
    }
    return tessaly::hashValues(value.bankName, value.preventUpdatePopup, ssoConfigs);
}

#include "model/pro/vault_stats.h"

#include "model/strength/password_strength_estimator.h"

namespace tessaly {

boost::json::object VaultStats::toMap() const
{
    boost::json::object out;
    out.reserve(10);
    out["nbAccounts"] = nbAccounts;
    out["nbCodes"] = nbCodes;
    out["nbAccountsStrong"] = nbAccountsStrong;
    out["nbAccountsMedium"] = nbAccountsMedium;
    out["nbAccountsWeak"] = nbAccountsWeak;
    out["nbAccountsWithDuplicatedPassword"] = nbAccountsWithDuplicatedPassword;
    out["nbAccountsWithNoPassword"] = nbAccountsWithNoPassword;
    out["nbAccountsRed"] = nbAccountsRed;
    out["nbAccountsOrange"] = nbAccountsOrange;
    out["nbAccountsGreen"] = nbAccountsGreen;
    return out;
}

VaultStats computeVaultStats(const std::vector<InternetAccountDTO>& accounts, std::int64_t nbCodes,
                             const PasswordOccurrences& passwordOccurrences,
                             const PasswordStrengthEstimator& estimator)
{
    VaultStats stats;
    stats.nbAccounts = static_cast<std::int64_t>(accounts.size());
    stats.nbCodes = nbCodes;
    for (const InternetAccountDTO& account : accounts) {
        if (!account.hasPassword()) {
            ++stats.nbAccountsWithNoPassword;
            continue;
        }
        const auto found = passwordOccurrences.find(account.password);
        const std::int64_t occurrences = found != passwordOccurrences.end() ? found->second : 1;
        if (occurrences > 1) {
            ++stats.nbAccountsWithDuplicatedPassword;
        }
        // The entropic rating does not depend on the duplicate count, so one rating (the
        // costly part) gives both the entropic and the aggregated class.
        const DetailedStrength strength =
            estimator.getAccountDTOPasswordStrength(account, occurrences - 1);
        switch (strength.entropic) {
        case EntropicStrength::strong: ++stats.nbAccountsStrong; break;
        case EntropicStrength::medium: ++stats.nbAccountsMedium; break;
        case EntropicStrength::weak: ++stats.nbAccountsWeak; break;
        case EntropicStrength::unknown: ++stats.nbAccountsWithNoPassword; break;
        }
        switch (strength.agg) {
        case AggStrength::red: ++stats.nbAccountsRed; break;
        case AggStrength::orange: ++stats.nbAccountsOrange; break;
        case AggStrength::green: ++stats.nbAccountsGreen; break;
        case AggStrength::unknown: break;
        }
    }
    return stats;
}

VaultStats computeVaultStats(const std::vector<InternetAccountDTO>& accounts, std::int64_t nbCodes,
                             const PasswordOccurrences& passwordOccurrences)
{
    return computeVaultStats(accounts, nbCodes, passwordOccurrences, *passwordStrengthEstimator());
}

}  // namespace tessaly

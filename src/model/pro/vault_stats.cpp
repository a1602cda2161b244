/*
 * Counts a vault's accounts by password strength and by overall class. The overloads lead into one
 * another: the shortest adds the installed estimator, the next a runner that covers every account
 * in one range, the next wraps the account list in two callbacks taking an index, and the last
 * does the work. It works in two phases, rating first and counting after; only the rating may be
 * spread over threads, so the counters need no lock.
 */
#include "model/pro/vault_stats.h"

#include "model/pro/rated_accounts.h"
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

namespace {

// The fallback of 1 stands for the account itself, so that the rating then receives a duplicate
// count of 0 and not -1.
std::int64_t occurrencesOf(const PasswordOccurrences& passwordOccurrences, const std::string& password)
{
    const auto found = passwordOccurrences.find(password);
    return found != passwordOccurrences.end() ? found->second : 1;
}

}  // namespace

VaultStats computeVaultStats(const std::vector<InternetAccountDTO>& accounts, std::int64_t nbCodes,
                             const PasswordOccurrences& passwordOccurrences,
                             const PasswordStrengthEstimator& estimator)
{
    return computeVaultStats(accounts, nbCodes, passwordOccurrences, estimator,
                             [](std::size_t count, const std::function<void(std::size_t, std::size_t)>& work) {
                                 // One call on the calling thread; with no accounts it is work(0,
                                 // 0), whose loop does nothing.
                                 work(0, count);
                             });
}

VaultStats computeVaultStats(const std::vector<InternetAccountDTO>& accounts, std::int64_t nbCodes,
                             const PasswordOccurrences& passwordOccurrences,
                             const PasswordStrengthEstimator& estimator, const RateRanges& rateRanges)
{
    RatedAccounts rated;
    rated.count = accounts.size();
    // Both callbacks capture the parameters by reference, so `rated` is only usable during this
    // call. Nullopt marks an account without a password, which is neither rated nor looked up in
    // the map.
    rated.occurrences = [&](std::size_t index) -> std::optional<std::int64_t> {
        const InternetAccountDTO& account = accounts[index];
        if (!account.hasPassword()) return std::nullopt;
        return occurrencesOf(passwordOccurrences, account.password);
    };
    rated.rate = [&](std::size_t index, std::int64_t duplicateCount) {
        return estimator.getAccountDTOPasswordStrength(accounts[index], duplicateCount);
    };
    return computeVaultStats(rated, nbCodes, rateRanges);
}

VaultStats computeVaultStats(const RatedAccounts& accounts, std::int64_t nbCodes, const RateRanges& rateRanges)
{
    // The ratings are the costly part (a professional vault of 200,000 accounts takes most of a
    // minute on one processor): made first, over the ranges, then counted here.
    std::vector<DetailedStrength> strengths(accounts.count);
    // Each range writes only the slots of its own indices in a vector already at full size, so
    // ranges can run at once without locking, as long as both callbacks accept concurrent calls.
    // The loop that counts reads the slots right after, so every range must be finished when this
    // returns.
    rateRanges(accounts.count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t index = begin; index < end; ++index) {
            const std::optional<std::int64_t> occurrences = accounts.occurrences(index);
            // The slot keeps its default value, which is never read: the counting loop asks for
            // the occurrences again and skips the account too. `occurrences` must therefore answer
            // the same both times.
            if (!occurrences) continue;
            // The entropic rating does not depend on the duplicate count, so one rating gives
            // both the entropic and the aggregated class.
            strengths[index] = accounts.rate(index, *occurrences - 1);
        }
    });
    VaultStats stats;
    stats.nbAccounts = static_cast<std::int64_t>(accounts.count);
    stats.nbCodes = nbCodes;
    for (std::size_t index = 0; index < accounts.count; ++index) {
        const std::optional<std::int64_t> occurrences = accounts.occurrences(index);
        if (!occurrences) {
            ++stats.nbAccountsWithNoPassword;
            continue;
        }
        // Every account that shares a password is counted, not only the extra ones: a password
        // used by 3 accounts adds 3 here, and each of them was rated with a duplicate count of 2.
        if (*occurrences > 1) {
            ++stats.nbAccountsWithDuplicatedPassword;
        }
        const DetailedStrength& strength = strengths[index];
        switch (strength.entropic) {
        case EntropicStrength::strong: ++stats.nbAccountsStrong; break;
        case EntropicStrength::medium: ++stats.nbAccountsMedium; break;
        case EntropicStrength::weak: ++stats.nbAccountsWeak; break;
        // A failed rating joins the accounts without a password, so strong, medium, weak and no
        // password add up to nbAccounts.
        case EntropicStrength::unknown: ++stats.nbAccountsWithNoPassword; break;
        }
        switch (strength.agg) {
        case AggStrength::red: ++stats.nbAccountsRed; break;
        case AggStrength::orange: ++stats.nbAccountsOrange; break;
        case AggStrength::green: ++stats.nbAccountsGreen; break;
        // Left out of all three colours, as are accounts without a password, so red, orange and
        // green can add up to less than nbAccounts.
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

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "model/pro/vault_stats.h"
#include "model/strength/detailed_strength.h"

namespace tessaly {

// The accounts of computeVaultStats read one at a time, for a caller that holds them in another
// form than a list of InternetAccountDTO.
struct RatedAccounts {
    std::size_t count = 0;
    // How many accounts use the password of the account at `index`; none when it has no password.
    std::function<std::optional<std::int64_t>(std::size_t index)> occurrences;
    // The rating of that password, given how many other accounts use it; called concurrently.
    std::function<DetailedStrength(std::size_t index, std::int64_t duplicateCount)> rate;
};

// computeVaultStats of those accounts, rated over the ranges `rateRanges` runs.
VaultStats computeVaultStats(const RatedAccounts& accounts, std::int64_t nbCodes, const RateRanges& rateRanges);

}  // namespace tessaly

/*
 * Rates a sharing scheme by how many shares are needed and how many can be lost, and names the
 * ratings. Ratings are computed as numbers and cast to the enumerations, so the enumerator order
 * in the header is part of the arithmetic.
 */
#include "model/shamir/shamir_levels.h"

#include <algorithm>
#include <array>

namespace tessaly {

namespace {

bool isUsable(std::int64_t minShares, std::size_t shareholderCount)
{
    // The minimum is known to be positive before the cast, which keeps the unsigned comparison
    // exact. 0 of 5 and 6 of 5 are both rejected.
    return minShares >= 1 && static_cast<std::uint64_t>(minShares) <= shareholderCount;
}

}  // namespace

// Both enumerations list their levels from weakest to strongest.

ShamirConfigSecurity shamirConfigSecurity(std::int64_t minShares, std::size_t shareholderCount)
{
    if (!isUsable(minShares, shareholderCount)) {
        return ShamirConfigSecurity::none;
    }
    // 1 share gives none, 5 or more extreme.
    return static_cast<ShamirConfigSecurity>(std::min<std::int64_t>(minShares, 5) - 1);
}

ShamirConfigResilience shamirConfigResilience(std::int64_t minShares, std::size_t shareholderCount)
{
    if (!isUsable(minShares, shareholderCount)) {
        return ShamirConfigResilience::none;
    }
    // A margin of 0 gives none, 3 or more verygood.
    const auto margin = static_cast<std::int64_t>(shareholderCount) - minShares;
    // The margin cannot be negative after the check above. 3 of 5 leaves 2, which is good.
    return static_cast<ShamirConfigResilience>(std::min<std::int64_t>(margin, 3));
}

std::string_view toString(ShamirConfigSecurity security)
{
    // Indexed by enumerator value, so the texts must keep the enumeration's order.
    static constexpr std::array<std::string_view, 5> kTexts = {
        "ShamirConfigSecurity.none", "ShamirConfigSecurity.low", "ShamirConfigSecurity.good",
        "ShamirConfigSecurity.verygood", "ShamirConfigSecurity.extreme"};
    return kTexts.at(static_cast<std::size_t>(security));
}

std::string_view toString(ShamirConfigResilience resilience)
{
    static constexpr std::array<std::string_view, 4> kTexts = {
        "ShamirConfigResilience.none", "ShamirConfigResilience.low", "ShamirConfigResilience.good",
        "ShamirConfigResilience.verygood"};
    return kTexts.at(static_cast<std::size_t>(resilience));
}

}  // namespace tessaly

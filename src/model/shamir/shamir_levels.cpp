#include "model/shamir/shamir_levels.h"

namespace tessaly {

namespace {

bool isUsable(std::int64_t minShares, std::size_t shareholderCount)
{
    return minShares >= 1 && static_cast<std::uint64_t>(minShares) <= shareholderCount;
}

}  // namespace

ShamirConfigSecurity shamirConfigSecurity(std::int64_t minShares, std::size_t shareholderCount)
{
    if (!isUsable(minShares, shareholderCount)) {
        return ShamirConfigSecurity::none;
    }
    switch (minShares) {
    case 1:
        return ShamirConfigSecurity::none;
    case 2:
        return ShamirConfigSecurity::low;
    case 3:
        return ShamirConfigSecurity::good;
    case 4:
        return ShamirConfigSecurity::verygood;
    default:
        return ShamirConfigSecurity::extreme;
    }
}

ShamirConfigResilience shamirConfigResilience(std::int64_t minShares, std::size_t shareholderCount)
{
    if (!isUsable(minShares, shareholderCount)) {
        return ShamirConfigResilience::none;
    }
    switch (static_cast<std::int64_t>(shareholderCount) - minShares) {
    case 0:
        return ShamirConfigResilience::none;
    case 1:
        return ShamirConfigResilience::low;
    case 2:
        return ShamirConfigResilience::good;
    default:
        return ShamirConfigResilience::verygood;
    }
}

std::string_view toString(ShamirConfigSecurity security)
{
    switch (security) {
    case ShamirConfigSecurity::none:
        return "ShamirConfigSecurity.none";
    case ShamirConfigSecurity::low:
        return "ShamirConfigSecurity.low";
    case ShamirConfigSecurity::good:
        return "ShamirConfigSecurity.good";
    case ShamirConfigSecurity::verygood:
        return "ShamirConfigSecurity.verygood";
    case ShamirConfigSecurity::extreme:
        return "ShamirConfigSecurity.extreme";
    }
    return {};
}

std::string_view toString(ShamirConfigResilience resilience)
{
    switch (resilience) {
    case ShamirConfigResilience::none:
        return "ShamirConfigResilience.none";
    case ShamirConfigResilience::low:
        return "ShamirConfigResilience.low";
    case ShamirConfigResilience::good:
        return "ShamirConfigResilience.good";
    case ShamirConfigResilience::verygood:
        return "ShamirConfigResilience.verygood";
    }
    return {};
}

}  // namespace tessaly

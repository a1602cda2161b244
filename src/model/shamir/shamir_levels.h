#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessaly {

enum class ShamirConfigSecurity { none, low, good, verygood, extreme };
enum class ShamirConfigResilience { none, low, good, verygood };

// From the minimum number of shares: 1 none, 2 low, 3 good, 4 verygood, more extreme. A
// configuration that cannot work (minimum below 1, or above the number of shareholders) is none.
ShamirConfigSecurity shamirConfigSecurity(std::int64_t minShares, std::size_t shareholderCount);
// From the margin, shareholders minus minimum: 0 none, 1 low, 2 good, more verygood; none as well
// for a configuration that cannot work.
ShamirConfigResilience shamirConfigResilience(std::int64_t minShares, std::size_t shareholderCount);

// "ShamirConfigSecurity.good", the diagnostic form.
std::string_view toString(ShamirConfigSecurity security);
std::string_view toString(ShamirConfigResilience resilience);

}  // namespace tessaly

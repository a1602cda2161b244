#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "model/shamir/shamir_config_for_end_user.h"

// The steps of the Shamir backup that do not wait for the server: the approval statement that
// holders sign, the hourly throttle of the configuration check, and the verification that the
// configurations descend from the one this vault trusts.

namespace tessaly {

// The compact JSON object {"configChange","shamirConfigId","signedAt","approved"} whose UTF-8
// bytes are signed and verified.
std::string shamirApprovalStatement(const std::string& rawChange, std::int64_t shamirConfigId,
                                    const std::string& signedAt, bool approved);

// Whether a configuration check runs now; when it does, `lastCheck` becomes `now`.
bool shouldRecheckShamirConfigs(std::optional<DateTime>& lastCheck, bool forced, const DateTime& now);

// The configurations sorted oldest first, as the backup verifies them.
std::vector<ShamirConfigForEndUser> sortedShamirConfigs(std::vector<ShamirConfigForEndUser> configs);

// The last configuration of `sorted` (oldest first) that this vault can trust, given the change
// text of the one it trusted last. IncorrectShamirConfigChainException when the chain is broken,
// a signature is forged or by someone not entitled, or the trusted one is not on the chain.
ShamirConfigForEndUser verifyShamirConfigChain(const std::vector<ShamirConfigForEndUser>& sorted,
                                               const std::optional<std::string>& trustedChange);

}  // namespace tessaly

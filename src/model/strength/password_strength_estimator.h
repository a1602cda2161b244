#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "model/strength/detailed_strength.h"

namespace tessaly {

struct InternetAccountDTO;

// Rates account passwords. The model only declares it; the app installs the real estimator at
// start-up. Ratings are remembered between publications, so an estimator rates from the password,
// addresses, login, name and duplicate count alone. A big listing rates on several threads at
// once: rating must be safe to call concurrently.
class PasswordStrengthEstimator {
public:
    virtual ~PasswordStrengthEstimator() = default;

    // The strength of the account's password, given how many other accounts use the same one
    // (none counts as 0).
    virtual DetailedStrength getAccountDTOPasswordStrength(
        const InternetAccountDTO& account, std::optional<std::int64_t> duplicateCount) const = 0;
};

// The installed estimator; raises std::logic_error when none was installed.
std::shared_ptr<const PasswordStrengthEstimator> passwordStrengthEstimator();
// Installs (or, with nullptr, removes) the estimator.
void setPasswordStrengthEstimator(std::shared_ptr<const PasswordStrengthEstimator> estimator);

}  // namespace tessaly

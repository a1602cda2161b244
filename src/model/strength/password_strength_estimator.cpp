/*
 * Keeps one estimator for the whole process in a function-local static.
 * setPasswordStrengthEstimator must run before passwordStrengthEstimator, which throws while the
 * slot is empty.
 */
#include "model/strength/password_strength_estimator.h"

#include <stdexcept>
#include <utility>

namespace tessaly {
namespace {

std::shared_ptr<const PasswordStrengthEstimator>& installedEstimator()
{
    static std::shared_ptr<const PasswordStrengthEstimator> estimator;
    return estimator;
}

}  // namespace

std::shared_ptr<const PasswordStrengthEstimator> passwordStrengthEstimator()
{
    // The copy shares ownership, so a caller's estimator outlives a later replacement.
    auto estimator = installedEstimator();
    if (!estimator) {
        throw std::logic_error("No password strength estimator installed");
    }
    return estimator;
}

void setPasswordStrengthEstimator(std::shared_ptr<const PasswordStrengthEstimator> estimator)
{
    installedEstimator() = std::move(estimator);
}

}  // namespace tessaly

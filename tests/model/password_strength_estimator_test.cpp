/*
 * Checks that the shared password strength estimator can be fetched only while one is installed. A
 * scoped guard installs a stub for one block, and the accessor is called before, during and after
 * it.
 */
#include "model/strength/password_strength_estimator.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "model/elements/internet_account_dto.h"

namespace tessaly {
namespace {

class FixedStrengthEstimator final : public PasswordStrengthEstimator {
public:
    // Hands duplicateCount back, so the test can see that its argument, 2, came through.
    DetailedStrength getAccountDTOPasswordStrength(
        const InternetAccountDTO&, std::optional<std::int64_t> duplicateCount) const override
    {
        return DetailedStrength{AggStrength::orange, duplicateCount.value_or(0),
                                EntropicStrength::strong};
    }
};

// The destructor sets null, not the estimator that was there before, so two of these must not be
// nested.
class ScopedEstimator {
public:
    explicit ScopedEstimator(std::shared_ptr<const PasswordStrengthEstimator> estimator)
    {
        setPasswordStrengthEstimator(std::move(estimator));
    }
    ~ScopedEstimator() { setPasswordStrengthEstimator(nullptr); }
};

TEST(PasswordStrengthEstimator, AnswersOnlyWhileInstalled)
{
    EXPECT_THROW(passwordStrengthEstimator(), std::logic_error);
    {
        ScopedEstimator installed(std::make_shared<FixedStrengthEstimator>());
        EXPECT_EQ(passwordStrengthEstimator()->getAccountDTOPasswordStrength(
                      InternetAccountDTO{.password = "p"}, 2),
                  (DetailedStrength{AggStrength::orange, 2, EntropicStrength::strong}));
    }
    EXPECT_THROW(passwordStrengthEstimator(), std::logic_error);
}

}  // namespace
}  // namespace tessaly

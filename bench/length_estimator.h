#pragma once

#include <cstdint>
#include <optional>

#include "model/elements/internet_account_dto.h"
#include "model/strength/password_strength_estimator.h"

namespace tessaly {

// The strength of a password from its length alone: the real estimator rates each password
// apart (see strength_bench), which is not what the open benchmarks measure.
class LengthEstimator final : public PasswordStrengthEstimator {
public:
    DetailedStrength getAccountDTOPasswordStrength(const InternetAccountDTO& account,
                                                   std::optional<std::int64_t> duplicateCount) const override
    {
        const AggStrength agg = account.password.size() > 12  ? AggStrength::green
                                : account.password.size() > 8 ? AggStrength::orange
                                                              : AggStrength::red;
        return DetailedStrength{agg, duplicateCount.value_or(0), EntropicStrength::medium};
    }
};

}  // namespace tessaly

#pragma once

#include <memory>
#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "model/strength/password_strength_estimator.h"
#include "state_fixture.h"

namespace tessaly::testing {

// Rates a password by its first word ("red...", "orange..."; green otherwise) and passes the
// duplicate count through.
class PrefixStrengthEstimator final : public PasswordStrengthEstimator {
public:
    DetailedStrength getAccountDTOPasswordStrength(
        const InternetAccountDTO& account, std::optional<std::int64_t> duplicateCount) const override;
};

// The business state fixture with the credential state reset as well: no search, no filter,
// no selection, nothing folded, and the estimator above installed.
class CredentialStateTest : public BusinessStateTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The stored value of a settings key, once the writes already started are done.
    std::optional<boost::json::value> storedSetting(const std::string& key);
};

void resetCredentialState();

}  // namespace tessaly::testing

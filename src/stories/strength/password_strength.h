#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/strength/detailed_strength.h"
#include "model/strength/password_strength_estimator.h"

namespace tessaly {

struct InternetAccountDTO;
class InternetAccountState;

// Entropy class of a guess logarithm rounded half away from zero: 13 and above strong, below 8
// weak, medium between.
EntropicStrength fromGuessesLog10(double guessesLog10);
// The colour of that entropy alone: weak red, medium orange, strong green.
AggStrength stregnthFromGuessesLog10(double guessesLog10);
// Red when more than two other accounts share the password or it is weak; orange when any other
// does or it is medium; green otherwise.
AggStrength aggregateStrength(EntropicStrength entropic, std::int64_t duplicateCount);

// The strength of one account's password, rated with the account's web hosts, name and login
// (before its "@") as known words. Passwords that are empty or of 50 UTF-16 units and more are
// strong without rating. Never throws: a failure is reported and gives the unknown strength.
DetailedStrength getAccountPasswordStrength(std::string_view password, std::span<const std::string> urls,
                                            std::string_view login, std::string_view name,
                                            std::optional<std::int64_t> duplicateCount = std::nullopt);
DetailedStrength getAccountDTOPasswordStrength(const InternetAccountDTO& account,
                                               std::optional<std::int64_t> duplicateCount = std::nullopt);
DetailedStrength getAccountStatePasswordStrength(const InternetAccountState& account,
                                                 std::optional<std::int64_t> duplicateCount = std::nullopt);

// Indexes the estimator's word lists on a worker: a tenth of a second that would otherwise fall on
// the first rating (an unlock's list, a keystroke). Its tables are built once, safely.
void startIndexingStrengthWordLists();

// The master password meter: its label (the colour's text in capitals, "?" when unknown) and the
// part of the bar it fills, from one tenth up to full at a guess logarithm of 20.
std::string strengthMeterLabel(AggStrength strength, std::string_view languageCode);
double strengthMeterFill(double guessesLog10);

// The estimator the vault statistics and the account lists use.
class ZxcvbnPasswordStrengthEstimator final : public PasswordStrengthEstimator {
public:
    DetailedStrength getAccountDTOPasswordStrength(const InternetAccountDTO& account,
                                                   std::optional<std::int64_t> duplicateCount) const override;
};

}  // namespace tessaly

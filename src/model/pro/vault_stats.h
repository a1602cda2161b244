#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/json/object.hpp>

#include "model/elements/internet_account_dto.h"

namespace tessaly {

class PasswordStrengthEstimator;

// Password text to the number of accounts that use it.
using PasswordOccurrences = std::unordered_map<std::string, std::int64_t>;

// The strength summary sent with every data update of a professional vault or shared vault, so
// that the organisation can follow it without seeing a password.
struct VaultStats {
    std::int64_t nbAccounts = 0;
    std::int64_t nbCodes = 0;
    std::int64_t nbAccountsStrong = 0;
    std::int64_t nbAccountsMedium = 0;
    std::int64_t nbAccountsWeak = 0;
    std::int64_t nbAccountsWithDuplicatedPassword = 0;
    // Empty passwords, and passwords whose rating failed.
    std::int64_t nbAccountsWithNoPassword = 0;
    std::int64_t nbAccountsRed = 0;
    std::int64_t nbAccountsOrange = 0;
    std::int64_t nbAccountsGreen = 0;

    // The ten counters under their names, in this order.
    boost::json::object toMap() const;

    friend bool operator==(const VaultStats&, const VaultStats&) = default;
};

// Calls work(begin, end) over ranges that cover [0, count) once, perhaps several at once on other
// threads, and returns when all are done (the first exception a range throws is rethrown).
using RateRanges =
    std::function<void(std::size_t count, const std::function<void(std::size_t begin, std::size_t end)>& work)>;

// Counts the accounts by strength. A password the occurrence map lacks counts as used once.
VaultStats computeVaultStats(const std::vector<InternetAccountDTO>& accounts, std::int64_t nbCodes,
                             const PasswordOccurrences& passwordOccurrences,
                             const PasswordStrengthEstimator& estimator);
// The same, the passwords rated over the ranges `rateRanges` runs (the estimator rates concurrently).
VaultStats computeVaultStats(const std::vector<InternetAccountDTO>& accounts, std::int64_t nbCodes,
                             const PasswordOccurrences& passwordOccurrences,
                             const PasswordStrengthEstimator& estimator, const RateRanges& rateRanges);
// With the installed estimator (passwordStrengthEstimator()).
VaultStats computeVaultStats(const std::vector<InternetAccountDTO>& accounts, std::int64_t nbCodes,
                             const PasswordOccurrences& passwordOccurrences);

}  // namespace tessaly

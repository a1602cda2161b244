#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/elements/totp_url_descriptor.h"
#include "model/views/internet_account_state.h"

namespace tessaly {

// An internet account about to be created, compared with the existing ones.
struct CandidateInternetAccountState {
    std::string name;
    std::vector<std::string> urls;
    std::string login;
    std::string password;
    std::optional<std::string> note;
    std::optional<TotpUrlDescriptor> totp;
};

// The first account with the candidate's name, login, password, note and TOTP whose URLs include
// every URL of the candidate (it may have more); null when none.
std::shared_ptr<const InternetAccountState> findExactSameAccount(
    const std::vector<std::shared_ptr<const InternetAccountState>>& accounts,
    const CandidateInternetAccountState& candidate);

}  // namespace tessaly

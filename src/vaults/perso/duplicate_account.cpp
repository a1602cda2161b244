/*
 * Finds an existing account that a new one would merely repeat, scanning the list in order and
 * stopping at the first match.
 */
#include "vaults/perso/duplicate_account.h"

#include <algorithm>

namespace tessaly {

std::shared_ptr<const InternetAccountState> findExactSameAccount(
    const std::vector<std::shared_ptr<const InternetAccountState>>& accounts,
    const CandidateInternetAccountState& candidate)
{
    for (const auto& account : accounts) {
        const bool sameFields = account->name() == candidate.name && account->login() == candidate.login &&
                                account->password() == candidate.password && account->note() == candidate.note &&
                                account->totp() == candidate.totp;
        if (!sameFields) continue;
        const auto& urls = account->urls();
        // Inclusion runs one way: a candidate with {a} matches an account with {a, b}, one with
        // {a, c} does not. A candidate without URLs passes on its other fields alone.
        const bool coversUrls = std::all_of(candidate.urls.begin(), candidate.urls.end(), [&urls](const std::string& url) {
            return std::find(urls.begin(), urls.end(), url) != urls.end();
        });
        if (coversUrls) return account;
    }
    return nullptr;
}

}  // namespace tessaly

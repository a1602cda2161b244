#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "model/elements/totp_url_descriptor.h"
#include "model/strength/detailed_strength.h"
#include "model/views/credential_element_state.h"

namespace tessaly {

struct InternetAccountDTO;

// An internet account as the credential list and its detail page show it.
class InternetAccountState final : public CredentialElementState {
public:
    struct Fields {
        std::string id = {};
        std::string name = {};
        std::string parentID = {};
        std::vector<std::string> urls = {};
        std::string login = {};
        std::string password = {};
        std::optional<std::string> note = {};
        std::optional<TotpUrlDescriptor> totp = {};
        // Attached by the account list of the business state.
        std::optional<DetailedStrength> strength = {};
        std::optional<DateTime> deletedAt = {};
        bool isOneElementSharedVault = false;
    };

    explicit InternetAccountState(Fields fields);
    // A copy's search texts start empty.
    InternetAccountState(const InternetAccountState& other);
    InternetAccountState(InternetAccountState&&) noexcept = default;
    // Every field of the record, without the web addresses that are exactly "https://" (what an
    // untouched address field leaves); no strength, no deletion date.
    static InternetAccountState fromDTO(const InternetAccountDTO& account,
                                        bool isOneElementSharedVault = false);

    const std::vector<std::string>& urls() const noexcept { return m_record->urls; }
    const std::string& login() const noexcept { return m_record->login; }
    const std::string& password() const noexcept { return m_record->password; }
    const std::optional<std::string>& note() const noexcept { return m_record->note; }
    const std::optional<TotpUrlDescriptor>& totp() const noexcept { return m_record->totp; }
    const std::optional<DetailedStrength>& strength() const noexcept { return m_strength; }

    bool hasPassword() const noexcept { return !m_record->password.empty(); }
    const std::string& searchableLogin() const { return searchTexts().login.get(m_record->login); }
    std::optional<std::string_view> searchableNote() const
    {
        return searchTexts().note.getOptional(m_record->note);
    }
    // For every web address in order, its origin (scheme, host, a port other than the
    // default) normalised for search; "https" is assumed for an address without a scheme.
    const std::vector<std::string>& searchableUrls() const;

    // A field not given keeps its value. `note` and `totp` are given as functions so that a
    // copy can remove them: one returning nothing leaves the copy without it.
    struct Changes {
        std::optional<std::string> id = {};
        std::optional<bool> isOneElementSharedVault = {};
        std::optional<std::string> login = {};
        std::optional<std::string> name = {};
        std::function<std::optional<std::string>()> note = {};
        std::optional<std::string> parentID = {};
        std::optional<std::string> password = {};
        std::optional<DetailedStrength> strength = {};
        std::function<std::optional<TotpUrlDescriptor>()> totp = {};
        std::optional<std::vector<std::string>> urls = {};
    };
    // Keeps the deletion date; the copy's caches start empty.
    InternetAccountState copyWith(Changes changes) const;

    // Leaves the password and the one-time-password descriptor out.
    std::string toString() const override;

private:
    // Immutable, so shared by a copy that leaves these fields alone: the account list copies
    // every account of the vault to attach its rating, and must not copy its texts.
    struct Record {
        std::vector<std::string> urls;
        std::string login;
        std::string password;
        std::optional<std::string> note;
        std::optional<TotpUrlDescriptor> totp;
    };

    // Made on the first search only: most views are never searched, and the account list holds
    // a copy of every account.
    struct SearchTexts {
        LazySearchText login;
        LazySearchText note;
        std::optional<std::vector<std::string>> urls;
    };

    InternetAccountState(Fields base, std::shared_ptr<const Record> record);
    SearchTexts& searchTexts() const;

    std::shared_ptr<const Record> m_record;
    std::optional<DetailedStrength> m_strength;
    mutable std::unique_ptr<SearchTexts> m_searchTexts;
};

namespace detail {

template <class T>
const InternetAccountState& accountOf(const T& item)
{
    if constexpr (requires { *item; }) {
        return *item;
    } else {
        return item;
    }
}

}  // namespace detail

// True when at least one of the accounts (views or pointers to views) has a one-time-password
// descriptor.
template <std::ranges::input_range Accounts>
bool hasAtLeastOneTotp(const Accounts& accounts)
{
    for (const auto& account : accounts) {
        if (detail::accountOf(account).totp()) {
            return true;
        }
    }
    return false;
}

}  // namespace tessaly

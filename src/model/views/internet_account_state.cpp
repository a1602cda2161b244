#include "model/views/internet_account_state.h"

#include <algorithm>
#include <utility>

#include "core/safe_uri.h"
#include "core/search.h"
#include "model/elements/debug_text.h"
#include "model/elements/internet_account_dto.h"

namespace tessaly {

InternetAccountState::InternetAccountState(Fields fields)
    : CredentialElementState(std::move(fields.id), std::move(fields.name),
                             std::move(fields.parentID), std::move(fields.deletedAt),
                             fields.isOneElementSharedVault),
      m_urls(std::move(fields.urls)),
      m_login(std::move(fields.login)),
      m_password(std::move(fields.password)),
      m_note(std::move(fields.note)),
      m_totp(std::move(fields.totp)),
      m_strength(fields.strength)
{
}

InternetAccountState InternetAccountState::fromDTO(const InternetAccountDTO& account,
                                                   bool isOneElementSharedVault)
{
    std::vector<std::string> urls;
    std::copy_if(account.urls.begin(), account.urls.end(), std::back_inserter(urls),
                 [](const std::string& url) { return url != "https://"; });
    return InternetAccountState({.id = account.id,
                                 .name = account.name,
                                 .parentID = account.parentID,
                                 .urls = std::move(urls),
                                 .login = account.login,
                                 .password = account.password,
                                 .note = account.note,
                                 .totp = account.totpV2,
                                 .isOneElementSharedVault = isOneElementSharedVault});
}

const std::vector<std::string>& InternetAccountState::searchableUrls() const
{
    if (!m_searchableUrls) {
        std::vector<std::string> searchable;
        searchable.reserve(m_urls.size());
        for (const std::string& url : m_urls) {
            searchable.push_back(prepareForSearchMatch(getSafeOrigin(parseUnsafeUri(url))));
        }
        m_searchableUrls = std::move(searchable);
    }
    return *m_searchableUrls;
}

InternetAccountState InternetAccountState::copyWith(Changes changes) const
{
    return InternetAccountState({
        .id = std::move(changes.id).value_or(id()),
        .name = std::move(changes.name).value_or(name()),
        .parentID = std::move(changes.parentID).value_or(parentID()),
        .urls = std::move(changes.urls).value_or(m_urls),
        .login = std::move(changes.login).value_or(m_login),
        .password = std::move(changes.password).value_or(m_password),
        .note = changes.note ? changes.note() : m_note,
        .totp = changes.totp ? changes.totp() : m_totp,
        .strength = changes.strength ? changes.strength : m_strength,
        .deletedAt = deletedAt(),
        .isOneElementSharedVault =
            changes.isOneElementSharedVault.value_or(isOneElementSharedVault()),
    });
}

std::string InternetAccountState::toString() const
{
    return DebugText("InternetAccountState(")
        .field("id", id())
        .field("parentID", parentID())
        .field("name", name())
        .field("urls", m_urls)
        .field("login", m_login)
        .field("note", m_note)
        .field("isOneElementSharedVault", isOneElementSharedVault())
        .close();
}

}  // namespace tessaly

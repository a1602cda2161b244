/*
 * Builds the view of a connector account, either from its stored form or as a changed copy of
 * another view. Both ways fill a Fields value and hand it to the constructor, which passes the
 * common part to CredentialElementState and keeps the rest. Equality, hash and text are inherited,
 * so two views of one account are not equal, and toString leaves the login and password out.
 */
#include "model/views/connector_account_state.h"

#include <utility>

#include "model/elements/connector_account_dto.h"

namespace tessaly {

ConnectorAccountState::ConnectorAccountState(Fields fields)
    : CredentialElementState(std::move(fields.id), std::move(fields.name),
                             std::move(fields.parentID), std::nullopt,
                             fields.isOneElementSharedVault),
      m_url(std::move(fields.url)),
      m_login(std::move(fields.login)),
      m_password(std::move(fields.password)),
      m_note(std::move(fields.note)),
      m_accountData(std::move(fields.accountData))
{
}

// Copies every text, since the account is only borrowed. The shared vault flag is not read from
// the account: the caller has to supply it.
ConnectorAccountState ConnectorAccountState::fromDTO(const ConnectorAccountDTO& account,
                                                     bool isOneElementSharedVault)
{
    return ConnectorAccountState({.id = account.id,
                                  .name = account.name,
                                  .parentID = account.parentID,
                                  .url = account.url,
                                  .login = account.login,
                                  .password = account.password,
                                  .note = account.note,
                                  .accountData = account.accountData,
                                  .isOneElementSharedVault = isOneElementSharedVault});
}

// Makes the result from Fields rather than by copying this view, so its search caches start afresh
// instead of carrying over text worked out from the old name or note.
ConnectorAccountState ConnectorAccountState::copyWith(Changes changes) const
{
    return ConnectorAccountState({
        .id = std::move(changes.id).value_or(id()),
        .name = std::move(changes.name).value_or(name()),
        .parentID = std::move(changes.parentID).value_or(parentID()),
        .url = m_url,
        .login = m_login,
        .password = m_password,
        .note = changes.note ? std::move(changes.note) : m_note,
        .accountData = std::move(changes.accountData).value_or(m_accountData),
        .isOneElementSharedVault =
            changes.isOneElementSharedVault.value_or(isOneElementSharedVault()),
    });
}

}  // namespace tessaly

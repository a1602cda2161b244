#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "model/elements/trusted_contact_dto.h"
#include "model/perso/perso_vault_state.h"
#include "model/views/unlocked_vault_elements.h"
#include "state/credentials/view_list.h"
#include "state/vaults/vault_orchestrator_interface.h"

namespace tessaly {

// The unlocked state of the current vault, of either kind, with its orchestrator; it keeps both
// alive while it is held.
class CurrentVaultContent {
public:
    // None without current vault or while its state is locked. The orchestrator of the current
    // vault must exist: a missing one raises StateError.
    static std::optional<CurrentVaultContent> read();
    // The same for a derived value: a missing orchestrator is reported with the value's name as
    // context and reads as no content, so that one fault does not stop the whole cascade.
    static std::optional<CurrentVaultContent> readForDerivedValue(std::string_view valueName);

    bool isPro() const noexcept { return m_perso == nullptr; }
    VaultOrchestratorInterface& orchestrator() const noexcept { return *m_orchestrator; }
    // Null for a professional vault.
    const PersoVaultStateUnlocked* perso() const noexcept { return m_perso; }

    // The element lists, the same for both kinds.
    const UnlockedVaultElements& elements() const noexcept { return *m_elements; }
    const ViewList<FolderState>& folders() const noexcept { return m_elements->folders(); }
    const ViewList<InternetAccountState>& internetAccounts() const noexcept { return m_elements->internetAccounts(); }
    const ViewList<SecureCodeState>& secureCodes() const noexcept { return m_elements->secureCodes(); }
    const ViewList<ConnectorAccountState>& connectorAccounts() const noexcept
    {
        return m_elements->connectorAccounts();
    }
    const std::vector<CreditCardDTO>& creditCards() const noexcept { return m_elements->creditCards(); }
    const std::vector<IbanDTO>& ibans() const noexcept { return m_elements->ibans(); }
    // Empty for a professional vault.
    const std::vector<TrustedContactDTO>& trustedContacts() const;
    const std::vector<TrashedFolderDTO>& trashedFolders() const noexcept { return m_elements->trashedFolders(); }
    const std::vector<TrashedInternetAccountDTO>& trashedInternetAccounts() const noexcept
    {
        return m_elements->trashedInternetAccounts();
    }
    const std::vector<TrashedSecureCodeDTO>& trashedSecureCodes() const noexcept
    {
        return m_elements->trashedSecureCodes();
    }

    // One of the state's own lists, shared with the state: the same pointer as long as the
    // state is the same.
    template <class List>
    std::shared_ptr<const List> share(const List& list) const
    {
        return std::shared_ptr<const List>(m_state, &list);
    }
    // The state, without keeping it alive.
    std::weak_ptr<const void> weakState() const { return m_state; }

private:
    std::shared_ptr<VaultOrchestratorInterface> m_orchestrator;
    std::shared_ptr<const void> m_state;
    // The elements of whichever state this is.
    const UnlockedVaultElements* m_elements = nullptr;
    const PersoVaultStateUnlocked* m_perso = nullptr;
};

}  // namespace tessaly

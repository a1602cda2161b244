#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "model/elements/credit_card_dto.h"
#include "model/elements/iban_dto.h"
#include "model/elements/trashed_folder_dto.h"
#include "model/elements/trashed_internet_account_dto.h"
#include "model/elements/trashed_secure_code_dto.h"
#include "model/views/connector_account_state.h"
#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"

namespace tessaly {

// The element lists that an open vault of either kind publishes. Each kind's state says in which
// order its rebuild fills them.
struct VaultElementLists {
    std::vector<CreditCardDTO> creditCards = {};
    std::vector<IbanDTO> ibans = {};
    std::vector<std::shared_ptr<const FolderState>> folders = {};
    std::vector<std::shared_ptr<const SecureCodeState>> secureCodes = {};
    std::vector<std::shared_ptr<const InternetAccountState>> internetAccounts = {};
    std::vector<std::shared_ptr<const ConnectorAccountState>> connectorAccounts = {};
    std::vector<TrashedInternetAccountDTO> trashedInternetAccounts = {};
    std::vector<TrashedSecureCodeDTO> trashedSecureCodes = {};
    std::vector<TrashedFolderDTO> trashedFolders = {};
};

// What both kinds of unlocked vault state answer about their elements: readers that only need
// the elements take this, whatever the vault's kind.
class UnlockedVaultElements {
public:
    const std::vector<CreditCardDTO>& creditCards() const noexcept { return m_lists.creditCards; }
    const std::vector<IbanDTO>& ibans() const noexcept { return m_lists.ibans; }
    const std::vector<std::shared_ptr<const FolderState>>& folders() const noexcept { return m_lists.folders; }
    const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes() const noexcept
    {
        return m_lists.secureCodes;
    }
    const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts() const noexcept
    {
        return m_lists.internetAccounts;
    }
    const std::vector<std::shared_ptr<const ConnectorAccountState>>& connectorAccounts() const noexcept
    {
        return m_lists.connectorAccounts;
    }
    const std::vector<TrashedInternetAccountDTO>& trashedInternetAccounts() const noexcept
    {
        return m_lists.trashedInternetAccounts;
    }
    const std::vector<TrashedSecureCodeDTO>& trashedSecureCodes() const noexcept { return m_lists.trashedSecureCodes; }
    const std::vector<TrashedFolderDTO>& trashedFolders() const noexcept { return m_lists.trashedFolders; }

    // New lists of the elements whose parent identifier is exactly `parentID`, in list order.
    std::vector<std::shared_ptr<const FolderState>> listFoldersWithParentID(std::string_view parentID) const;
    std::vector<std::shared_ptr<const SecureCodeState>> listCodesWithParentID(std::string_view parentID) const;
    std::vector<std::shared_ptr<const ConnectorAccountState>> listConnectorAccountsWithParentID(
        std::string_view parentID) const;
    std::vector<std::shared_ptr<const InternetAccountState>> listInternetAccountsWithParentID(
        std::string_view parentID) const;

protected:
    explicit UnlockedVaultElements(VaultElementLists lists) : m_lists(std::move(lists)) {}
    ~UnlockedVaultElements() = default;

private:
    VaultElementLists m_lists;
};

}  // namespace tessaly

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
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

class ProSharedVaultState;
class RawProVaultContent;

// What the orchestrator of a professional vault publishes: a ProVaultStateLocked while the
// vault is locked, a ProVaultStateUnlocked while it is open. Published states never change.
class ProVaultState {
public:
    virtual ~ProVaultState() = default;
    virtual bool isUnlocked() const noexcept = 0;

protected:
    ProVaultState() = default;
};

class ProVaultStateLocked final : public ProVaultState {
public:
    bool isUnlocked() const noexcept override { return false; }
};

// An open professional vault: its own content merged with the states of its shared vaults.
// Its lists are its own, never the content's.
class ProVaultStateUnlocked final : public ProVaultState {
public:
    struct Fields {
        std::vector<CreditCardDTO> creditCards = {};
        std::vector<IbanDTO> ibans = {};
        // The vault's folders, then the shared vaults' roots, then their folders.
        std::vector<std::shared_ptr<const FolderState>> folders = {};
        // Own elements, then those of the shared vaults.
        std::vector<std::shared_ptr<const SecureCodeState>> secureCodes = {};
        std::vector<std::shared_ptr<const InternetAccountState>> internetAccounts = {};
        std::vector<std::shared_ptr<const ConnectorAccountState>> connectorAccounts = {};
        // Own trash, then the trash of the shared vaults the user owns.
        std::vector<TrashedInternetAccountDTO> trashedInternetAccounts = {};
        std::vector<TrashedSecureCodeDTO> trashedSecureCodes = {};
        std::vector<TrashedFolderDTO> trashedFolders = {};
    };

    explicit ProVaultStateUnlocked(Fields fields);

    // The state of the content and of its shared vaults (in the orchestrator's order). A shared
    // vault's root stands under the folder the content's shared vault parent map names for it,
    // "0_0" otherwise; a trashed or one-element shared vault shows no root, and the single
    // element of a one-element shared vault stands directly in that folder.
    static std::shared_ptr<const ProVaultStateUnlocked> rebuild(
        const RawProVaultContent& content, const std::vector<ProSharedVaultState>& sharedVaults);

    bool isUnlocked() const noexcept override { return true; }

    const std::vector<CreditCardDTO>& creditCards() const noexcept { return m.creditCards; }
    const std::vector<IbanDTO>& ibans() const noexcept { return m.ibans; }
    const std::vector<std::shared_ptr<const FolderState>>& folders() const noexcept
    {
        return m.folders;
    }
    const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes() const noexcept
    {
        return m.secureCodes;
    }
    const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts()
        const noexcept
    {
        return m.internetAccounts;
    }
    const std::vector<std::shared_ptr<const ConnectorAccountState>>& connectorAccounts()
        const noexcept
    {
        return m.connectorAccounts;
    }
    const std::vector<TrashedInternetAccountDTO>& trashedInternetAccounts() const noexcept
    {
        return m.trashedInternetAccounts;
    }
    const std::vector<TrashedSecureCodeDTO>& trashedSecureCodes() const noexcept
    {
        return m.trashedSecureCodes;
    }
    const std::vector<TrashedFolderDTO>& trashedFolders() const noexcept
    {
        return m.trashedFolders;
    }

    // New lists of the elements whose parent identifier is exactly `parentID`, in list order.
    std::vector<std::shared_ptr<const FolderState>> listFoldersWithParentID(
        std::string_view parentID) const;
    std::vector<std::shared_ptr<const SecureCodeState>> listCodesWithParentID(
        std::string_view parentID) const;
    std::vector<std::shared_ptr<const ConnectorAccountState>> listConnectorAccountsWithParentID(
        std::string_view parentID) const;
    std::vector<std::shared_ptr<const InternetAccountState>> listInternetAccountsWithParentID(
        std::string_view parentID) const;

    // True when a shared vault folder (an identifier holding "/", a shared vault's root
    // included) lies somewhere below `folderID`. Each folder is searched once, recorded in
    // `alreadyCheckedFolders`, so a cycle of parent identifiers ends the search.
    bool hasSharedVaultChild(std::string_view folderID) const;
    bool hasSharedVaultChild(std::string_view folderID,
                             std::unordered_set<std::string>& alreadyCheckedFolders) const;

private:
    Fields m;
};

}  // namespace tessaly

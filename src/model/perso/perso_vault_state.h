#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/elements/credit_card_dto.h"
#include "model/elements/device_dto.h"
#include "model/elements/iban_dto.h"
#include "model/elements/trashed_folder_dto.h"
#include "model/elements/trashed_internet_account_dto.h"
#include "model/elements/trashed_secure_code_dto.h"
#include "model/elements/trusted_contact_dto.h"
#include "model/events/tessaly_event.h"
#include "model/perso/insertion_ordered_map.h"
#include "model/perso/shared_vault_dto.h"
#include "model/views/connector_account_state.h"
#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"

namespace tessaly {

// What the orchestrator of a personal vault publishes: a PersoVaultStateLocked while the vault is
// locked, a PersoVaultStateUnlocked while it is open. Published states never change.
class PersoVaultState {
public:
    virtual ~PersoVaultState() = default;
    virtual bool isUnlocked() const noexcept = 0;

protected:
    PersoVaultState() = default;
};

// A locked vault holds nothing.
class PersoVaultStateLocked final : public PersoVaultState {
public:
    bool isUnlocked() const noexcept override { return false; }
};

// One personal shared vault's log as the rebuild receives it: `key` is the shared vault's
// element identifier in the main log (the elId of its "createSharedVault"), `events` its numbered
// events in ascending server index followed by its queued events.
struct PersoSharedVaultLog {
    std::string key;
    std::vector<TessalyEvent> events;
};

// The whole decrypted content of an open personal vault, rebuilt from its logs on every change.
// Lists are in the order in which the rebuild created or restored their elements; identifiers are
// not unique within a list. Elements of a personal shared vault have the identifier
// "<shared vault key>/<identifier in its log>"; the vault's own root folder "0_0" is implicit.
class PersoVaultStateUnlocked final : public PersoVaultState {
public:
    struct Fields {
        std::vector<CreditCardDTO> creditCards = {};
        std::vector<IbanDTO> ibans = {};
        std::vector<DeviceDTO> devices = {};
        // The vault's live folders, then those that the shared-vault logs add.
        std::vector<std::shared_ptr<const FolderState>> folders = {};
        std::vector<std::shared_ptr<const SecureCodeState>> secureCodes = {};
        std::vector<std::shared_ptr<const InternetAccountState>> internetAccounts = {};
        std::vector<std::shared_ptr<const ConnectorAccountState>> connectorAccounts = {};
        std::vector<TrustedContactDTO> trustedContacts = {};
        // By the shared vault's element identifier, in creation order.
        InsertionOrderedMap<SharedVaultDTO> sharedVaults = {};
        std::vector<TrashedInternetAccountDTO> trashedInternetAccounts = {};
        std::vector<TrashedSecureCodeDTO> trashedSecureCodes = {};
        std::vector<TrashedFolderDTO> trashedFolders = {};
        // The folder of this vault that shows each shared vault; "0_0" when it has no entry.
        InsertionOrderedMap<std::string> sharedVaultParentMap = {};
    };

    explicit PersoVaultStateUnlocked(Fields fields);

    // Rebuilds the state from the main log (numbered events in ascending server index, then the
    // queued events) and then from each shared vault's log in the given order; a shared vault
    // whose log is empty adds nothing. Time and memory are linear in the number of events.
    //
    // "sharedVaultEditName", "sharedVaultAddRecipient" and "sharedVaultRemoveRecipient" in the
    // main log raise std::runtime_error "Cannot add a shared vault event to a regular vault": no
    // state is built and the caller keeps its previous one. A shared-vault log is written by other
    // participants too, so an event that its log may not hold (a credit card, a device, ...) is
    // reported to errorReporter() with the context "PersoVaultStateUnlocked.applyShareVaultEvents"
    // and skipped; the rest of that log and the other logs still apply.
    static std::shared_ptr<const PersoVaultStateUnlocked> initWithEvents(
        const std::vector<TessalyEvent>& mainLog,
        const std::vector<PersoSharedVaultLog>& sharedVaultLogs = {});

    bool isUnlocked() const noexcept override { return true; }

    const std::vector<CreditCardDTO>& creditCards() const noexcept { return m.creditCards; }
    const std::vector<IbanDTO>& ibans() const noexcept { return m.ibans; }
    const std::vector<DeviceDTO>& devices() const noexcept { return m.devices; }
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
    const std::vector<TrustedContactDTO>& trustedContacts() const noexcept
    {
        return m.trustedContacts;
    }
    const InsertionOrderedMap<SharedVaultDTO>& sharedVaults() const noexcept
    {
        return m.sharedVaults;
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
    const InsertionOrderedMap<std::string>& sharedVaultParentMap() const noexcept
    {
        return m.sharedVaultParentMap;
    }

    // New lists of the live elements whose parent identifier is exactly `parentID`, in list
    // order.
    std::vector<std::shared_ptr<const FolderState>> listFoldersWithParentID(
        std::string_view parentID) const;
    std::vector<std::shared_ptr<const SecureCodeState>> listCodesWithParentID(
        std::string_view parentID) const;
    std::vector<std::shared_ptr<const ConnectorAccountState>> listConnectorAccountsWithParentID(
        std::string_view parentID) const;
    std::vector<std::shared_ptr<const InternetAccountState>> listInternetAccountsWithParentID(
        std::string_view parentID) const;

    // True when a shared vault's root folder (a folder identifier holding "/") lies somewhere
    // below `folderID`, searching only through ordinary folders. `folderID` itself is not
    // tested. Each folder is searched once, recorded in `alreadyCheckedFolders`, so a cycle of
    // parent identifiers ends the search.
    bool hasSharedVaultChild(std::string_view folderID) const;
    bool hasSharedVaultChild(std::string_view folderID,
                             std::unordered_set<std::string>& alreadyCheckedFolders) const;

private:
    Fields m;
};

}  // namespace tessaly

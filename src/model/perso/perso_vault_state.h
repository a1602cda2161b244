#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/elements/device_dto.h"
#include "model/elements/trusted_contact_dto.h"
#include "model/events/tessaly_event.h"
#include "model/perso/event_list.h"
#include "model/perso/insertion_ordered_map.h"
#include "model/perso/shared_vault_dto.h"
#include "model/views/unlocked_vault_elements.h"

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
class PersoVaultStateUnlocked final : public PersoVaultState, public UnlockedVaultElements {
public:
    // The folders are the vault's live folders, then those that the shared-vault logs add.
    struct Fields : VaultElementLists {
        std::vector<DeviceDTO> devices = {};
        std::vector<TrustedContactDTO> trustedContacts = {};
        // By the shared vault's element identifier, in creation order.
        InsertionOrderedMap<SharedVaultDTO> sharedVaults = {};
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
    // The same with the main log of a vault's content, read in place.
    static std::shared_ptr<const PersoVaultStateUnlocked> initWithEvents(
        const EventList& eventList, const std::vector<TessalyEvent>& eventQueue,
        const std::vector<PersoSharedVaultLog>& sharedVaultLogs = {});

    bool isUnlocked() const noexcept override { return true; }

    const std::vector<DeviceDTO>& devices() const noexcept { return m_devices; }
    const std::vector<TrustedContactDTO>& trustedContacts() const noexcept { return m_trustedContacts; }
    const InsertionOrderedMap<SharedVaultDTO>& sharedVaults() const noexcept { return m_sharedVaults; }
    const InsertionOrderedMap<std::string>& sharedVaultParentMap() const noexcept { return m_sharedVaultParentMap; }

    // True when a shared vault's root folder (a folder identifier holding "/") lies somewhere
    // below `folderID`, searching only through ordinary folders. `folderID` itself is not
    // tested. Each folder is searched once, recorded in `alreadyCheckedFolders`, so a cycle of
    // parent identifiers ends the search.
    bool hasSharedVaultChild(std::string_view folderID) const;
    bool hasSharedVaultChild(std::string_view folderID,
                             std::unordered_set<std::string>& alreadyCheckedFolders) const;

private:
    std::vector<DeviceDTO> m_devices;
    std::vector<TrustedContactDTO> m_trustedContacts;
    InsertionOrderedMap<SharedVaultDTO> m_sharedVaults;
    InsertionOrderedMap<std::string> m_sharedVaultParentMap;
};

}  // namespace tessaly

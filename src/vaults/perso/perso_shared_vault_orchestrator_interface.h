#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <qcorotask.h>

#include "model/events/tessaly_event.h"
#include "model/pro/access_level.h"
#include "state/app/sync_lock.h"
#include "state/sharing/shared_changes_not_kept.h"

namespace tessaly {

// What the personal vault orchestrator needs of the orchestrator of one of its personal shared
// vaults, which the shared vault operations provide.
class PersoSharedVaultOrchestratorInterface {
public:
    virtual ~PersoSharedVaultOrchestratorInterface() = default;

    // Its numbered events in ascending index, then its queue.
    virtual std::vector<TessalyEvent> allSharedVaultEvents() const = 0;
    // What the events the server has not taken yet were about (none counted when there are none).
    virtual SharedChangesNotKept unsentChanges() const = 0;
    // One exchange with the server under syncLock (entered through `syncLockHolder` when given);
    // true when the shared vault left the personal vault (its drop is queued there).
    virtual QCoro::Task<bool> synchronizeSharedVault(const SyncLockGuard* syncLockHolder) = 0;
    // Appends to its local queue: no check, no synchronisation, no persistence.
    virtual void addEvent(TessalyEvent event) = 0;
    // Writes its local file unless it already holds every event added so far; whether it holds
    // them once done. A failed write is reported, not raised.
    virtual QCoro::Task<bool> keepQueueAtRest() = 0;
    // A new element identifier inside the shared vault: my recipient index, "_", the device
    // index, "_" and a counter above every one used with that prefix.
    virtual std::string nextSharedElementID() = 0;
    // Owner or reader, from its recipient events.
    virtual AccessLevel myAccessLevel() const = 0;
    // My recipient index: that of the recipient whose server identifier is my vault's; none
    // before I was added.
    virtual std::optional<std::int64_t> myRecipientIndex() const = 0;
    // Owner when the index is in the owner set, else reader.
    virtual AccessLevel recipientAccessLevel(std::int64_t recipientIndex) const = 0;

    // Whether its content was read from its local file (or created).
    virtual bool isInitialized() const = 0;
    // Reads its local file; a missing or unreadable one gives an empty content. Never fails.
    virtual QCoro::Task<> initFromFile() = 0;

    // Adds the contact as the next recipient, persists, sends the contact the shared vault's key
    // over the relationship, hands the server the stored events for it and synchronises.
    virtual QCoro::Task<> inviteTrustedContactToShareVaultWithSync(std::string contactRelationshipID,
                                                                   std::string contactVaultId,
                                                                   std::string contactName,
                                                                   std::string contactSecretKey) = 0;
    // Queues the recipient's removal, synchronises, then removes the recipient on the server.
    // Removing anybody but myself needs owner rights.
    virtual QCoro::Task<> removeRecipientWithSync(std::int64_t recipientIndex) = 0;
    // Owner only: removes every other recipient on the server, then me.
    virtual QCoro::Task<> removeAllRecipients() = 0;
    // Acknowledges the revocation and deletes the local file when it exists; never fails.
    virtual QCoro::Task<> cleanUpForRemoval() = 0;

protected:
    PersoSharedVaultOrchestratorInterface() = default;
};

// What one personal shared vault orchestrator is built from: the shared vault's own values and
// the credentials of the personal vault it authenticates with. The secret key and the auth code
// are secrets: it has no text form.
struct PersoSharedVaultRegistration {
    std::int64_t vaultIndex = 0;
    // The shared vault key: the element identifier of its "createSharedVault" event.
    std::string elId;
    std::string serverId;
    // Base64 of the shared vault's 32-byte secret-box key.
    std::string secretKey;
    std::string syncID;
    std::string syncAuthCode;
    std::int64_t currentDeviceIndex = 0;
};

// Makes the personal shared vault orchestrators; the shared vault orchestration installs it.
class PersoSharedVaultFactory {
public:
    virtual ~PersoSharedVaultFactory() = default;
    // Not initialised yet: its local file is read later (initFromFile).
    virtual std::shared_ptr<PersoSharedVaultOrchestratorInterface> open(PersoSharedVaultRegistration registration) = 0;
    // A new, initialised shared vault whose queue holds its first events ("sharedVaultSetUniqueElement"
    // without a name, "sharedVaultEditName" with the name or "-", and me as recipient 1, owner).
    virtual std::shared_ptr<PersoSharedVaultOrchestratorInterface> create(PersoSharedVaultRegistration registration,
                                                                          std::optional<std::string> name,
                                                                          std::string myName) = 0;
    // After the shared vault left the personal vault: when its local file still exists,
    // acknowledges the revocation and deletes the file. Never fails.
    virtual QCoro::Task<> cleanUpRemovedSharedVault(PersoSharedVaultRegistration registration) = 0;

protected:
    PersoSharedVaultFactory() = default;
};

void setPersoSharedVaultFactory(std::shared_ptr<PersoSharedVaultFactory> factory);
// The installed one, or null: then no shared vault is loaded, created or cleaned up.
std::shared_ptr<PersoSharedVaultFactory> persoSharedVaultFactory();

// The shared vaults of a personal vault by shared vault key, in the order they were registered.
class PersoSharedVaultMap {
public:
    using Entry = std::pair<std::string, std::shared_ptr<PersoSharedVaultOrchestratorInterface>>;

    std::shared_ptr<PersoSharedVaultOrchestratorInterface> find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // A key already present keeps its place and gets the new orchestrator.
    void insert(std::string key, std::shared_ptr<PersoSharedVaultOrchestratorInterface> orchestrator);
    void erase(std::string_view key);

    std::size_t size() const noexcept { return m_entries.size(); }
    bool empty() const noexcept { return m_entries.empty(); }
    auto begin() const noexcept { return m_entries.begin(); }
    auto end() const noexcept { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
};

}  // namespace tessaly

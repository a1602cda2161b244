#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <qcorotask.h>

#include "model/events/tessaly_event.h"
#include "model/pro/access_level.h"
#include "state/app/sync_lock.h"

namespace tessaly {

// What the personal vault orchestrator needs of the orchestrator of one of its personal shared
// vaults, which the shared vault operations provide.
class PersoSharedVaultOrchestratorInterface {
public:
    virtual ~PersoSharedVaultOrchestratorInterface() = default;

    // Its numbered events in ascending index, then its queue.
    virtual std::vector<TessalyEvent> allSharedVaultEvents() const = 0;
    // One exchange with the server under syncLock (entered through `syncLockHolder` when given);
    // true when the shared vault left the personal vault (its drop is queued there).
    virtual QCoro::Task<bool> synchronizeSharedVault(const SyncLockGuard* syncLockHolder) = 0;
    // Appends to its local queue: no check, no synchronisation, no persistence.
    virtual void addEvent(TessalyEvent event) = 0;
    // A new element identifier inside the shared vault: my recipient index, "_", the device
    // index, "_" and a counter above every one used with that prefix.
    virtual std::string nextSharedElementID() = 0;
    // Owner or reader, from its recipient events.
    virtual AccessLevel myAccessLevel() const = 0;

protected:
    PersoSharedVaultOrchestratorInterface() = default;
};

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

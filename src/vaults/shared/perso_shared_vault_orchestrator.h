#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "model/perso/perso_shared_vault_recipient.h"
#include "model/perso/raw_perso_shared_vault_content.h"
#include "vaults/perso/perso_shared_vault_orchestrator_interface.h"

namespace tessaly {

// The live object of one personal shared vault on this device: its log (numbered events and
// queue), its local file encrypted with the shared vault's key, its recipients and owners as
// its events leave them, and its exchange with the personal server.
class PersoSharedVaultOrchestrator final : public PersoSharedVaultOrchestratorInterface,
                                           public std::enable_shared_from_this<PersoSharedVaultOrchestrator> {
public:
    // Not initialised: initFromFile reads the local file.
    explicit PersoSharedVaultOrchestrator(PersoSharedVaultRegistration registration);

    // A new, initialised shared vault whose queue holds its first events: without a name
    // "sharedVaultSetUniqueElement", then "sharedVaultEditName" (the name or "-"), then me as
    // recipient 1.
    static std::shared_ptr<PersoSharedVaultOrchestrator> create(PersoSharedVaultRegistration registration,
                                                                std::optional<std::string> name, std::string myName);

    // --- PersoSharedVaultEvents / PersoSharedVaultMethods ---

    std::vector<TessalyEvent> allSharedVaultEvents() const override { return m_content.eventsInLogOrder(); }
    SharedChangesNotKept unsentChanges() const override;
    void addEvent(TessalyEvent event) override
    {
        m_content.eventQueue.push_back(std::move(event));
        ++m_eventsAdded;
    }
    QCoro::Task<bool> keepQueueAtRest() override;
    std::string nextSharedElementID() override;
    AccessLevel myAccessLevel() const override;
    std::optional<std::int64_t> myRecipientIndex() const override { return m_myRecipientIndex; }
    AccessLevel recipientAccessLevel(std::int64_t recipientIndex) const override;
    bool isInitialized() const override { return m_initialized; }
    // A missing file, or one that does not open with the key, gives an empty content (the latter
    // kept aside first, logged and reported); a file that opens but is not the content raises.
    QCoro::Task<> initFromFile() override;
    // Rebuilds the recipients, the owners and my index from the log.
    void _refreshVaultRecipientList();
    // Writes the local file: the content's JSON under the shared vault's key.
    QCoro::Task<> _persistSharedVault();

    // --- PersoSharedVaultSync ---

    QCoro::Task<bool> synchronizeSharedVault(const SyncLockGuard* syncLockHolder) override;

    // --- Recipients ---

    // One past the highest recipient index the log ever added: an index is never handed out
    // twice, so a new recipient never inherits a former one's rights.
    std::int64_t _nextRecipientIndex() const;
    QCoro::Task<> inviteTrustedContactToShareVaultWithSync(std::string contactRelationshipID, std::string contactVaultId,
                                                           std::string contactName, std::string contactSecretKey) override;
    QCoro::Task<> removeRecipientWithSync(std::int64_t recipientIndex) override;
    QCoro::Task<> removeAllRecipients() override;

    // --- Clean-up ---

    QCoro::Task<> cleanUpForRemoval() override;
    // When the shared vault's local file still exists: acknowledges the revocation to the server,
    // then deletes the file. The file marks a clean-up still to do, so it runs once per device.
    // Failures are reported ("cleanUpRemovedSharedVault") and not passed on.
    static QCoro::Task<> cleanUpRemovedSharedVault(PersoSharedVaultRegistration registration);
    // The server no longer lets this vault in: tells the user of the `unsent` changes that go
    // with it and queues "dropSharedVault" in the personal vault (when it is in the vault list),
    // then cleans up.
    static QCoro::Task<> onSharedVaultRevoked(PersoSharedVaultRegistration registration,
                                              SharedChangesNotKept unsent);

    const RawPersoSharedVaultContent& content() const noexcept { return m_content; }
    const std::vector<PersoSharedVaultRecipient>& recipients() const noexcept { return m_recipients; }
    const PersoSharedVaultRegistration& registration() const noexcept { return m_registration; }

private:
    QCoro::Task<bool> synchroniseHeld();
    QCoro::Task<> exchangeLog();
    QCoro::Task<> removeOnServer(std::string recipientVaultId);
    QCoro::Task<> keepUnreadableFileAside(std::string text);

    PersoSharedVaultRegistration m_registration;
    RawPersoSharedVaultContent m_content;
    std::vector<PersoSharedVaultRecipient> m_recipients;
    std::set<std::int64_t> m_ownerRecipientIndexes;
    std::optional<std::int64_t> m_myRecipientIndex;
    std::int64_t m_highestRecipientIndex = 0;
    bool m_initialized = false;
    // Events added since the content was read, and how many of them the last write of the file held.
    std::uint64_t m_eventsAdded = 0;
    std::uint64_t m_eventsAddedAtRest = 0;
};

// Makes the real personal shared vault orchestrators.
class PersoSharedVaultOrchestratorFactory final : public PersoSharedVaultFactory {
public:
    std::shared_ptr<PersoSharedVaultOrchestratorInterface> open(PersoSharedVaultRegistration registration) override;
    std::shared_ptr<PersoSharedVaultOrchestratorInterface> create(PersoSharedVaultRegistration registration,
                                                                  std::optional<std::string> name,
                                                                  std::string myName) override;
    QCoro::Task<> cleanUpRemovedSharedVault(PersoSharedVaultRegistration registration) override;
};

}  // namespace tessaly

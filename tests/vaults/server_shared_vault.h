#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/perso/perso_shared_vault_recipient.h"
#include "model/perso/raw_perso_shared_vault_content.h"
#include "vaults/perso/perso_shared_vault_orchestrator_interface.h"

namespace tessaly::testing {

// A personal shared vault that really exchanges its log with the local personal server, kept in
// memory only (no local file): enough of the shared vault orchestration to let several users'
// vaults share one, and to watch what the personal vault asks of it.
class ServerSharedVault final : public PersoSharedVaultOrchestratorInterface {
public:
    explicit ServerSharedVault(PersoSharedVaultRegistration registration);

    std::vector<TessalyEvent> allSharedVaultEvents() const override { return m_content.eventsInLogOrder(); }
    QCoro::Task<bool> synchronizeSharedVault(const SyncLockGuard* syncLockHolder) override;
    void addEvent(TessalyEvent event) override { m_content.eventQueue.push_back(std::move(event)); }
    std::string nextSharedElementID() override;
    AccessLevel myAccessLevel() const override;
    std::optional<std::int64_t> myRecipientIndex() const override { return m_myRecipientIndex; }
    AccessLevel recipientAccessLevel(std::int64_t recipientIndex) const override;
    bool isInitialized() const override { return m_initialized; }
    QCoro::Task<> initFromFile() override;
    QCoro::Task<> inviteTrustedContactToShareVaultWithSync(std::string contactRelationshipID, std::string contactVaultId,
                                                           std::string contactName, std::string contactSecretKey) override;
    QCoro::Task<> removeRecipientWithSync(std::int64_t recipientIndex) override;
    QCoro::Task<> removeAllRecipients() override;
    QCoro::Task<> cleanUpForRemoval() override;

    void refreshRecipients();
    const std::vector<PersoSharedVaultRecipient>& recipients() const { return m_recipients; }
    const PersoSharedVaultRegistration& registration() const { return m_registration; }
    // The stored events, numbered by the server.
    const RawPersoSharedVaultContent& content() const { return m_content; }

    int cleanUps = 0;

private:
    QCoro::Task<> exchange();
    QCoro::Task<> removeOnServer(std::string recipientVaultId);

    PersoSharedVaultRegistration m_registration;
    RawPersoSharedVaultContent m_content;
    std::vector<PersoSharedVaultRecipient> m_recipients;
    std::set<std::int64_t> m_owners;
    std::optional<std::int64_t> m_myRecipientIndex;
    bool m_initialized = false;
};

// Makes ServerSharedVaults and keeps every one it made, by shared vault key, for the tests.
class ServerSharedVaultFactory final : public PersoSharedVaultFactory {
public:
    std::shared_ptr<PersoSharedVaultOrchestratorInterface> open(PersoSharedVaultRegistration registration) override;
    std::shared_ptr<PersoSharedVaultOrchestratorInterface> create(PersoSharedVaultRegistration registration,
                                                                  std::optional<std::string> name,
                                                                  std::string myName) override;
    QCoro::Task<> cleanUpRemovedSharedVault(PersoSharedVaultRegistration registration) override;

    // The last one made for that vault index and key.
    std::shared_ptr<ServerSharedVault> made(std::int64_t vaultIndex, const std::string& key) const;

    std::vector<std::shared_ptr<ServerSharedVault>> all;
    // "<vault index>:<key>" for each clean-up asked.
    std::vector<std::string> cleanedUp;
};

}  // namespace tessaly::testing

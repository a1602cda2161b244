#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>
#include <gtest/gtest.h>

#include "model/events/tessaly_event.h"
#include "model/perso/check_password_result.h"
#include "platform/api/personal/tessaly_api.h"
#include "support/data_folder_fixture.h"
#include "support/local_personal_server.h"
#include "support/recording_error_reporter.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {

// The tests' look into a personal vault's session.
struct PersoVaultOrchestratorTestAccess {
    // None while no content is open.
    static const RawPersoVaultContent* content(const PersoVaultOrchestrator& vault)
    {
        return vault.m_session ? &vault.m_session->content : nullptr;
    }
    // The open content's queue, to put back as it was.
    static std::vector<TessalyEvent>& eventQueue(PersoVaultOrchestrator& vault) { return vault.m_session->content.eventQueue; }
    // Empty while no content is open.
    static std::string masterPassword(const PersoVaultOrchestrator& vault)
    {
        return vault.m_session ? vault.m_session->masterPassword.text() : std::string();
    }
    // Replaces the password of the open session, as a password change would.
    static void setMasterPassword(PersoVaultOrchestrator& vault, std::string password)
    {
        vault.session().masterPassword = SecretText(std::move(password));
    }
    static std::string encryptedMasterPasswordBackup(const PersoVaultOrchestrator& vault)
    {
        return vault.session().encryptedMasterPasswordBackup;
    }
    static PersoSharedVaultMap& sharedVaults(PersoVaultOrchestrator& vault) { return vault.session().sharedVaults; }
    // The content itself, to set up counters and device indices.
    static RawPersoVaultContent& mutableContent(PersoVaultOrchestrator& vault) { return vault.session().content; }
};

}  // namespace tessaly

namespace tessaly::testing {

inline const RawPersoVaultContent* contentOf(const PersoVaultOrchestrator& vault)
{
    return PersoVaultOrchestratorTestAccess::content(vault);
}

inline std::string masterPasswordOf(const PersoVaultOrchestrator& vault)
{
    return PersoVaultOrchestratorTestAccess::masterPassword(vault);
}

inline void setMasterPassword(PersoVaultOrchestrator& vault, std::string password)
{
    PersoVaultOrchestratorTestAccess::setMasterPassword(vault, std::move(password));
}

// What the hooks of the layers above were asked, in order ("restart", "broadcast", ...).
struct HookCalls {
    std::vector<std::string> calls;
    // Runs when the restart is asked, before it is recorded.
    std::function<void()> onRestart;

    long count(const std::string& call) const;
};

// A fresh data folder, the plug-in's native path, a recording reporter, an empty business state,
// recorded app hooks and a local personal server of its own (started again for each test) whose
// client is registered.
class PersoVaultTest : public DataFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new vault from the creation operation, synchronised once when asked.
    std::shared_ptr<PersoVaultOrchestrator> createVault(std::int64_t index, const std::string& name,
                                                        bool synchronise = true);
    // A second orchestrator of the same vault index as start-up makes it: locked.
    static std::shared_ptr<PersoVaultOrchestrator> reloaded(const PersoVaultOrchestrator& vault);
    // The vault's log as the server holds it, each event decrypted with the vault's sync key
    // (nothing for one that does not open).
    std::vector<std::pair<std::int64_t, std::optional<TessalyEvent>>> serverLog(const PersoVaultOrchestrator& vault);
    // The same for the vault of that metadata, also once the vault is locked or gone.
    std::vector<std::pair<std::int64_t, std::optional<TessalyEvent>>> serverLog(const PersoVaultMetadata& metadata);
    // Adds a fault to the server (see testservers/personal/README.md).
    void addFault(boost::json::object fault) const;
    // How many requests the faults added so far have matched, read on a connection of its own
    // (the app's HTTP path may be busy with a request the server holds back).
    std::int64_t faultMatches() const;
    // `inviter` invites `invitee`, who accepts; the inviter's next full synchronisation confirms.
    // Answers the relationship's identifier.
    std::string becomeContacts(PersoVaultOrchestrator& inviter, const std::string& inviterName,
                               PersoVaultOrchestrator& invitee, const std::string& inviteeName);
    // The personal server client of the test.
    const TessalyApi& api() const { return *m_api; }
    std::string dataFile(std::int64_t index) const;
    std::optional<bool> hasPasswordSetting(std::int64_t index) const;

    std::vector<std::string> reportContexts();
    // Fails the test when a log line or a report holds one of the secrets.
    void expectNoSecretInLogs(const std::vector<std::string>& secrets);
    RecordingErrorReporter& recorder() { return **m_reporter; }

    std::shared_ptr<HookCalls> hooks = std::make_shared<HookCalls>();
    std::unique_ptr<LocalPersonalServer> server;

private:
    std::optional<ScopedRecordingReporter> m_reporter;
    std::optional<PluginNativePath> m_nativePath;
    std::shared_ptr<const TessalyApi> m_api;
    VaultAppHooks m_savedHooks;
};

// A personal shared vault held in memory: its log is what was added to it, in order. Its
// synchronisation is counted, fails or leaves the vault as told.
class TestSharedVault : public PersoSharedVaultOrchestratorInterface {
public:
    std::vector<TessalyEvent> allSharedVaultEvents() const override { return events; }
    // Nothing it holds waits for a server.
    SharedChangesNotKept unsentChanges() const override { return {}; }
    QCoro::Task<bool> synchronizeSharedVault(const SyncLockGuard* syncLockHolder) override;
    void addEvent(TessalyEvent event) override { events.push_back(std::move(event)); }
    // Counted; answers `keepsAtRest`.
    QCoro::Task<bool> keepQueueAtRest() override
    {
        ++keptAtRest;
        co_return keepsAtRest;
    }
    // "1_<device>_<n>", n from 0.
    std::string nextSharedElementID() override;
    AccessLevel myAccessLevel() const override { return accessLevel; }
    std::optional<std::int64_t> myRecipientIndex() const override { return recipientIndex; }
    AccessLevel recipientAccessLevel(std::int64_t index) const override
    {
        return index == recipientIndex ? accessLevel : AccessLevel(AccessLevel::ReaderAccess);
    }
    bool isInitialized() const override { return true; }
    QCoro::Task<> initFromFile() override { co_return; }
    // The calls below are recorded ("invite <contact>", "remove <index>", "remove all", "clean up").
    QCoro::Task<> inviteTrustedContactToShareVaultWithSync(std::string contactRelationshipID, std::string,
                                                           std::string, std::string) override;
    QCoro::Task<> removeRecipientWithSync(std::int64_t index) override;
    QCoro::Task<> removeAllRecipients() override;
    QCoro::Task<> cleanUpForRemoval() override;

    std::vector<TessalyEvent> events;
    std::vector<std::string> calls;
    std::optional<std::int64_t> recipientIndex = 1;
    std::exception_ptr failure;
    bool leavesTheVault = false;
    int synchronisations = 0;
    bool keepsAtRest = true;
    int keptAtRest = 0;
    bool enteredThroughTheHolder = false;
    AccessLevel accessLevel = AccessLevel::OwnerAccess;
    std::int64_t device = 3;

private:
    std::int64_t m_counter = -1;
};

// Registers a new in-memory shared vault under `key` in the unlocked vault.
std::shared_ptr<TestSharedVault> addSharedVault(PersoVaultOrchestrator& vault, const std::string& key);

// Distinct events to queue.
TessalyEvent folderCreation(const std::string& elId, const std::string& name = "Folder");
// The element identifiers of the folder creations among the events.
std::vector<std::string> createdFolders(const std::vector<TessalyEvent>& events);
// The indices of numbered events, ascending.
std::vector<std::int64_t> indices(const EventList& events);
// The tags of the events, in order.
std::vector<std::string> tags(const std::vector<TessalyEvent>& events);
// "success", "failed", "temporized" or "error": what a password dialog's check answered.
std::string checkOutcome(const CheckPasswordResult& result);
// Empties the vault list and the current vault and hides the loaders.
void resetVaultState();

}  // namespace tessaly::testing

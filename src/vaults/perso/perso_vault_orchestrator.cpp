// The orchestrator's fields, its state rebuild, the data file and locking.
#include "vaults/perso/perso_vault_orchestrator.h"

#include <algorithm>
#include <utility>

#include "core/state_error.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "model/perso/perso_data_file_content.h"
#include "platform/async/frame_linkage.h"
#include "platform/async/run_in_background.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/perso_vault_persistor.h"
#include "platform/settings/has_password_persistor.h"
#include "state/credentials/search_state.h"
#include "state/vaults/current_vault.h"
#include "vaults/perso/default_master_password.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {

PersoVaultOrchestrator::UnlockedSession::~UnlockedSession()
{
    sodiumWipe(content.metadata.syncKey);
    sodiumWipe(content.metadata.syncAuthCode);
}

PersoVaultOrchestrator::PersoVaultOrchestrator(PersoVaultPublicDescription description)
    : m_description(std::move(description))
{
    addListener([this] { recomputePasswordOccurenceMap(); });
    addListener(vaultStateDidUpdate);
}

std::shared_ptr<PersoVaultOrchestrator> PersoVaultOrchestrator::withNewContent(
    PersoVaultPublicDescription description, RawPersoVaultContent content, std::string masterPassword,
    std::string encryptedMasterPasswordBackup)
{
    auto orchestrator = std::make_shared<PersoVaultOrchestrator>(std::move(description));
    UnlockedSession session;
    session.content = std::move(content);
    session.masterPassword = SecretText(std::move(masterPassword));
    session.encryptedMasterPasswordBackup = std::move(encryptedMasterPasswordBackup);
    orchestrator->m_session = std::move(session);
    orchestrator->_rebuildFullState();
    return orchestrator;
}

PersoVaultOrchestrator::UnlockedSession& PersoVaultOrchestrator::session()
{
    if (!m_session) throw VaultLockedException();
    return *m_session;
}

const PersoVaultOrchestrator::UnlockedSession& PersoVaultOrchestrator::session() const
{
    if (!m_session) throw VaultLockedException();
    return *m_session;
}

std::optional<std::string> PersoVaultOrchestrator::syncID() const
{
    if (!m_session) return std::nullopt;
    const std::optional<std::string>& id = m_session->content.metadata.syncID;
    if (!id || id->empty()) return std::nullopt;
    return id;
}

RawPersoVaultContent& PersoVaultOrchestrator::content()
{
    return session().content;
}

const RawPersoVaultContent& PersoVaultOrchestrator::content() const
{
    return session().content;
}

std::shared_ptr<void> PersoVaultOrchestrator::keepAlive()
{
    // Null for an orchestrator that no shared pointer owns (then its owner keeps it alive).
    return weak_from_this().lock();
}

std::vector<TessalyEvent> PersoVaultOrchestrator::_allVaultEvents() const
{
    if (!m_session) return {};
    return m_session->content.eventsInLogOrder();
}

std::vector<TessalyEvent> PersoVaultOrchestrator::_allSharedVaultEvents(
    std::string_view sharedVaultId) const
{
    const auto sharedVault = m_session ? m_session->sharedVaults.find(sharedVaultId) : nullptr;
    if (!sharedVault) throw StateError("Unknown shared vault " + std::string(sharedVaultId));
    return sharedVault->allSharedVaultEvents();
}

namespace {

bool sameEvents(const std::vector<TessalyEvent>& a, const std::vector<TessalyEvent>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TessalyEvent& x, const TessalyEvent& y) { return x.isSameEvent(y); });
}

// Whether the state was built from these very events: a build is a function of the events alone,
// so it would give the same state again.
bool builtFrom(const PersoBuiltState& built, const RawPersoVaultContent& content,
               const std::vector<PersoSharedVaultLog>& sharedVaultLogs)
{
    if (built.mainLog.size() != content.eventList.size() + content.eventQueue.size()) return false;
    auto next = built.mainLog.begin();
    bool same = true;
    forEachEventInLogOrder(content.eventList, content.eventQueue,
                           [&](const TessalyEvent& event) { same = same && (next++)->isSameEvent(event); });
    return same && std::equal(sharedVaultLogs.begin(), sharedVaultLogs.end(), built.sharedVaultLogs.begin(),
                              built.sharedVaultLogs.end(), [](const PersoSharedVaultLog& a, const PersoSharedVaultLog& b) {
                                  return a.key == b.key && sameEvents(a.events, b.events);
                              });
}

}  // namespace

std::shared_ptr<const PersoVaultStateUnlocked> PersoVaultOrchestrator::initWithEvents()
{
    if (!m_session) {
        auto state = PersoVaultStateUnlocked::initWithEvents(std::vector<TessalyEvent>{});
        setValue(state);
        return state;
    }
    std::vector<PersoSharedVaultLog> sharedVaultLogs;
    for (const auto& [key, sharedVault] : m_session->sharedVaults) {
        sharedVaultLogs.push_back({key, sharedVault->allSharedVaultEvents()});
    }
    std::optional<PersoBuiltState>& built = m_session->builtState;
    // After an exchange that only numbered the queued events (an import's, say) the log holds the
    // same events in the same order: the state already published is the one a build would give.
    // Listeners are told all the same, as after any rebuild.
    if (built && built->state == value() && builtFrom(*built, m_session->content, sharedVaultLogs)) {
        notifyListeners();
        return built->state;
    }
    // The content's log read in place: a copy of every event costs a pass over all of them.
    auto state = PersoVaultStateUnlocked::initWithEvents(m_session->content.eventList, m_session->content.eventQueue,
                                                         sharedVaultLogs);
    setValue(state);
    std::vector<TessalyEvent> mainLog;
    mainLog.reserve(m_session->content.eventList.size() + m_session->content.eventQueue.size());
    forEachEventInLogOrder(m_session->content.eventList, m_session->content.eventQueue,
                           [&mainLog](const TessalyEvent& event) { mainLog.push_back(event); });
    m_session->builtState = PersoBuiltState{state, std::move(mainLog), std::move(sharedVaultLogs)};
    return state;
}

void PersoVaultOrchestrator::_rebuildFullState()
{
    initWithEvents();
    broadcastRefreshVaultsInBrowserExtensions();
}

void PersoVaultOrchestrator::addEvent(TessalyEvent event)
{
    content().eventQueue.push_back(std::move(event));
}

QCoro::Task<> PersoVaultOrchestrator::_persist()
{
    if (!m_session) co_return;
    const auto alive = keepAlive();
    // A slower hashing of an older content must never land over a newer one.
    const AsyncLock::Guard writing = co_await m_persistLock.acquire();
    if (!m_session) co_return;
    co_await writeDataFile(m_session->masterPassword.text(), m_session->encryptedMasterPasswordBackup);
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> PersoVaultOrchestrator::writeDataFile(std::string password, std::string encryptedMasterPasswordBackup)
{
    const auto alive = keepAlive();
    const std::int64_t index = m_description.index;
    // Everything is read before the first suspension: the file holds this moment's content. The
    // events are immutable and shared, so the snapshot is cheap and the worker writes their text.
    auto serialising = [content = RawPersoVaultContentSnapshot(m_session->content)] { return content.toJsonString(); };
    const std::uint64_t snapshot = ++m_dataFileSnapshots;
    const bool hasOwnPassword = password != defaultMasterPassword();
    PersoDataFileContent file{"", std::move(encryptedMasterPasswordBackup)};
    std::string json = co_await runInBackground(std::move(serialising));
    // The second line is appended where the first ends, without moving the megabytes before it.
    PasswordEncryptionOptions options;
    options.spareCapacity = 1 + file.encryptedMasterPasswordBackup.size();
    file.encryptedContent = co_await TessalyCryptographyV2::encryptWithPassword(
        std::move(json), std::move(password), false, options);
    co_await PersoVaultPersistor::write(index, std::move(file).toString());
    m_dataFileSnapshotWritten = std::max(m_dataFileSnapshotWritten, snapshot);
    co_await HasPasswordPersistor::setHasPassword(index, hasOwnPassword);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> PersoVaultOrchestrator::lock(const SyncLockGuard* syncLockHolder)
{
    const auto alive = keepAlive();
    auto locking = [this](SyncLockGuard&) -> QCoro::Task<> { co_await lockHeld(); };
    co_await synchronizedOnSyncLock(syncLockHolder, locking);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> PersoVaultOrchestrator::lockHeld()
{
    // A locked vault holds no session: a failed unlock leaves none behind.
    if (!isUnlocked()) co_return;
    m_session.reset();
    needsBiometryResetup = false;
    setValue(std::make_shared<const PersoVaultStateLocked>());
    // The stored filter stays for the next unlock.
    resetFilter(false);
    setSearch("");
    broadcastRefreshVaultsInBrowserExtensions();
    unsetCurrentVault(m_description.index, false);
    // The host restarts the whole app so that nothing of the unlocked vault stays in memory; the
    // vault is locked whatever it answers.
    co_await restartApp();
}

QCoro::Task<> PersoVaultOrchestrator::lockOnAutolock()
{
    co_await lock();
}

}  // namespace tessaly

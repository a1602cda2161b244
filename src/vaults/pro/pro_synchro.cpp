// The synchronisation of a professional vault with its organisation server: the upload of the
// whole content under the server's stamp, the refresh after it, the merge with a newer copy, the
// shared vaults, the loading after an unlock, and the queue kept at rest between runs.
#include "vaults/pro/pro_vault_orchestrator.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <unordered_set>

#include <qcorotimer.h>

#include "core/json_write.h"
#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "core/state_error.h"
#include "model/exceptions/app_exceptions.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/async/attempt.h"
#include "platform/async/frame_linkage.h"
#include "platform/async/run_in_background.h"
#include "platform/async/run_windowed.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/settings/changes_lost_at_deactivation_persistor.h"
#include "state/app/sync_state.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/pro/pro_vault_config_refresh.h"
#include "vaults/pro/pro_vault_list_entries.h"
#include "vaults/pro/pro_vault_merge.h"
#include "vaults/pro/pro_vault_offline_cache.h"
#include "vaults/server_unreachable.h"
#include "vaults/shared/changed_element_names.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {

namespace {

constexpr std::size_t kSharedVaultWindow = 50;

QCoro::Task<std::shared_ptr<ProSharedVaultOrchestratorInterface>> buildSharedVault(ProSharedVaultRemoteData remote,
                                                                                    Base64KeyPair sharingKeyPair)
{
    const ProSharedVaultFactory& factory = proVaultOrchestrationHooks().createSharedVault;
    if (!factory) throw StateError("Professional shared vaults are not available in this build");
    co_return co_await factory(std::move(remote), std::move(sharingKeyPair));
}

// Runs on by itself; a failure is only reported.
QCoro::Task<> startUnobserved(QCoro::Task<> task, std::string context)
{
    co_await attempt(std::move(task), std::move(context));
}

bool isIgnoredKeyCheckFailure(const std::exception_ptr& failure)
{
    return failureAs<ProServerNotFoundException>(failure) || failureAs<ServerInternalErrorException>(failure);
}

// A shared vault the user no longer reaches goes with the changes it still held: the user is told.
void tellUnsentChangesDropped(const ProSharedVaultOrchestratorInterface& sharedVault)
{
    if (sharedVault.unsentChangeCount() == 0) return;
    SharedChangesNotKept dropped = sharedVault.unsentChanges();
    dropped.reason = SharedChangesNotKeptReason::accessRemoved;
    addSharedChangesNotKept(std::move(dropped));
}

// Counts a write of the unsent events at rest from its start until it lands or fails.
struct RestWriteOnItsWay {
    std::size_t& count;
    SharedCompletion<> done;
    ~RestWriteOnItsWay()
    {
        if (--count == 0) done.complete();
    }
};

RestWriteOnItsWay restWriteStarted(std::size_t& count, SharedCompletion<>& done)
{
    if (count++ == 0) done = SharedCompletion<>();
    return RestWriteOnItsWay{count, done};
}

// A queue's text encrypted with the password; nothing without events.
QCoro::Task<std::optional<std::string>> encryptedEvents(std::optional<std::string> events, std::string password)
{
    if (!events) co_return std::nullopt;
    co_return co_await TessalyCryptographyV2::encryptWithPassword(std::move(*events), std::move(password), false);
}

// Whether none of `ids` is among `queued`; a set, as a save may hold a whole import.
bool noneQueued(const std::vector<std::string>& ids, const std::vector<std::string>& queued)
{
    if (ids.empty()) return true;
    const std::unordered_set<std::string_view> own(ids.begin(), ids.end());
    return std::ranges::none_of(queued, [&own](const std::string& id) { return own.contains(id); });
}

std::exception_ptr asAppProblem(const std::exception_ptr& failure)
{
    if (failureAs<TessalyException>(failure)) return failure;
    return std::make_exception_ptr(UnknownError(failure));
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<RawProVaultContent> readDecryptedContent(DecryptionResult opened)
{
    if (!opened.authenticationSuccess || !opened.value) throw WrongMasterPasswordException();
    // Read on a worker, like the decryption: a vault of 100,000 accounts held this thread for
    // seconds. Named, not built inside the co_await (see runInBackground).
    // The whole vault in clear: wiped however the reading ends, or if it never runs. Held through
    // a pointer, as the work is moved on its way to the worker: a SecretText is copied at each move.
    struct Document {
        std::string text;
        Document() = default;
        Document(const Document&) = delete;
        Document& operator=(const Document&) = delete;
        ~Document() { sodiumWipe(text); }
    };
    auto document = std::make_unique<Document>();
    document->text = std::move(*opened.value);
    auto read = [document = std::shared_ptr<Document>(std::move(document))] {
        boost::json::object tree = json::parseObject(document->text);
        // Gone before the lists are built from the tree.
        sodiumWipe(document->text);
        std::string().swap(document->text);
        return RawProVaultContent::fromJson(std::move(tree));
    };
    co_return co_await runInBackground(std::move(read));
}
TESSALY_IGNORE_FRAME_LINKAGE_END

}  // namespace

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<RawProVaultContent> ProVaultOrchestrator::decryptContent(std::string encryptedData)
{
    DecryptionResult opened = co_await TessalyCryptographyV2::decryptWithPassword(
        std::move(encryptedData), m_proApi->masterPassword().value_or(""));
    co_return co_await readDecryptedContent(std::move(opened));
}
TESSALY_IGNORE_FRAME_LINKAGE_END

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<RawProVaultContent> ProVaultOrchestrator::decryptContent(std::shared_ptr<const std::string> encryptedData)
{
    const std::string_view text = *encryptedData;
    DecryptionResult opened = co_await TessalyCryptographyV2::decryptWithPassword(
        text, std::move(encryptedData), m_proApi->masterPassword().value_or(""));
    co_return co_await readDecryptedContent(std::move(opened));
}
TESSALY_IGNORE_FRAME_LINKAGE_END

std::size_t ProVaultOrchestrator::unsentChangeCount() const
{
    if (!m_session) return 0;
    std::size_t count = m_session->queue.size();
    for (const auto& [id, vault] : m_session->sharedVaults) count += vault->unsentChangeCount();
    return count;
}

ChangesLostAtDeactivation ProVaultOrchestrator::changesNotSent() const
{
    ChangesLostAtDeactivation unsent;
    if (!m_session) return unsent;
    unsent.changes = unsentChangeCount();
    const auto named = [&unsent](std::string name) {
        std::vector<std::string>& names = unsent.elementNames;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    };
    for (const TessalyEvent& event : m_session->queue.events()) {
        if (std::optional<std::string> name = elementName(m_session->content, event)) named(std::move(*name));
    }
    for (const auto& [id, vault] : m_session->sharedVaults) {
        for (std::string& name : vault->unsentChanges().elementNames) named(std::move(name));
    }
    return unsent;
}

QCoro::Task<> ProVaultOrchestrator::tellingWhatARevocationLoses(std::size_t unsent, QCoro::Task<> run,
                                                                const SyncLockGuard* syncLockHolder)
{
    const Attempt<> ran = co_await attempt(std::move(run));
    const ProDeviceRevokedException* revoked = ran.failureAs<ProDeviceRevokedException>();
    const RevokedByAdminException* deactivated = ran.failureAs<RevokedByAdminException>();
    std::optional<ChangesLostAtDeactivation> lost;
    if (revoked || deactivated) lost = co_await closeForRefusedDevice(revoked, syncLockHolder);
    if (revoked && revoked->unsentChanges() == 0 && unsent > 0) throw ProDeviceRevokedException(unsent);
    if (deactivated && lost) throw RevokedByAdminException(lost->changes, std::move(lost->elementNames));
    ran.rethrowIfFailed();
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<std::optional<ChangesLostAtDeactivation>> ProVaultOrchestrator::closeForRefusedDevice(
    bool revoked, const SyncLockGuard* syncLockHolder)
{
    // An inner run already closed it, and told what it lost.
    if (!isUnlocked()) co_return std::nullopt;
    const auto alive = self();
    const std::int64_t index = vaultIndex();
    if (const auto& effect = proVaultOrchestrationHooks().onProVaultRevokedUIEffect) co_await effect();
    ChangesLostAtDeactivation lost;
    auto closing = [this, revoked, index, &lost](SyncLockGuard&) -> QCoro::Task<> {
        // A write still on its way would bring the copy back.
        co_await restWritesLanded();
        // A deactivated device's vault stays listed: what it could not send is kept for the user
        // before the copy that holds it goes, should the app end before the user is told.
        if (!revoked && isUnlocked()) {
            lost = changesNotSent();
            if (lost.changes > 0) {
                co_await attempt(ChangesLostAtDeactivationPersistor::keep(index, lost),
                                 "ProSynchro.closeForRefusedDevice");
            }
        }
        removeOfflineCopy();
        co_await closeSession();
    };
    co_await synchronizedOnSyncLock(syncLockHolder, closing);
    // Before the restart, which ends this run of the app.
    if (revoked) co_await subStoryDeleteProVaultFromVaultListAndLocalData(index);
    const bool restarting = co_await restartApp();
    // An app that starts again tells at its start; one that goes on tells now, and only now.
    if (restarting || lost.changes == 0) co_return std::nullopt;
    co_await attempt(ChangesLostAtDeactivationPersistor::forget(index), "ProSynchro.closeForRefusedDevice");
    co_return lost;
}
TESSALY_IGNORE_FRAME_LINKAGE_END

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> ProVaultOrchestrator::_launchProVaultSynchro(ProSynchroOptions options,
                                                          const SyncLockGuard* syncLockHolder)
{
    const auto alive = self();
    auto steps = [this](ProSynchroOptions chosen, const SyncLockGuard* holder) -> QCoro::Task<> {
        const bool withoutPostSynchro = chosen.withoutPostSynchro;
        const bool withShamirRefresh = chosen.withShamirRefresh;
        auto run = [this, chosen](SyncLockGuard& guard) -> QCoro::Task<> { co_await synchroHeld(chosen, guard); };
        co_await synchronizedOnSyncLock(holder, run);
        if (!withoutPostSynchro) co_await afterSynchro(withShamirRefresh);
    };
    // Counted before the run starts: a revocation locks the vault, and its session goes.
    const std::size_t unsent = unsentChangeCount();
    QCoro::Task<> running = steps(std::move(options), syncLockHolder);
    co_await tellingWhatARevocationLoses(unsent, std::move(running), syncLockHolder);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> ProVaultOrchestrator::synchroHeld(ProSynchroOptions options, const SyncLockGuard& guard)
{
    if (options.onlyIfNeededAfterOfflineChanges && session().queue.empty()) co_return;
    co_await restWritesLanded();
    UnlockedSession& held = session();
    // Events a failed run already applied are not applied twice.
    applyQueuedEvents();
    // Only these events are uploaded: those queued while the upload runs wait for the next run.
    const std::size_t sentEvents = held.queue.size();
    if (!held.content.signingKeyPair) held.content.signingKeyPair = TessalyCryptographyV2::generateSigningKeyPair();
    if (!m_proApi->masterPassword()) {
        errorReporter().addLog("ProSynchro._launchProVaultSynchro: masterPassword is null, skipping synchro");
        co_return;
    }

    Attempt<> upload = co_await attempt(uploadAndRefresh(sentEvents, options.passwordBackups));
    std::exception_ptr failure = upload.failure();
    if (upload.failureAs<OutdatedDataException>()) {
        failure = (co_await attempt(mergeWithNewerCopy(sentEvents, options.passwordBackups))).failure();
    } else if (failure && serverUnreachable(failure) && !options.preventConfigUpdate) {
        failure = nullptr;
        QCoro::Task<bool> check = checkBankRedirection(self());
        const Attempt<bool> moved = co_await attempt(std::move(check));
        if (moved.failed()) {
            failure = moved.failure();
        } else if (moved.value()) {
            ProSynchroOptions rerun;
            rerun.passwordBackups = options.passwordBackups;
            rerun.preventConfigUpdate = true;
            rerun.withShamirRefresh = true;
            rerun.withoutPostSynchro = true;
            failure = (co_await attempt(_launchProVaultSynchro(std::move(rerun), &guard))).failure();
        } else {
            // The server stays where it is and still has not taken the upload: the change waits
            // on this device, and the run says so.
            failure = upload.failure();
        }
    }
    // Whatever happened, what is still unsent survives a lock or a restart.
    if (m_session) co_await storeUnsentEvents();
    if (failure) std::rethrow_exception(failure);
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> ProVaultOrchestrator::uploadAndRefresh(std::size_t sentEvents,
                                                    std::vector<ProPasswordBackup> passwordBackups)
{
    const std::optional<std::string> basedOn = session().lastUpdatedAt;
    if (!basedOn) throw StateError("The vault has no server stamp to upload against");
    session().queue.markUpload(session().content.lastReadJson, uploadWriter(), sentEvents);
    SealedUpload sealed = co_await sealedWithStats(m_proApi->masterPassword().value_or(""));
    const std::string& encrypted = sealed.encrypted;
    const std::string stamp = co_await m_proApi->updateVaultData(encrypted, *basedOn, std::move(passwordBackups), sealed.stats);
    session().lastUpdatedAt = stamp;
    // The uploaded events stay queued until the copy is written from what was uploaded: written at
    // rest meanwhile, they are found after a restart on the older copy (the server's mark then
    // says they were sent).
    std::size_t unforgotten = sentEvents;
    const auto forgetSent = [this, &unforgotten] { session().queue.forgetFirst(std::exchange(unforgotten, 0)); };

    auto refresh = [this, stamp, &forgetSent]() -> QCoro::Task<> {
        ProDataResponse reply = co_await m_proApi->getVaultData();
        // Kept for the offline copy: decrypted where it lies, then moved there.
        const auto encryptedData = std::make_shared<std::string>(std::move(reply.encryptedData));
        RawProVaultContent server = co_await decryptContent(encryptedData);
        UnlockedSession& held = session();
        held.allowedOffline = reply.allowedOffline;
        held.allowedToExport = reply.allowedToExport;
        held.lastUpdatedAt = reply.lastUpdatedAt;
        co_await _reconcileSharedVaultOrchestrators(reply.sharedVaults, server.sharingKeyPair);
        // From here to the copy's write nothing waits: no write of the queue without them lands
        // on the older copy.
        forgetSent();
        // What was queued meanwhile was made on the uploaded content; another device's upload
        // in between gives it the numbers after that device's.
        replaceContent(std::move(server), reply.lastUpdatedAt != stamp);
        co_await writeFullCopy(reply.allowedOffline, reply.allowedToExport, reply.lastUpdatedAt,
                               std::move(*encryptedData), reply.sharedVaults);
        // An administrator's shorter delay holds from the synchronisation that brings it, not
        // from the next unlock.
        co_await applyServerAutolockDelays(reply.defaultAutolockDelay, reply.maxAutolockDelay);
    };
    const Attempt<> refreshed = co_await attempt(refresh(), "ProSynchro._launchProVaultSynchro post-update refresh");
    forgetSent();
    if (refreshed.failed()) {
        co_await writeUploadedCopy(stamp, encrypted);
    }
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<ProDataResponse> ProVaultOrchestrator::fetchNewerCopy()
{
    Attempt<ProDataResponse> fetched = co_await attempt(m_proApi->getVaultData());
    // A refused device: the synchronisation that asked closes the vault (see closeForRefusedDevice).
    if (fetched.failureAs<RevokedByAdminException>()) removeOfflineCopy();
    co_return fetched.takeValue();
}

QCoro::Task<> ProVaultOrchestrator::mergeWithNewerCopy(std::size_t sentEvents,
                                                      std::vector<ProPasswordBackup> passwordBackups)
{
    ProDataResponse reply = co_await fetchNewerCopy();
    const auto encryptedData = std::make_shared<std::string>(std::move(reply.encryptedData));
    RawProVaultContent server = co_await decryptContent(encryptedData);
    session().allowedOffline = reply.allowedOffline;
    session().allowedToExport = reply.allowedToExport;
    co_await _reconcileSharedVaultOrchestrators(reply.sharedVaults, server.sharingKeyPair);

    // An upload whose reply was lost is in the newer copy already: its events are not replayed
    // over what other devices changed since.
    const std::size_t alreadyHeld = session().queue.heldBy(server.lastReadJson, uploadWriter());
    session().queue.forgetFirst(alreadyHeld);
    sentEvents -= std::min(alreadyHeld, sentEvents);
    RawProVaultContent& local = session().content;
    if (sentEvents == 0 && !localHoldsWhatServerLacks(server, local) && passwordBackups.empty()) {
        session().lastUpdatedAt = reply.lastUpdatedAt;
        // Events queued while the copy came take the numbers after its counter, and are written
        // with it as renumbered.
        replaceContent(std::move(server), true);
        co_await writeFullCopy(reply.allowedOffline, reply.allowedToExport, reply.lastUpdatedAt,
                               std::move(*encryptedData), reply.sharedVaults);
    } else {
        keepKeys(server, local);
        keepLocalBackupKeys(server, local, passwordBackups);
        // Everything queued so far, made meanwhile too, takes the numbers after the server's
        // counter before the upload goes: should the server store it and the reply be lost, what
        // is queued next already names the elements as stored, not the other devices' ones that
        // took their former numbers. The upload carries every event applied here.
        replaceContent(std::move(server), true);
        session().lastUpdatedAt = reply.lastUpdatedAt;
        sentEvents = session().queue.applied;
        session().queue.markUpload(session().content.lastReadJson, uploadWriter(), sentEvents);
        SealedUpload sealed = co_await sealedWithStats(m_proApi->masterPassword().value_or(""));
        const std::string& encrypted = sealed.encrypted;
        const std::string stamp = co_await m_proApi->updateVaultData(encrypted, reply.lastUpdatedAt,
                                                                     std::move(passwordBackups), sealed.stats);
        session().lastUpdatedAt = stamp;
        session().queue.forgetFirst(sentEvents);
        co_await writeFullCopy(reply.allowedOffline, reply.allowedToExport, stamp, encrypted, reply.sharedVaults);
    }
    co_await applyServerAutolockDelays(reply.defaultAutolockDelay, reply.maxAutolockDelay);
}

QCoro::Task<> ProVaultOrchestrator::afterSynchro(bool withShamirRefresh)
{
    co_await _checkPublicKeys();
    const ProVaultOrchestrationHooks& hooks = proVaultOrchestrationHooks();
    const auto vault = self();
    if (!vault) co_return;
    if (hooks.refetchShamirRecoveriesToApprove) co_await attempt(hooks.refetchShamirRecoveriesToApprove(vault));
    if (hooks.refetchShamirConfigChangesToApprove) co_await attempt(hooks.refetchShamirConfigChangesToApprove(vault));
    // Not awaited, and outside this run's hold of syncLock: it waits for the lock like anyone.
    if (hooks.setupShamirBackupSilently) {
        startUnobserved(hooks.setupShamirBackupSilently(vault, false, withShamirRefresh), "setupShamirBackupSilently");
    }
}

QCoro::Task<> ProVaultOrchestrator::_checkPublicKeys()
{
    if (!m_session || !m_session->content.signingKeyPair) co_return;
    const RawProVaultContent& held = content();
    Attempt<ProPublicKeysResponse> checked = co_await attempt(
        m_proApi->checkMyPublicKeys(held.sharingKeyPair.publicKey, held.signingKeyPair->publicKey));
    if (checked.failed() && isIgnoredKeyCheckFailure(checked.failure())) co_return;
    const ProPublicKeysResponse answer = checked.takeValue();
    if (!answer.matchesSharingPublicKey) {
        sharingPublicKeyMismatchNotifier.setValue(true);
        errorReporter().reportException(std::make_exception_ptr(SharingPublicKeyMismatchException()), "_checkPublicKeys");
    }
    if (!answer.matchesSigningPublicKey) {
        signingPublicKeyMismatchNotifier.setValue(true);
        errorReporter().reportException(std::make_exception_ptr(SigningPublicKeyMismatchException()), "_checkPublicKeys");
    }
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> ProVaultOrchestrator::launchProVaultSynchroThenRefreshState(const SyncLockGuard* syncLockHolder)
{
    const auto alive = self();
    auto run = [this](SyncLockGuard& guard) -> QCoro::Task<> {
        // The payment editions' save: their queued changes kept at rest are saved.
        QCoro::Task<> synchro = synchroniseChange(&guard);
        const Attempt<> synced = co_await attempt(std::move(synchro));
        // A refused device closed the vault.
        if (m_session) rebuildFullState();
        synced.rethrowIfFailed();
    };
    co_await synchronizedOnSyncLock(syncLockHolder, run);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> ProVaultOrchestrator::launchFullSynchro(bool onlyIfNeededAfterOfflineChanges, bool withShamirRefresh)
{
    co_await launchFullSynchro(onlyIfNeededAfterOfflineChanges, withShamirRefresh, nullptr);
}

QCoro::Task<> ProVaultOrchestrator::launchFullSynchroAfterChange()
{
    co_await synchroniseChange(nullptr, true);
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> ProVaultOrchestrator::launchFullSynchro(bool onlyIfNeededAfterOfflineChanges, bool withShamirRefresh,
                                                     const SyncLockGuard* syncLockHolder)
{
    const auto alive = self();
    auto run = [this, onlyIfNeededAfterOfflineChanges, withShamirRefresh](SyncLockGuard& guard) -> QCoro::Task<> {
        co_await fullSynchroHeld(onlyIfNeededAfterOfflineChanges, withShamirRefresh, guard);
    };
    const std::size_t unsent = unsentChangeCount();
    QCoro::Task<> running = synchronizedOnSyncLock(syncLockHolder, run);
    co_await tellingWhatARevocationLoses(unsent, std::move(running), syncLockHolder);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> ProVaultOrchestrator::fullSynchroHeld(bool onlyIfNeeded, bool withShamirRefresh,
                                                   const SyncLockGuard& guard)
{
    auto steps = [this, onlyIfNeeded, withShamirRefresh](const SyncLockGuard* holder) -> QCoro::Task<> {
        ProSynchroOptions options;
        options.onlyIfNeededAfterOfflineChanges = onlyIfNeeded;
        options.withShamirRefresh = withShamirRefresh;
        co_await _launchProVaultSynchro(std::move(options), holder);
        // A run that ends at once may already drop its shared vault from the map.
        std::vector<std::int64_t> ids;
        for (const auto& [id, vault] : session().sharedVaults) ids.push_back(id);
        // Already under this run's hold of syncLock; entering it again would make them take turns.
        std::vector<QCoro::Task<>> sharedRuns;
        for (const std::int64_t id : ids) sharedRuns.push_back(sharedVaultSynchroHeld(id));
        co_await runWindowed(std::move(sharedRuns), kSharedVaultWindow);
        co_await refreshProBrowserSetupPreference(vaultIndex());
    };
    const Attempt<> done = co_await attempt(steps(&guard));
    if (m_session) rebuildFullState();
    done.rethrowIfFailed();
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> ProVaultOrchestrator::launchSharedVaultSynchro(std::int64_t sharedVaultId)
{
    const auto alive = self();
    co_await _launchProSharedVaultSynchro(sharedVaultId);
    rebuildFullState();
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> ProVaultOrchestrator::_launchProSharedVaultSynchro(std::int64_t sharedVaultId,
                                                                const SyncLockGuard* syncLockHolder)
{
    const auto alive = self();
    auto run = [this, sharedVaultId](SyncLockGuard&) -> QCoro::Task<> { co_await sharedVaultSynchroHeld(sharedVaultId); };
    const std::size_t unsent = unsentChangeCount();
    QCoro::Task<> running = synchronizedOnSyncLock(syncLockHolder, run);
    co_await tellingWhatARevocationLoses(unsent, std::move(running), syncLockHolder);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> ProVaultOrchestrator::sharedVaultSynchroHeld(std::int64_t sharedVaultId)
{
    // It may run on after a full synchronisation gave up waiting for its window.
    const auto alive = self();
    const std::int64_t index = vaultIndex();
    const auto before = sharedVault(sharedVaultId);
    const bool queuedBefore = before && before->unsentChangeCount() > 0;
    auto steps = [this, sharedVaultId, index]() -> QCoro::Task<> {
        if (auto vault = sharedVault(sharedVaultId)) {
            co_await vault->synchroniseSharedVault(m_proApi, session().passwordOccurenceMap);
        }
        const auto vault = sharedVault(sharedVaultId);
        if (!vault) co_return;
        co_await ProVaultOfflineCache::updateProSharedVaultOfflineCache(session().allowedOffline,
                                                                        vault->getCachableSharedVaultData(), index);
        const auto recipients = co_await m_proApi->getRecipientsForSharedVaults(sharedVaultId);
        auto counts = nbRecipientsNotifier.value();
        counts[sharedVaultId] = static_cast<std::int64_t>(recipients.size());
        nbRecipientsNotifier.setValue(std::move(counts));
    };
    const Attempt<> done = co_await attempt(steps());
    if (done.failureAs<SharedVaultAccessRevokedException>()) {
        if (const auto vault = sharedVault(sharedVaultId)) tellUnsentChangesDropped(*vault);
        std::erase_if(session().sharedVaults, [&](const SharedVaultEntry& entry) { return entry.first == sharedVaultId; });
        co_await ProVaultOfflineCache::removeProSharedVaultOfflineCache(session().allowedOffline, sharedVaultId, index);
    }
    // Whatever happened, what the shared vault still has to send survives a lock or a restart,
    // and what it sent is no longer kept.
    const auto after = m_session ? sharedVault(sharedVaultId) : nullptr;
    if (m_session && (queuedBefore || (after && after->unsentChangeCount() > 0))) co_await storeUnsentEvents();
    if (!done.failureAs<SharedVaultAccessRevokedException>()) done.rethrowIfFailed();
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> ProVaultOrchestrator::_reconcileSharedVaultOrchestrators(std::vector<ProSharedVaultRemoteData> remote,
                                                                      Base64KeyPair sharingKeyPair)
{
    std::vector<SharedVaultEntry> reconciled;
    for (const ProSharedVaultRemoteData& data : remote) {
        if (auto existing = sharedVault(data.id)) {
            existing->updateFromRemoteData(data);
            reconciled.emplace_back(data.id, std::move(existing));
            continue;
        }
        Attempt<std::shared_ptr<ProSharedVaultOrchestratorInterface>> built =
            co_await attempt(buildSharedVault(data, sharingKeyPair), "ProSynchro._reconcileSharedVaultOrchestrators");
        if (built.succeeded()) reconciled.emplace_back(data.id, built.takeValue());
    }
    for (const auto& [id, vault] : session().sharedVaults) {
        const bool listed = std::any_of(remote.begin(), remote.end(),
                                        [id = id](const ProSharedVaultRemoteData& data) { return data.id == id; });
        if (!listed) tellUnsentChangesDropped(*vault);
    }
    session().sharedVaults = std::move(reconciled);
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<std::vector<std::exception_ptr>> ProVaultOrchestrator::initVaultData(bool broadcastToBrowserExtensions)
{
    const auto alive = self();
    const std::int64_t index = vaultIndex();
    Attempt<ProDataResponse> fetched = co_await attempt(m_proApi->getVaultData());
    if (fetched.failureAs<RevokedByAdminException>()) removeOfflineCopy();
    if (fetched.failureAs<ProDeviceRevokedException>()) co_await subStoryDeleteProVaultFromVaultListAndLocalData(index);
    ProDataResponse reply = fetched.takeValue();
    const auto encryptedData = std::make_shared<std::string>(std::move(reply.encryptedData));
    RawProVaultContent opened = co_await decryptContent(encryptedData);

    // A real unlock takes back what an earlier session could not send; a reload keeps its queue.
    std::optional<std::string> leftEvents;
    std::optional<std::string> leftSharedEvents;
    std::vector<ProSharedVaultRemoteData> leftSharedVaults;
    // The copy the events were made on: when the server's is newer, they take new numbers.
    std::optional<std::string> leftOn;
    if (!m_session) {
        Attempt<std::optional<RawProVaultOfflineCacheContent>> previous =
            co_await attempt(ProVaultOfflineCache::readOfflineCache(index), "ProSynchro.initVaultData");
        if (previous.succeeded() && previous.value()) {
            leftEvents = previous.value()->encryptedUnsentEvents;
            leftSharedEvents = previous.value()->encryptedSharedVaultsUnsentEvents;
            leftSharedVaults = previous.value()->sharedVaults;
            leftOn = previous.value()->lastUpdatedAt;
        }
    }
    co_await applyServerAutolockDelays(reply.defaultAutolockDelay, reply.maxAutolockDelay);

    std::vector<std::exception_ptr> problems;
    std::vector<std::shared_ptr<ProSharedVaultOrchestratorInterface>> built(reply.sharedVaults.size());
    std::vector<std::exception_ptr> failures(reply.sharedVaults.size());
    auto build = [](ProSharedVaultRemoteData data, Base64KeyPair keys,
                    std::shared_ptr<ProSharedVaultOrchestratorInterface>* into,
                    std::exception_ptr* failure) -> QCoro::Task<> {
        Attempt<std::shared_ptr<ProSharedVaultOrchestratorInterface>> made =
            co_await attempt(buildSharedVault(std::move(data), std::move(keys)));
        if (made.failed()) {
            *failure = made.failure();
        } else {
            *into = made.takeValue();
        }
    };
    std::vector<QCoro::Task<>> builds;
    for (std::size_t i = 0; i < reply.sharedVaults.size(); ++i) {
        builds.push_back(build(reply.sharedVaults[i], opened.sharingKeyPair, &built[i], &failures[i]));
    }
    co_await runWindowed(std::move(builds), kSharedVaultWindow);

    const bool reload = m_session.has_value();
    if (reload) {
        // The queue was made on the content held so far, which an upload whose reply was lost
        // may have brought to the server already.
        UnsentEvents& queue = session().queue;
        queue.forgetFirst(queue.heldBy(opened.lastReadJson, uploadWriter()));
        replaceContent(std::move(opened), session().lastUpdatedAt != reply.lastUpdatedAt);
    } else {
        openSession(std::move(opened));
    }
    UnlockedSession& held = session();
    held.sharedVaults.clear();
    std::vector<std::int64_t> undecryptable;
    for (std::size_t i = 0; i < built.size(); ++i) {
        if (built[i]) {
            held.sharedVaults.emplace_back(reply.sharedVaults[i].id, built[i]);
        } else if (failureAs<SharedVaultSecretKeyDecryptionError>(failures[i])) {
            problems.push_back(failures[i]);
        } else if (failureAs<UnableToDecryptProSharedVaultException>(failures[i])) {
            errorReporter().reportException(failures[i], "ProSynchro.initVaultData");
            undecryptable.push_back(reply.sharedVaults[i].id);
        } else {
            errorReporter().reportException(failures[i], "ProSynchro.initVaultData");
            problems.push_back(asAppProblem(failures[i]));
        }
    }
    held.lastUpdatedAt = reply.lastUpdatedAt;
    held.allowedOffline = reply.allowedOffline;
    held.allowedToExport = reply.allowedToExport;
    if (!reload) {
        co_await restoreUnsentEvents(leftEvents, leftOn != reply.lastUpdatedAt);
        co_await restoreSharedVaultsUnsentEvents(std::move(leftSharedEvents), std::move(leftSharedVaults));
    }
    // The new copy holds the events the old one held, as they now stand on the new content.
    co_await writeFullCopy(reply.allowedOffline, reply.allowedToExport, reply.lastUpdatedAt, std::move(*encryptedData),
                           reply.sharedVaults);
    rebuildFullState();

    auto finishing = [this, &problems, &undecryptable, needsPasswordBackup = reply.needsPasswordBackup]() -> QCoro::Task<> {
        if (const auto& leave = proVaultOrchestrationHooks().leaveSharedVault; leave && self()) {
            for (const std::int64_t id : undecryptable) {
                QCoro::Task<> leaving = leave(self(), id);
                co_await attempt(std::move(leaving), "ProSynchro.initVaultData");
            }
        }
        const bool registering = needsPasswordBackup || co_await hasMismatchedPublicPasswordBackupKey();
        if (registering) co_await registerPasswordBackupForCurrentDevice();
        if (!content().signingKeyPair) {
            ProSynchroOptions options;
            options.withShamirRefresh = true;
            co_await _launchProVaultSynchro(std::move(options));
        }
        if (content().signingKeyPair) {
            Attempt<ProPublicKeysResponse> checked = co_await attempt(m_proApi->checkMyPublicKeys(
                content().sharingKeyPair.publicKey, content().signingKeyPair->publicKey));
            if (!checked.failed() || !isIgnoredKeyCheckFailure(checked.failure())) {
                const ProPublicKeysResponse answer = checked.takeValue();
                if (!answer.matchesSharingPublicKey) problems.push_back(std::make_exception_ptr(SharingPublicKeyMismatchException()));
                if (!answer.matchesSigningPublicKey) problems.push_back(std::make_exception_ptr(SigningPublicKeyMismatchException()));
            }
        }
    };
    // The state is already published: an unlock that fails after it must not leave it unlocked.
    const Attempt<> finished = co_await attempt(finishing());
    if (finished.failed() && !reload) co_await takeBackFailedUnlock();
    finished.rethrowIfFailed();
    if (broadcastToBrowserExtensions) broadcastRefreshVaultsInBrowserExtensions();
    co_return problems;
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<std::vector<std::exception_ptr>> ProVaultOrchestrator::initVaultDataOffline(
    RawProVaultOfflineCacheContent offlineCache)
{
    const auto alive = self();
    RawProVaultContent opened = co_await decryptContent(offlineCache.encryptedDataWithoutChallenge);
    std::vector<std::exception_ptr> problems;
    std::vector<SharedVaultEntry> sharedVaults;
    for (const ProSharedVaultRemoteData& data : offlineCache.sharedVaults) {
        Attempt<std::shared_ptr<ProSharedVaultOrchestratorInterface>> built =
            co_await attempt(buildSharedVault(data, opened.sharingKeyPair), "ProSynchro.initVaultDataOffline");
        if (built.succeeded()) {
            sharedVaults.emplace_back(data.id, built.takeValue());
        } else if (built.failureAs<UnableToDecryptProSharedVaultException>()) {
            problems.push_back(built.failure());
        } else {
            problems.push_back(std::make_exception_ptr(DecryptionException()));
        }
    }
    const bool reload = m_session.has_value();
    openSession(std::move(opened));
    UnlockedSession& held = session();
    held.sharedVaults = std::move(sharedVaults);
    held.lastUpdatedAt = offlineCache.lastUpdatedAt;
    held.allowedOffline = true;
    held.allowedToExport = offlineCache.allowedToExport;
    if (!reload) {
        held.offlineCopyHoldsEvents =
            offlineCache.encryptedUnsentEvents.has_value() || offlineCache.encryptedSharedVaultsUnsentEvents.has_value();
        co_await restoreUnsentEvents(offlineCache.encryptedUnsentEvents, false);
        co_await restoreSharedVaultsUnsentEvents(offlineCache.encryptedSharedVaultsUnsentEvents,
                                                 offlineCache.sharedVaults);
        co_await storeUnsentEvents();
    }
    rebuildFullState();
    co_return problems;
}

QCoro::Task<> ProVaultOrchestrator::restoreUnsentEvents(std::optional<std::string> encryptedEvents, bool renumber)
{
    if (encryptedEvents) {
        DecryptionResult opened = co_await TessalyCryptographyV2::decryptWithPassword(
            std::move(*encryptedEvents), m_proApi->masterPassword().value_or(""));
        if (opened.authenticationSuccess && opened.value) {
            UnlockedSession& held = session();
            const SecretText text(std::move(*opened.value));
            UnsentEvents restored = UnsentEvents::fromJson(text.text());
            // Sent before the lock by an upload whose reply never came: the server holds them.
            restored.forgetFirst(restored.heldBy(held.content.lastReadJson, uploadWriter()));
            if (renumber) {
                std::int64_t counter = held.content.lastElementIndex;
                RemappedIds renumbering;
                restored.renumberFrom(0, counter, renumbering);
            }
            // Applying a creation moves the counter past it: it is never handed out again.
            {
                RawProVaultContent::EventRun run(held.content);
                for (const TessalyEvent& event : restored.events()) {
                    try {
                        run.apply(event);
                    } catch (const std::exception&) {
                        errorReporter().reportException(std::current_exception(), "restoreUnsentEvents");
                    }
                }
            }
            const std::size_t applied = restored.size();
            held.queue.prepend(std::move(restored));
            held.queue.applied = applied;
        } else {
            errorReporter().addLog("restoreUnsentEvents: the unsent events do not open with this password");
        }
    }
}

QCoro::Task<> ProVaultOrchestrator::restoreSharedVaultsUnsentEvents(std::optional<std::string> encryptedEvents,
                                                                    std::vector<ProSharedVaultRemoteData> known)
{
    if (!encryptedEvents) co_return;
    DecryptionResult opened = co_await TessalyCryptographyV2::decryptWithPassword(
        std::move(*encryptedEvents), m_proApi->masterPassword().value_or(""));
    if (!opened.authenticationSuccess || !opened.value) {
        errorReporter().addLog("restoreSharedVaultsUnsentEvents: the unsent events do not open with this password");
        co_return;
    }
    const SecretText text(std::move(*opened.value));
    SharedVaultQueues queues = sharedVaultQueuesFromJson(text.text());
    const ProVaultPublicDescription& me = m_proApi->description();
    const std::string writer = sharedVaultWriter(me.deviceId(), me.email());
    for (auto& [id, queue] : queues) {
        if (queue.empty()) continue;
        if (const auto vault = sharedVault(id)) {
            try {
                vault->restoreUnsentChanges(std::move(queue), writer);
            } catch (const std::exception&) {
                errorReporter().reportException(std::current_exception(), "restoreSharedVaultsUnsentEvents");
            }
            continue;
        }
        // The user no longer reaches that shared vault: its changes go with it, and the user is told.
        SharedChangesNotKept lost;
        const auto named = std::ranges::find(known, id, &ProSharedVaultRemoteData::id);
        lost.sharedVaultName = named == known.end() ? "-" : named->name;
        lost.changeCount = queue.size();
        lost.reason = SharedChangesNotKeptReason::accessRemoved;
        addSharedChangesNotKept(std::move(lost));
    }
}

ProVaultOrchestrator::QueuesSnapshot ProVaultOrchestrator::queuesSnapshot() const
{
    const UnlockedSession& held = session();
    QueuesSnapshot snapshot;
    snapshot.ids = held.queue.ids();
    if (!held.queue.empty()) snapshot.own = held.queue.toJson();
    SharedVaultQueues shared;
    for (const auto& [id, vault] : held.sharedVaults) {
        if (vault->unsentChangeCount() == 0) continue;
        UnsentEvents queue = vault->queuedChanges();
        snapshot.ids.insert(snapshot.ids.end(), queue.ids().begin(), queue.ids().end());
        shared.emplace_back(id, std::move(queue));
    }
    if (!shared.empty()) snapshot.sharedVaults = sharedVaultQueuesToJson(shared);
    return snapshot;
}

QCoro::Task<ProVaultOrchestrator::EncryptedQueues> ProVaultOrchestrator::encryptedQueues(QueuesSnapshot queues,
                                                                                         std::string password)
{
    EncryptedQueues encrypted;
    encrypted.own = co_await encryptedEvents(std::move(queues.own), password);
    encrypted.sharedVaults = co_await encryptedEvents(std::move(queues.sharedVaults), std::move(password));
    co_return encrypted;
}

bool ProVaultOrchestrator::sharedVaultsHoldUnsentEvents() const
{
    return std::ranges::any_of(session().sharedVaults,
                               [](const SharedVaultEntry& entry) { return entry.second->unsentChangeCount() > 0; });
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> ProVaultOrchestrator::storeUnsentEvents()
{
    const auto alive = self();
    if (!m_session || !m_proApi->masterPassword()) co_return;
    const UnlockedSession& held = session();
    // A write still on its way may leave events there: what is queued now must land after it.
    if (held.queue.empty() && !sharedVaultsHoldUnsentEvents() && !held.offlineCopyHoldsEvents &&
        m_restWritesOnTheirWay == 0) {
        co_return;
    }
    const std::uint64_t snapshot = ++m_restSnapshots;
    const std::int64_t index = vaultIndex();
    const bool allowed = held.allowedOffline;
    QueuesSnapshot queues = queuesSnapshot();
    const bool holdsEvents = queues.any();
    std::vector<std::string> ids = std::move(queues.ids);
    const RestWriteOnItsWay onItsWay = restWriteStarted(m_restWritesOnTheirWay, m_restWritesDone);
    // Hashed while other writes go on: only the writes to the file take turns.
    QCoro::Task<EncryptedQueues> encrypting = encryptedQueues(std::move(queues), *m_proApi->masterPassword());
    Attempt<EncryptedQueues> encrypted = co_await attempt(std::move(encrypting), "storeUnsentEvents");
    const AsyncLock::Guard landing = co_await m_restLock.acquire();
    // A queue taken later has landed already: this older one must not replace it.
    if (encrypted.failed() || snapshot < m_restLanded) co_return;
    m_restLanded = snapshot;
    EncryptedQueues events = encrypted.takeValue();
    QCoro::Task<bool> writing =
        ProVaultOfflineCache::updateUnsentEvents(allowed, std::move(events.own), index, std::move(events.sharedVaults));
    const Attempt<bool> written = co_await attempt(std::move(writing), "storeUnsentEvents");
    if (written.failed() || !m_session) co_return;
    const bool kept = written.value() && holdsEvents;
    m_session->offlineCopyHoldsEvents = kept;
    m_session->idsAtRest = kept ? std::move(ids) : std::vector<std::string>();
}

QCoro::Task<> ProVaultOrchestrator::writeCopyWithQueue(CopyWrite write, std::optional<std::string> password)
{
    const auto alive = self();
    QueuesSnapshot queues = queuesSnapshot();
    const bool holdsEvents = queues.any();
    if (!password) password = m_proApi->masterPassword();
    if (holdsEvents && !password) throw StateError("No master password to keep the unsent events with");
    const std::uint64_t snapshot = ++m_restSnapshots;
    std::vector<std::string> ids = std::move(queues.ids);
    const RestWriteOnItsWay onItsWay = restWriteStarted(m_restWritesOnTheirWay, m_restWritesDone);
    QCoro::Task<EncryptedQueues> encrypting = encryptedQueues(std::move(queues), password.value_or(""));
    // In line before any write of the queue taken later, while the queue is hashed.
    const AsyncLock::Guard landing = co_await m_restLock.acquire();
    EncryptedQueues events = co_await std::move(encrypting);
    const bool kept = co_await write(std::move(events)) && holdsEvents;
    m_restLanded = std::max(m_restLanded, snapshot);
    if (!m_session) co_return;
    m_session->offlineCopyHoldsEvents = kept;
    m_session->idsAtRest = kept ? std::move(ids) : std::vector<std::string>();
}

QCoro::Task<> ProVaultOrchestrator::writeFullCopy(bool allowedOffline, bool allowedToExport, std::string lastUpdatedAt,
                                                 std::string encryptedData,
                                                 std::vector<ProSharedVaultRemoteData> sharedVaults)
{
    const std::int64_t index = vaultIndex();
    CopyWrite write = [&](EncryptedQueues events) -> QCoro::Task<bool> {
        co_await ProVaultOfflineCache::updateFullOfflineCache(allowedOffline, allowedToExport, std::move(lastUpdatedAt),
                                                              std::move(encryptedData), std::move(sharedVaults), index,
                                                              std::move(events.own), std::move(events.sharedVaults));
        co_return allowedOffline;
    };
    co_await writeCopyWithQueue(std::move(write));
}

QCoro::Task<> ProVaultOrchestrator::writeUploadedCopy(const std::string& lastUpdatedAt,
                                                     const std::string& encryptedData,
                                                     std::optional<std::string> password)
{
    const bool allowed = session().allowedOffline;
    const std::int64_t index = vaultIndex();
    CopyWrite write = [&](EncryptedQueues events) -> QCoro::Task<bool> {
        co_return co_await ProVaultOfflineCache::updateProVaultOfflineCache(allowed, lastUpdatedAt, encryptedData,
                                                                            index, std::move(events.own),
                                                                            std::move(events.sharedVaults));
    };
    co_await writeCopyWithQueue(std::move(write), std::move(password));
}

void ProVaultOrchestrator::removeOfflineCopy()
{
    ProVaultOfflineCache::removeOfflineCache(vaultIndex());
    if (!m_session) return;
    m_session->offlineCopyHoldsEvents = false;
    m_session->idsAtRest.clear();
}

QCoro::Task<> ProVaultOrchestrator::unsentEventsWritten()
{
    const auto alive = self();
    // The queue as it is now lands after every write taken before.
    if (m_session && m_session->allowedOffline) co_await storeUnsentEvents();
}

void ProVaultOrchestrator::keepUnsentEventsSoon()
{
    if (!m_session || !m_session->allowedOffline || m_restWriteScheduled) return;
    // Not awaited: the caller goes on (a synchronisation, a rebuild) while the queue is written.
    // Marked once started, which may fail (memory running out): the write looks at the mark only
    // after its first wait.
    storeUnsentEventsSoon();
    m_restWriteScheduled = true;
}

QCoro::Task<> ProVaultOrchestrator::storeUnsentEventsSoon()
{
    const auto alive = self();
    // Once what runs now has queued all it queues (an edition's fields, an import): one write.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // A synchronisation that came first wrote the queue in its place.
    if (!m_restWriteScheduled) co_return;
    m_restWriteScheduled = false;
    co_await storeUnsentEvents();
}

QCoro::Task<> ProVaultOrchestrator::restWritesLanded()
{
    const auto alive = self();
    if (m_restWriteScheduled) {
        m_restWriteScheduled = false;
        co_await storeUnsentEvents();
    }
    if (m_restWritesOnTheirWay == 0) co_return;
    const SharedCompletion<> landed = m_restWritesDone;
    co_await landed.wait();
}

bool ProVaultOrchestrator::keptAtRest(const std::vector<std::string>& ids, const std::vector<std::string>& queued) const
{
    const UnlockedSession& held = session();
    // Sets: after an import the queue holds as many changes as rows.
    const std::unordered_set<std::string_view> waiting(queued.begin(), queued.end());
    const std::unordered_set<std::string_view> atRest(held.idsAtRest.begin(), held.idsAtRest.end());
    return std::ranges::none_of(ids, [&](const std::string& id) { return waiting.contains(id) && !atRest.contains(id); });
}

bool ProVaultOrchestrator::keptWhenClosed(const std::vector<std::string>& ids) const
{
    return std::ranges::all_of(
        ids, [this](const std::string& id) { return !m_queuedAtClose.contains(id) || m_keptAtClose.contains(id); });
}

ProVaultOrchestrator::ClaimedChanges ProVaultOrchestrator::claimChanges(ChangesToClaim where)
{
    UnlockedSession& held = session();
    // Made again from the queues: a claim goes with its change.
    std::unordered_set<std::string> stillClaimed;
    // Claims those from `first` on that no save claimed.
    const auto sortOut = [&](const std::vector<std::string>& queued, std::size_t first,
                             std::vector<std::string>& claimed) {
        for (std::size_t i = 0; i < queued.size(); ++i) {
            if (auto node = held.claimedChanges.extract(queued[i])) {
                stillClaimed.insert(std::move(node));
            } else if (i >= first) {
                claimed.push_back(queued[i]);
                stillClaimed.insert(queued[i]);
            }
        }
    };
    ClaimedChanges changes;
    sortOut(held.queue.ids(), where.ownQueue ? 0 : held.queue.size(), changes.own);
    for (const auto& [id, vault] : held.sharedVaults) {
        const std::vector<std::string> queued = vault->unsentChangeIds();
        std::size_t first = queued.size();
        if (where.sharedVaults && (!where.onlySharedVault || id == *where.onlySharedVault)) {
            first -= std::min(where.lastOnes.value_or(queued.size()), queued.size());
        }
        std::vector<std::string> claimed;
        sortOut(queued, first, claimed);
        if (!claimed.empty()) changes.shared.emplace_back(id, std::move(claimed));
    }
    held.claimedChanges = std::move(stillClaimed);
    return changes;
}

QCoro::Task<> ProVaultOrchestrator::synchroniseChange(const SyncLockGuard* syncLockHolder, bool withSharedVaults)
{
    const auto alive = self();
    // Claimed before waiting for syncLock: the saves waiting with this one claim theirs.
    const ClaimedChanges changes = claimChanges({.ownQueue = true, .sharedVaults = withSharedVaults});
    // Under one hold of syncLock with the synchronisation: no other run sees the changes taken back.
    auto run = [this, withSharedVaults, &changes](SyncLockGuard& guard) -> QCoro::Task<> {
        QCoro::Task<> synchro = withSharedVaults ? launchFullSynchro(false, false, &guard)
                                                 : _launchProVaultSynchro(ProSynchroOptions(), &guard);
        const Attempt<> synced = co_await attempt(std::move(synchro));
        if (synced.succeeded()) co_return;
        // Named, not made inside the co_await: GCC frees such temporaries twice.
        QCoro::Task<SaveOutcome> judging = outcomeOfFailedSave(changes, synced.failure());
        const SaveOutcome outcome = co_await std::move(judging);
        if (outcome.takenBack && m_session) rebuildFullState();
        if (!outcome.saved) synced.rethrowIfFailed();
        errorReporter().reportException(synced.failure(), "ProVaultOrchestrator.synchroniseChange");
        // Saved, yet the synchronisation failed: not shown as done.
        syncLoaderFailureOfSavedChange();
    };
    co_await synchronizedOnSyncLock(syncLockHolder, run);
}

QCoro::Task<> ProVaultOrchestrator::synchroniseSharedChange(std::int64_t sharedVaultId,
                                                            std::optional<std::size_t> queuedCount)
{
    const auto alive = self();
    const SharedChanges changes =
        claimChanges({.sharedVaults = true, .onlySharedVault = sharedVaultId, .lastOnes = queuedCount}).shared;
    auto run = [this, sharedVaultId, &changes](SyncLockGuard& guard) -> QCoro::Task<> {
        const Attempt<> synced = co_await attempt(_launchProSharedVaultSynchro(sharedVaultId, &guard));
        // Locked while the save waited, the run had nothing left to do: the lock tells.
        if (synced.succeeded() && (m_session || changes.empty())) co_return;
        // Named, not made inside the co_await: GCC frees such temporaries twice.
        ClaimedChanges claimed{.own = {}, .shared = changes};
        QCoro::Task<SaveOutcome> judging = outcomeOfFailedSave(std::move(claimed), synced.failure());
        const SaveOutcome outcome = co_await std::move(judging);
        if (!outcome.saved) {
            synced.rethrowIfFailed();
            throw VaultLockedException();
        }
        if (synced.succeeded()) co_return;
        errorReporter().reportException(synced.failure(), "ProVaultOrchestrator.synchroniseSharedChange");
        syncLoaderFailureOfSavedChange();
    };
    co_await synchronizedOnSyncLock(nullptr, run);
}

QCoro::Task<ProVaultOrchestrator::SaveOutcome> ProVaultOrchestrator::outcomeOfFailedSave(ClaimedChanges changes,
                                                                                          std::exception_ptr failure)
{
    if (changes.own.empty() && changes.shared.empty()) co_return SaveOutcome{};
    if (!m_session) {
        // Locked while the save waited: the lock sent its changes, kept them at rest (sent at the
        // next unlock), or lost them.
        std::vector<std::string> ids = changes.own;
        for (const auto& [id, shared] : changes.shared) ids.insert(ids.end(), shared.begin(), shared.end());
        co_return SaveOutcome{.saved = keptWhenClosed(ids)};
    }
    const bool unreachable = serverUnreachable(failure);
    // Sent: what failed after it does not take the change back. Unsent: the next synchronisation
    // sends it, from this session or from the offline copy after a restart.
    const std::vector<std::string>& queued = session().queue.ids();
    const bool ownSaved = noneQueued(changes.own, queued) || (unreachable && keptAtRest(changes.own, queued));
    // Neither sent nor kept, a shared vault's change would be shown, then sent later though told
    // failed.
    SharedChanges notKept;
    for (auto& [id, ids] : changes.shared) {
        const auto vault = sharedVault(id);
        if (vault && unreachable && keptAtRest(ids, vault->unsentChangeIds())) continue;
        notKept.emplace_back(id, std::move(ids));
    }
    const bool takenBack = takeBackSharedChanges(notKept) > 0;
    // Kept at rest, it would come back after a restart.
    if (takenBack) co_await storeUnsentEvents();
    co_return SaveOutcome{.saved = ownSaved && !takenBack, .takenBack = takenBack};
}

std::size_t ProVaultOrchestrator::takeBackSharedChanges(const SharedChanges& changes)
{
    std::size_t takenBack = 0;
    for (const auto& [id, ids] : changes) {
        if (const auto vault = sharedVault(id)) takenBack += vault->takeBackUnsentChanges(ids);
    }
    return takenBack;
}
TESSALY_IGNORE_FRAME_LINKAGE_END

}  // namespace tessaly

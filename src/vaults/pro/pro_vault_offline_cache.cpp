/*
 * Keeps one offline copy of each vault on disk, with the password challenge fields masked. Full
 * and partial updates both end in one writing function, which refuses unmasked text and builds the
 * JSON on a worker. Changes to a vault's copy take that vault's lock; partial updates hold it from
 * the read to the write, so none of them works on an outdated copy. When the organisation forbids
 * offline use, an update removes the copy instead. The last part synchronises unlocked vaults when
 * the connection returns.
 */
#include "vaults/pro/pro_vault_offline_cache.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/error_reporter_interface.h"
#include "platform/async/async_lock.h"
#include "platform/async/run_in_background.h"
#include "platform/files/pro_vault_offline_cache_persistor.h"
#include "state/app/app_visibility.h"
#include "state/app/sync_state.h"
#include "state/app/tessaly_connectivity.h"
#include "state/vaults/vault_list_orchestrator.h"

namespace tessaly {

namespace {

// Fields of a formatP003 text, the format tag being field 0.
constexpr std::size_t kChallengeField = 5;
// The highest field index in use, so a text needs at least seven fields. The length checks test
// this index alone and rely on it being larger than kChallengeField.
constexpr std::size_t kTagField = 6;

// The fields are views into `text`, which must outlive them. Empty fields are kept, so "a--b"
// gives "a", "" and "b", and a text without a dash gives one field.
std::vector<std::string_view> dashFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t dash = text.find('-', start);
        fields.push_back(text.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
        if (dash == std::string_view::npos) return fields;
        start = dash + 1;
    }
}

std::vector<std::string_view> formatP003Fields(std::string_view text)
{
    std::vector<std::string_view> fields = dashFields(text);
    // The message names no part of the text: the text is secret.
    if (fields.size() <= kTagField) throw std::invalid_argument("Not a password-encrypted text");
    return fields;
}

// An empty field passes too: masking keeps each field's length, so an empty one stays empty and
// must still count as hidden.
bool allStars(std::string_view field)
{
    return std::all_of(field.begin(), field.end(), [](char c) { return c == '*'; });
}

// The only way a copy reaches the disk.
QCoro::Task<> writeCopy(std::int64_t vaultIndex, RawProVaultOfflineCacheContent content)
{
    // Checked before anything is serialised or written, so a caller that forgot the masking gets
    // an error and the file on disk stays as it was.
    if (!ProVaultOfflineCache::hasHiddenChallenges(content.encryptedDataWithoutChallenge)) {
        throw std::logic_error("An offline copy must not hold the password challenge");
    }
    // Written on a worker: the copy holds the whole vault, tens of megabytes after an import.
    auto writing = [content = std::move(content)]() mutable {
        // Moved into a local so that the content is freed as soon as the text is built, rather
        // than living as long as the lambda. This move is why the lambda is mutable.
        const RawProVaultOfflineCacheContent written = std::move(content);
        return written.toJsonString();
    };
    std::string text = co_await runInBackground(std::move(writing));
    co_await ProVaultOfflineCachePersistor::write(vaultIndex, std::move(text));
}

std::vector<ProSharedVaultRemoteData>::iterator sameSharedVault(RawProVaultOfflineCacheContent& content,
                                                                std::int64_t sharedVaultId)
{
    return std::find_if(content.sharedVaults.begin(), content.sharedVaults.end(),
                        [&](const ProSharedVaultRemoteData& vault) { return vault.id == sharedVaultId; });
}

// One change of a vault's copy at a time. The unsent events are written each time one is queued,
// while a synchronisation writes the whole copy: a partial update that read the copy before such
// a write must not put the older copy back after it.
AsyncLock& copyLock(std::int64_t vaultIndex)
{
    // Lives until the process ends: a write may still be waited for while the app shuts down.
    static auto* locks = new std::map<std::int64_t, std::unique_ptr<AsyncLock>>;
    // The first use of an index creates an empty pointer, filled on the next line. The entry is
    // not removed later, so the returned reference stays valid.
    std::unique_ptr<AsyncLock>& lock = (*locks)[vaultIndex];
    if (!lock) lock = std::make_unique<AsyncLock>();
    return *lock;
}

// Reads the copy, changes it and writes it back; a partial update never creates a copy. Whether
// a copy was written.
QCoro::Task<bool> editCopy(std::int64_t vaultIndex, std::function<void(RawProVaultOfflineCacheContent&)> edit)
{
    // Taken before the read and held until this coroutine ends, so no other change of the same
    // vault's copy falls between the read and the write.
    const AsyncLock::Guard editing = co_await copyLock(vaultIndex).acquire();
    std::optional<RawProVaultOfflineCacheContent> content = co_await ProVaultOfflineCache::readOfflineCache(vaultIndex);
    // With no copy, `edit` does not run and whatever it would have moved from stays untouched.
    if (!content) co_return false;
    edit(*content);
    co_await writeCopy(vaultIndex, std::move(*content));
    co_return true;
}

// A partial update of a copy the organisation allows; a copy it does not allow goes instead.
QCoro::Task<bool> editAllowedCopy(bool allowedOffline, std::int64_t vaultIndex,
                                  std::function<void(RawProVaultOfflineCacheContent&)> edit)
{
    if (!allowedOffline) {
        ProVaultOfflineCache::removeOfflineCache(vaultIndex);
        co_return false;
    }
    co_return co_await editCopy(vaultIndex, std::move(edit));
}

}  // namespace

// Overwrites fields 5 and 6 with stars, one for each character. "f-a-b-c-d-xyz-tag-e" becomes
// "f-a-b-c-d-***-***-e": the dashes and all other fields keep their places. A text with fewer than
// seven fields raises.
std::string ProVaultOfflineCache::_hideChallenges(std::string encryptedData)
{
    // Masked where it lies: the text is the whole vault, tens of megabytes.
    const std::vector<std::string_view> fields = formatP003Fields(encryptedData);
    for (const std::size_t masked : {kChallengeField, kTagField}) {
        // The view's pointer minus the start of the string gives the field's offset. The views
        // stay valid through the loop because characters are replaced without resizing the string.
        const auto from = static_cast<std::size_t>(fields[masked].data() - encryptedData.data());
        std::fill_n(encryptedData.begin() + static_cast<std::ptrdiff_t>(from), fields[masked].size(), '*');
    }
    return encryptedData;
}

bool ProVaultOfflineCache::hasHiddenChallenges(std::string_view encryptedData)
{
    // Uses dashFields rather than formatP003Fields, so a text with too few fields gives false
    // instead of an exception. The size test must stay ahead of the two index accesses.
    const std::vector<std::string_view> fields = dashFields(encryptedData);
    return fields.size() > kTagField && allStars(fields[kChallengeField]) && allStars(fields[kTagField]);
}

QCoro::Task<std::optional<RawProVaultOfflineCacheContent>> ProVaultOfflineCache::readOfflineCache(
    std::int64_t vaultIndex)
{
    errorReporter().addLog("readOfflineCache");
    const std::optional<std::string> text = co_await ProVaultOfflineCachePersistor::read(vaultIndex);
    // An empty text is treated like a missing copy and does not reach the JSON parser.
    if (!text || text->empty()) co_return std::nullopt;
    co_return RawProVaultOfflineCacheContent::fromJsonString(*text);
}

QCoro::Task<> ProVaultOfflineCache::updateFullOfflineCache(bool allowedOffline, bool allowedToExport,
                                                           std::string lastUpdatedAt, std::string encryptedData,
                                                           std::vector<ProSharedVaultRemoteData> sharedVaults,
                                                           std::int64_t vaultIndex,
                                                           std::optional<std::string> encryptedUnsentEvents,
                                                           std::optional<std::string> encryptedSharedVaultsUnsentEvents)
{
    errorReporter().addLog("updateFullOfflineCache");
    if (!allowedOffline) {
        removeOfflineCache(vaultIndex);
        co_return;
    }
    // The masking runs before the lock is requested. A text of the wrong form raises here and
    // leaves the existing copy alone.
    RawProVaultOfflineCacheContent content{_hideChallenges(std::move(encryptedData)), std::move(sharedVaults),
                                           std::move(lastUpdatedAt), allowedToExport,
                                           std::move(encryptedUnsentEvents),
                                           std::move(encryptedSharedVaultsUnsentEvents)};
    // Does not go through editCopy, which needs an existing copy: this is the update that can
    // create one. It takes the same lock, so it cannot land in the middle of a partial update.
    const AsyncLock::Guard writing = co_await copyLock(vaultIndex).acquire();
    co_await writeCopy(vaultIndex, std::move(content));
}

QCoro::Task<bool> ProVaultOfflineCache::updateProVaultOfflineCache(bool allowedOffline, std::string lastUpdatedAt,
                                                                   std::string encryptedData, std::int64_t vaultIndex,
                                                                   std::optional<std::string> encryptedUnsentEvents,
                                                                   std::optional<std::string> encryptedSharedVaultsUnsentEvents)
{
    errorReporter().addLog("updateProVaultOfflineCache");
    // The lambda captures this coroutine's parameters by reference. They live in its frame, which
    // lasts until the awaited edit is done. The shared vaults and the export permission are not
    // set here, so the copy keeps the ones it had.
    const std::function<void(RawProVaultOfflineCacheContent&)> edit = [&](RawProVaultOfflineCacheContent& content) {
        content.lastUpdatedAt = lastUpdatedAt;
        // If masking raises, nothing is written, because the write comes after the whole edit.
        content.encryptedDataWithoutChallenge = _hideChallenges(encryptedData);
        content.encryptedUnsentEvents = std::move(encryptedUnsentEvents);
        content.encryptedSharedVaultsUnsentEvents = std::move(encryptedSharedVaultsUnsentEvents);
    };
    co_return co_await editAllowedCopy(allowedOffline, vaultIndex, edit);
}

QCoro::Task<bool> ProVaultOfflineCache::updateUnsentEvents(bool allowedOffline,
                                                           std::optional<std::string> encryptedUnsentEvents,
                                                           std::int64_t vaultIndex,
                                                           std::optional<std::string> encryptedSharedVaultsUnsentEvents)
{
    errorReporter().addLog("updateUnsentEvents");
    // Moved in: after an import the events are tens of megabytes, and the edit runs once.
    const std::function<void(RawProVaultOfflineCacheContent&)> edit = [&](RawProVaultOfflineCacheContent& content) {
        // An absent value is assigned as well, and so clears the events the copy held.
        content.encryptedUnsentEvents = std::move(encryptedUnsentEvents);
        content.encryptedSharedVaultsUnsentEvents = std::move(encryptedSharedVaultsUnsentEvents);
    };
    co_return co_await editAllowedCopy(allowedOffline, vaultIndex, edit);
}

QCoro::Task<> ProVaultOfflineCache::updateProSharedVaultOfflineCache(bool allowedOffline,
                                                                     ProSharedVaultRemoteData sharedVault,
                                                                     std::int64_t vaultIndex)
{
    errorReporter().addLog("updateProSharedVaultOfflineCache");
    const std::function<void(RawProVaultOfflineCacheContent&)> edit = [&](RawProVaultOfflineCacheContent& content) {
        const auto same = sameSharedVault(content, sharedVault.id);
        // A known shared vault is replaced where it stands, so the list keeps its order and holds
        // no second entry for the id; an unknown one goes to the end.
        if (same != content.sharedVaults.end()) {
            *same = sharedVault;
        } else {
            content.sharedVaults.push_back(sharedVault);
        }
    };
    co_await editAllowedCopy(allowedOffline, vaultIndex, edit);
}

QCoro::Task<> ProVaultOfflineCache::removeProSharedVaultOfflineCache(bool allowedOffline, std::int64_t sharedVaultId,
                                                                     std::int64_t vaultIndex)
{
    errorReporter().addLog("removeProSharedVaultOfflineCache");
    const std::function<void(RawProVaultOfflineCacheContent&)> edit = [&](RawProVaultOfflineCacheContent& content) {
        const auto same = sameSharedVault(content, sharedVaultId);
        // Erasing the end iterator is undefined, hence the test. An unknown id leaves the list as
        // it is, though the copy is still written again.
        if (same != content.sharedVaults.end()) content.sharedVaults.erase(same);
    };
    co_await editAllowedCopy(allowedOffline, vaultIndex, edit);
}

void ProVaultOfflineCache::removeOfflineCache(std::int64_t vaultIndex)
{
    errorReporter().addLog("removeOfflineCache");
    ProVaultOfflineCachePersistor::remove(vaultIndex);
}

QCoro::Task<bool> hasOfflineCache(std::int64_t vaultIndex)
{
    // The text is not parsed, so true says that something is stored, not that it can be read as a
    // copy.
    co_return (co_await ProVaultOfflineCachePersistor::read(vaultIndex)).has_value();
}

QCoro::Task<> onConnectivityRestored()
{
    errorReporter().addLog("onConnectivityRestored");
    if (!isAppVisibleNotifier().value()) co_return;
    std::exception_ptr failure;
    try {
        const auto proVaults = vaultListOrchestrator().proVaults().values();
        for (const auto& proVault : proVaults) {
            // Asked on each turn, after the previous vault's synchronisation was awaited, so a
            // vault locked in the meantime is skipped.
            if (!proVault->isUnlocked()) continue;
            syncLoaderStart();
            // An exception here leaves the loop, so the vaults after this one are not
            // synchronised. The loader started just above is then ended by syncLoaderFailure
            // below.
            co_await proVault->launchFullSynchro(true, false);
            syncLoaderSuccess();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    syncLoaderFailure();
    errorReporter().reportException(failure, "onConnectivityRestored");
}

void listenToConnectivityRestoredForProVaults()
{
    // Shared by all calls, so the listener is added once however often this runs.
    static bool listening = false;
    if (listening) return;
    listening = true;
    // The returned task is dropped. A QCoro task starts at once and runs on without its handle,
    // and onConnectivityRestored reports synchronisation errors itself, as nobody awaits it.
    connectivity().addConnectivityRestoredListener([] { onConnectivityRestored(); });
}

}  // namespace tessaly

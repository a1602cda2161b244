// The quick-mode cache, safe mode and the port publication of BrowserExtensionConfigStories.

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "browser/pairing/browser_extension_config_stories.h"
#include "browser/pairing/browser_setup_preferences.h"
#include "browser/pairing/config_stories_state.h"
#include "browser/pairing/quick_mode_cache.h"
#include "core/base64.h"
#include "core/error_reporter_interface.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/api/pro/tessaly_pro_api.h"
#include "platform/async/attempt.h"
#include "platform/async/frame_linkage.h"
#include "state/app/app_flags.h"
#include "state/app/loading_state.h"
#include "state/app/tessaly_connectivity.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "vaults/perso/secret_wipe.h"

namespace tessaly {

namespace config_stories {

namespace {

// Safe mode has come into force: no quick session may stay, in memory or in the cache.
QCoro::Task<> dropQuickSessions()
{
    const auto shared = socketServer();
    // Copied, because the loop suspends at each revocation and the shared set may change
    // meanwhile.
    const std::set<std::string> quick = state().quickSessionIds;
    for (const std::string& sessionId : quick) {
        // The app's own record goes first, so the session is already forgotten while the server's
        // revocation is awaited, and also when there is no server.
        forgetSessionEverywhere(sessionId);
        if (shared) {
            auto revoke = shared->revokeSession(sessionId);
            co_await revoke;
        }
    }
    // Evaluates safe mode again: normally this removes the cache, but if the mode was lifted
    // during the awaits above, it writes the remaining sessions instead.
    auto persist = BrowserExtensionConfigStories::recomputeAndPersistOrDeleteUnsafeConfig();
    co_await persist;
}

// The preference in force for the vault, and the one kept for a later run that cannot ask.
QCoro::Task<> rememberProPreferences(std::int64_t vaultIndex, BrowserSetupPreferences preferences)
{
    // Takes effect in memory before the store is awaited. The outcome of the store is dropped, so
    // a failed write costs only the fallback of a later run, not the preference in force now.
    setBrowserSetupPreferences(vaultIndex, preferences);
    auto store = LastBrowserSetupPreferencesPersistor::set(vaultIndex, preferences);
    const std::string context = "LastBrowserSetupPreferencesPersistor.set";
    co_await attempt(std::move(store), context);
}

// The synced flag is raised only once the send has completed; a failure leaves it untouched and
// reaches the caller.
QCoro::Task<> publishPort(std::int64_t port)
{
    auto send = setDeviceSocketPort(tessalyApi(), DeviceUUID::uuid, port);
    co_await send;
    BrowserExtensionConfigStories::portSyncedToServer().setValue(true);
}

}  // namespace

// Lets a caller start work without awaiting it: QCoro tasks start eagerly and run on after the
// returned task is discarded, and a failure ends in a report here. Both parameters are taken by
// value, so they live as long as the coroutine.
QCoro::Task<> runReported(QCoro::Task<> work, std::string context)
{
    try {
        co_await work;
    } catch (...) {
        errorReporter().reportException(std::current_exception(), context);
    }
}

// The current state is recorded before subscribing, so safe mode that already applies at this
// point does not count as coming into force.
void watchSafeMode()
{
    state().safeModeApplied = useUnsafeBrowserSetupStatus(nullptr).safeModeApplies();
    state().safeModeWatch = browserSetupPreferencesByVault().subscribe([] {
        const bool applies = useUnsafeBrowserSetupStatus(nullptr).safeModeApplies();
        // Only the change from off to on drops sessions. For the successive states off, on, on,
        // off, on, the drop runs at the second and the fifth.
        const bool cameIntoForce = applies && !state().safeModeApplied;
        state().safeModeApplied = applies;
        if (cameIntoForce) runReported(dropQuickSessions(), "BrowserExtensionConfigStories.safeMode");
    });
}

}  // namespace config_stories

using namespace config_stories;

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> BrowserExtensionConfigStories::recomputeAndPersistOrDeleteUnsafeConfig()
{
    const UnsafeBrowserSetupStatus status = useUnsafeBrowserSetupStatus(nullptr);
    // Handled before the port is looked at, so the cache can be removed even when the server has
    // no port.
    if (status.safeModeApplies()) {
        auto remove = BrowserExtensionUnsafeConfigPersistor::removeCache();
        co_await remove;
        co_return;
    }
    const auto shared = server();
    const std::optional<int> port = shared->port();
    if (!port) throw std::logic_error("The socket server has no port.");
    std::vector<AuthorizedSessions> sessions;
    const auto add = [&](const std::string& sessionId, BrowserApp browser) {
        std::optional<Bytes> key = shared->channelKey(sessionId);
        // A session whose channel key the server does not hold is left out of the cache.
        if (!key) return;
        sessions.push_back({sessionId, base64Encode(*key), browser});
        // Clears the raw key bytes of this local copy once they are encoded.
        sodiumWipe(*key);
    };
    // Nothing suspends between reading the two notifiers and finishing the list, so it reflects a
    // single moment. Sessions of unidentified browsers all share the tag unknown.
    for (const auto& [browser, sessionId] : authorizedBrowserChannelsNotifier().value()) add(sessionId, browser);
    for (const std::string& sessionId : authorizedUnknownChannelsNotifier().value()) add(sessionId, BrowserApp::unknown);
    auto write = BrowserExtensionUnsafeConfigPersistor::setCache(*port, std::move(sessions));
    co_await write;
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> BrowserExtensionConfigStories::getPersoVaultsBrowserSetupPreferences()
{
    try {
        // With a professional vault in the list, the local entry is not set at all.
        if (!vaultListOrchestrator().rawVaultList().proVaultList.empty()) co_return;
        auto read = BrowserExtensionForceSafePersistor::get();
        const bool flag = co_await read;
        // The first flag is the administrator's requirement, which a local preference cannot
        // carry; the second is the user's own choice.
        setBrowserSetupPreferences(kLocalPreferencesIndex, {false, flag});
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "getPersoVaultsBrowserSetupPreferences");
        setBrowserSetupPreferences(kLocalPreferencesIndex, BrowserSetupPreferences::unknown());
    }
}

QCoro::Task<> BrowserExtensionConfigStories::getProVaultBrowserSetupPreferences(std::int64_t vaultIndex,
                                                                               std::shared_ptr<TessalyProApi> api)
{
    auto fetch = getBrowserSetupPreference(api);
    // The failure is held as a value because co_await is not allowed inside a catch handler, and
    // the fallback below has to await a read.
    Attempt<BrowserSetupPreferences> fetched = co_await attempt(std::move(fetch));
    if (fetched.succeeded()) {
        auto remember = rememberProPreferences(vaultIndex, fetched.takeValue());
        co_await remember;
        co_return;
    }
    errorReporter().reportException(fetched.failure(), "getBrowserSetupPreferences");
    // A server out of reach lifts nothing its administrator required: the last answer holds until
    // a fetch succeeds, also across a restart.
    if (browserSetupPreferencesByVault().value().contains(vaultIndex)) co_return;
    // Reached only when this run has no entry for the vault yet, such as a failed first fetch
    // after a restart. The entry set below makes later failed fetches return at the check above.
    auto read = LastBrowserSetupPreferencesPersistor::get(vaultIndex);
    const std::string context = "getBrowserSetupPreferences";
    Attempt<std::optional<BrowserSetupPreferences>> known = co_await attempt(std::move(read), context);
    const std::optional<BrowserSetupPreferences> last = known.succeeded() ? known.takeValue() : std::nullopt;
    // A failed read and a missing record both end as unknown(). This is set in memory only, so it
    // never overwrites the stored last answer.
    setBrowserSetupPreferences(vaultIndex, last.value_or(BrowserSetupPreferences::unknown()));
}

QCoro::Task<> BrowserExtensionConfigStories::storyUpdateBrowserSetupUserPreference(
    bool wanted, Callback onError, Callback onNeedsUnlockedProVault,
    std::function<void(std::string bank, std::string email)> onOtherVaultUsesSafeMode)
{
    // Each early return below hides the loader itself; success and failure both fall through to
    // the call at the end.
    showLoader();
    try {
        const std::optional<CurrentVault> current = useCurrentVault(nullptr);
        const auto& proVaults = vaultListOrchestrator().rawVaultList().proVaultList;
        if (proVaults.empty()) {
            // Stored before it is applied, so a failed write leaves the preference in force
            // unchanged.
            auto store = BrowserExtensionForceSafePersistor::set(wanted);
            co_await store;
            setBrowserSetupPreferences(kLocalPreferencesIndex, {false, wanted});
        } else {
            if (!wanted) {
                // The local choice may date from a time without professional vaults. It is cleared
                // before the checks below, and stays cleared even if one of them stops the change.
                auto remove = BrowserExtensionForceSafePersistor::remove();
                co_await remove;
                removeBrowserSetupPreferences(kLocalPreferencesIndex);
                for (const auto& [index, preferences] : browserSetupPreferencesByVault().value()) {
                    // Only the user's choice in another vault blocks switching off. With vault 2
                    // current and that flag set for vault 5, vault 5 is reported and nothing is
                    // sent to the server.
                    if (!preferences.userUseSafeBrowserSetup || (current && current->index == index)) continue;
                    for (const ProVaultPublicDescription& description : proVaults) {
                        if (description.index() != index) continue;
                        if (onOtherVaultUsesSafeMode) onOtherVaultUsesSafeMode(description.config().bankName, description.email());
                    }
                    hideLoader();
                    co_return;
                }
            }
            const auto orchestrator =
                current && current->isPro ? vaultListOrchestrator().proVaults().find(current->index) : nullptr;
            // A non-null orchestrator implies that current has a value. A locked vault, or a
            // resolver that is not installed, leaves api null and ends in the request to unlock.
            const auto api = orchestrator && orchestrator->isUnlocked() && state().proApiOfVault
                                 ? state().proApiOfVault(current->index)
                                 : nullptr;
            if (!api) {
                if (onNeedsUnlockedProVault) onNeedsUnlockedProVault();
                hideLoader();
                co_return;
            }
            // The server must accept the choice first; if it fails, nothing is remembered locally.
            auto send = setBrowserSetupPreference(api, wanted);
            co_await send;
            const auto& all = browserSetupPreferencesByVault().value();
            // Looked up after the await to use the latest entry, and to keep the administrator's
            // flag. With {true, false} and wanted true, {true, true} is remembered; without an
            // entry, {false, true}.
            const auto previous = all.find(current->index);
            auto remember = rememberProPreferences(
                current->index, {previous != all.end() && previous->second.adminForceSafeBrowserSetup, wanted});
            co_await remember;
        }
        // Runs at each switch to on, also when safe mode already applied and the watcher therefore
        // sees no change.
        if (wanted) {
            auto disconnect = disconnectAndForgetAllSessions();
            co_await disconnect;
        }
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "storyUpdateBrowserSetupUserPreference");
        if (onError) onError();
    }
    hideLoader();
}

QCoro::Task<> BrowserExtensionConfigStories::cacheDeviceSocketPort(int port)
{
    activeSocketPort().setValue(port);
    // The port is remembered whatever the mode; the sessions only outside safe mode.
    std::vector<AuthorizedSessions> sessions;
    if (!useUnsafeBrowserSetupStatus(nullptr).safeModeApplies()) {
        auto read = BrowserExtensionUnsafeConfigPersistor::getCache();
        // Carries the cached sessions over, so that a new port does not cost them; in safe mode
        // the list stays empty.
        if (std::optional<BrowserExtensionQuickModeCache> cache = co_await read) {
            sessions = std::move(cache->authorizedSessions);
        }
    }
    auto write = BrowserExtensionUnsafeConfigPersistor::setCache(port, std::move(sessions));
    co_await write;

    // Only publication is covered: a cache failure goes to the caller, whereas a failed
    // publication leaves the port cached and in use.
    try {
        auto publish = publishPort(port);
        co_await publish;
        co_return;
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "cacheDeviceSocketPort");
    }
    // A failure while online is not retried here, and at most one listener waits at a time.
    if (connectivity().value() || state().connectivityRetry) co_return;
    // The port is captured by value because the callback runs after this coroutine has ended. It
    // unregisters itself first, so it makes one attempt, and a later failure can register again.
    state().connectivityRetry = connectivity().addConnectivityRestoredListener([port] {
        if (state().connectivityRetry) connectivity().removeConnectivityRestoredListener(*state().connectivityRetry);
        state().connectivityRetry.reset();
        runReported(publishPort(port), "cacheDeviceSocketPort/onConnectivityRestoredCallback");
    });
}

}  // namespace tessaly

/*
 * Pairs browser extensions with the app over its socket server and keeps the lists of paired and
 * open sessions. The quick set-up authorizes a session at once and puts its key into the address
 * that is opened. The secure set-up keeps a code and a channel key in state().setup:
 * browserSecureSetupInit creates them and installs the server's callbacks, then the address is
 * opened or copied, then the encrypted key is handed out, and the session is listed only after the
 * extension's proof holds. Code that resumes after an await compares setup.generation to notice
 * that its set-up has ended meanwhile. startServerSocket restores cached sessions before it starts
 * the server.
 */
#include "browser/pairing/browser_extension_config_stories.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include <QTimer>
#include <sodium.h>
#include <QUrl>

#include "browser/pairing/browser_setup_preferences.h"
#include "browser/pairing/config_stories_state.h"
#include "browser/pairing/quick_mode_cache.h"
#include "browser/pairing/setup_page_opener.h"
#include "core/base64.h"
#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "core/uri_component.h"
#include "core/uuid.h"
#include "model/exceptions/tessaly_exception.h"
#include "platform/crypto/safari_compatible_cryptography.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "state/app/app_flags.h"
#include "state/app/loading_state.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {

namespace config_stories {

// Ends the set-up's data and may be called when there is none. Secrets are wiped before the reset,
// since freeing a string does not clear its bytes. onError and onDone are left in place, so
// whoever needs them gone clears them separately.
void SecureSetup::forget()
{
    browser.reset();
    sessionId.reset();
    if (code) sodiumWipe(*code);
    code.reset();
    if (channelKey) sodiumWipe(*channelKey);
    channelKey.reset();
    extensionPublicKey.reset();
    secretRequested = false;
    timer.reset();
    deadline.reset();
    // Every waiting coroutine and timer that noted the old number now finds a different one and
    // leaves a later set-up alone.
    ++generation;
}

State& state()
{
    // One object for the whole run, so the SecureSetup references that coroutines hold across an
    // await stay valid. Their contents may still change during the await.
    static State value;
    return value;
}

// For code that cannot go on without a server. Paths that only clean up call socketServer() and
// test it, so that they do not throw.
std::shared_ptr<SocketServer> server()
{
    auto shared = socketServer();
    if (!shared) throw StateError("No socket server has been registered.");
    return shared;
}

namespace {

// Works on a copy and publishes it whole through setValue, even when the item was not in the list.
template <class T>
void publishWithout(ValueNotifier<std::vector<T>>& notifier, const T& item)
{
    auto changed = notifier.value();
    std::erase(changed, item);
    notifier.setValue(std::move(changed));
}

template <class T>
void publishAppended(ValueNotifier<std::vector<T>>& notifier, const T& item)
{
    auto changed = notifier.value();
    // An item already listed leaves the notifier untouched, so there are no duplicates and no
    // needless publication.
    if (std::find(changed.begin(), changed.end(), item) != changed.end()) return;
    changed.push_back(item);
    notifier.setValue(std::move(changed));
}

void removeFromBrowserMap(const std::string& sessionId)
{
    auto map = BrowserExtensionConfigStories::authorizedBrowserChannelsNotifier().value();
    // The map is keyed by browser, so the session has to be looked for among the values.
    std::erase_if(map, [&](const auto& entry) { return entry.second == sessionId; });
    BrowserExtensionConfigStories::authorizedBrowserChannelsNotifier().setValue(std::move(map));
}

// The session joins the browser map under its browser, or the unknown list.
void listSession(BrowserApp browser, const std::string& sessionId)
{
    if (browser == BrowserApp::unknown) {
        publishAppended(BrowserExtensionConfigStories::authorizedUnknownChannelsNotifier(), sessionId);
        return;
    }
    auto map = BrowserExtensionConfigStories::authorizedBrowserChannelsNotifier().value();
    // One session is listed for each known browser: a new pairing takes the place of the earlier
    // one.
    map[browser] = sessionId;
    BrowserExtensionConfigStories::authorizedBrowserChannelsNotifier().setValue(std::move(map));
}

void setStep(BrowserSetupSteps step)
{
    BrowserExtensionConfigStories::setupCurrentStepNotifier().setValue(step);
}

// The key is in base64, and callers decode it before use. Safari has its own cryptography class,
// and the same choice must be made in getSetupProtectedChannelSecret and proofHolds, or the two
// sides would not fit.
std::string channelKeyFor(BrowserApp browser)
{
    return browser == BrowserApp::safari ? SafariCompatibleCryptography::generateRandomDoubleSecretKey()
                                         : TessalyCryptographyV2::generateRandomSecretKey();
}

// Ends the set-up: secrets and timer forgotten, its socket closed with 4001 "cancelled".
void resetWithError()
{
    state().setup.forget();
    // Uses socketServer() because ending a set-up must also work when no server is registered.
    if (const auto shared = socketServer()) shared->cancelConnectionBeingSetup();
}

// Ends the set-up after a refused pairing frame: the server closes the sockets itself, after its
// answer, with the refusal's code.
void resetAfterRefusal()
{
    state().setup.forget();
    if (const auto shared = socketServer()) shared->resetConnectionBeingSetup();
}

// Address of the product's web set-up page; only the key is percent-encoded.
std::string setupAddress(int port, const std::string& sessionId, BrowserApp browser,
                         const std::string* keyBase64)
{
    std::string address = BrowserExtensionConfigStories::webAppBaseUrl() +
                          "/browser-channel-setup?port=" + std::to_string(port) +
                          "&sessionId=" + sessionId + "&browser=" + std::string(browserAppName(browser));
    // A null key means the secure set-up, whose address must not carry the key. Base64 may hold
    // "+", "/" and "=", which have a meaning in a query: "a+b=" is written "a%2Bb%3D".
    if (keyBase64) address += "&key=" + encodeUriComponent(*keyBase64) + "&deviceUuid=" + DeviceUUID::uuid;
    return address;
}

// The unidentified browser's session is listed once its extension first connects.
void awaitFirstConnection(SocketServer& server, const std::string& sessionId, std::function<void()> onConnected)
{
    server.onQuickSetupSessionAuthorized = [sessionId, onConnected](std::string authorized) {
        // Another session's connection leaves the hook installed, still waiting for its own.
        if (authorized != sessionId) return;
        // Removing the hook may end this very lambda: only the argument is used after it.
        const std::function<void()> connected = onConnected;
        if (const auto current = socketServer()) current->onQuickSetupSessionAuthorized = nullptr;
        if (connected) connected();
        publishAppended(BrowserExtensionConfigStories::authorizedUnknownChannelsNotifier(), authorized);
        // The hook is a plain callback and cannot await, so the task is handed to runReported
        // together with its name.
        runReported(BrowserExtensionConfigStories::recomputeAndPersistOrDeleteUnsafeConfig(),
                    "recomputeAndPersistOrDeleteUnsafeConfig");
    };
}

// Rethrowing is the way to learn the type behind an exception_ptr. The pointer must not be null,
// as std::rethrow_exception does not allow it.
bool isAppException(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TessalyException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// --- The server's callbacks of the secure set-up ----------------------------------------------

QCoro::Task<std::optional<std::string>> getSetupProtectedChannelSecret(std::string sessionId,
                                                                       std::string extensionPublicKey)
{
    SecureSetup& setup = state().setup;
    // An unknown session gets no answer and does not disturb the set-up in progress or its step.
    if (!setup.sessionId || sessionId != *setup.sessionId) co_return std::nullopt;
    if (setup.secretRequested) {
        // Each step 1 would hand out the code's work once more: the set-up ends instead.
        resetAfterRefusal();
        setStep(BrowserSetupSteps::hackDetected);
        co_return std::nullopt;
    }
    // Set before the first await, so a second request that arrives while the key is still being
    // encrypted is caught as well.
    setup.secretRequested = true;
    const std::uint64_t generation = setup.generation;
    // Copied because a new set-up may replace the stored callback while this coroutine waits.
    const BrowserExtensionConfigStories::Callback onError = setup.onError;
    setStep(BrowserSetupSteps::encryptingSecret);
    try {
        // Read before the await, since forget() clears the browser and the choice is needed again
        // afterwards.
        const bool safari = setup.browser == BrowserApp::safari;
        std::string protectedKey;
        if (safari) {
            auto encrypt = SafariCompatibleCryptography::encryptWithPassword(*setup.channelKey, *setup.code, false,
                                                                             {true, true});
            protectedKey = co_await encrypt;
        } else {
            auto encrypt = TessalyCryptographyV2::encryptWithPassword(*setup.channelKey, *setup.code, false,
                                                                      {true, true});
            protectedKey = co_await encrypt;
        }
        // The set-up was ended or replaced during the encryption, so no secret is given out and
        // neither a timer nor a step is set for it.
        if (setup.generation != generation) co_return std::nullopt;
        // The channel key is now wrapped twice: first with the code as password, then with the
        // extension's public key. Opening it takes both the extension's private key and the code
        // shown to the user.
        std::string secret = safari ? SafariCompatibleCryptography::encryptWithPublicKey(protectedKey, extensionPublicKey)
                                    : TessalyCryptographyV2::encryptWithPublicKey(protectedKey, extensionPublicKey);
        // Started after the slow encryption, so the whole of kProofDelay is left for typing the
        // code and sending the proof.
        setup.timer = bridgeClock().startTimer(BrowserExtensionConfigStories::kProofDelay, [generation] {
            // A timer left from an earlier set-up must not end the present one.
            if (state().setup.generation != generation) return;
            resetWithError();
            setStep(BrowserSetupSteps::timerExpired);
        });
        // Kept beside the timer because a timer fires only when the event loop gets to it; the
        // check compares this time with the clock itself.
        setup.deadline = bridgeClock().now() + BrowserExtensionConfigStories::kProofDelay;
        setStep(BrowserSetupSteps::waitingForAuthCodeOnExtension);
        co_return secret;
    } catch (...) {
        setStep(BrowserSetupSteps::errored);
        errorReporter().reportException(std::current_exception(),
                                        "BrowserExtensionConfigStories.browserSecureSetupInit.getSetupProtectedChannelSecret");
        if (onError) onError();
    }
    co_return std::nullopt;
}

// Whether the check is the extension's private key encrypted with the channel key.
QCoro::Task<bool> proofHolds(BrowserApp browser, std::string extensionSetupCheck, Bytes key,
                             std::string extensionPublicKey)
{
    DecryptionResult opened;
    if (browser == BrowserApp::safari) {
        auto decrypt = SafariCompatibleCryptography::decryptWithKey(std::move(extensionSetupCheck), key);
        opened = co_await decrypt;
    } else {
        // Only the Safari variant is awaited; this one finishes at once.
        opened = TessalyCryptographyV2::decryptWithSecretKey(extensionSetupCheck, key);
    }
    // Wipes this coroutine's own copy. The caller keeps another one, which it returns when the
    // proof holds.
    sodiumWipe(key);
    // A key that does not fit shows up as a failed authentication and counts as a failed proof,
    // not as an error.
    if (!opened.authenticationSuccess || !opened.value) co_return false;
    bool holds = false;
    // A runtime_error from the verification means "does not hold". Other exceptions go on to the
    // caller, which ends the set-up as errored.
    try {
        holds = browser == BrowserApp::safari
                    ? SafariCompatibleCryptography::verifyPrivateKey(*opened.value, extensionPublicKey)
                    : TessalyCryptographyV2::verifyPrivateKey(*opened.value, extensionPublicKey);
    } catch (const std::runtime_error&) {
        // The key of another pair.
    }
    // The decrypted value is the extension's private key, so it is wiped as soon as it has been
    // compared.
    sodiumWipe(*opened.value);
    co_return holds;
}

QCoro::Task<std::optional<Bytes>> checkExtensionPrivateKeyAndGetChannelKey(std::string sessionId,
                                                                           std::string extensionSetupCheck)
{
    SecureSetup& setup = state().setup;
    // Without a set-up in progress there is nothing to verify, and the step it ended in stays.
    if (!setup.sessionId) co_return std::nullopt;
    setStep(BrowserSetupSteps::verifyingExtension);
    // The timer exists only after getSetupProtectedChannelSecret has given out the secret, so a
    // proof sent ahead of that step is turned down. As the timer is reset before the verification
    // starts, a second proof arriving meanwhile is turned down too.
    if (sessionId != *setup.sessionId || !setup.extensionPublicKey || !setup.channelKey ||
        !setup.timer) {
        co_return std::nullopt;
    }
    // A proof exactly at the deadline is already late: given out at time t, the secret can be
    // proved until just before t + kProofDelay.
    if (!setup.deadline || bridgeClock().now() >= *setup.deadline) {
        // Late, even when the timer has not had its turn yet.
        resetWithError();
        setStep(BrowserSetupSteps::timerExpired);
        co_return std::nullopt;
    }
    // Stopped before the await below, so the time cannot run out during the verification.
    setup.timer.reset();
    const BrowserExtensionConfigStories::Callback onError = setup.onError;
    const BrowserExtensionConfigStories::Callback onDone = setup.onDone;
    // The browser is present whenever sessionId is: browserSecureSetupInit sets both and forget()
    // clears both.
    const BrowserApp browser = *setup.browser;
    const std::uint64_t generation = setup.generation;
    try {
        // Decoded before the await, because forget() may wipe the stored key while the proof is
        // being checked.
        Bytes key = base64Decode(*setup.channelKey);
        auto check = proofHolds(browser, std::move(extensionSetupCheck), key, *setup.extensionPublicKey);
        const bool holds = co_await check;
        // The answer belongs to a set-up that is over. The key is wiped, and the lists and the
        // step of a newer set-up are not touched.
        if (setup.generation != generation) {
            sodiumWipe(key);
            co_return std::nullopt;
        }
        // One failed proof ends the whole set-up, so a code of six digits allows a single try
        // among 1,000,000 values.
        if (!holds) {
            sodiumWipe(key);
            resetAfterRefusal();
            setStep(BrowserSetupSteps::hackDetected);
            errorReporter().addLog("DANGER, HACK ATTEMPT: extension check failed!");
            co_return std::nullopt;
        }
        // The session is listed under its browser but not added to quickSessionIds, which is
        // filled only by the quick set-up and by the cached sessions.
        listSession(browser, sessionId);
        // The code has served: no second proof can use it.
        resetAfterRefusal();
        setStep(BrowserSetupSteps::done);
        // Called after the step is set, so the callback already finds `done`.
        if (onDone) onDone();
        // Hands the decoded channel key back to the server's callback. It is a separate copy, so
        // the wiping in resetAfterRefusal has not touched it.
        co_return key;
    } catch (...) {
        resetAfterRefusal();
        setStep(BrowserSetupSteps::errored);
        errorReporter().reportException(std::current_exception(),
                                        "BrowserExtensionConfigStories.browserSecureSetupInit.checkExtensionSignatureAndGetChannelKey");
        if (onError) onError();
    }
    co_return std::nullopt;
}

}  // namespace

// Clears the app's own lists only. It neither revokes the session on the server nor rewrites the
// cache, which the caller has to see to.
void forgetSessionEverywhere(const std::string& sessionId)
{
    publishWithout(BrowserExtensionConfigStories::openSessions(), sessionId);
    removeFromBrowserMap(sessionId);
    publishWithout(BrowserExtensionConfigStories::authorizedUnknownChannelsNotifier(), sessionId);
    state().quickSessionIds.erase(sessionId);
}

}  // namespace config_stories

using namespace config_stories;

// --- Notifiers ---------------------------------------------------------------------------------

ValueNotifier<std::map<BrowserApp, std::string>>& BrowserExtensionConfigStories::authorizedBrowserChannelsNotifier()
{
    // Maps each known browser to its session id. BrowserApp::unknown is not a key here: such
    // sessions go to authorizedUnknownChannelsNotifier, where there may be several.
    static ValueNotifier<std::map<BrowserApp, std::string>> value{{}};
    return value;
}

ValueNotifier<std::vector<std::string>>& BrowserExtensionConfigStories::authorizedUnknownChannelsNotifier()
{
    static ValueNotifier<std::vector<std::string>> value{{}};
    return value;
}

ValueNotifier<std::vector<std::string>>& BrowserExtensionConfigStories::openSessions()
{
    // Sessions with an open socket, kept apart from the authorized ones: a closed socket takes a
    // session off this list without ending its pairing.
    static ValueNotifier<std::vector<std::string>> value{{}};
    return value;
}

ValueNotifier<BrowserSetupSteps>& BrowserExtensionConfigStories::setupCurrentStepNotifier()
{
    static ValueNotifier<BrowserSetupSteps> value{BrowserSetupSteps::notStarted};
    return value;
}

ValueNotifier<bool>& BrowserExtensionConfigStories::showSocketErrorBannerNotifier()
{
    static ValueNotifier<bool> value{false};
    return value;
}

ValueNotifier<std::optional<std::int64_t>>& BrowserExtensionConfigStories::activeSocketPort()
{
    static ValueNotifier<std::optional<std::int64_t>> value{std::nullopt};
    return value;
}

ValueNotifier<bool>& BrowserExtensionConfigStories::portSyncedToServer()
{
    static ValueNotifier<bool> value{false};
    return value;
}

std::string BrowserExtensionConfigStories::webAppBaseUrl()
{
    // Read on each call, so a change of the variable takes effect at once. A blank value counts as
    // unset.
    std::string base = qEnvironmentVariable("TESSALY_WEB_APP_URL").trimmed().toStdString();
    if (base.empty()) base = "https://app.tessaly.com";
    // setupAddress adds a path that begins with "/", so a base ending in one would give
    // "//browser-channel-setup".
    if (base.ends_with('/')) base.pop_back();
    return base;
}

void BrowserExtensionConfigStories::setProApiOfVault(ProApiOfVault resolver)
{
    state().proApiOfVault = std::move(resolver);
}

namespace {

std::shared_ptr<TessalyProApi> proApiOfListedVault(std::int64_t vaultIndex)
{
    // A vault that is not listed, or no longer so, gives null instead of an error.
    const auto vault = proVault(vaultIndex);
    return vault ? vault->proApi() : nullptr;
}

QCoro::Task<> refreshListedProVaultPreference(std::int64_t vaultIndex)
{
    // Holding the shared pointer keeps the API object alive during the await, even if the vault
    // goes away meanwhile.
    const std::shared_ptr<TessalyProApi> api = proApiOfListedVault(vaultIndex);
    if (!api) co_return;
    co_await BrowserExtensionConfigStories::getProVaultBrowserSetupPreferences(vaultIndex, api);
}

}  // namespace

void BrowserExtensionConfigStories::installProVaultHooks()
{
    // Both hooks receive a vault index and look the vault up at each call, so nothing here keeps a
    // vault alive.
    setProApiOfVault(proApiOfListedVault);
    vaultAppHooks().refreshProBrowserSetupPreference = refreshListedProVaultPreference;
}

void BrowserExtensionConfigStories::resetForTesting()
{
    state().setup.forget();
    // forget() leaves the callbacks in place, so they are cleared here. The callbacks installed on
    // the server itself are not touched.
    state().setup.onError = nullptr;
    state().setup.onDone = nullptr;
    state().quickSessionIds.clear();
    state().safeModeWatch.cancel();
    state().safeModeApplied = false;
    state().proApiOfVault = nullptr;
    state().connectivityRetry.reset();
    authorizedBrowserChannelsNotifier().setValue({});
    authorizedUnknownChannelsNotifier().setValue({});
    openSessions().setValue({});
    setupCurrentStepNotifier().setValue(BrowserSetupSteps::notStarted);
    showSocketErrorBannerNotifier().setValue(false);
    activeSocketPort().setValue(std::nullopt);
    portSyncedToServer().setValue(false);
    browserSetupPreferencesByVault().setValue({});
}

// --- Start -------------------------------------------------------------------------------------

QCoro::Task<> BrowserExtensionConfigStories::startServerSocket(SocketServer::Delegate dispatcher)
{
    // Throws right away when no server is registered, before any list is changed.
    const auto shared = server();
    removeForwardingPages();

    // Restore the cached sessions: only outside safe mode; the port in any case.
    std::optional<BrowserExtensionQuickModeCache> cache;
    // A cache that cannot be read is reported and no more: the server still starts, without the
    // earlier sessions.
    try {
        auto read = BrowserExtensionUnsafeConfigPersistor::getCache();
        cache = co_await read;
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "BrowserExtensionConfigStories.startServerSocket");
    }
    if (cache) {
        shared->cachedPort = static_cast<int>(cache->port);
        if (!useUnsafeBrowserSetupStatus(nullptr).safeModeApplies()) {
            // Copies are filled in and published once after the loop, so observers do not see a
            // half-restored list. Sessions already listed are kept unless the cache has one for
            // the same browser.
            auto map = authorizedBrowserChannelsNotifier().value();
            auto unknown = authorizedUnknownChannelsNotifier().value();
            for (const AuthorizedSessions& session : cache->authorizedSessions) {
                if (session.browser == BrowserApp::unknown) {
                    if (std::find(unknown.begin(), unknown.end(), session.sessionId) == unknown.end()) {
                        unknown.push_back(session.sessionId);
                    }
                } else {
                    map[session.browser] = session.sessionId;
                }
                // Listing a session is not enough: the server also needs its key before the
                // extension can come back without a new set-up.
                shared->authorizeSessionDirectly(base64Decode(session.secretKeyBase64), session.sessionId);
                state().quickSessionIds.insert(session.sessionId);
            }
            authorizedBrowserChannelsNotifier().setValue(std::move(map));
            authorizedUnknownChannelsNotifier().setValue(std::move(unknown));
        }
    }
    watchSafeMode();

    // Installed before binding: an extension may connect while the port is being published.
    shared->onSessionOpened = [](std::string sessionId) { publishAppended(openSessions(), sessionId); };
    // A rejected session is removed from the lists and the cache is brought up to date, so that
    // the next start does not restore it.
    shared->onSessionRejected = [](std::string sessionId) {
        forgetSessionEverywhere(sessionId);
        runReported(recomputeAndPersistOrDeleteUnsafeConfig(), "recomputeAndPersistOrDeleteUnsafeConfig");
    };
    auto start = shared->initOnMainThread(
        std::move(dispatcher), [](int port) { return cacheDeviceSocketPort(port); },
        [](std::string sessionId) { publishWithout(openSessions(), sessionId); });
    co_await start;
    // A start without a port does not throw. Its sign is the missing port, which raises the
    // banner.
    if (!shared->port()) showSocketErrorBannerNotifier().setValue(true);
}

bool BrowserExtensionConfigStories::isBrowserSetupLink(const std::string& uri)
{
    return QUrl(QString::fromStdString(uri)).host() == QStringLiteral("browser-setup");
}

// --- Quick set-up ------------------------------------------------------------------------------

QCoro::Task<> BrowserExtensionConfigStories::getBrowserQuickSetupUrl(
    BrowserApp browser, Callback onError, Callback onUnknownBrowserConnected, Callback onServerNotRunning,
    std::function<void(std::string url)> onUrlReady)
{
    // Every way out below has to call hideLoader, including the early return and the catch block.
    showLoader();
    try {
        const auto shared = server();
        const std::optional<int> port = shared->port();
        if (!port) {
            if (onServerNotRunning) onServerNotRunning();
            hideLoader();
            co_return;
        }
        if (useUnsafeBrowserSetupStatus(nullptr).safeModeApplies()) {
            // Thrown inside the try block on purpose of the flow: the catch block reports it,
            // hides the loader and calls onError.
            throw std::logic_error("The quick set-up is not available while safe mode applies.");
        }
        const std::string sessionId = uuidV4();
        std::string key = channelKeyFor(browser);
        // The session is authorized before the address is given out, because the extension may
        // connect as soon as the page is open.
        shared->authorizeSessionDirectly(base64Decode(key), sessionId);
        state().quickSessionIds.insert(sessionId);
        std::string address = setupAddress(*port, sessionId, browser, &key);
        // The local key is no longer needed, but the address still contains it and has to be
        // treated as a secret.
        sodiumWipe(key);

        if (browser == BrowserApp::unknown) {
            // Until the extension connects, this session is neither listed nor saved; the hook
            // does both.
            awaitFirstConnection(*shared, sessionId, onUnknownBrowserConnected);
        } else {
            listSession(browser, sessionId);
            auto persist = recomputeAndPersistOrDeleteUnsafeConfig();
            // Awaited before onUrlReady, so the caller gets the address only after this step, and
            // a failure in it ends in onError instead.
            co_await persist;
        }
        if (onUrlReady) onUrlReady(std::move(address));
        hideLoader();
    } catch (...) {
        errorReporter().reportException(std::current_exception(),
                                        "BrowserExtensionConfigStories.getBrowserQuickSetupUrl");
        hideLoader();
        if (onError) onError();
    }
}

QCoro::Task<> BrowserExtensionConfigStories::storyOpenQuickSetupUrl(BrowserApp browser, std::string url)
{
    try {
        auto open = openSetupAddressInBrowser(browser, std::move(url));
        co_await open;
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "storyOpenQuickSetupUrl");
    }
}

// --- Secure set-up -----------------------------------------------------------------------------

QCoro::Task<> BrowserExtensionConfigStories::browserSecureSetupInit(
    BrowserApp browser, std::function<void(std::string code)> onCodeReady, Callback onError, Callback onDone)
{
    setStep(BrowserSetupSteps::generatingSecrets);
    showLoader();
    try {
        SecureSetup& setup = state().setup;
        // Ends any earlier set-up first. The new generation makes its waiting coroutines and its
        // timer harmless to this one.
        setup.forget();
        setup.browser = browser;
        setup.sessionId = uuidV4();
        // Six secure random digits.
        std::string code;
        // randombytes_uniform(10) gives 0 to 9 with equal chance, where a plain remainder could
        // favour some digits. The code is kept as text so that leading zeros survive, as in
        // "004217".
        for (int i = 0; i < 6; ++i) code += static_cast<char>('0' + randombytes_uniform(10));
        setup.code = code;
        setup.channelKey = channelKeyFor(browser);
        setup.onError = onError;
        setup.onDone = onDone;
        const auto shared = server();
        // Lets the server drop a connection left from an earlier set-up before the new callbacks
        // are installed.
        shared->resetConnectionBeingSetup();
        shared->setExtensionPublicKey = [](std::string publicKey) {
            // The key is stored for the later proof, which is checked against it. state() is read
            // at the time of the call, so the value goes to the set-up then in progress.
            state().setup.extensionPublicKey = std::move(publicKey);
        };
        shared->getSetupProtectedChannelSecret = [](std::string sessionId, std::string publicKey) {
            return getSetupProtectedChannelSecret(std::move(sessionId), std::move(publicKey));
        };
        shared->checkExtensionPrivateKeyAndGetChannelKey = [](std::string sessionId, std::string check) {
            return checkExtensionPrivateKeyAndGetChannelKey(std::move(sessionId), std::move(check));
        };
        hideLoader();
        if (onCodeReady) onCodeReady(code);
        // Clears only this local copy; the one in the set-up is still needed to encrypt the
        // channel key.
        sodiumWipe(code);
        setStep(BrowserSetupSteps::waitingForUserReadiness);
    } catch (...) {
        setStep(BrowserSetupSteps::errored);
        errorReporter().reportException(std::current_exception(),
                                        "BrowserExtensionConfigStories.browserSecureSetupInit");
        hideLoader();
        if (onError) onError();
    }
    // Nothing is awaited in this function, so this statement is what makes it a coroutine.
    co_return;
}

QCoro::Task<> BrowserExtensionConfigStories::browserSecureSetupOpenBrowser(
    std::function<void(std::exception_ptr)> onError, Callback onServerNotRunning)
{
    try {
        const auto shared = server();
        const std::optional<int> port = shared->port();
        if (!port) {
            if (onServerNotRunning) onServerNotRunning();
            co_return;
        }
        const SecureSetup& setup = state().setup;
        // browserSecureSetupInit has to run first, and a set-up that was ended since then counts
        // as none.
        if (!setup.sessionId || !setup.browser) throw StateError("No secure set-up has been started.");
        // The server must know the expected session before the page opens, since the extension may
        // connect immediately.
        shared->sessionIdBeingSetUp = setup.sessionId;
        setStep(BrowserSetupSteps::waitingForExtensionToOpenSocket);
        auto open = openSetupAddressInBrowser(*setup.browser, setupAddress(*port, *setup.sessionId, *setup.browser, nullptr));
        co_await open;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        setStep(BrowserSetupSteps::errored);
        errorReporter().reportException(failure, "BrowserExtensionConfigStories.browserSecureSetupOpenBrowser");
        // An app exception is passed on as it is and any other arrives as null, so the callback
        // must accept null.
        if (onError) onError(isAppException(failure) ? failure : nullptr);
    }
}

std::optional<std::string> BrowserExtensionConfigStories::getBrowserRedirectUrlToCopyForSecureSetup(
    Callback onServerNotRunning)
{
    const auto shared = server();
    const std::optional<int> port = shared->port();
    if (!port) {
        if (onServerNotRunning) onServerNotRunning();
        return std::nullopt;
    }
    const SecureSetup& setup = state().setup;
    // Unlike browserSecureSetupOpenBrowser, this function does not catch: a missing set-up or
    // server reaches the caller as a StateError.
    if (!setup.sessionId || !setup.browser) throw StateError("No secure set-up has been started.");
    // Set before the address is returned, because from then on the user may open it at any moment.
    shared->sessionIdBeingSetUp = setup.sessionId;
    setStep(BrowserSetupSteps::waitingForExtensionToOpenSocket);
    return setupAddress(*port, *setup.sessionId, *setup.browser, nullptr);
}

void BrowserExtensionConfigStories::browserSetupResetOnPageQuit()
{
    if (setupCurrentStepNotifier().value() == BrowserSetupSteps::done) {
        // The pairing has succeeded and its connection was already released by the check, so only
        // the local data is cleared and nothing is cancelled on the server.
        state().setup.forget();
        // After the page's last frame.
        QTimer::singleShot(0, [] {
            // The step is read again, since a new set-up may have begun before this call gets its
            // turn.
            if (setupCurrentStepNotifier().value() == BrowserSetupSteps::done) setStep(BrowserSetupSteps::notStarted);
        });
        return;
    }
    // Leaving the page before the end cancels the set-up, and the code that was shown becomes
    // useless.
    resetWithError();
}

// --- Disconnection -----------------------------------------------------------------------------

QCoro::Task<> BrowserExtensionConfigStories::storyDisconnectBrowser(BrowserApp browser)
{
    showLoader();
    try {
        // A copy, so the iterator stays valid whatever is published in the meantime.
        const auto map = authorizedBrowserChannelsNotifier().value();
        if (const auto entry = map.find(browser); entry != map.end()) {
            const std::string sessionId = entry->second;
            // Revoked on the server first. If that throws, the error is reported and the browser
            // stays listed, so the user can try again.
            auto revoke = server()->revokeSession(sessionId);
            co_await revoke;
            publishWithout(openSessions(), sessionId);
            state().quickSessionIds.erase(sessionId);
        }
        // Read again after the await: writing back the earlier copy would undo changes made while
        // the revocation ran.
        auto changed = authorizedBrowserChannelsNotifier().value();
        changed.erase(browser);
        authorizedBrowserChannelsNotifier().setValue(std::move(changed));
        // Brings the cache in line with the lists, so that the next start does not restore the
        // session.
        auto persist = recomputeAndPersistOrDeleteUnsafeConfig();
        co_await persist;
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "storyDisconnectBrowser");
    }
    // Stands after the try block, so the loader is hidden after a success and after a failure.
    hideLoader();
}

QCoro::Task<> BrowserExtensionConfigStories::storyDisconnectUnknownBrowser(std::string sessionId)
{
    showLoader();
    try {
        // An unidentified browser is known only by its session id, so no map lookup is needed. The
        // order is the same as for a known browser: revoke, then update the lists, then save.
        auto revoke = server()->revokeSession(sessionId);
        co_await revoke;
        publishWithout(openSessions(), sessionId);
        publishWithout(authorizedUnknownChannelsNotifier(), sessionId);
        state().quickSessionIds.erase(sessionId);
        auto persist = recomputeAndPersistOrDeleteUnsafeConfig();
        co_await persist;
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "storyDisconnectUnknownBrowser");
    }
    hideLoader();
}

QCoro::Task<> BrowserExtensionConfigStories::disconnectAndForgetAllSessions()
{
    // The lists are cleared before the first await, so observers see them empty without waiting
    // for the server.
    authorizedBrowserChannelsNotifier().setValue({});
    authorizedUnknownChannelsNotifier().setValue({});
    openSessions().setValue({});
    state().quickSessionIds.clear();
    // There is no try block here: a missing server or a failed revocation reaches the awaiting
    // caller, unlike in the two functions above.
    auto revoke = server()->revokeAllSessions();
    co_await revoke;
    // No session is left to keep, so the cache is removed outright instead of being recomputed.
    auto remove = BrowserExtensionUnsafeConfigPersistor::removeCache();
    co_await remove;
}

}  // namespace tessaly

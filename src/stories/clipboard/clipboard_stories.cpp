/*
 * Carries out the user's copy, open-link and password-restore actions as coroutines that answer
 * through the callbacks of their request. Copying and opening an account link reach the system
 * through one replaceable set of hooks, whose defaults come from the helpers at the top. An
 * account link is parsed, confirmed when its scheme is unusual, turned into its final address
 * under the loader, and then handed to the desktop. Reading the password history is synchronous,
 * and its exception goes straight to the caller.
 */
#include "stories/clipboard/clipboard_stories.h"

#include <algorithm>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/http_basic.h"
#include "core/safe_uri.h"
#include "core/state_error.h"
#include "core/uri.h"
#include "model/views/internet_account_state.h"
#include "platform/async/attempt.h"
#include "platform/http/proxied_request.h"
#include "platform/native/channel_exceptions.h"
#include "platform/native/legal_urls.h"
#include "platform/native/open_url.h"
#include "platform/native/secure_clipboard.h"
#include "platform/settings/secure_clipboard_pref_persistor.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "stories/credentials/credential_vault.h"
#include "stories/story_pattern.h"

namespace tessaly {

namespace {

QCoro::Task<bool> currentVaultUsesSecureClipboard()
{
    const auto current = currentVault().value();
    if (!current) co_return true;
    co_return co_await SecureClipboardPrefPersistor::isSecureClipboardActivated(current->index);
}

// An address that does not parse counts as not asking for credentials, so none are offered for it.
QCoro::Task<bool> probeHttpBasic(std::string address)
{
    const auto uri = Uri::parse(address);
    if (!uri) co_return false;
    co_return co_await ProxiedRequest::isHTTPBasicUrl(*uri);
}

// Turns the opener's false into an exception, whose type lets storyOpenAccountLink tell a refusal
// by the system from other failures.
QCoro::Task<> openWithTheDesktop(std::string address)
{
    if (!desktopOpenUrl(address)) {
        throw PlatformChannelException("openUrl", std::string("The system did not open the address"));
    }
    co_return;
}

// Reading the preference and copying form one task, so a failure of either ends in the same
// onError.
QCoro::Task<> copyWithPreference(std::string text, bool isSensitive)
{
    const bool useSecureClipboard = co_await clipboardStoryHooks().useSecureClipboard();
    co_await clipboardStoryHooks().copy(std::move(text), isSensitive, useSecureClipboard);
}

bool isWebScheme(const Uri& uri)
{
    return uri.scheme() == "http" || uri.scheme() == "https";
}

// An https address on one of the account's own sites: same host and port as one of its addresses.
bool isOwnHttpsSite(const InternetAccountState& account, const Uri& uri)
{
    // An http address does not qualify even when the account lists it, so the login and password
    // are not added to an unencrypted link.
    if (uri.scheme() != "https") return false;
    return std::ranges::any_of(account.urls(), [&uri](const std::string& url) {
        // Host and port must both match: with a site saved on port 443, the same host on port 8443
        // does not qualify, and neither does a subdomain.
        const Uri own = parseUnsafeUri(url);
        return own.scheme() == "https" && own.host() == uri.host() && own.port() == uri.port();
    });
}

// The address to open, or none when the user declined it. Credentials go into the address only
// for the account's own https site, and only once the user agreed.
QCoro::Task<std::optional<std::string>> addressToOpen(const OpenAccountLinkRequest* request, Uri uri)
{
    // The user already confirmed such an address in storyOpenAccountLink, so it passes through
    // without the web checks.
    if (!isWebScheme(uri)) co_return uri.toString();
    // One co_await per statement: GCC 12 resumes a dead frame when an answer that really waits
    // (a dialog) comes back inside a && chain.
    if (isOwnHttpsSite(*request->account, uri)) {
        const std::string address = uri.toString();
        const bool asksForCredentials = co_await clipboardStoryHooks().isHttpBasicUrl(address);
        if (asksForCredentials) {
            const std::string host = uri.host();
            const bool confirmed = co_await request->confirmHttpBasic(host);
            // Declining here only leaves the credentials out; the address still opens.
            if (confirmed) uri = buildHttpBasicUrl(uri, request->account->login(), request->account->password());
        }
    }
    // Concerns credentials that were already in the link, since the step above adds them to https
    // addresses only. An http address without user info opens without a question.
    if (uri.scheme() == "http" && !uri.userInfo().empty()) {
        const bool confirmed = co_await request->confirmInsecureLink();
        if (!confirmed) co_return std::nullopt;
    }
    co_return uri.toString();
}

// The request is borrowed: it lives in the frame of storyOpenAccountLink, which stays suspended
// until this task ends. False means that the user declined, not that something failed.
QCoro::Task<bool> openAccountLink(const OpenAccountLinkRequest* request, Uri uri)
{
    const auto address = co_await addressToOpen(request, std::move(uri));
    if (!address) co_return false;
    co_await clipboardStoryHooks().openExternally(*address);
    co_return true;
}

}  // namespace

// One set of hooks for the whole process, built on the first call; a replaced hook stays in place
// until it is assigned again.
ClipboardStoryHooks& clipboardStoryHooks()
{
    static ClipboardStoryHooks hooks{.copy = SecureClipboard::set,
                                     .useSecureClipboard = currentVaultUsesSecureClipboard,
                                     .isHttpBasicUrl = probeHttpBasic,
                                     .openExternally = openWithTheDesktop};
    return hooks;
}

QCoro::Task<> storyCopyToClipboard(CopyToClipboardRequest request)
{
    if (!request.text) co_return;
    const auto copied =
        co_await attempt(copyWithPreference(std::move(*request.text), request.isSensitive), "storyCopyToClipboard");
    if (copied.succeeded()) {
        request.onSuccess();
    } else {
        request.onError();
    }
}

QCoro::Task<> storyOpenAccountLink(OpenAccountLinkRequest request)
{
    constexpr const char* kStory = "storyOpenAccountLink";
    auto uri = Uri::parse(request.url);
    if (!uri || !request.account) {
        request.onError();
        co_return;
    }
    // The account's identifier only: its address, even its host alone, is the user's data.
    errorReporter().addLog("storyOpenAccountLink: accountID=" + request.account->id());
    // Asked before the loader, so that a refusal never shows it.
    if (!isWebScheme(*uri)) {
        const std::string address = uri->toString();
        // The confirm functions are empty by default and an empty std::function throws when
        // called, so a request has to set them.
        const bool confirmed = co_await request.confirmOtherScheme(address);
        if (!confirmed) co_return;
    }
    showLoader();
    syncLoaderStart();
    const auto opened = co_await attempt(openAccountLink(&request, std::move(*uri)));
    hideLoader();
    if (opened.succeeded()) {
        syncLoaderSuccess();
        // Declining the insecure link is a normal end: the sync loader shows success, but neither
        // callback runs.
        if (opened.value()) request.onSuccess();
        co_return;
    }
    syncLoaderFailure();
    // A refusal by the desktop is left out of the error reports; onError runs in both cases.
    if (!opened.failureAs<PlatformChannelException>()) errorReporter().reportException(opened.failure(), kStory);
    request.onError();
}

std::vector<PasswordHistoryEntry> storyGetPasswordHistory(const std::string& accountId)
{
    return requireCredentialVault()->getPasswordEditionHistory(accountId);
}

QCoro::Task<> storyRestoreAccountPassword(RestoreAccountPasswordRequest request)
{
    errorReporter().addLog("storyRestoreAccountPassword");
    // Holds the request by reference, which is valid because this frame keeps it until the
    // co_await below has finished.
    std::function<QCoro::Task<>()> step = [&request]() -> QCoro::Task<> {
        // With no current vault there is nothing to restore into.
        if (!currentVault().value()) co_return;
        co_await requireCredentialVault()->editInternetAccountPassword(request.accountId, request.password, true);
    };
    co_await runStoryStepThen("storyRestoreAccountPassword", std::move(step), request.onSuccess, request.onError);
}

QCoro::Task<> storyOpenUrl(std::string url)
{
    co_await attempt(serviceOpenUrl(std::move(url)), "storyOpenUrl");
}

void storyOpenReleaseNotes(std::function<void()> onNoBrowser)
{
    // Nobody awaits this function, so whatever is thrown, by onNoBrowser included, is caught and
    // reported here.
    try {
        if (desktopOpenUrl(buildOpenUrl(productWebsiteBaseUrl() + "resources/release-notes/app", std::nullopt))) return;
        // A system without a browser: the user is told, nothing of the app failed.
        errorReporter().addLog("storyOpenReleaseNotes: no web browser to open the release notes");
        if (onNoBrowser) onNoBrowser();
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "storyOpenReleaseNotes");
    }
}

}  // namespace tessaly

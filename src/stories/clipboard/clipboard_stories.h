#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "model/elements/password_history_entry.h"

namespace tessaly {

class InternetAccountState;

// What the clipboard and link stories reach outside themselves; tests install stand-ins.
struct ClipboardStoryHooks {
    // SecureClipboard::set by default.
    std::function<QCoro::Task<>(std::string text, bool isSensitive, bool useSecureClipboard)> copy;
    // The current vault's secure-clipboard preference (on when unset or without a current vault).
    std::function<QCoro::Task<bool>()> useSecureClipboard;
    // Whether the https address asks for HTTP Basic authentication; false on any failure.
    std::function<QCoro::Task<bool>(std::string address)> isHttpBasicUrl;
    // The desktop's opener for the exact address; throws PlatformChannelException when the
    // system refuses it.
    std::function<QCoro::Task<>(std::string address)> openExternally;
};

ClipboardStoryHooks& clipboardStoryHooks();

struct CopyToClipboardRequest {
    // Nothing is copied, and no callback called, without a text.
    std::optional<std::string> text;
    bool isSensitive = false;
    std::function<void()> onSuccess = [] {};
    std::function<void()> onError = [] {};
};

// A sensitive text goes through the secure clipboard, cleared after 45 seconds when the vault's
// preference is on; any other text goes on the clipboard as it is.
QCoro::Task<> storyCopyToClipboard(CopyToClipboardRequest request);

struct OpenAccountLinkRequest {
    std::shared_ptr<const InternetAccountState> account = {};
    std::string url = {};
    std::function<void()> onSuccess = [] {};
    std::function<void()> onError = [] {};
    // An address that is neither http nor https (a "file:" or custom-protocol link planted by an
    // imported file, say) opens only once the user confirmed the full address shown.
    std::function<QCoro::Task<bool>(std::string address)> confirmOtherScheme = {};
    // The site asks for HTTP Basic authentication: put the account's login and password in the
    // address handed to the browser, where its history keeps them? Asked with the host only.
    std::function<QCoro::Task<bool>(std::string host)> confirmHttpBasic = {};
    // An http address that carries credentials in the clear.
    std::function<QCoro::Task<bool>()> confirmInsecureLink = {};
};

// Opens the account's address in the browser; logs the account's identifier, never its address.
QCoro::Task<> storyOpenAccountLink(OpenAccountLinkRequest request);

// The account's past passwords, none empty; StateError without a current vault.
std::vector<PasswordHistoryEntry> storyGetPasswordHistory(const std::string& accountId);

struct RestoreAccountPasswordRequest {
    std::string accountId;
    std::string password;
    std::function<void()> onSuccess = [] {};
    std::function<void()> onError = [] {};
};

// Puts the older password back and synchronises.
QCoro::Task<> storyRestoreAccountPassword(RestoreAccountPasswordRequest request);

// Opens the address read leniently; a failure is only reported.
QCoro::Task<> storyOpenUrl(std::string url);

// Opens the release notes of the app on the product's web site, without waiting; onNoBrowser
// runs when the desktop has nothing to open them with.
void storyOpenReleaseNotes(std::function<void()> onNoBrowser = {});

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <qcorotask.h>

#include "core/uri.h"
#include "model/exceptions/tessaly_exception.h"
#include "model/server/device_access_request.h"
#include "model/vault_list/pro_vault_config.h"

namespace tessaly {

// What the set-up screens pass to the set-up stories; each story calls the ones it names.
struct ProSetupCallbacks {
    // A failure outside the app's exception family.
    std::function<void()> onUnexpectedError;
    // One of the app's exceptions (a refusal of the server, a wrong or expired code, ...).
    std::function<void(const TessalyException& error)> onUserError;
    // The device waits for the e-mail confirmation of the vault of that index.
    std::function<void(std::int64_t vaultIndex)> onConfirmationNeeded;
    // The device waits for an administrator to accept it, then for its e-mail confirmation;
    // onConfirmationNeeded when unset.
    std::function<void(std::int64_t vaultIndex)> onAdministratorApprovalNeeded;
    // The device may open the vault of that index.
    std::function<void(std::int64_t vaultIndex)> onAuthorized;
    // The organisation revoked the device during the e-mail check.
    std::function<void(const TessalyException& error)> onDeviceRevoked;
    std::function<void()> onSuccess;
};

// Enrols this device in a user's professional vault on an organisation server.
class ProSetupStory {
public:
    ProSetupStory() = delete;

    // Opens the professional vault creation screen with a server URL; set by the app shell.
    static inline std::function<void(std::string serverUrl)> onLinkParseSuccess;

    // "tessaly://pro-setup?url=..." or "https://<web host>/pro-setup?url=...".
    static bool isProSetupLink(std::string_view uri);
    // Hands the link's "url" to onLinkParseSuccess; errors are reported ("handleProSetupLink").
    static void handleProSetupLink(std::string_view uri);
    // The server URL a set-up link carries (trimmed, decoded once more), or the text trimmed.
    static std::string extractServerUrlFromSetupUrl(std::string_view text);
    // The server URL with the path "/1" when it has none or "/"; an address that does not parse
    // raises std::invalid_argument "Not a valid server url".
    static Uri _serverUriWithDefaultBankId(std::string_view text);

    // Creates the vault entry (or finds the existing one) for the e-mail path; see
    // createProVaultWithEmailSubStory. Reports errors with the context "proSetupSubmitEmail".
    static QCoro::Task<> proSetupSubmitEmail(ProVaultConfig config, std::string email, ProSetupCallbacks callbacks,
                                             std::string serverUrl);
    // An existing vault of the same server and e-mail (any case) calls onExistingVault and
    // stores nothing (single sign-on sends the access request again). Otherwise the device is
    // enrolled: key pairs, device access request, and only once it was accepted the key pair
    // files, the vault list entry and a locked orchestrator; then onDeviceAccessRequested.
    static QCoro::Task<> createProVaultWithEmailSubStory(
        ProVaultConfig config, std::string email,
        std::function<void(DeviceAccessRequestResult result, std::int64_t vaultIndex)> onDeviceAccessRequested,
        std::function<void(std::int64_t vaultIndex)> onExistingVault, std::optional<std::string> openidSession,
        std::string serverUrl);
    // Checks the e-mailed code; a revoked device is deleted from this device.
    static QCoro::Task<> onValidateEmail(ProSetupCallbacks callbacks, std::string code, std::int64_t vaultIndex);
    // Sends the device access request again, so that the server mails a new code.
    static QCoro::Task<> onResendEmail(ProSetupCallbacks callbacks, std::int64_t vaultIndex);
    // The server URL of that professional vault, to enrol another device.
    static std::string getProSetupUrl(std::int64_t vaultIndex);
};

// The product's web host of app links ("TESSALY_WEB_HOST", default "www.tessaly.com") and its
// bare domain (the host without a leading "www.").
std::string productWebHost();
std::string productBareDomain();

}  // namespace tessaly

/*
 * Sets up a professional vault on this device, from a set-up link or typed address to a confirmed
 * device. The link is reduced to a server address; submitting an email then requests device
 * access, stores the key pairs and adds the vault to the shared vault list. Validating the code or
 * resending the email works on that stored vault through its index, so both need a vault that is
 * already registered. The tasks started by a screen catch their failures, pass them to the
 * screen's callbacks and then report them.
 */
#include "vaults/setup/pro_setup_story.h"

#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <utility>

#include <QUrl>
#include <QUrlQuery>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "core/uuid.h"
#include "model/exceptions/auth_exceptions.h"
#include "platform/api/pro/tessaly_pro_api.h"
#include "platform/app_version/app_version.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/pro_device_key_pair_persistor.h"
#include "platform/native/device_metadata_service.h"
#include "state/app/loading_state.h"
#include "state/text/lower_case.h"
#include "state/vaults/initial_pro_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "vaults/pro/pro_vault_list_entries.h"
#include "vaults/pro/pro_vault_orchestration.h"

namespace tessaly {

namespace {

// Removes ASCII white space only; a text made of nothing else gives an empty string.
std::string trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n\f\v");
    return std::string(text.substr(first, last - first + 1));
}

QUrl setupUrlOf(std::string_view text)
{
    // The length is passed along because a string_view need not end with a null character.
    return QUrl(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::TolerantMode);
}

// The decoded "url" parameter, or nothing.
std::optional<std::string> urlParameter(const QUrl& url)
{
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("url"))) return std::nullopt;
    return query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded).toStdString();
}

// QUrl gives scheme and host in lower case, so a link typed in capitals matches too.
bool isAppSchemeSetupLink(const QUrl& url)
{
    return url.scheme() == QLatin1String("tessaly") && url.host() == QLatin1String("pro-setup");
}

// The path must match exactly: a trailing slash is refused. Only extractServerUrlFromSetupUrl
// accepts the bare domain; isProSetupLink wants the full web host.
bool isWebSetupLink(const QUrl& url, bool bareDomainToo)
{
    const std::string host = url.host().toStdString();
    return url.scheme() == QLatin1String("https") && url.path() == QLatin1String("/pro-setup") &&
           (host == productWebHost() || (bareDomainToo && host == productBareDomain()));
}

// A stored address that cannot be normalised becomes nullopt, which equals no Uri. That vault is
// passed over in the search instead of making the new set-up fail.
std::optional<Uri> normalisedOrNothing(const std::string& serverUrl)
{
    try {
        return ProSetupStory::_serverUriWithDefaultBankId(serverUrl);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

std::shared_ptr<ProVaultOrchestratorInterface> existingProVault(std::int64_t vaultIndex)
{
    auto found = vaultListOrchestrator().proVaults().find(vaultIndex);
    if (!found) throw StateError("No professional vault " + std::to_string(vaultIndex));
    return found;
}

// The failure to the screen's callbacks.
void dispatchFailure(const std::exception_ptr& failure, const ProSetupCallbacks& callbacks)
{
    // Rethrows to sort the failure by type, so the pointer must not be null. A TessalyException
    // reaches the user with its details, anything else only as an unexpected error; a callback
    // that was not set is skipped.
    try {
        std::rethrow_exception(failure);
    } catch (const TessalyException& error) {
        if (callbacks.onUserError) callbacks.onUserError(error);
    } catch (...) {
        if (callbacks.onUnexpectedError) callbacks.onUnexpectedError();
    }
}

}  // namespace

std::string productWebHost()
{
    // An override must be in lower case, since it is compared with the host as QUrl gives it. An
    // empty variable counts as unset.
    const char* configured = std::getenv("TESSALY_WEB_HOST");
    return configured != nullptr && *configured != '\0' ? std::string(configured) : std::string("www.tessaly.com");
}

std::string productBareDomain()
{
    const std::string host = productWebHost();
    return host.rfind("www.", 0) == 0 ? host.substr(4) : host;
}

bool ProSetupStory::isProSetupLink(std::string_view uri)
{
    const QUrl url = setupUrlOf(uri);
    if (!url.isValid() || !QUrlQuery(url).hasQueryItem(QStringLiteral("url"))) return false;
    return isAppSchemeSetupLink(url) || isWebSetupLink(url, false);
}

void ProSetupStory::handleProSetupLink(std::string_view uri)
{
    try {
        // Looks only at the "url" parameter and not at scheme or host, so isProSetupLink has to be
        // asked first.
        const std::optional<std::string> serverUrl = urlParameter(setupUrlOf(uri));
        if (!serverUrl) throw std::invalid_argument("A set-up link without its url parameter");
        if (!onLinkParseSuccess) throw StateError("No professional set-up screen to open");
        // The address goes out as found in the link; createProVaultWithEmailSubStory normalises it
        // later.
        onLinkParseSuccess(*serverUrl);
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "handleProSetupLink");
    }
}

std::string ProSetupStory::extractServerUrlFromSetupUrl(std::string_view text)
{
    const std::string input = trimmed(text);
    const QUrl url = setupUrlOf(input);
    if (!url.isValid()) throw std::invalid_argument("Not a valid URL");
    if (isAppSchemeSetupLink(url) || isWebSetupLink(url, true)) {
        if (const std::optional<std::string> parameter = urlParameter(url)) {
            // The parameter arrives decoded once and is decoded again here, which handles links
            // encoded twice: "%253A" becomes "%3A", then ":".
            return QUrl::fromPercentEncoding(QByteArray::fromStdString(trimmed(*parameter))).toStdString();
        }
    }
    // Anything that is not a set-up link comes back trimmed, so a server address typed by hand
    // passes through.
    return input;
}

Uri ProSetupStory::_serverUriWithDefaultBankId(std::string_view text)
{
    const std::optional<Uri> uri = Uri::parse(text);
    if (!uri || !uri->hasAuthority()) throw std::invalid_argument("Not a valid server url");
    if (!uri->path().empty() && uri->path() != "/") return *uri;
    std::string withBank = uri->scheme() + "://";
    if (!uri->userInfo().empty()) withBank += uri->userInfo() + "@";
    withBank += uri->host();
    if (uri->hasPort()) withBank += ":" + std::to_string(uri->port());
    withBank += "/1";
    if (uri->query()) withBank += "?" + *uri->query();
    if (uri->fragment()) withBank += "#" + *uri->fragment();
    return Uri::parse(withBank).value();
}

QCoro::Task<> ProSetupStory::proSetupSubmitEmail(ProVaultConfig config, std::string email, ProSetupCallbacks callbacks,
                                                 std::string serverUrl)
{
    errorReporter().addLog("ProSetupStory.proSetupSubmitEmail");
    showLoader();
    std::exception_ptr failure;
    try {
        // Named: a std::function made inside the co_await expression would be destroyed twice.
        const std::function<void(DeviceAccessRequestResult, std::int64_t)> onRequested =
            [callbacks](DeviceAccessRequestResult result, std::int64_t vaultIndex) {
            // Runs inside the awaited sub-story, so an exception thrown by a screen callback also
            // ends in the catch below.
            hideLoader();
            if (result == DeviceAccessRequestResult::authorized) {
                callbacks.onAuthorized(vaultIndex);
            } else if (result == DeviceAccessRequestResult::pending && callbacks.onAdministratorApprovalNeeded) {
                callbacks.onAdministratorApprovalNeeded(vaultIndex);
            } else {
                // Also taken for a pending request when the screen gave no
                // onAdministratorApprovalNeeded.
                callbacks.onConfirmationNeeded(vaultIndex);
            }
        };
        // No session is passed below, so for a vault already in the list this answers without
        // sending a new access request.
        const std::function<void(std::int64_t)> onExisting = [callbacks](std::int64_t vaultIndex) {
            hideLoader();
            callbacks.onAuthorized(vaultIndex);
        };
        co_await createProVaultWithEmailSubStory(std::move(config), std::move(email), onRequested, onExisting,
                                                 std::nullopt, std::move(serverUrl));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    hideLoader();
    dispatchFailure(failure, callbacks);
    errorReporter().reportException(failure, "proSetupSubmitEmail");
}

QCoro::Task<> ProSetupStory::createProVaultWithEmailSubStory(
    ProVaultConfig config, std::string email,
    std::function<void(DeviceAccessRequestResult result, std::int64_t vaultIndex)> onDeviceAccessRequested,
    std::function<void(std::int64_t vaultIndex)> onExistingVault, std::optional<std::string> openidSession,
    std::string serverUrl)
{
    // The address is stored in this form too, so typing it with other capitals finds the existing
    // vault instead of creating a second one.
    email = lowerCase(email);
    const Uri server = _serverUriWithDefaultBankId(serverUrl);
    VaultListOrchestrator& vaultList = vaultListOrchestrator();

    const std::vector<ProVaultPublicDescription> stored = vaultList.rawVaultList().proVaultList;
    std::optional<ProVaultPublicDescription> existing;
    std::optional<std::string> sameServerDeviceId;
    for (const ProVaultPublicDescription& description : stored) {
        if (normalisedOrNothing(description.serverUrl()) != server) continue;
        // The first vault on the same server lends its device identifier whatever its email, so
        // several accounts there share one identifier. A new one is drawn only when no vault uses
        // the server.
        if (!sameServerDeviceId) sameServerDeviceId = description.deviceId();
        if (!existing && description.email() == email) existing = description;
    }

    const DeviceMetadata device = co_await getDeviceMetadataWithCache();
    if (existing) {
        // With a session, access is requested again using the key pair already stored, and no
        // vault is added. Without one, the existing vault is simply handed back.
        if (openidSession) {
            const std::optional<Base64KeyPair> keyPair =
                co_await ProDeviceAuthenticationKeyPairPersistor::get(existing->index());
            if (!keyPair) throw StateError("The vault has no device key pair");
            const auto orchestrator = proVaultOrchestration().createProVaultOrchestrator(*existing);
            co_await orchestrator->proApi()->requestDeviceAccess(device.deviceName, keyPair->publicKey,
                                                                 device.deviceType, device.installType,
                                                                 openidSession, device.osNameAndVersion);
        }
        onExistingVault(existing->index());
        co_return;
    }

    const std::string deviceId = sameServerDeviceId.value_or(uuidV4());
    const Base64KeyPair passwordBackupKeyPair = TessalyCryptographyV2::generateEncryptionKeyPair();
    const Base64KeyPair authenticationKeyPair = TessalyCryptographyV2::generateSigningKeyPair();
    const std::int64_t index = vaultList.getNextVaultIndex();
    const ProVaultPublicDescription description(
        index, deviceId, email, std::move(config), server.toString(),
        ProVaultDeviceMetadata::fromDeviceMetadata(device, appVersionCache().value_or("")));
    const auto orchestrator = proVaultOrchestration().createProVaultOrchestrator(description);

    // Comes before anything is stored: if the server refuses, no keys and no list entry remain.
    const DeviceAccessRequestResult result = co_await orchestrator->proApi()->requestDeviceAccess(
        device.deviceName, authenticationKeyPair.publicKey, device.deviceType, device.installType, openidSession,
        device.osNameAndVersion);

    // The keys are stored before the list names the vault, so a failure in between cannot leave an
    // entry without its keys.
    co_await ProDeviceAuthenticationKeyPairPersistor::set(index, authenticationKeyPair);
    co_await ProDevicePasswordBackupKeyPairPersistor::set(index, passwordBackupKeyPair);
    // Read again instead of reusing the copy taken at the start, as the list may have changed
    // during the awaits.
    std::vector<ProVaultPublicDescription> proVaults = vaultList.rawVaultList().proVaultList;
    proVaults.push_back(description);
    vaultList.setRawVaultList(vaultList.rawVaultList().copyWith(index + 1, std::nullopt, std::move(proVaults)));
    co_await vaultList.persist();
    // Must come before the callback, because existingProVault finds the vault by its index only
    // once it is registered.
    vaultList.registerProVault(orchestrator);
    vaultList.recomputeState();
    onDeviceAccessRequested(result, index);
}

QCoro::Task<> ProSetupStory::onValidateEmail(ProSetupCallbacks callbacks, std::string code, std::int64_t vaultIndex)
{
    errorReporter().addLog("ProSetupStory.onValidateEmail");
    showLoader();
    std::exception_ptr failure;
    // co_await is not allowed in a catch handler, so the handlers only note what happened and the
    // awaited work follows after them.
    bool revoked = false;
    try {
        co_await existingProVault(vaultIndex)->proApi()->checkDevice(std::move(code));
        hideLoader();
        // Set before onSuccess, so the screen that opens next can already read it.
        setInitialProVaultIndex(vaultIndex);
        callbacks.onSuccess();
        co_return;
    } catch (const ProDeviceRevokedException& error) {
        revoked = true;
        callbacks.onDeviceRevoked(error);
    } catch (...) {
        failure = std::current_exception();
    }
    if (revoked) {
        // Fetched while the vault is still in the list; the deletion further down removes it.
        const auto orchestrator = existingProVault(vaultIndex);
        const std::string deviceId = orchestrator->description().deviceId();
        try {
            co_await orchestrator->proApi()->selfRevokeDeviceWhithoutFullAuthentication(deviceId);
        } catch (...) {
            // A failed revocation is only reported: the local vault is deleted all the same.
            failure = std::current_exception();
        }
        if (failure) errorReporter().reportException(failure, "onValidateEmail");
        co_await subStoryDeleteProVaultFromVaultListAndLocalData(vaultIndex);
        hideLoader();
        co_return;
    }
    hideLoader();
    dispatchFailure(failure, callbacks);
    errorReporter().reportException(failure, "onValidateEmail");
}

QCoro::Task<> ProSetupStory::onResendEmail(ProSetupCallbacks callbacks, std::int64_t vaultIndex)
{
    errorReporter().addLog("ProSetupStory.onResendEmail");
    showLoader();
    std::exception_ptr failure;
    try {
        const auto orchestrator = existingProVault(vaultIndex);
        const DeviceMetadata device = co_await getDeviceMetadataWithCache();
        // Reuses the key pair stored at set-up, so the server sees the same device key as in the
        // first request.
        const std::optional<Base64KeyPair> keyPair = co_await ProDeviceAuthenticationKeyPairPersistor::get(vaultIndex);
        if (!keyPair) throw StateError("The vault has no device key pair");
        co_await orchestrator->proApi()->requestDeviceAccess(device.deviceName, keyPair->publicKey, device.deviceType,
                                                             device.installType, std::nullopt,
                                                             device.osNameAndVersion);
        hideLoader();
        // The reply's result is not looked at: success means only that the request went through.
        callbacks.onSuccess();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    hideLoader();
    dispatchFailure(failure, callbacks);
    errorReporter().reportException(failure, "onResendEmail");
}

// Gives the stored, normalised address, so "/1" can appear although it was not typed. An unknown
// index throws StateError to the caller, as nothing is caught here.
std::string ProSetupStory::getProSetupUrl(std::int64_t vaultIndex)
{
    return existingProVault(vaultIndex)->description().serverUrl();
}

}  // namespace tessaly

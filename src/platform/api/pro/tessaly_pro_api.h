#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/json/object.hpp>
#include <qcorotask.h>

#include "model/connectors/website_config.h"
#include "model/pro/access_level.h"
#include "model/pro/add_pro_vault_data_result.h"
#include "model/pro/pro_data_response.h"
#include "model/pro/pro_password_backup.h"
#include "model/pro/pro_shared_vault_remote_data.h"
#include "model/pro/shared_vault_content_details.h"
#include "model/pro/vault_stats.h"
#include "model/server/device_access_request.h"
#include "model/server/password_challenge.h"
#include "model/server/pro_authorized_device.h"
#include "model/server/pro_config_response.h"
#include "model/server/pro_public_keys_response.h"
#include "model/server/tessaly_api_response.h"
#include "model/shamir/shamir_change_to_approve.h"
#include "model/shamir/shamir_config_for_end_user.h"
#include "model/shamir/shamir_holder_share.h"
#include "model/shamir/shamir_recovery.h"
#include "model/vault_list/install_type.h"
#include "model/vault_list/vault_public_description.h"
#include "platform/async/shared_completion.h"
#include "platform/sso/sso_authenticated_result.h"

namespace tessaly {

namespace json {
class TextWriter;
}

// What the organisation server answers when a shared vault is created.
struct CreatedProSharedVault {
    std::int64_t sharedVaultId = 0;
    std::string lastUpdatedAt;

    friend bool operator==(const CreatedProSharedVault&, const CreatedProSharedVault&) = default;
};

// The client of one professional vault's organisation server. It owns the vault's server sessions
// and, while the vault is unlocked, its master password, and it hides session expiry from its
// callers: a request refused for want of a valid session is sent once more after a silent
// re-authentication with the device key and the kept password.
//
// Always held by a std::shared_ptr (create()): every request keeps the client alive until it
// ends, so an orchestrator that goes away mid-request leaves no dangling coroutine. Runs on the
// event loop's thread only. Sessions and the password never reach a log or an exception text.
//
// Every operation raises HttpTransportException and ServerInternalErrorException from the HTTP
// path unchanged, ProServerNotFoundException for a server that is not there (404, and 301 where
// noted), the named refusals listed per operation, and UnexpectedApiResult for any other answer.
class TessalyProApi : public std::enable_shared_from_this<TessalyProApi> {
    struct Token {};

public:
    // Signed requests resent when a server keeps answering with a new challenge or "expired"
    // stop after this many attempts with UnexpectedApiResult.
    static constexpr int kMaxSignedAttempts = 3;

    static std::shared_ptr<TessalyProApi> create(ProVaultPublicDescription description);
    TessalyProApi(Token, ProVaultPublicDescription description);
    ~TessalyProApi();
    TessalyProApi(const TessalyProApi&) = delete;
    TessalyProApi& operator=(const TessalyProApi&) = delete;

    const ProVaultPublicDescription& description() const noexcept { return m_description; }
    // Replaces the description by a copy with the new server URL; sessions are kept.
    void setNewServerUrl(std::string newServerUrl);

    const std::optional<std::string>& deviceSession() const noexcept { return m_deviceSession; }
    const std::optional<std::string>& deviceOnlySession() const noexcept
    {
        return m_deviceOnlySession;
    }
    const std::optional<std::string>& searchSession() const noexcept { return m_searchSession; }

    // The master password kept while the vault is unlocked; it answers the password challenge of
    // a silent re-authentication. Setting replaces (and wipes) the one kept before.
    void setMasterPassword(std::optional<std::string> password);
    const std::optional<std::string>& masterPassword() const noexcept { return m_masterPassword; }

    // --- The frame -----------------------------------------------------------------------------
    // Bodies are taken by value: the session a frame puts in never reaches the caller's copy.

    // POST of the JSON body to the trimmed server URL without one trailing "/", "/api2/" and
    // the endpoint. Every status below 500 is returned.
    static QCoro::Task<TessalyApiResponse> postRequest(std::string serverUrl, std::string endpoint,
                                                       boost::json::object body);
    // postRequest to this vault's server.
    QCoro::Task<TessalyApiResponse> _post(std::string endpoint, boost::json::object body);
    // 404 raises ProServerNotFoundException. A 401 runs fullReauth, puts the new session in the
    // body's "deviceSession" (when the body has that key) and sends once more; that second
    // answer is returned whatever its status. The body is written as text once per send.
    QCoro::Task<TessalyApiResponse> _postWithReauth(std::string endpoint, boost::json::object body);
    // Writes a sent body again with the session a re-authentication opened.
    using SessionRewrite = std::function<std::shared_ptr<const std::string>(
        const std::string& sent, const std::optional<std::string>& session)>;
    // _postWithReauth of a body already written as text: after a 401 it is resent as it is, or
    // as `withNewSession` rewrites it when the session is inside it.
    QCoro::Task<TessalyApiResponse> _postTextWithReauth(std::string endpoint,
                                                        std::shared_ptr<const std::string> body,
                                                        SessionRewrite withNewSession);
    // Adds "deviceOnlySession" (authenticating the device first when there is none). 404 raises
    // ProServerNotFoundException. A first 401 whose body's "error" is "badDeviceSession"
    // authenticates the device again and retries once; any other answer is returned.
    QCoro::Task<TessalyApiResponse> _postWithDeviceOnlyAuth(std::string endpoint,
                                                            boost::json::object body,
                                                            bool isRetry = false);

    // Renews the full session with the device key and the kept password (the empty answer
    // without one). Concurrent callers share one run and its failure. A password that already
    // opened a session and is refused is tried once more with fresh challenges: another device's
    // upload between the challenges and the answer replaces the challenge it answered.
    QCoro::Task<> fullReauth();
    // The answer to a password challenge with the kept password; empty without one.
    QCoro::Task<std::string> _getPasswordChallengeResponse(PasswordChallenge challenge);

    // --- Authentication ------------------------------------------------------------------------

    // "get-authentication-challenges". Refusals: ProDeviceRevokedException ("revoked"),
    // RevokedByAdminException, PendingAuthorizationException ("other_authorization_status"),
    // PendingAdminAuthorizationException, NewEmailAddressException. "empty_data" (a vault
    // without data) gives a DeviceChallenge.
    QCoro::Task<AuthenticationChallenges> getAuthenticationChallenges();
    // "authenticate"; keeps the session. Refusals: AuthBlockedException ("blocked", with its
    // retry date), WrongMasterPasswordException ("bad_password"), BadDeviceChallengeResponse.
    QCoro::Task<> authenticate(std::string deviceChallengeResponse,
                               std::string passwordChallengeResponse);
    // "authenticate-device-only"; keeps the device-only session.
    QCoro::Task<> authenticateDeviceOnly(std::string deviceChallengeResponse);
    // "disconnect"; never raises (a failure is reported). Forgets the full session, the search
    // session and the password in every case; keeps the device-only session.
    QCoro::Task<> disconnect();

    // --- Vault data ----------------------------------------------------------------------------

    // Refusals: ProDeviceRevokedException, RevokedByAdminException, NewEmailAddressException,
    // PendingAuthorizationException ("authorizationStatus").
    QCoro::Task<ProDataResponse> getVaultData();
    // The new "lastUpdatedAt". Refusal: OutdatedDataException.
    QCoro::Task<std::string> updateVaultData(std::string newEncryptedData,
                                             std::string lastUpdatedAt,
                                             std::vector<ProPasswordBackup> backups,
                                             VaultStats vaultStats);
    // The first upload of a vault without data, proved by a signed device challenge; keeps the
    // session the server opens. "expired" fetches a new challenge and resends.
    QCoro::Task<AddProVaultDataResult> addProVaultData(std::string deviceChallengeResponse,
                                                       std::string newEncryptedData,
                                                       std::vector<ProPasswordBackup> backups,
                                                       std::string sharingPublicKey,
                                                       std::string signingPublicKey);
    // 301 is not found too.
    QCoro::Task<ProPublicKeysResponse> checkMyPublicKeys(std::string sharingPublicKey,
                                                         std::string signingPublicKey);

    // --- Shared vault data ---------------------------------------------------------------------

    // A 401 after the re-authentication: SharedVaultAccessRevokedException.
    QCoro::Task<ProSharedVaultRemoteData> getSharedVaultData(std::int64_t sharedVaultId);
    // The new "lastUpdatedAt". Refusals: OutdatedDataException, and
    // SharedVaultInsufficientRightsException when the user's access level no longer allows writing.
    QCoro::Task<std::string> updateSharedVaultData(SharedVaultContentDetails contentDetails,
                                                   std::string lastUpdatedAt,
                                                   std::string newEncryptedData,
                                                   std::int64_t sharedVaultId,
                                                   VaultStats vaultStats);
    QCoro::Task<CreatedProSharedVault> createProSharedVault(std::string encryptedData,
                                                            std::string encryptedSharedVaultKey,
                                                            std::string sharedVaultName);
    QCoro::Task<> deleteSharedVaultData(std::int64_t sharedVaultId);
    QCoro::Task<> renameSharedVaultData(std::int64_t sharedVaultId, std::string newName);

    // --- Shared vault recipients ---------------------------------------------------------------

    QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>> getRecipientsForSharedVaults(
        std::int64_t sharedVaultId);
    QCoro::Task<> removeRecipientsFromSharedVault(std::int64_t sharedVaultId,
                                                  std::vector<std::int64_t> recipientIds);
    // Sends the search session of the previous search and keeps the one answered.
    QCoro::Task<std::vector<std::string>> getMatchingEmailAddressesForSharing(
        std::string emailAddressSearch);
    QCoro::Task<> addRecipientToSharedVault(std::int64_t sharedVaultId, std::int64_t recipientId,
                                            std::string encryptedSharedVaultKey,
                                            AccessLevel accessLevel);
    QCoro::Task<ProSharedVaultRecipientWithPublicKey> getRecipientPublicKey(
        std::string emailAddress);
    // Refusal: LastOwnerException ("last_owner_error").
    QCoro::Task<> updateRecipientsRightsOnSharedVault(std::vector<std::int64_t> recipientIds,
                                                      std::int64_t sharedVaultId,
                                                      AccessLevel updatedAccessLevel);

    // --- Shamir (301 is not found too) ---------------------------------------------------------

    // Configurations whose date or change text does not parse are reported and left out.
    QCoro::Task<std::vector<ShamirConfigForEndUser>> getShamirConfigs();
    QCoro::Task<> updateShamirBackup(std::int64_t shamirConfigId,
                                     std::vector<ShamirHolderShare> holderShares);
    QCoro::Task<> sendSecurityAlertForBrokenChainIntegrity(std::string brokenShamirChain);
    QCoro::Task<std::vector<ShamirConfigChangeToApprove>> retrieveShamirConfigChangesToApprove();
    // Refusal: AlreadySignedException (403 "already_signed").
    QCoro::Task<> signShamirConfigChange(bool approved, std::int64_t shamirConfigId,
                                         std::string signature, std::string signedAt);
    QCoro::Task<ShamirRecoveryToApproveResponse> retrieveShamirRecoveriesToApprove();
    QCoro::Task<> denyShamirRequestApproval(std::int64_t targetVaultId,
                                            std::int64_t shamirConfigId);
    QCoro::Task<> openShamirShares(std::int64_t targetVaultId, std::int64_t shamirConfigId,
                                   std::vector<std::string> openShares);
    QCoro::Task<> finishShamirRecovery();
    // The device-only operations below serve a user who has lost the master password.
    QCoro::Task<std::vector<DeviceWithBackup>> getDevicesWithStandardBackup();
    // Refusals: ShamirRecoveryAlreadyPendingException, ShamirConfigNotFoundException (403).
    QCoro::Task<> requestShamirRecovery(std::string protectedKeyPair, std::string publicKey);
    QCoro::Task<ShamirRecoveryStatus> getShamirRecoveryStatus();
    QCoro::Task<PasswordChallenge> getRecoveryPasswordChallenge();
    // "protectedRecoveryKey". A 401 the frame did not consume: WrongMasterPasswordException.
    QCoro::Task<std::string> getRecoveryKeyPair(std::string passwordChallengeResponse);
    QCoro::Task<> abortShamirRecovery();

    // --- Authorised devices --------------------------------------------------------------------

    QCoro::Task<std::vector<ProAuthorizedDevice>> getAuthorizedDevices();
    QCoro::Task<> renameDevice(std::string deviceToRename, std::string newName);
    // Proved by a device challenge; never raises (failures are reported).
    QCoro::Task<> updateDeviceMetadata(std::string deviceName, std::string deviceType,
                                       InstallType installType, std::string osNameAndVersion);

    // --- Device authorisation ------------------------------------------------------------------

    QCoro::Task<> revokeAnyDeviceWhithFullAuthentication(std::string deviceToDelete);
    // For a vault that cannot sign in; proved by a device challenge. 2xx and 401 end quietly.
    QCoro::Task<> selfRevokeDeviceWhithoutFullAuthentication(
        std::string deviceToDelete, std::optional<std::string> deviceChallengeResponse = {});
    // Refusals: ProDeviceRevokedException, WrongValidationCodeException, ExpiredCodeException.
    QCoro::Task<> checkDevice(std::string deviceValidationCode);
    // Refusals: UnauthorizedEmailAddressException, UserDeactivatedException,
    // UnauthorizedOSException.
    QCoro::Task<DeviceAccessRequestResult> requestDeviceAccess(
        std::string deviceName, std::string devicePublicKey, std::string deviceType,
        InstallType installType, std::optional<std::string> openidSession,
        std::string osNameAndVersion);

    // --- Password reset ------------------------------------------------------------------------

    // "encryptedPasswordBackup". Refusals: PasswordResetRequestNotYetAuthorizedException,
    // PasswordResetRequestNotFoundException, PasswordResetRequestBadTokenException,
    // PasswordResetRequestExpiredTokenException.
    QCoro::Task<std::string> getPasswordBackup(
        std::optional<std::string> resetToken, std::optional<std::string> openidSession,
        std::optional<std::string> deviceChallengeResponse = {});
    QCoro::Task<PasswordResetRequestStatus> requestPasswordReset(
        std::optional<std::string> deviceChallengeResponse = {});

    // --- Organisation --------------------------------------------------------------------------

    // "bank-config" of any server URL; 301 is not found too.
    static QCoro::Task<ProConfigResponse> getProConfig(std::string serverUrl);
    QCoro::Task<std::vector<WebsiteConfig>> getUrlList();

    // --- OpenID Connect ------------------------------------------------------------------------

    // Exchanges a single sign-on authorisation code through the organisation server. The
    // answer "authentication_failed" fails `onFailure` with that text (when it is still open)
    // and gives nothing.
    static QCoro::Task<std::optional<SSOAuthenticatedResult>> authenticateWithOpenidAuthCode(
        std::string authCode, std::string serverUrl, std::string codeVerifier, std::string nonce,
        SharedCompletion<std::string> onFailure, std::string openidConfigurationUrl);

private:
    // The device challenge an answer asks to sign, or nothing when the answer is final; raises
    // for the answers an endpoint refuses outright.
    using ChallengeReader = std::optional<std::string> (*)(const TessalyApiResponse& response);

    QCoro::Task<> _deviceOnlyReauth();
    QCoro::Task<> runFullReauth();
    QCoro::Task<> runDeviceOnlyReauth();
    // Runs `work` unless a run of the same kind is pending, in which case it waits for that one
    // and shares its outcome.
    QCoro::Task<> singleFlight(std::optional<SharedCompletion<>>* running,
                               QCoro::Task<> (TessalyProApi::*work)());
    // Posts the body and, as long as the answer asks for a signed device challenge, signs it and
    // posts the body again with "deviceChallengeResponse": kMaxSignedAttempts requests at most,
    // after which the last answer is unexpected. Returns the first final answer.
    QCoro::Task<TessalyApiResponse> postAnsweringChallenges(std::string endpoint,
                                                            boost::json::object body,
                                                            ChallengeReader challengeOf);
    // Signs a device challenge with the vault's device authentication key; a vault without that
    // key pair cannot.
    QCoro::Task<std::string> signDeviceChallenge(std::string deviceChallenge) const;

    // {"userEmail", "deviceId"}, then "deviceSession" and "appVersion" when asked.
    boost::json::object identityBody(bool withDeviceSession, bool withAppVersion) const;
    // Where a body's text holds the value of "deviceSession".
    struct SessionPlace {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    // identityBody(true, true) written as the start of a body's text, its brace left open.
    SessionPlace writeIdentity(json::TextWriter& out) const;
    // Rewrites a text whose session value lies at `place`; the rest is copied as it is.
    static SessionRewrite rewriteSessionAt(SessionPlace place);

    void forgetSecret(std::optional<std::string>& value);

    ProVaultPublicDescription m_description;
    std::optional<std::string> m_deviceSession;
    std::optional<std::string> m_deviceOnlySession;
    std::optional<std::string> m_searchSession;
    std::optional<std::string> m_masterPassword;
    // The kept password opened a full session: the server knows it is the right one.
    bool m_passwordAccepted = false;
    std::optional<SharedCompletion<>> m_fullReauth;
    std::optional<SharedCompletion<>> m_deviceOnlyReauth;
};

}  // namespace tessaly

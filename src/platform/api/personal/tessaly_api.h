#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/json/object.hpp>
#include <qcorotask.h>

#include "model/perso/encrypted_event.h"
#include "model/perso/perso_vault_events_response.h"
#include "model/perso/trusted_contact_data.h"
#include "model/server/app_version_informations.h"
#include "model/server/device_status.h"
#include "model/server/emergency_message.h"
#include "model/server/physical_data_transfer.h"
#include "model/server/tessaly_api_response.h"
#include "platform/api/personal/event_upload_text.h"
#include "model/vault_list/install_type.h"

namespace tessaly {

// The path prefix of an endpoint: "/api" or "/api2".
enum class ApiVersion { v1, v2 };

// What a support request carries besides the frame; the support story gathers it.
struct ContactSupportRequest {
    // The app holds at least one professional vault.
    bool isPro = false;
    // Of the professional vault the request is about.
    std::optional<std::string> bankName;
    std::optional<std::string> serverUrl;
    std::string osNameAndVersion;
    std::string deviceType;
    std::string deviceName;
    InstallType installType = InstallType::msi;
    // The version, "+" and the build number (getAppVersionWithBuildNumber); sent in place of the
    // frame's version.
    std::string appVersionWithBuildNumber;
    std::string deviceUUID;
    std::string emailObject;
    std::string emailAddress;
    std::string emailMessage;
    // The synchronisation identifier of the personal vault the request is about.
    std::optional<std::string> persoVaultUuid;
    // Log file name to content (LocalLogger::getLogsLimited).
    std::vector<std::pair<std::string, std::string>> logs;
};

// The client of the product's personal server. Every operation is one JSON POST to the base URL,
// "/api" or "/api2", "/" and the endpoint, whose body is {"appVersion": <version>, then the
// endpoint's keys in order}. It holds no credentials: each call carries the vault's identifiers.
//
// Failures: transport and server errors pass through from ProxiedRequest
// (HttpTransportException, ServerInternalErrorException); a refusal the endpoint recognises
// raises its exception (DeprecatedAppException, PersoDeviceRevokedException, ...); any other
// refusal or unexpected status raises UnexpectedApiResult; a body that is not a JSON object where
// one is read raises FormatException or JsonReadError, and a missing or mistyped reply key
// JsonReadError. Nothing is caught or retried here.
//
// Operations build their request before their first suspension and never touch the client after
// it.
class TessalyApi {
public:
    using InsertedEventIdsMap = std::map<std::int64_t, std::int64_t>;

    // `appVersion`: the version without build number (appVersionCache() after
    // initAppVersionCache); `baseUrl`: an origin without a trailing "/".
    TessalyApi(std::string appVersion, std::string baseUrl);

    const std::string& appVersion() const { return m_appVersion; }
    const std::string& baseUrl() const { return m_baseUrl; }

    // Posts the framed body; interprets nothing. An "appVersion" among the keys replaces the
    // frame's value and stays first.
    QCoro::Task<TessalyApiResponse> post(std::string endpoint, boost::json::object keys,
                                         ApiVersion version) const;
    // The same with a body already written as compact JSON text, frame included.
    QCoro::Task<TessalyApiResponse> postText(std::string endpoint, std::string body, ApiVersion version) const;

    // --- App-wide endpoints ---

    // "checkIsPro" (v1): 204 true; 408 TimeOutAPIException; 404 ProServerNotFoundException; else
    // false for "unregistered_pro" or no "error".
    QCoro::Task<bool> checkIsPro(std::string proUrl) const;
    // "checkPartner" (v1): true exactly for 204.
    QCoro::Task<bool> checkIsPartner(std::string dataReceiverUrl) const;
    // "get-pro-server-redirection": 200 the "redirectionUrl" or nothing; 404
    // ProServerNotFoundException; 408 TimeOutAPIException.
    QCoro::Task<std::optional<std::string>> getProServerRedirection(std::string url) const;
    // "get-app-versions", read whatever the status.
    QCoro::Task<AppVersionInformationsDto> fetchAppVersionInformations() const;
    // "get-emergency-message", read whatever the status.
    QCoro::Task<EmergencyMessageResponseDto> getEmergencyMessage() const;
    // "contact-support": a 2xx status is success.
    QCoro::Task<> contactSupport(ContactSupportRequest request) const;

    // --- Personal vault synchronisation; refusals: deprecated_app, device_revoked ---

    // "create-perso-vault": the new vault's synchronisation identifier.
    QCoro::Task<std::string> getVaultSyncID(std::string syncAuthCode) const;
    // "get-perso-vault-events": the events above `lastEventIndex` (-1 for none yet).
    QCoro::Task<PersoVaultEventsResponse> getPersoVaultEvents(std::string vaultSyncId,
                                                              std::string syncAuthCode,
                                                              std::int64_t lastEventIndex,
                                                              std::int64_t deviceIndex) const;
    // "get-all-perso-vault-events": the whole log.
    QCoro::Task<std::vector<ServerEventResponse>> getAllPersoVaultEvents(
        std::string vaultSyncId, std::string syncAuthCode) const;
    // "update-perso-vault-events": temporary identifier to the index the server gave it.
    QCoro::Task<InsertedEventIdsMap> updatePersoVaultEvents(
        std::string vaultSyncId, std::string syncAuthCode, std::int64_t deviceIndex,
        std::vector<EncryptedEventQueueItem> queue, std::vector<EncryptedEvent> missingEvents) const;
    // The same written as the events are sealed: the upload to fill, then to send. An upload
    // started for another endpoint raises std::logic_error.
    EventUploadText startPersoVaultEventsUpload(const std::string& vaultSyncId, const std::string& syncAuthCode,
                                                std::int64_t deviceIndex) const;
    QCoro::Task<InsertedEventIdsMap> updatePersoVaultEvents(EventUploadText upload) const;
    // "update-device-sync-status": an empty body is success.
    QCoro::Task<> updateDeviceSyncStatus(std::string vaultSyncId, std::string syncAuthCode,
                                         std::int64_t deviceIndex, std::int64_t lastEventIndex,
                                         std::vector<std::int64_t> missingEventIds) const;
    // "get-device-sync-statuses".
    QCoro::Task<std::vector<DeviceSyncStatusResponse>> listDeviceSyncStatuses(
        std::string vaultSyncId, std::string syncAuthCode, std::int64_t deviceIndex) const;
    // "revoke-device": a status below 300 is success. Equal indices withdraw this device.
    QCoro::Task<> revokeDevice(std::int64_t deviceIndex, std::int64_t deviceToRevokeIndex,
                               std::string syncAuthCode, std::string vaultId) const;

    // --- Personal shared vaults: the member vault's sync identifier and code as "vaultId" and
    // "vaultAuthCode" ---

    // "create-shared-vault": 408 TimeOutAPIException first; the new "sharedVaultId".
    QCoro::Task<std::string> createSharedVault(std::string vaultId, std::string vaultAuthCode,
                                               std::int64_t deviceIndex) const;
    // "invite-contact-to-shared-vault"; also contact_relationship_revoked, pending_invitation,
    // shared_vault_access_revoked.
    QCoro::Task<> inviteContactToSharedVault(std::string vaultId, std::string vaultAuthCode,
                                             std::int64_t deviceIndex, std::string sharedVaultId,
                                             std::string contactRelationshipId,
                                             std::vector<EncryptedEvent> allVaultEvents) const;
    // "remove-recipient-from-shared-vault".
    QCoro::Task<> removeRecipientFromSharedVault(std::string vaultId, std::string vaultAuthCode,
                                                 std::int64_t deviceIndex, std::string sharedVaultId,
                                                 std::string recipientVaultId) const;
    // "acknowledge-shared-vault-revocation".
    QCoro::Task<> acknowledgeSharedVaultRevocation(std::string vaultId, std::string vaultAuthCode,
                                                   std::int64_t deviceIndex,
                                                   std::string sharedVaultId) const;
    // "get-shared-vault-events"; also revoked, shared_vault_access_revoked,
    // shared_vault_missing_error.
    QCoro::Task<PersoVaultEventsResponse> getSharedVaultEvents(std::string vaultId,
                                                               std::string vaultAuthCode,
                                                               std::int64_t lastSharedEventIndex,
                                                               std::int64_t deviceIndex,
                                                               std::string sharedVaultId) const;
    // "update-shared-vault-events"; also shared_vault_access_revoked.
    QCoro::Task<InsertedEventIdsMap> updateSharedVaultEvents(
        std::string vaultId, std::string vaultAuthCode, std::int64_t deviceIndex,
        std::string sharedVaultId, std::vector<EncryptedEventQueueItem> queue,
        std::vector<EncryptedEvent> missingEvents) const;
    // The same written as the events are sealed, as for the personal vault.
    EventUploadText startSharedVaultEventsUpload(const std::string& vaultId, const std::string& vaultAuthCode,
                                                 std::int64_t deviceIndex, const std::string& sharedVaultId) const;
    QCoro::Task<InsertedEventIdsMap> updateSharedVaultEvents(EventUploadText upload) const;
    // "update-shared-vault-device-sync-status"; also shared_vault_access_revoked.
    QCoro::Task<> updateSharedVaultDeviceSyncStatus(std::string vaultId, std::string vaultAuthCode,
                                                    std::string sharedVaultId,
                                                    std::int64_t deviceIndex,
                                                    std::int64_t lastEventIndex,
                                                    std::vector<std::int64_t> missingEventIds) const;

    // --- Trusted contacts ---

    // "create-trusted-contact-relationship": the new "contactRelationshipId".
    QCoro::Task<std::string> createTrustedContactRelationship(std::string vaultId,
                                                              std::string vaultAuthCode,
                                                              std::int64_t deviceIndex) const;
    // "generate-contact-invitation".
    QCoro::Task<TrustedContactInvitationResponse> generateContactInvitation(
        std::string vaultId, std::string vaultAuthCode, std::int64_t deviceIndex,
        std::string encryptedContactData, std::string invitationAuthCode,
        std::string contactRelationshipId) const;
    // "get-contact-invitation-data": the "encryptedContactData"; also
    // cannot_self_accept_invitation, bad_sync_id (ContactInvitationRevokedException).
    QCoro::Task<std::string> getContactInvitationData(std::string vaultId, std::string vaultAuthCode,
                                                      std::int64_t deviceIndex,
                                                      std::string invitationId,
                                                      std::string invitationAuthCode) const;
    // "get-contact-vault-id": the "contactVaultId"; also revoked, pending_invitation.
    QCoro::Task<std::string> getContactVaultId(std::string contactRelationshipId, std::string vaultId,
                                               std::string vaultAuthCode,
                                               std::int64_t deviceIndex) const;
    // "revoke-contact-relationship".
    QCoro::Task<> revokeContactRelationship(std::string contactRelationshipId, std::string vaultId,
                                            std::string vaultAuthCode, std::int64_t deviceIndex) const;
    // "clean-up-contact-relationship".
    QCoro::Task<> cleanupContactRelationship(std::string contactRelationshipId, std::string vaultId,
                                             std::string vaultAuthCode,
                                             std::int64_t deviceIndex) const;
    // "send-message-to-trusted-contact"; also revoked.
    QCoro::Task<> sendMessageToTrustedContact(std::string vaultId, std::string vaultAuthCode,
                                              std::int64_t deviceIndex,
                                              std::string contactRelationshipId,
                                              std::string encryptedMessage) const;
    // "get-contact-messages": the waiting encrypted messages; also revoked, pending_invitation.
    QCoro::Task<std::vector<std::string>> getContactMessages(std::string contactRelationshipId,
                                                             std::string vaultId,
                                                             std::string vaultAuthCode,
                                                             std::int64_t deviceIndex) const;
    // "clean-up-contact-messages"; also revoked.
    QCoro::Task<> cleanUpContactMessages(std::string contactRelationshipId, std::string vaultId,
                                         std::string vaultAuthCode, std::int64_t deviceIndex) const;
    // "entrust-contact-with-data-backups"; also revoked, pending_invitation.
    QCoro::Task<> entrustContactWithDataBackups(std::string contactRelationshipId,
                                                std::string vaultId, std::string vaultAuthCode,
                                                std::int64_t deviceIndex,
                                                std::string encryptedDeviceBackups) const;
    // "get-contact-data-backups": the entrusted block, nothing when absent or null; also revoked,
    // pending_invitation.
    QCoro::Task<std::optional<std::string>> getContactDataBackups(std::string contactRelationshipId,
                                                                  std::string vaultId,
                                                                  std::string vaultAuthCode,
                                                                  std::int64_t deviceIndex) const;
    // "stop-trusting-contact-with-data-backups"; also revoked, pending_invitation.
    QCoro::Task<> stopTrustingContactWithDataBackups(std::string contactRelationshipId,
                                                     std::string vaultId, std::string vaultAuthCode,
                                                     std::int64_t deviceIndex) const;

    // --- One-time transfers: no deprecated_app or device_revoked; any unlisted refusal is
    // UnexpectedApiResult ---

    // "sendEncryptedDataForOneTimeSync" (v2): 201 the transfer's identifier and expiry; any other
    // status UnexpectedApiResult.
    QCoro::Task<PhysicalDataTransferServerMetadata> sendPhysicalTransferEncryptedData(
        std::string encryptedData, std::string syncCode, PhysicalDataTransferType type,
        std::int64_t deviceIndex, std::string vaultAuthCode, std::string vaultSyncId) const;
    // "getEncryptedDataForOneTimeSync" (v1): the "data"; bad_sync_id PhysicalTransferBadId,
    // expired, already_consumed, bad_sync_code. A "data" that is absent or not a text is
    // UnexpectedApiResult.
    QCoro::Task<std::string> getPhysicalTransferEncryptedData(std::string syncId,
                                                              std::string syncCode,
                                                              PhysicalDataTransferType type) const;
    // "cancelOneTimeSync" (v1), device pairing: an empty body is success.
    QCoro::Task<> cancelPhysicalTransfer(std::string syncId, std::string syncCode) const;
    // "getOneTimeSyncStatus" (v1), device pairing. An unknown "syncStatus" raises
    // UnimplementedError "Unknown TransferStatus <text>".
    QCoro::Task<PhysicalDataTransferStatus> getPhysicalTransferStatus(std::string syncId,
                                                                      std::string syncCode) const;

private:
    // {"appVersion": <version>, then `keys` in order}; an "appVersion" among them replaces the
    // version and stays first.
    boost::json::object framed(boost::json::object keys) const;

    std::string m_appVersion;
    std::string m_baseUrl;
};

}  // namespace tessaly

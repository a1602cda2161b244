// Which answers every endpoint accepts and how it refuses the others: one scripted answer per
// row (device-only rows first authenticate the device).

#include "core/json_read.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/shamir_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "pro_api_fixture.h"
#include "support/run_task.h"
#include "table_support.h"

namespace tessaly::testing {
namespace {

// Runs a table in which each row pairs one scripted HTTP answer with one client call and the
// outcome expected of it. The rows are built once from shared calls, bodies and outcomes, and
// GoogleTest turns each into a test of its own. The test scripts the answer, makes the call,
// catches whatever it throws and lets the row's outcome judge that. Only the treatment of the
// answer is tested here, so the arguments of the calls are mere placeholders.
struct Row {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    std::string name;
    // True when the call first authenticates the device, which takes scripted answers of its own.
    bool deviceOnly;
    std::string endpoint;
    // Status and body belong together: several endpoints accept a status such as 403 when the body
    // is usable, and refuse others whatever the body holds.
    int status;
    std::string body;
    // Judges the caught exception; a null pointer stands for a call that returned normally.
    Outcome outcome;
    // Takes the client as an argument because the table is built before a test has set one up.
    Call call;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
// messages instead of the bytes of the structure.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

// The three outcomes most rows share; outcomes for a specific refusal are written out in their
// row.
const Outcome ok = succeeds();
const Outcome notFound = raises<ProServerNotFoundException>();
const Outcome unexpected = raises<UnexpectedApiResult>();

// Used with 200, 403 and 404, so that the status alone makes the difference: the first two are
// read, while 404 means that the server was not found even with a readable vault in the body.
constexpr const char* kMinimalVault =
    R"({"encryptedData":"e","lastUpdatedAt":"s","sharedVaults":[],"allowedToExport":true,)"
    R"("allowedOffline":false,"defaultAutolockDelay":null,"maxAutolockDelay":null,)"
    R"("needsPasswordBackup":false})";
constexpr const char* kSharedVault =
    R"({"sharedVault":{"id":4,"name":"Team","accessLevel":"editor","encryptedData":"e",)"
    R"("encryptedKey":"k","lastUpdatedAt":"s"}})";
// A complete challenge, accepted with status 403 and refused with 400. The incomplete row keeps
// only the device challenge.
constexpr const char* kFullChallenges =
    R"({"deviceChallenge":"AAAA","passwordChallenge":"BBBB","passwordDerivationSalt":"CCCC",)"
    R"("derivationAlgorithm":"argon2id13","cpuCost":2,"memoryCost":8192,"hasPasswordBackup":false})";
// Unlike the full challenge this one has no device part, and it names the data format.
constexpr const char* kRecoveryChallenge =
    R"({"passwordChallenge":"BBBB","passwordDerivationSalt":"CCCC","dataFormat":"formatP003",)"
    R"("derivationAlgorithm":"argon2id13","cpuCost":2,"memoryCost":8192})";

// For calls whose own request is the first one that needs a scripted answer.
Row plain(std::string name, std::string endpoint, int status, std::string body, Outcome outcome,
          Call call)
{
    return {std::move(name), false, std::move(endpoint), status, std::move(body),
            std::move(outcome), std::move(call)};
}

// For calls of the recovery group, which authenticate the device before they send their own
// request.
Row device(std::string name, std::string endpoint, int status, std::string body, Outcome outcome,
           Call call)
{
    return {std::move(name), true, std::move(endpoint), status, std::move(body),
            std::move(outcome), std::move(call)};
}

// Builds the calls first, since many rows share one, and then the rows, grouped by endpoint. A
// row's name starts with its call and ends with the status or the case it shows.
std::vector<Row> rows()
{
    // Named errors are recognised even in a 200 reply and have their own exceptions. An unknown
    // error is refused although a device challenge comes with it, and so is a challenge with parts
    // missing.
    const Call challenges = CALL(getAuthenticationChallenges());
    // Known errors decide before the session is looked at, but an unknown error next to a session
    // still succeeds. With status 400 even a session does not help.
    const Call authenticate = CALL(authenticate("d", "p"));
    // These rows need no device step beforehand because the call is that step. Only 200 is
    // accepted: the same session with 201 is refused.
    const Call deviceOnly = CALL(authenticateDeviceOnly("d"));
    // Besides the named errors, a new e-mail address or a pending authorisation status in the body
    // raises its own exception. A field of the wrong type, such as a number for the encrypted
    // data, ends as UnexpectedApiResult and not as a JSON error.
    const Call vault = CALL(getVaultData());
    // "outdated" is recognised in a 409 reply, so the body has to be read before the status is
    // refused.
    const Call update = CALL(updateVaultData("e", "s", {}, VaultStats{}));
    // The new device session is required: the same reply without it is refused.
    const Call add = CALL(addProVaultData("d", "e", {}, "sk", "gk"));
    // A null answer for a key is valid, while a missing one is not. Both 301 and 404 count as a
    // server that was not found.
    const Call keys = CALL(checkMyPublicKeys("sk", "gk"));
    const Call shared = CALL(getSharedVaultData(4));
    // "outdated" arrives here with 200 and "insufficient_rights" with 403; any other refusal falls
    // back to the general exception. An empty 200 is refused as well, because the new time stamp
    // is needed.
    const Call updateShared = CALL(updateSharedVaultData({}, "s", "e", 4, VaultStats{}));
    const Call create = CALL(createProSharedVault("e", "k", "Team"));
    // Succeeds on an empty body, and a redirect status such as 302 counts as done, whereas several
    // other endpoints take 301 for a missing server.
    const Call remove = CALL(deleteSharedVaultData(4));
    // 399 marks the edge: a status just below 400 is still a success here.
    const Call rename = CALL(renameSharedVaultData(4, "New"));
    const Call recipients = CALL(getRecipientsForSharedVaults(4));
    // 404 has its own meaning, a missing server, while 409 is an ordinary unexpected answer.
    const Call removeRecipients = CALL(removeRecipientsFromSharedVault(4, {1, 2}));
    const Call search = CALL(getMatchingEmailAddressesForSharing("bo"));
    const Call addRecipient = CALL(addRecipientToSharedVault(4, 9, "k", AccessLevel::BlindAccess));
    // The id alone is not enough, and an unknown recipient has no exception of its own.
    const Call publicKey = CALL(getRecipientPublicKey("bo@example.org"));
    // Only the last owner's refusal is told apart; an empty reply succeeds with 200 and with 302.
    const Call rights = CALL(updateRecipientsRightsOnSharedVault({1}, 4, AccessLevel::ReaderAccess));
    // The reply is a bare list, accepted with 403 but not with 400. An object in its place is the
    // one case in the table where the JSON reading error itself reaches the caller.
    const Call configs = CALL(getShamirConfigs());
    // Stricter than the sharing calls: 201 is refused and 301 means that the server was not found.
    const Call backup = CALL(updateShamirBackup(3, {}));
    const Call alert = CALL(sendSecurityAlertForBrokenChainIntegrity("chain"));
    // The same readable body passes with 200 and is refused with 202, so the status is checked
    // before the content counts.
    const Call changes = CALL(retrieveShamirConfigChangesToApprove());
    // A 403 is searched for "already_signed"; an empty 403 must end as the general exception and
    // not as a failure to read JSON.
    const Call sign = CALL(signShamirConfigChange(true, 3, "sig", "2026-01-01T00:00:00.000Z"));
    // The list of requests is required even when the user is not a trusted person; an empty list
    // is the valid way to say there are none.
    const Call toApprove = CALL(retrieveShamirRecoveriesToApprove());
    const Call deny = CALL(denyShamirRequestApproval(8, 3));
    const Call open = CALL(openShamirShares(8, 3, {"share"}));
    const Call finish = CALL(finishShamirRecovery());
    // From here to the call that aborts a recovery, the rows are device-only ones. A 403 passes
    // when it carries the device list, while a 200 without the list does not.
    const Call backups = CALL(getDevicesWithStandardBackup());
    // The named errors count only with 403: "shamir_config_not_found" sent with 400 gives the
    // general exception.
    const Call request = CALL(requestShamirRecovery("pkp", "pk"));
    // A refused recovery is a valid status and so a normal return; only a status text the client
    // does not know raises.
    const Call status = CALL(getShamirRecoveryStatus());
    const Call recoveryChallenge = CALL(getRecoveryPasswordChallenge());
    // A wrong answer comes as 401 and raises the same exception as a wrong master password. A 403
    // is refused even with a key in the body.
    const Call keyPair = CALL(getRecoveryKeyPair("answer"));
    const Call abort = CALL(abortShamirRecovery());
    // Here 400 with a list is accepted and 403 with the same list is refused, the reverse of the
    // configuration list above, so the two checks cannot be merged.
    const Call devices = CALL(getAuthorizedDevices());
    const Call renameDevice = CALL(renameDevice("device-9", "Laptop"));
    const Call revoke = CALL(revokeAnyDeviceWhithFullAuthentication("device-9"));
    // Named refusals are recognised with 403 as well as 200. A 400 is refused even when it says
    // AUTHORIZED, and so is a status text the client does not know.
    const Call access = CALL(requestDeviceAccess("PC", "pk", "Desktop", InstallType::msi,
                                                 std::nullopt, "Windows 11"));
    const Call urls = CALL(getUrlList());
    // Written out because getProConfig is called on the class and not on a client; the client
    // passed in only supplies the address of the scripted server. The bank name is required in the
    // reply.
    const Call bank = [](std::shared_ptr<TessalyProApi> api) -> QCoro::Task<> {
        auto running = TessalyProApi::getProConfig(api->description().serverUrl());
        co_await running;
    };
    // Also called on the class. The failure completion is a fresh one that no row looks at, since
    // refusals are judged by the exception. A session without an e-mail address is not enough,
    // while a nonce may be present.
    const Call openid = [](std::shared_ptr<TessalyProApi> api) -> QCoro::Task<> {
        auto running = TessalyProApi::authenticateWithOpenidAuthCode(
            "code", api->description().serverUrl(), "verifier", "nonce",
            SharedCompletion<std::string>(), "https://idp.example.org/.well-known");
        co_await running;
    };

    // Rows that repeat a body under another status show what the status decides, and rows that
    // repeat a status with another body show what the content decides. A new row should change one
    // of the two at a time, so that a failure points to its cause.
    return {
        plain("challenges400", "get-authentication-challenges", 400, kFullChallenges, unexpected, challenges),
        plain("challenges404", "get-authentication-challenges", 404, "", notFound, challenges),
        plain("challengesEmpty", "get-authentication-challenges", 200, "", unexpected, challenges),
        plain("challenges403Full", "get-authentication-challenges", 403, kFullChallenges, ok, challenges),
        plain("challengesRevoked", "get-authentication-challenges", 200, R"({"error":"revoked"})", raises<ProDeviceRevokedException>(), challenges),
        plain("challengesRevokedByAdmin", "get-authentication-challenges", 200, R"({"error":"revoked_by_admin"})", raises<RevokedByAdminException>(), challenges),
        plain("challengesOtherStatus", "get-authentication-challenges", 200, R"({"error":"other_authorization_status"})", raises<PendingAuthorizationException>(), challenges),
        plain("challengesPendingAdmin", "get-authentication-challenges", 200, R"({"error":"pending_admin_authorization"})", raises<PendingAdminAuthorizationException>(), challenges),
        plain("challengesOtherError", "get-authentication-challenges", 200, R"({"error":"nope","deviceChallenge":"AAAA"})", unexpected, challenges),
        plain("challengesNewEmail", "get-authentication-challenges", 200, R"({"newEmailAddress":"b@x.org"})", raises<NewEmailAddressException>(), challenges),
        plain("challengesIncomplete", "get-authentication-challenges", 200, R"({"deviceChallenge":"AAAA"})", unexpected, challenges),

        plain("authenticate400", "authenticate", 400, R"({"deviceSession":"s"})", unexpected, authenticate),
        plain("authenticateEmpty", "authenticate", 200, "", unexpected, authenticate),
        plain("authenticateBlocked", "authenticate", 200, R"({"error":"blocked","nextRetryDate":"2030-01-02T03:04:05.000Z"})", raises<AuthBlockedException>(), authenticate),
        plain("authenticateExpired", "authenticate", 200, R"({"error":"expired"})", unexpected, authenticate),
        plain("authenticateBadPassword", "authenticate", 403, R"({"error":"bad_password"})", raises<WrongMasterPasswordException>(), authenticate),
        plain("authenticateBadDevice", "authenticate", 200, R"({"error":"bad_device_challenge_response"})", raises<BadDeviceChallengeResponse>(), authenticate),
        plain("authenticateOtherErrorWithSession", "authenticate", 200, R"({"error":"other","deviceSession":"s"})", ok, authenticate),
        plain("authenticateNoSession", "authenticate", 200, "{}", unexpected, authenticate),
        plain("deviceOnly200", "authenticate-device-only", 200, R"({"deviceOnlySession":"s"})", ok, deviceOnly),
        plain("deviceOnly201", "authenticate-device-only", 201, R"({"deviceOnlySession":"s"})", unexpected, deviceOnly),
        plain("deviceOnlyNoSession", "authenticate-device-only", 200, "{}", unexpected, deviceOnly),

        plain("vault200", "get-vault-data", 200, kMinimalVault, ok, vault),
        plain("vault403Readable", "get-vault-data", 403, kMinimalVault, ok, vault),
        plain("vault404", "get-vault-data", 404, kMinimalVault, notFound, vault),
        plain("vaultEmpty", "get-vault-data", 200, "", unexpected, vault),
        plain("vaultRevoked", "get-vault-data", 200, R"({"error":"revoked"})", raises<ProDeviceRevokedException>(), vault),
        plain("vaultRevokedByAdmin", "get-vault-data", 200, R"({"error":"revoked_by_admin"})", raises<RevokedByAdminException>(), vault),
        plain("vaultOtherError", "get-vault-data", 200, R"({"error":"other"})", unexpected, vault),
        plain("vaultNewEmail", "get-vault-data", 200, R"({"newEmailAddress":"b@x.org"})", raises<NewEmailAddressException>(), vault),
        plain("vaultPendingAuthorization", "get-vault-data", 200, R"({"authorizationStatus":"PENDING"})", raises<PendingAuthorizationException>(), vault),
        plain("vaultUnreadable", "get-vault-data", 200, R"({"encryptedData":3})", unexpected, vault),
        plain("updateEmpty", "update-vault-data", 200, "", unexpected, update),
        plain("updateOutdated", "update-vault-data", 409, R"({"error":"outdated"})", raises<OutdatedDataException>(), update),
        plain("updateDone", "update-vault-data", 200, R"({"lastUpdatedAt":"s2"})", ok, update),
        plain("updateOtherError", "update-vault-data", 200, R"({"error":"other"})", unexpected, update),
        plain("add404", "add-new-data", 404, "", notFound, add),
        plain("addDone", "add-new-data", 200, R"({"lastUpdatedAt":"s","deviceSession":"d","allowedToExport":false,"allowedOffline":true})", ok, add),
        plain("addWithoutSession", "add-new-data", 200, R"({"lastUpdatedAt":"s","allowedToExport":false,"allowedOffline":true})", unexpected, add),
        plain("addOtherError", "add-new-data", 400, R"({"error":"other"})", unexpected, add),
        plain("keys301", "check-user-public-keys", 301, "", notFound, keys),
        plain("keys404", "check-user-public-keys", 404, "", notFound, keys),
        plain("keysDone", "check-user-public-keys", 200, R"({"matchesSharingPublicKey":true,"matchesSigningPublicKey":null})", ok, keys),
        plain("keysEmpty", "check-user-public-keys", 200, "", unexpected, keys),
        plain("keysHalf", "check-user-public-keys", 200, R"({"matchesSharingPublicKey":true})", unexpected, keys),

        plain("shared200", "get-shared-vault-data", 200, kSharedVault, ok, shared),
        plain("sharedMissing", "get-shared-vault-data", 200, "{}", unexpected, shared),
        plain("updateSharedOutdated", "update-shared-vault-data", 200, R"({"error":"outdated"})", raises<OutdatedDataException>(), updateShared),
        plain("updateSharedReader", "update-shared-vault-data", 403, R"({"error":"insufficient_rights"})", raises<SharedVaultInsufficientRightsException>(), updateShared),
        plain("updateSharedOtherRefusal", "update-shared-vault-data", 403, R"({"error":"other"})", unexpected, updateShared),
        plain("updateSharedDone", "update-shared-vault-data", 200, R"({"lastUpdatedAt":"s2"})", ok, updateShared),
        plain("updateSharedEmpty", "update-shared-vault-data", 200, "", unexpected, updateShared),
        plain("createEmpty", "create-shared-vault", 200, "", unexpected, create),
        plain("createDone", "create-shared-vault", 200, R"({"sharedVaultId":5,"lastUpdatedAt":"s"})", ok, create),
        plain("delete204", "delete-shared-vault", 204, "", ok, remove),
        plain("delete302", "delete-shared-vault", 302, "", ok, remove),
        plain("delete400", "delete-shared-vault", 400, "", unexpected, remove),
        plain("rename399", "rename-shared-vault", 399, "", ok, rename),
        plain("rename403", "rename-shared-vault", 403, "", unexpected, rename),
        plain("recipientsDone", "get-recipients-for-shared-vault", 200, R"({"recipients":[{"id":1,"email":"a@x.org","accessLevel":"owner"}]})", ok, recipients),
        plain("recipients400", "get-recipients-for-shared-vault", 400, R"({"recipients":[]})", unexpected, recipients),
        plain("removeRecipients200", "remove-recipients-from-shared-vault", 200, "", ok, removeRecipients),
        plain("removeRecipients404", "remove-recipients-from-shared-vault", 404, "", notFound, removeRecipients),
        plain("removeRecipients409", "remove-recipients-from-shared-vault", 409, "", unexpected, removeRecipients),
        plain("searchEmpty", "get-matching-email-addresses-for-sharing", 200, "", unexpected, search),
        plain("searchDone", "get-matching-email-addresses-for-sharing", 200, R"({"emails":["a@x.org"]})", ok, search),
        plain("addRecipient201", "add-recipient-to-shared-vault", 201, "", ok, addRecipient),
        plain("addRecipient400", "add-recipient-to-shared-vault", 400, "", unexpected, addRecipient),
        plain("publicKeyEmpty", "get-recipient-public-key", 200, "", unexpected, publicKey),
        plain("publicKeyDone", "get-recipient-public-key", 200, R"({"id":9,"publicKey":"pk"})", ok, publicKey),
        plain("publicKeyUnknownRecipient", "get-recipient-public-key", 403, R"({"error":"unknown_recipient"})", unexpected, publicKey),
        plain("publicKeyWithoutKey", "get-recipient-public-key", 200, R"({"id":9})", unexpected, publicKey),
        plain("rightsLastOwner", "update-recipients-rights-on-shared-vault", 403, R"({"error":"last_owner_error"})", raises<LastOwnerException>(), rights),
        plain("rights302Empty", "update-recipients-rights-on-shared-vault", 302, "", ok, rights),
        plain("rights400Other", "update-recipients-rights-on-shared-vault", 400, R"({"error":"other"})", unexpected, rights),
        plain("rights200", "update-recipients-rights-on-shared-vault", 200, "", ok, rights),

        plain("configs301", "get-shamir-configs", 301, "", notFound, configs),
        plain("configs400", "get-shamir-configs", 400, "[]", unexpected, configs),
        plain("configs403List", "get-shamir-configs", 403, "[]", ok, configs),
        plain("configsNotAList", "get-shamir-configs", 200, "{}", raises<JsonReadError>(), configs),
        plain("backup200", "update-shamir-backup", 200, "", ok, backup),
        plain("backup201", "update-shamir-backup", 201, "", unexpected, backup),
        plain("backup301", "update-shamir-backup", 301, "", notFound, backup),
        plain("alert200", "shamir-security-alert", 200, "", ok, alert),
        plain("alert204", "shamir-security-alert", 204, "", unexpected, alert),
        plain("changes200", "retrieve-shamir-config-changes-to-approve", 200, R"({"allBanksMap":{},"changesToBeSigned":[]})", ok, changes),
        plain("changes202", "retrieve-shamir-config-changes-to-approve", 202, R"({"allBanksMap":{},"changesToBeSigned":[]})", unexpected, changes),
        plain("changes301", "retrieve-shamir-config-changes-to-approve", 301, "", notFound, changes),
        plain("sign200", "sign-shamir-config-change", 200, "", ok, sign),
        plain("signAlreadySigned", "sign-shamir-config-change", 403, R"({"error":"already_signed"})", raises<AlreadySignedException>(), sign),
        plain("sign403Other", "sign-shamir-config-change", 403, R"({"error":"other"})", unexpected, sign),
        plain("sign403Empty", "sign-shamir-config-change", 403, "", unexpected, sign),
        plain("toApprove200", "retrieve-shamir-recoveries-to-approve", 200, R"({"isShamirTrustedPerson":false,"pendingRecoveryRequests":[]})", ok, toApprove),
        plain("toApproveMissing", "retrieve-shamir-recoveries-to-approve", 200, R"({"isShamirTrustedPerson":false})", unexpected, toApprove),
        plain("deny200", "deny-shamir-request-approval", 200, "", ok, deny),
        plain("deny400", "deny-shamir-request-approval", 400, "", unexpected, deny),
        plain("open301", "open-shamir-shares", 301, "", notFound, open),
        plain("open200", "open-shamir-shares", 200, "", ok, open),
        plain("finish403", "finish-shamir-recovery", 403, "", unexpected, finish),
        plain("finish200", "finish-shamir-recovery", 200, "", ok, finish),

        device("backups200", "get-devices-with-backup", 200, R"({"devices":[{"name":"PC","id":"d","type":"Desktop","osFamily":"windows"}]})", ok, backups),
        device("backups403WithDevices", "get-devices-with-backup", 403, R"({"devices":[]})", ok, backups),
        device("backups301", "get-devices-with-backup", 301, "", notFound, backups),
        device("backupsMissing", "get-devices-with-backup", 200, "{}", unexpected, backups),
        device("request200", "request-shamir-recovery", 200, "", ok, request),
        device("requestPending", "request-shamir-recovery", 403, R"({"error":"shamir_recovery_already_pending"})", raises<ShamirRecoveryAlreadyPendingException>(), request),
        device("requestNoConfig", "request-shamir-recovery", 403, R"({"error":"shamir_config_not_found"})", raises<ShamirConfigNotFoundException>(), request),
        device("request403Empty", "request-shamir-recovery", 403, "", unexpected, request),
        device("request400", "request-shamir-recovery", 400, R"({"error":"shamir_config_not_found"})", unexpected, request),
        device("statusRefused", "get-shamir-recovery-status", 200, R"({"status":"refused","supportEmail":"s@x.org"})", ok, status),
        device("statusUnknown", "get-shamir-recovery-status", 200, R"({"status":"unknown"})", unexpected, status),
        device("status301", "get-shamir-recovery-status", 301, "", notFound, status),
        device("recoveryChallenge200", "get-shamir-recovery-challenge", 200, kRecoveryChallenge, ok, recoveryChallenge),
        device("recoveryChallengeEmpty", "get-shamir-recovery-challenge", 200, "", unexpected, recoveryChallenge),
        device("keyPair200", "get-recovery-key-pair", 200, R"({"protectedRecoveryKey":"k"})", ok, keyPair),
        device("keyPair401", "get-recovery-key-pair", 401, R"({"error":"bad_answer"})", raises<WrongMasterPasswordException>(), keyPair),
        device("keyPair403", "get-recovery-key-pair", 403, R"({"protectedRecoveryKey":"k"})", unexpected, keyPair),
        device("abort200", "abort-shamir-recovery", 200, "", ok, abort),
        device("abort201", "abort-shamir-recovery", 201, "", unexpected, abort),

        plain("devices400WithList", "get-authorized-devices", 400, R"({"devices":[]})", ok, devices),
        plain("devices403", "get-authorized-devices", 403, R"({"devices":[]})", unexpected, devices),
        plain("renameDevice204", "rename-device", 204, "", ok, renameDevice),
        plain("renameDevice400", "rename-device", 400, "", unexpected, renameDevice),
        plain("revoke204", "revoke-device", 204, "", ok, revoke),
        plain("revoke400", "revoke-device", 400, "", unexpected, revoke),
        plain("accessAuthorized", "request-device-access", 200, R"({"authorizationStatus":"AUTHORIZED"})", ok, access),
        plain("accessOtherStatus", "request-device-access", 200, R"({"authorizationStatus":"LATER"})", unexpected, access),
        plain("accessEmailNotAllowed", "request-device-access", 403, R"({"error":"email_address_not_allowed"})", raises<UnauthorizedEmailAddressException>(), access),
        plain("accessUserDeactivated", "request-device-access", 403, R"({"error":"user_deactivated"})", raises<UserDeactivatedException>(), access),
        plain("accessOsNotAllowed", "request-device-access", 200, R"({"error":"os_not_allowed"})", raises<UnauthorizedOSException>(), access),
        plain("accessOtherError", "request-device-access", 200, R"({"error":"other"})", unexpected, access),
        plain("access400", "request-device-access", 400, R"({"authorizationStatus":"AUTHORIZED"})", unexpected, access),
        plain("access404", "request-device-access", 404, "", notFound, access),
        plain("accessEmpty", "request-device-access", 200, "", unexpected, access),
        plain("bank200", "bank-config", 200, R"({"bankName":"Acme"})", ok, bank),
        plain("bank301", "bank-config", 301, "", notFound, bank),
        plain("bank404", "bank-config", 404, "", notFound, bank),
        plain("bank403", "bank-config", 403, R"({"bankName":"Acme"})", unexpected, bank),
        plain("bankNotAnObject", "bank-config", 200, "[]", unexpected, bank),
        plain("bankUnreadable", "bank-config", 200, R"({"newUrl":"https://x.org"})", unexpected, bank),
        plain("urls200", "url-list", 200, R"({"urlList":[{"name":"Intranet","url":"https://intra.example.org"}]})", ok, urls),
        plain("urls400", "url-list", 400, R"({"urlList":[]})", unexpected, urls),
        plain("openid200", "authenticate-with-openid-auth-code", 200, R"({"openidSession":"s","email":"a@x.org","nonce":"n"})", ok, openid),
        plain("openid201", "authenticate-with-openid-auth-code", 201, R"({"openidSession":"s","email":"a@x.org"})", unexpected, openid),
        plain("openidOtherError", "authenticate-with-openid-auth-code", 200, R"({"error":"other"})", unexpected, openid),
        plain("openidWithoutEmail", "authenticate-with-openid-auth-code", 200, R"({"openidSession":"s"})", unexpected, openid),
    };
}

// Joins the client and scripted server of the fixture with GoogleTest's parameter, so each row
// starts with a fresh setup.
class StatusTable : public ProApiTest, public ::testing::WithParamInterface<Row> {};

TEST_P(StatusTable, JudgesTheAnswer)
{
    const Row& row = GetParam();
    // Must be scripted before the call, which asks for the device session before it reaches the
    // row's endpoint.
    if (row.deviceOnly) scriptDeviceOnlyAuth("only-1");
    // Exactly one answer is scripted, to match the single request checked at the end.
    m_server.script(row.endpoint, {{row.status, row.body}});

    // Stays null when the call returns normally, which is what the success outcome looks for.
    std::exception_ptr failure;
    // Catches everything, so that an exception of an unexpected type is described in the failure
    // message instead of ending the test early.
    try {
        runTask(row.call(m_api));
    } catch (...) {
        failure = std::current_exception();
    }
    EXPECT_TRUE(row.outcome(failure)) << describe(failure);
    // One request, and no silent retry of any kind.
    EXPECT_EQ(m_server.countOf(row.endpoint), 1u);
}

// The last argument names each test after its row instead of its index, as in
// "Endpoints/StatusTable.JudgesTheAnswer/vault200", so a filter for one row still works after
// others are inserted.
INSTANTIATE_TEST_SUITE_P(Endpoints, StatusTable, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tessaly::testing

// The Shamir endpoints of TessalyProApi. A signed-in holder or owner posts with the full frame;
// a user in recovery, who has lost the master password, with the device-only frame.

#include <exception>

#include "core/error_reporter_interface.h"
#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/shamir_exceptions.h"
#include "platform/api/pro/pro_api_replies.h"
#include "platform/api/pro/tessaly_pro_api.h"

namespace tessaly {

using namespace pro_api;

namespace {

// Status 200 or a refusal; a server that moved is not found.
void requireOk(const TessalyApiResponse& response)
{
    // The specific test runs before the general one on the status, so a server that is not found
    // keeps its own exception.
    throwIfNotFound(response, true);
    throwUnlessOk(response);
}

// The error text of a 403 with a non-empty JSON body.
std::optional<std::string> forbiddenError(const TessalyApiResponse& response)
{
    // Gives nothing when the answer does not fit, so callers can compare the result with a known
    // text and leave the rest to throwUnlessOk. A 403 with the error "already_signed" gives that
    // text; a 400 with the same body gives nothing.
    if (response.statusCode != 403) return std::nullopt;
    const std::optional<boost::json::object> reply = objectIfDecodable(response);
    if (!reply) return std::nullopt;
    const boost::json::value* error = reply->if_contains("error");
    // if_contains returns null for an absent key, and get_string requires a value that really
    // holds a string, so both tests must precede it.
    if (error == nullptr || !error->is_string()) return std::nullopt;
    // Returned as a copy because the parsed reply is destroyed when this function ends.
    return std::string(error->get_string());
}

}  // namespace

// The reply is a bare JSON array, not an object with a named list, so it is parsed with
// json::parse and read entry by entry.
QCoro::Task<std::vector<ShamirConfigForEndUser>> TessalyProApi::getShamirConfigs()
{
    auto self = shared_from_this();
    const TessalyApiResponse response =
        co_await _postWithReauth("get-shamir-configs", identityBody(true, false));
    throwIfNotFound(response, true);
    if (response.statusCode == 400) throwUnexpected(response);

    const boost::json::value list = json::parse(response.body);
    std::vector<ShamirConfigForEndUser> configs;
    for (const boost::json::value& entry : json::Array::read(list)) {
        // The try is inside the loop so that one bad entry does not end it. With three entries and
        // an unparsable date in the second, the first and third are returned in order and one
        // report is made. Exceptions other than FormatException still end the whole call.
        try {
            configs.push_back(ShamirConfigForEndUser::fromJson(json::Object::read(entry)));
        } catch (const FormatException&) {
            // A date or a change text that does not parse: this configuration alone is left out.
            errorReporter().reportException(std::current_exception(),
                                            "TessalyProApiShamir.getShamirConfigs");
        }
    }
    co_return configs;
}

// The shares are sent as the caller prepared them, all in one request for one configuration; no
// share is computed or encrypted here.
QCoro::Task<> TessalyProApi::updateShamirBackup(std::int64_t shamirConfigId,
                                                std::vector<ShamirHolderShare> holderShares)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, false);
    body["shamirConfigId"] = shamirConfigId;
    body["holderShares"] = json::toValue(holderShares);
    const TessalyApiResponse response =
        co_await _postWithReauth("update-shamir-backup", std::move(body));
    requireOk(response);
}

QCoro::Task<> TessalyProApi::sendSecurityAlertForBrokenChainIntegrity(std::string brokenShamirChain)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, false);
    body["brokenShamirChain"] = brokenShamirChain;
    // The bank's name and address come from the stored description, so the caller supplies only
    // the broken chain.
    body["bankName"] = m_description.config().bankName;
    body["bankUrl"] = m_description.serverUrl();
    const TessalyApiResponse response =
        co_await _postWithReauth("shamir-security-alert", std::move(body));
    requireOk(response);
}

QCoro::Task<std::vector<ShamirConfigChangeToApprove>>
TessalyProApi::retrieveShamirConfigChangesToApprove()
{
    auto self = shared_from_this();
    const TessalyApiResponse response = co_await _postWithReauth(
        "retrieve-shamir-config-changes-to-approve", identityBody(true, false));
    requireOk(response);
    // The whole reply object is handed over, so finding the list inside it is the job of
    // listFromReply.
    co_return ShamirConfigChangeToApprove::listFromReply(json::parseObject(response.body));
}

// Nothing is signed here. The signature and signedAt go out exactly as given, so the caller must
// pass the same time text that it used when signing.
QCoro::Task<> TessalyProApi::signShamirConfigChange(bool approved, std::int64_t shamirConfigId,
                                                    std::string signature, std::string signedAt)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, false);
    body["shamirConfigId"] = shamirConfigId;
    body["signedAt"] = signedAt;
    body["approved"] = approved;
    body["signature"] = signature;
    const TessalyApiResponse response =
        co_await _postWithReauth("sign-shamir-config-change", std::move(body));
    throwIfNotFound(response, true);
    // Must stand before throwUnlessOk, which would turn this 403 into a general refusal. An answer
    // that is not such a 403 gives an empty optional, which does not equal the text.
    if (forbiddenError(response) == "already_signed") throw AlreadySignedException();
    throwUnlessOk(response);
}

QCoro::Task<ShamirRecoveryToApproveResponse> TessalyProApi::retrieveShamirRecoveriesToApprove()
{
    auto self = shared_from_this();
    const TessalyApiResponse response = co_await _postWithReauth(
        "retrieve-shamir-recoveries-to-approve", identityBody(true, false));
    requireOk(response);
    const std::optional<boost::json::object> reply = objectOrNothing(response);
    // The key is checked before decoding so that its absence is reported as an unexpected answer.
    // An empty list passes, since only the presence of the key is tested.
    if (!reply || !reply->contains("pendingRecoveryRequests")) throwUnexpected(response);
    co_return ShamirRecoveryToApproveResponse::fromJsonMap(*reply);
}

// The vault and the configuration together name the request, the same pair that openShamirShares
// sends to answer it the other way.
QCoro::Task<> TessalyProApi::denyShamirRequestApproval(std::int64_t targetVaultId,
                                                       std::int64_t shamirConfigId)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, false);
    body["targetVaultId"] = targetVaultId;
    body["shamirConfigId"] = shamirConfigId;
    const TessalyApiResponse response =
        co_await _postWithReauth("deny-shamir-request-approval", std::move(body));
    requireOk(response);
}

// The shares must already be opened by the caller; this method only wraps them in a JSON array and
// sends them.
QCoro::Task<> TessalyProApi::openShamirShares(std::int64_t targetVaultId,
                                              std::int64_t shamirConfigId,
                                              std::vector<std::string> openShares)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, false);
    body["targetVaultId"] = targetVaultId;
    body["shamirConfigId"] = shamirConfigId;
    body["openShares"] = json::toValue(openShares);
    const TessalyApiResponse response =
        co_await _postWithReauth("open-shamir-shares", std::move(body));
    requireOk(response);
}

// Uses the full frame, while the request, status and abort calls of a recovery use the device-only
// one. It therefore belongs after the user has signed in again.
QCoro::Task<> TessalyProApi::finishShamirRecovery()
{
    auto self = shared_from_this();
    const TessalyApiResponse response =
        co_await _postWithReauth("finish-shamir-recovery", identityBody(true, false));
    requireOk(response);
}

QCoro::Task<std::vector<DeviceWithBackup>> TessalyProApi::getDevicesWithStandardBackup()
{
    auto self = shared_from_this();
    const TessalyApiResponse response =
        co_await _postWithDeviceOnlyAuth("get-devices-with-backup", identityBody(false, false));
    throwIfNotFound(response, true);
    const std::optional<boost::json::object> reply = objectOrNothing(response);
    // An error reply without "devices" is caught here, which is why no separate test of its error
    // text is needed.
    if (!reply || !reply->contains("devices")) throwUnexpected(response);
    co_return json::read<json::ListOf<json::Using<&DeviceWithBackup::fromMap>>>(*reply, "devices");
}

// The key pair is sent in the protected form the caller passes in, with the public key beside it
// in the clear.
QCoro::Task<> TessalyProApi::requestShamirRecovery(std::string protectedKeyPair,
                                                   std::string publicKey)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(false, false);
    body["publicKey"] = publicKey;
    body["protectedKeyPair"] = protectedKeyPair;
    const TessalyApiResponse response =
        co_await _postWithDeviceOnlyAuth("request-shamir-recovery", std::move(body));
    throwIfNotFound(response, true);
    // Read once and compared twice. Both known refusals must be tested before throwUnlessOk, which
    // handles any other 403 as a general refusal.
    const std::optional<std::string> forbidden = forbiddenError(response);
    if (forbidden == "shamir_recovery_already_pending") {
        throw ShamirRecoveryAlreadyPendingException();
    }
    if (forbidden == "shamir_config_not_found") throw ShamirConfigNotFoundException();
    throwUnlessOk(response);
}

QCoro::Task<ShamirRecoveryStatus> TessalyProApi::getShamirRecoveryStatus()
{
    auto self = shared_from_this();
    const TessalyApiResponse response =
        co_await _postWithDeviceOnlyAuth("get-shamir-recovery-status", identityBody(false, false));
    requireOk(response);
    std::optional<ShamirRecoveryStatus> status =
        shamirRecoveryStatusFromJson(json::parseObject(response.body));
    // An empty result means the object was parsed but did not describe a known status.
    if (!status) throwUnexpected(response);
    co_return std::move(*status);
}

// Comes before getRecoveryKeyPair, which takes the response to a password challenge. Both use the
// device-only frame, because the user has no full session at this point.
QCoro::Task<PasswordChallenge> TessalyProApi::getRecoveryPasswordChallenge()
{
    auto self = shared_from_this();
    const TessalyApiResponse response = co_await _postWithDeviceOnlyAuth(
        "get-shamir-recovery-challenge", identityBody(false, false));
    requireOk(response);
    const std::optional<boost::json::object> reply = objectOrNothing(response);
    if (!reply) throwUnexpected(response);
    co_return PasswordChallenge::fromMap(*reply);
}

// Returns the recovery key still protected; opening it is left to the caller.
QCoro::Task<std::string> TessalyProApi::getRecoveryKeyPair(std::string passwordChallengeResponse)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(false, false);
    body["passwordChallengeResponse"] = passwordChallengeResponse;
    const TessalyApiResponse response =
        co_await _postWithDeviceOnlyAuth("get-recovery-key-pair", std::move(body));
    throwIfNotFound(response, true);
    // A 401 has two meanings here, so it is settled before throwUnlessOk. With "badDeviceSession"
    // it concerns the session and is unexpected; otherwise, even with an undecodable body, it is
    // taken as a wrong password.
    if (response.statusCode == 401) {
        // A session refused even after the frame's retry says nothing about the password.
        const std::optional<boost::json::object> reply = objectIfDecodable(response);
        if (reply && hasErrorText(*reply, "badDeviceSession")) throwUnexpected(response);
        throw WrongMasterPasswordException();
    }
    throwUnlessOk(response);
    const std::optional<boost::json::object> reply = objectOrNothing(response);
    if (!reply) throwUnexpected(response);
    co_return json::read<json::Text>(*reply, "protectedRecoveryKey");
}

// Needs only the device-only frame, so a user who still lacks the master password can call off the
// recovery.
QCoro::Task<> TessalyProApi::abortShamirRecovery()
{
    auto self = shared_from_this();
    const TessalyApiResponse response =
        co_await _postWithDeviceOnlyAuth("abort-shamir-recovery", identityBody(false, false));
    requireOk(response);
}

}  // namespace tessaly

// The authorised-device and device-authorisation endpoints of TessalyProApi.

#include <exception>

#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/api/pro/pro_api_replies.h"
#include "platform/api/pro/tessaly_pro_api.h"
#include "platform/app_version/app_version.h"
#include "platform/async/frame_linkage.h"

namespace tessaly {

using namespace pro_api;

namespace {

// The answer rules of "update-device-metadata": the challenge to sign, or nothing when done.
std::optional<std::string> judgeDeviceMetadataAnswer(const TessalyApiResponse& response)
{
    throwIfNotFound(response, false);
    // Only a 200 ends the exchange. Other answers must bring a challenge or they turn into an
    // exception.
    if (response.statusCode == 200) return std::nullopt;
    const std::optional<boost::json::object> reply = objectOrNothing(response);
    if (reply) {
        // The challenge is looked for before the error text, so a reply holding both is answered
        // rather than treated as a deletion.
        if (auto challenge = json::readOptional<json::Text>(*reply, "deviceChallenge")) {
            return challenge;
        }
        if (hasErrorText(*reply, "device_deleted")) throw ProDeviceRevokedException();
    }
    throwUnexpected(response);
}

// What the server keeps of this device, after the identity keys.
void addDeviceDescription(boost::json::object& body, const std::string& deviceName,
                          const std::string& deviceType, const std::string& osNameAndVersion,
                          InstallType installType)
{
    // Both updateDeviceMetadata and requestDeviceAccess send these keys, so a change here alters
    // both requests.
    body["deviceName"] = deviceName;
    body["deviceType"] = deviceType;
    body["osFamily"] = "windows";
    body["osNameAndVersion"] = osNameAndVersion;
    body["installType"] = installTypeName(installType);
    // An unknown version is sent as an empty text, which keeps the key in the body.
    body["appVersion"] = appVersionCache().value_or("");
}

}  // namespace

// Goes through _postWithReauth, unlike the device calls below that prove themselves with a signed
// challenge.
QCoro::Task<std::vector<ProAuthorizedDevice>> TessalyProApi::getAuthorizedDevices()
{
    auto self = shared_from_this();
    const TessalyApiResponse response =
        co_await _postWithReauth("get-authorized-devices", identityBody(true, true));
    if (response.statusCode > 400) throwUnexpected(response);
    const boost::json::object reply = json::parseObject(response.body);
    // Each entry of "devices" is handed to ProAuthorizedDevice::fromMap, which makes that function
    // the place to change when the entry format does.
    co_return json::read<json::ListOf<json::Using<&ProAuthorizedDevice::fromMap>>>(reply,
                                                                                   "devices");
}

// Nothing is read from the reply: returning without an exception is the only sign of success, and
// a caller that shows device names has to update them itself.
QCoro::Task<> TessalyProApi::renameDevice(std::string deviceToRename, std::string newName)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, true);
    body["deviceToRename"] = deviceToRename;
    body["newName"] = newName;
    const TessalyApiResponse response = co_await _postWithReauth("rename-device", std::move(body));
    throwIfRefused(response);
}

// Takes one or two posts. If the first is answered with 200 the work is done; if it brings a
// challenge, the same body is sent again with the signed response. Failures inside the try are
// reported and not passed on, so the caller cannot tell from the return whether the server took
// the update.
QCoro::Task<> TessalyProApi::updateDeviceMetadata(std::string deviceName, std::string deviceType,
                                                  InstallType installType,
                                                  std::string osNameAndVersion)
{
    auto self = shared_from_this();
    try {
        boost::json::object body = identityBody(false, false);
        addDeviceDescription(body, deviceName, deviceType, osNameAndVersion, installType);
        // The first post carries the key with a null value; the signed response replaces it in the
        // second.
        body["deviceChallengeResponse"] = nullptr;

        // The body is passed without a move because the second post needs the same description;
        // only that last use gives it away.
        const TessalyApiResponse first = co_await _post("update-device-metadata", body);
        const std::optional<std::string> challenge = judgeDeviceMetadataAnswer(first);
        if (challenge) {
            // The signed text is written over the null under the same key, so the two requests
            // differ in this field alone. The second answer is judged only for the exceptions it
            // may raise.
            body["deviceChallengeResponse"] = co_await signDeviceChallenge(*challenge);
            const TessalyApiResponse second =
                co_await _post("update-device-metadata", std::move(body));
            // A further challenge is not answered.
            judgeDeviceMetadataAnswer(second);
        }
    } catch (...) {
        errorReporter().reportException(std::current_exception(),
                                        "TessalProApiAuthentication.updateDeviceMetadata");
    }
}

// Revokes through the session-based post and signs no challenge. The self-revoke below sends to
// the same endpoint but relies on a device challenge instead.
QCoro::Task<> TessalyProApi::revokeAnyDeviceWhithFullAuthentication(std::string deviceToDelete)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, true);
    body["deviceToDelete"] = deviceToDelete;
    const TessalyApiResponse response = co_await _postWithReauth("revoke-device", std::move(body));
    throwIfRefused(response);
}

// Leaves the exchange to postAnsweringChallenges and supplies challengeOf to judge an answer:
// nothing means finished, a text is a challenge to sign, and an exception ends the call.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> TessalyProApi::selfRevokeDeviceWhithoutFullAuthentication(
    std::string deviceToDelete, std::optional<std::string> deviceChallengeResponse)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(false, false);
    body["deviceToDelete"] = deviceToDelete;
    // A response the caller already holds goes out with the first request. Without one the key is
    // left out, not sent as null.
    if (deviceChallengeResponse) body["deviceChallengeResponse"] = *deviceChallengeResponse;
    // A 204 or a 401 gives nothing, and a 403 carrying "deviceChallenge" gives that text. The
    // lambda is stored in this coroutine's frame, so it stays valid while the call below is
    // suspended.
    const auto challengeOf = [](const TessalyApiResponse& response) -> std::optional<std::string> {
        const int status = response.statusCode;
        // 401: the device is no longer known, which is what was asked.
        if ((status >= 200 && status <= 299) || status == 401) return std::nullopt;
        // Reached only after the success range and 401 are settled, so neither of those can be
        // turned into an exception here.
        throwIfNotFound(response, false);
        const std::optional<boost::json::object> reply = objectIfDecodable(response);
        if (!reply) throwUnexpected(response);
        auto challenge = json::readOptional<json::Text>(*reply, "deviceChallenge");
        // A failure status without a challenge offers no way forward, so it is raised instead of
        // being returned as nothing, which would read as success.
        if (!challenge) throwUnexpected(response);
        return challenge;
    };
    co_await postAnsweringChallenges("revoke-device", std::move(body), challengeOf);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> TessalyProApi::checkDevice(std::string deviceValidationCode)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(false, false);
    body["deviceValidationCode"] = deviceValidationCode;
    // The first post sends the code without a signature. A 200 finishes the check at once; any
    // other answer has to supply a challenge. The body is kept because the second post repeats the
    // same code.
    const TessalyApiResponse first = co_await _post("check-device", body);
    if (first.statusCode == 200) co_return;
    throwIfNotFound(first, false);

    const std::optional<boost::json::object> challengeReply = objectIfDecodable(first);
    std::optional<std::string> challenge;
    if (challengeReply) challenge = json::readOptional<json::Text>(*challengeReply, "deviceChallenge");
    // Covers both an undecodable reply and one without the field, since each leaves challenge
    // empty.
    if (!challenge) throwUnexpected(first);
    body["deviceChallengeResponse"] = co_await signDeviceChallenge(*challenge);

    // From here on a further challenge is not signed; the answer is judged by its status and error
    // text.
    const TessalyApiResponse response = co_await _post("check-device", std::move(body));
    if (response.statusCode == 400) throwUnexpected(response);
    throwIfNotFound(response, false);
    if (response.statusCode == 200) co_return;
    const std::optional<boost::json::object> reply = objectIfDecodable(response);
    if (!reply) throwUnexpected(response);
    const std::optional<std::string> error = errorOf(*reply);
    if (!error) co_return;
    // These three texts get exceptions of their own so that the caller can tell a revoked device
    // from a mistyped or an outdated code. Any other text is unexpected.
    if (*error == "revoked") throw ProDeviceRevokedException();
    if (*error == "bad_code") throw WrongValidationCodeException();
    if (*error == "expired_code") throw ExpiredCodeException();
    throwUnexpected(response);
}

// Registers the device's public key along with its description, and reduces the answer to one of
// three results. Refusals of the address, the user or the operating system arrive as exceptions,
// not as results.
QCoro::Task<DeviceAccessRequestResult> TessalyProApi::requestDeviceAccess(
    std::string deviceName, std::string devicePublicKey, std::string deviceType,
    InstallType installType, std::optional<std::string> openidSession,
    std::string osNameAndVersion)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(false, false);
    addDeviceDescription(body, deviceName, deviceType, osNameAndVersion, installType);
    body["devicePublicKey"] = devicePublicKey;
    // Sent only when the caller has one; a request without it omits the key.
    if (openidSession) body["openidSession"] = *openidSession;
    const TessalyApiResponse response =
        co_await _post("request-device-access", std::move(body));

    if (response.statusCode == 400) throwUnexpected(response);
    throwIfNotFound(response, false);
    const std::optional<boost::json::object> reply = objectOrNothing(response);
    if (!reply) throwUnexpected(response);
    // Every error text ends in an exception here, so the authorization status is read only from a
    // reply without one.
    if (const std::optional<std::string> error = errorOf(*reply)) {
        if (*error == "email_address_not_allowed") throw UnauthorizedEmailAddressException();
        if (*error == "user_deactivated") throw UserDeactivatedException();
        if (*error == "os_not_allowed") throw UnauthorizedOSException();
        throwUnexpected(response);
    }
    // An empty optional equals none of the texts below, so a missing status and an unknown one
    // both leave result empty and are unexpected. For example, "PENDING" matches only the second
    // test and gives pending.
    const auto status = json::readOptional<json::Text>(*reply, "authorizationStatus");
    std::optional<DeviceAccessRequestResult> result;
    if (status == "AUTHORIZED") result = DeviceAccessRequestResult::authorized;
    if (status == "PENDING") result = DeviceAccessRequestResult::pending;
    if (status == "MAIL_SENT") result = DeviceAccessRequestResult::mailSent;
    if (!result) throwUnexpected(response);
    co_return *result;
}

}  // namespace tessaly

// The authentication endpoints of TessalyProApi.

#include <exception>

#include "core/date_time.h"
#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/api/pro/pro_api_replies.h"
#include "platform/api/pro/tessaly_pro_api.h"

namespace tessaly {

using namespace pro_api;

// Each refusal the server names becomes its own exception, so a normal return means the reply was
// decoded into challenges. A 400 and a body that is not a usable object are ruled out before any
// field is read.
QCoro::Task<AuthenticationChallenges> TessalyProApi::getAuthenticationChallenges()
{
    // The copy sits in the coroutine frame and keeps this object alive while the request is
    // pending, even if the caller drops its last reference. The object must already be owned by a
    // shared_ptr, or shared_from_this throws.
    auto self = shared_from_this();
    const TessalyApiResponse response =
        co_await _post("get-authentication-challenges", identityBody(false, false));
    if (response.statusCode == 400) throwUnexpected(response);
    throwIfNotFound(response, false);
    const std::optional<boost::json::object> reply = objectOrNothing(response);
    if (!reply) throwUnexpected(response);

    // The new address is looked at only when there is no error text, so a reply holding both is
    // judged by its error.
    if (const std::optional<std::string> error = errorOf(*reply)) {
        if (*error == "revoked") throw ProDeviceRevokedException();
        if (*error == "revoked_by_admin") throw RevokedByAdminException();
        if (*error == "other_authorization_status") throw PendingAuthorizationException();
        if (*error == "pending_admin_authorization") throw PendingAdminAuthorizationException();
        // "empty_data" is the one error let through: the reply goes on to the decoding below and
        // must still yield challenges, or it counts as unexpected.
        if (*error != "empty_data") throwUnexpected(response);
    } else if (const auto newEmail = json::readOptional<json::Text>(*reply, "newEmailAddress")) {
        throw NewEmailAddressException(*newEmail);
    }
    std::optional<AuthenticationChallenges> challenges = authenticationChallengesFromReply(*reply);
    if (!challenges) throwUnexpected(response);
    co_return std::move(*challenges);
}

// Trades the two challenge responses for a device session. The stored session is replaced only
// after the last check, so a failed attempt leaves the earlier one in place.
QCoro::Task<> TessalyProApi::authenticate(std::string deviceChallengeResponse,
                                          std::string passwordChallengeResponse)
{
    auto self = shared_from_this();
    boost::json::object body;
    body["deviceId"] = m_description.deviceId();
    body["userEmail"] = m_description.email();
    body["passwordChallengeResponse"] = passwordChallengeResponse;
    body["deviceChallengeResponse"] = deviceChallengeResponse;
    const TessalyApiResponse response = co_await _post("authenticate", std::move(body));

    if (response.statusCode == 400) throwUnexpected(response);
    const std::optional<boost::json::object> reply = objectOrNothing(response);
    if (!reply) {
        throwUnexpected(response, "when trying to authenticate " + m_description.email() +
                                      " on device " + m_description.deviceId());
    }
    // An error text not named in this block is logged and then falls through, leaving the outcome
    // to the deviceSession check below.
    if (const std::optional<std::string> error = errorOf(*reply)) {
        errorReporter().addLog("authenticate error: " + *error);
        if (*error == "blocked") {
            // The retry date is read as a required field, since the exception cannot be built
            // without it.
            throw AuthBlockedException(json::read<json::Date>(*reply, "nextRetryDate"));
        }
        if (*error == "expired") throwUnexpected(response);
        if (*error == "bad_password") throw WrongMasterPasswordException();
        if (*error == "bad_device_challenge_response") throw BadDeviceChallengeResponse();
    }
    std::optional<std::string> session = json::readOptional<json::Text>(*reply, "deviceSession");
    if (!session) throwUnexpected(response);
    // The old session must be forgotten before the assignment; in the other order forgetSecret
    // would act on the new one.
    forgetSecret(m_deviceSession);
    m_deviceSession = std::move(session);
}

// Keeps its result in m_deviceOnlySession, apart from the m_deviceSession that authenticate fills,
// so neither sign-in overwrites the other. No error texts are told apart here: whatever is not a
// 200 with a session is unexpected.
QCoro::Task<> TessalyProApi::authenticateDeviceOnly(std::string deviceChallengeResponse)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(false, false);
    body["deviceChallengeResponse"] = deviceChallengeResponse;
    const TessalyApiResponse response = co_await _post("authenticate-device-only", std::move(body));

    if (response.statusCode != 200) throwUnexpected(response);
    const std::optional<boost::json::object> reply = objectIfDecodable(response);
    std::optional<std::string> session;
    // An undecodable body and a missing field both leave session empty, so one check covers the
    // two cases.
    if (reply) session = json::readOptional<json::Text>(*reply, "deviceOnlySession");
    if (!session) throwUnexpected(response);
    forgetSecret(m_deviceOnlySession);
    m_deviceOnlySession = std::move(session);
}

// Ends the session on the server first and then locally. The order matters because the request
// needs m_deviceSession, which the clean-up forgets.
QCoro::Task<> TessalyProApi::disconnect()
{
    auto self = shared_from_this();
    try {
        boost::json::object body;
        // Without a session the key is still sent, with a JSON null as its value.
        body["deviceSession"] =
            m_deviceSession ? boost::json::value(*m_deviceSession) : boost::json::value(nullptr);
        // The answer is not examined, and an exception is reported and swallowed, so the local
        // clean-up below runs whether or not the server could be reached.
        co_await _post("disconnect", std::move(body));
    } catch (...) {
        errorReporter().reportException(std::current_exception(),
                                        "TessalProApiAuthentication.disconnect");
    }
    forgetSecret(m_deviceSession);
    forgetSecret(m_searchSession);
    forgetSecret(m_masterPassword);
    // Reset together with the password it speaks of, so the flag does not outlive
    // m_masterPassword.
    m_passwordAccepted = false;
}

}  // namespace tessaly

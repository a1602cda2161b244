// The password reset endpoints of TessalyProApi, proved by a device challenge.

#include "core/json_read.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/api/pro/pro_api_replies.h"
#include "platform/api/pro/tessaly_pro_api.h"

namespace tessaly {

using namespace pro_api;

namespace {

// Judges answers for both endpoints below. It does not look at error texts: a reply without
// "deviceChallenge" yields nothing, and the calling method then reads that reply itself.
std::optional<std::string> challengeOf(const TessalyApiResponse& response)
{
    throwIfNotFound(response, false);
    return json::readOptional<json::Text>(json::parseObject(response.body), "deviceChallenge");
}

}  // namespace

// The three optional arguments enter the body only when present, so the server sees exactly which
// proofs the caller holds. The backup is returned still encrypted; nothing here decrypts it.
QCoro::Task<std::string> TessalyProApi::getPasswordBackup(
    std::optional<std::string> resetToken, std::optional<std::string> openidSession,
    std::optional<std::string> deviceChallengeResponse)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(false, false);
    if (resetToken) body["resetToken"] = *resetToken;
    if (openidSession) body["openidSession"] = *openidSession;
    if (deviceChallengeResponse) body["deviceChallengeResponse"] = *deviceChallengeResponse;

    const TessalyApiResponse response =
        co_await postAnsweringChallenges("get-password-backup", std::move(body), challengeOf);
    const boost::json::object reply = json::parseObject(response.body);
    // Errors are judged before the backup is read. Each named text tells the caller a different
    // state of the reset request: not yet approved, absent, or with a bad or expired token.
    if (const std::optional<std::string> error = errorOf(reply)) {
        if (*error == "not_admin_authorized") throw PasswordResetRequestNotYetAuthorizedException();
        if (*error == "no_request") throw PasswordResetRequestNotFoundException();
        if (*error == "bad_token") throw PasswordResetRequestBadTokenException();
        if (*error == "expired") throw PasswordResetRequestExpiredTokenException();
        throwUnexpected(response);
    }
    if (auto backup = json::readOptional<json::Text>(reply, "encryptedPasswordBackup")) {
        co_return std::move(*backup);
    }
    // Reached when the reply has neither an error nor a backup.
    throwUnexpected(response);
}

// Starts a reset and reports how it will proceed. Error texts are not told apart as in
// getPasswordBackup: an answer without one of the two known statuses is unexpected.
QCoro::Task<PasswordResetRequestStatus> TessalyProApi::requestPasswordReset(
    std::optional<std::string> deviceChallengeResponse)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(false, false);
    if (deviceChallengeResponse) body["deviceChallengeResponse"] = *deviceChallengeResponse;

    const TessalyApiResponse response =
        co_await postAnsweringChallenges("request-password-reset", std::move(body), challengeOf);
    const auto status =
        json::readOptional<json::Text>(json::parseObject(response.body), "resetStatus");
    // A missing status is an empty optional, which equals neither text and so reaches the final
    // throw.
    if (status == "mail_sent") co_return PasswordResetRequestStatus::mailSent;
    if (status == "pending_admin_check") co_return PasswordResetRequestStatus::pendingAdminCheck;
    throwUnexpected(response);
}

}  // namespace tessaly

// The organisation configuration and OpenID Connect endpoints of TessalyProApi.

#include <exception>

#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/api/pro/pro_api_replies.h"
#include "platform/api/pro/tessaly_pro_api.h"

namespace tessaly {

using namespace pro_api;

// Asks the server given as argument, with an empty body: neither the device identity nor a session
// is put in the request.
QCoro::Task<ProConfigResponse> TessalyProApi::getProConfig(std::string serverUrl)
{
    const TessalyApiResponse response =
        co_await postRequest(std::move(serverUrl), "bank-config", boost::json::object());
    throwIfNotFound(response, true);
    throwUnlessOk(response);
    std::optional<ProConfigResponse> config;
    // The optional is declared outside the try so that the unexpected-answer exception is raised
    // after the handler. Thrown inside, it could be caught by the same handler.
    try {
        config = ProConfigResponse::fromJson(json::parseObject(response.body));
    } catch (const std::exception&) {
        // An unreadable configuration is an unexpected answer, not a decoding failure.
    }
    if (!config) throwUnexpected(response);
    co_return std::move(*config);
}

QCoro::Task<std::vector<WebsiteConfig>> TessalyProApi::getUrlList()
{
    // Holds the object for the whole exchange, because _postWithReauth is a member that works on
    // it while this coroutine is suspended.
    auto self = shared_from_this();
    const TessalyApiResponse response =
        co_await _postWithReauth("url-list", identityBody(true, true));
    throwIfRefused(response);
    const boost::json::object reply = json::parseObject(response.body);
    // Each entry of "urlList" is decoded as a record into a WebsiteConfig. The refusal check has
    // to come first, as a refusal need not hold that list.
    co_return json::read<json::ListOf<json::Record<WebsiteConfig>>>(reply, "urlList");
}

// There are three outcomes: a result on success, nullopt when the server answers
// "authentication_failed", and an exception for other bad answers. The caller must therefore test
// the optional as well as handle exceptions.
QCoro::Task<std::optional<SSOAuthenticatedResult>> TessalyProApi::authenticateWithOpenidAuthCode(
    std::string authCode, std::string serverUrl, std::string codeVerifier, std::string nonce,
    SharedCompletion<std::string> onFailure, std::string openidConfigurationUrl)
{
    boost::json::object body;
    body["openidConfigurationUrl"] = openidConfigurationUrl;
    body["scope"] = "openid email";
    body["authCode"] = authCode;
    body["redirectUri"] = "tessaly://openidconnect/";
    body["codeVerifier"] = codeVerifier;
    body["nonce"] = nonce;
    const TessalyApiResponse response = co_await postRequest(
        std::move(serverUrl), "authenticate-with-openid-auth-code", std::move(body));

    throwUnlessOk(response);
    const std::optional<boost::json::object> reply = objectOrNothing(response);
    if (!reply) throwUnexpected(response);
    if (const std::optional<std::string> error = errorOf(*reply)) {
        errorReporter().addLog("authenticate error: " + *error);
        // Only this error takes the quiet way out. Another error text is logged and then judged by
        // the fields required below.
        if (*error == "authentication_failed") {
            // The completion is shared, so another holder may have completed it while the request
            // was pending; nullopt is returned either way.
            if (!onFailure.isCompleted()) onFailure.complete(std::string("authentication_failed"));
            co_return std::nullopt;
        }
    }
    const auto session = json::readOptional<json::Text>(*reply, "openidSession");
    const auto email = json::readOptional<json::Text>(*reply, "email");
    // Both fields are required: a reply with a session but no email is as unexpected as one with
    // neither.
    if (!session || !email) throwUnexpected(response);
    json::readOptional<json::Text>(*reply, "nonce");
    co_return SSOAuthenticatedResult{*session, *email};
}

}  // namespace tessaly

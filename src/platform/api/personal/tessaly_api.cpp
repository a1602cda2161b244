/*
 * Sends one request per operation to the personal server and judges the reply. Operations go
 * through post, which builds the address with endpointUri and the body with framed before handing
 * both to ProxiedRequest; they then interpret the status, the body or both by the endpoint's own
 * rules. The two member strings are only read after construction, so operations leave no state
 * behind for one another.
 */
#include "platform/api/personal/tessaly_api.h"

#include <stdexcept>
#include <utility>

#include "core/json_read.h"
#include "core/json_write.h"
#include "core/uri.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/http/proxied_request.h"

namespace tessaly {

TessalyApi::TessalyApi(std::string appVersion, std::string baseUrl)
    : m_appVersion(std::move(appVersion)), m_baseUrl(std::move(baseUrl))
{
}

namespace {

// The prefix brings its own "/" on both sides, so neither the base's end nor the endpoint's start
// should have one. Text that does not parse raises std::invalid_argument with the whole URL.
Uri endpointUri(const std::string& baseUrl, const std::string& endpoint, ApiVersion version)
{
    const std::string url = baseUrl + (version == ApiVersion::v1 ? "/api/" : "/api2/") + endpoint;
    std::optional<Uri> uri = Uri::parse(url);
    if (!uri) throw std::invalid_argument("Not a personal server URL: " + url);
    return std::move(*uri);
}

}  // namespace

// Writing "appVersion" first fixes its place; assigning the same key again changes the value, not
// the position. With version "1.2" and keys {"isPro": true, "appVersion": "1.2+34"} the result is
// {"appVersion": "1.2+34", "isPro": true}.
boost::json::object TessalyApi::framed(boost::json::object keys) const
{
    boost::json::object body;
    body.reserve(keys.size() + 1);
    body["appVersion"] = m_appVersion;
    for (auto& entry : keys) {
        body[entry.key()] = std::move(entry.value());
    }
    return body;
}

// Not a coroutine: a URL that does not parse throws from the call itself, not from the awaited
// task.
QCoro::Task<TessalyApiResponse> TessalyApi::post(std::string endpoint, boost::json::object keys,
                                                 ApiVersion version) const
{
    Uri uri = endpointUri(m_baseUrl, endpoint, version);
    return ProxiedRequest::postForJSON(std::move(uri), framed(std::move(keys)));
}

QCoro::Task<TessalyApiResponse> TessalyApi::postText(std::string endpoint, std::string body, ApiVersion version) const
{
    Uri uri = endpointUri(m_baseUrl, endpoint, version);
    return ProxiedRequest::postJsonText(std::move(uri), std::move(body));
}

QCoro::Task<bool> TessalyApi::checkIsPro(std::string proUrl) const
{
    auto request = post("checkIsPro", {{"proUrl", proUrl}}, ApiVersion::v1);
    const TessalyApiResponse response = co_await request;
    if (response.statusCode == 408) throw TimeOutAPIException();
    if (response.statusCode == 404) throw ProServerNotFoundException();
    // A 204 has no body, so it must be answered before the parsing below.
    if (response.statusCode == 204) co_return true;
    const boost::json::object body = json::parseObject(response.body);
    const boost::json::value* error = body.if_contains("error");
    // is_string is tested first because get_string needs a string. An "error" of another type or
    // text, such as "deprecated_app", goes on to the throw.
    if (error == nullptr || (error->is_string() && error->get_string() == "unregistered_pro")) {
        co_return false;
    }
    throw UnexpectedApiResult::fromResponse(response);
}

QCoro::Task<bool> TessalyApi::checkIsPartner(std::string dataReceiverUrl) const
{
    auto request =
        post("checkPartner", {{"dataReceiverUrl", dataReceiverUrl}, {"baseVersion", m_appVersion}}, ApiVersion::v1);
    const TessalyApiResponse response = co_await request;
    // The body is never read: a 200 or a 404 gives false, while a failure of the request itself
    // still raises through co_await.
    co_return response.statusCode == 204;
}

QCoro::Task<std::optional<std::string>> TessalyApi::getProServerRedirection(std::string url) const
{
    auto request = post("get-pro-server-redirection", {{"url", url}}, ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    switch (response.statusCode) {
        case 200:
            co_return json::readOptional<json::Text>(json::parseObject(response.body), "redirectionUrl");
        case 404:
            throw ProServerNotFoundException();
        case 408:
            throw TimeOutAPIException();
        default:
            throw UnexpectedApiResult::fromResponse(response);
    }
}

QCoro::Task<AppVersionInformationsDto> TessalyApi::fetchAppVersionInformations() const
{
    // The endpoint has no keys of its own, so the body holds just "appVersion".
    auto request = post("get-app-versions", {}, ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    co_return AppVersionInformationsDto::fromJson(json::parseObject(response.body));
}

QCoro::Task<EmergencyMessageResponseDto> TessalyApi::getEmergencyMessage() const
{
    auto request = post("get-emergency-message", {}, ApiVersion::v2);
    const TessalyApiResponse response = co_await request;
    co_return EmergencyMessageResponseDto::fromJson(json::parseObject(response.body));
}

QCoro::Task<> TessalyApi::contactSupport(ContactSupportRequest request) const
{
    boost::json::object keys;
    keys["isPro"] = request.isPro;
    keys["bankName"] = json::toValue(request.bankName);
    keys["serverUrl"] = json::toValue(request.serverUrl);
    keys["osFamily"] = "windows";
    keys["osNameAndVersion"] = request.osNameAndVersion;
    keys["deviceType"] = request.deviceType;
    keys["deviceName"] = request.deviceName;
    keys["installType"] = json::toValue(installTypeName(request.installType));
    // Replaces the plain version that framed puts first, so this key goes out ahead of "isPro"
    // despite its place here.
    keys["appVersion"] = request.appVersionWithBuildNumber;
    keys["deviceUUID"] = request.deviceUUID;
    keys["emailObject"] = request.emailObject;
    keys["emailAddress"] = request.emailAddress;
    keys["emailMessage"] = request.emailMessage;
    keys["persoVaultUuid"] = json::toValue(request.persoVaultUuid);
    keys["logs"] = json::toValue(request.logs);
    auto sending = post("contact-support", std::move(keys), ApiVersion::v2);
    const TessalyApiResponse response = co_await sending;
    // The body is not read on success, so an empty 2xx reply is enough.
    if (response.statusCode < 200 || response.statusCode > 299) {
        throw UnexpectedApiResult::fromResponse(response);
    }
}

}  // namespace tessaly

/*
 * Each function here turns one step of the connector protocol into a request, and the reply into a
 * value or an exception. They share no state: a call builds its request through partnerPost or
 * partnerGet, awaits the response, then applies its own rules on status and body, which differ
 * from route to route. Parameters are taken by value so that the coroutine frame owns them across
 * the suspension.
 */
#include "platform/api/connector/connector_api.h"

#include <exception>
#include <utility>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "core/safe_uri.h"
#include "core/uri_component.h"
#include "model/exceptions/import_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "model/json_support/to_map_array.h"
#include "platform/http/proxied_request.h"

namespace tessaly::connector_api {
namespace {

// The route is joined before parsing, so it may carry a query as well as a path, as
// getConnectorButtonConfig's does.
Uri routeUri(const std::string& partnerUrl, const std::string& route)
{
    return parseUnsafeUri(urlWithCleanEnd(partnerUrl) + "/" + route);
}

// A plain function rather than a coroutine: it uses its references before it returns, so callers
// may pass a literal whose temporary string dies with the statement. If this became a coroutine, a
// route read after a suspension would dangle.
QCoro::Task<TessalyApiResponse> partnerPost(const std::string& partnerUrl, const std::string& route,
                                            boost::json::object body)
{
    return ProxiedRequest::postForJSON(routeUri(partnerUrl, route), std::move(body));
}

QCoro::Task<TessalyApiResponse> partnerGet(const std::string& partnerUrl, const std::string& route)
{
    return ProxiedRequest::getForJSON(routeUri(partnerUrl, route));
}

}  // namespace

QCoro::Task<ConnectorConnectResult> connect(std::string partnerUrl, std::string userId, std::string password,
                                            std::optional<std::string> buttonId)
{
    // Starts as JSON null so that the "buttonId" key is sent even without a button.
    boost::json::value button = nullptr;
    if (buttonId) button = boost::json::string(*buttonId);
    auto request =
        partnerPost(partnerUrl, "connect", {{"userId", userId}, {"password", password}, {"buttonId", button}});
    const TessalyApiResponse response = co_await request;
    // Checked before decoding, so a refusal needs no JSON body: 401 raises here, while 400 itself
    // goes on to the decoding.
    if (response.statusCode > 400) throw ConnectorAccountConnectionRefusedException(response.statusCode);
    const boost::json::object body = json::parseObject(response.body);
    co_return ConnectorConnectResult{json::read<json::Text>(body, "connectionToken"),
                                     json::read<json::Text>(body, "redirectionUri")};
}

QCoro::Task<ImportedAccountData> exportAccountWithToken(std::string partnerUrl, std::string connectionToken,
                                                        std::string newPassword)
{
    auto request =
        partnerPost(partnerUrl, "export-account", {{"connectionToken", connectionToken}, {"newPassword", newPassword}});
    const TessalyApiResponse response = co_await request;
    if (response.statusCode == 401) throw ConnectorAccountConnectionRefusedException(401);
    if (response.statusCode == 200 && !response.body.empty()) {
        co_return ImportedAccountData::fromJson(response.body);
    }
    throw UnexpectedApiResult::fromResponse(response, "Empty response body");
}

QCoro::Task<std::string> createAccount(std::string partnerUrl, std::string password,
                                       std::vector<SharedFieldStructure> fields)
{
    auto request = partnerPost(partnerUrl, "create-account", {{"password", password}, {"data", toMapArray(fields)}});
    const TessalyApiResponse response = co_await request;
    const boost::json::object body = json::parseObject(response.body);
    // The refusal's text comes from the decoded body, so a 403 whose body is not a JSON object
    // fails in the parsing above instead of raising this.
    if (response.statusCode == 403) throw ConnectorForbiddenException(json::read<json::Text>(body, "message"));
    co_return json::read<json::Text>(body, "userId");
}

QCoro::Task<> updateData(std::string partnerUrl, std::string userId, std::string password,
                         std::vector<SharedFieldStructure> fields)
{
    auto request = partnerPost(partnerUrl, "update-data",
                               {{"userId", userId}, {"password", password}, {"data", toMapArray(fields)}});
    const TessalyApiResponse response = co_await request;
    // An empty body counts as success and must not reach the parser, which expects an object.
    if (response.body.empty()) co_return;
    const boost::json::object body = json::parseObject(response.body);
    if (body.contains("message")) throw ConnectorForbiddenException(json::read<json::Text>(body, "message"));
}

QCoro::Task<DeletionStatus> deleteAccountAndData(std::string partnerUrl, std::string userId, std::string password)
{
    // co_await rethrows the request's failure inside this block, so errors in building, sending
    // and decoding all end in the catch.
    try {
        auto request = partnerPost(partnerUrl, "delete-account-and-data", {{"userId", userId}, {"password", password}});
        const TessalyApiResponse response = co_await request;
        // A refused login is no proof that the partner deleted anything: the local account stays.
        if (response.statusCode == 401 || response.statusCode == 404) co_return DeletionStatus::error;
        co_return deletionStatusFromString(json::read<json::Text>(json::parseObject(response.body), "deletionStatus"));
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "connector_api.deleteAccountAndData");
        co_return DeletionStatus::error;
    }
}

QCoro::Task<ButtonConfig> getConnectorButtonConfig(std::string partnerUrl, std::string buttonId)
{
    // Encoding keeps the id a single query value: "a&b" goes out as "a%26b" instead of starting a
    // second parameter.
    auto request = partnerGet(partnerUrl, "button-config?buttonId=" + encodeUriComponent(buttonId));
    const TessalyApiResponse response = co_await request;
    co_return ButtonConfig::fromJson(response.body);
}

}  // namespace tessaly::connector_api

/*
 * Sorts the organisation server's answers by body and by status. The body readers give a JSON
 * object or nothing, while the throw helpers turn a refused status into an exception and otherwise
 * return, so that the caller can go on with the answer. Callers choose the strictness: one reader
 * lets a decoding error out, the other turns it into nothing.
 */
#include "platform/api/pro/pro_api_replies.h"

#include "core/format_exception.h"
#include "core/json_read.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/api/pro/tessaly_pro_api.h"

namespace tessaly::pro_api {

std::optional<boost::json::object> objectOrNothing(const TessalyApiResponse& response)
{
    if (response.body.empty()) return std::nullopt;
    return json::parseObject(response.body);
}

std::optional<boost::json::object> objectIfDecodable(const TessalyApiResponse& response)
{
    if (response.body.empty()) return std::nullopt;
    try {
        return json::parseObject(response.body);
    } catch (const FormatException&) {
        return std::nullopt;
    } catch (const JsonReadError&) {
        return std::nullopt;
    }
}

std::optional<std::string> errorOf(const boost::json::object& reply)
{
    return json::readOptional<json::Text>(reply, "error");
}

// Compares without converting: a missing key, null, a number or an object is simply no match, so
// probing for one known refusal does not raise. The match is exact, case included.
bool hasErrorText(const boost::json::object& reply, std::string_view text)
{
    const boost::json::value* error = reply.if_contains("error");
    return error != nullptr && error->is_string() && error->get_string() == text;
}

void throwUnexpected(const TessalyApiResponse& response, std::optional<std::string> detail)
{
    throw UnexpectedApiResult::fromResponse(response, std::move(detail));
}

void throwIfNotFound(const TessalyApiResponse& response, bool movedToo)
{
    if (response.statusCode == 404 || (movedToo && response.statusCode == 301)) {
        throw ProServerNotFoundException();
    }
}

void throwIfRefused(const TessalyApiResponse& response)
{
    // Redirects pass here: a 301 returns normally, whereas throwUnlessOk refuses it, and a 204 as
    // well.
    if (response.statusCode >= 400) throwUnexpected(response);
}

void throwUnlessOk(const TessalyApiResponse& response)
{
    if (response.statusCode != 200) throwUnexpected(response);
}

std::string attemptsExhaustedDetail(std::string_view endpoint)
{
    return std::string(endpoint) + " still refused after " +
           std::to_string(TessalyProApi::kMaxSignedAttempts) + " signed attempts";
}

}  // namespace tessaly::pro_api

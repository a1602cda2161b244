#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

#include "model/server/tessaly_api_response.h"

// Reading the organisation server's answers; shared by the endpoint groups of TessalyProApi.

namespace tessaly::pro_api {

// Nothing for an empty body; otherwise the body decoded as a JSON object (a body that is not one
// raises the decoding error).
std::optional<boost::json::object> objectOrNothing(const TessalyApiResponse& response);
// The body as a JSON object, or nothing when it is empty or not a JSON object.
std::optional<boost::json::object> objectIfDecodable(const TessalyApiResponse& response);

// The reply's "error" text; nothing when the key is missing or null.
std::optional<std::string> errorOf(const boost::json::object& reply);
bool hasErrorText(const boost::json::object& reply, std::string_view text);

// UnexpectedApiResult of the response; the detail is optional.
[[noreturn]] void throwUnexpected(const TessalyApiResponse& response,
                                  std::optional<std::string> detail = std::nullopt);
// ProServerNotFoundException for 404, and for 301 when `movedToo`.
void throwIfNotFound(const TessalyApiResponse& response, bool movedToo);
// UnexpectedApiResult for a status of 400 or more.
void throwIfRefused(const TessalyApiResponse& response);
// UnexpectedApiResult for any status but 200.
void throwUnlessOk(const TessalyApiResponse& response);

// The detail of a signed request the server kept refusing.
std::string attemptsExhaustedDetail(std::string_view endpoint);

}  // namespace tessaly::pro_api

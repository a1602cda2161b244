/*
 * Builds the failures of HTTP requests and server answers, each with a one-line text for logs and
 * separate fields for callers. The base class is initialised before the fields, so the text is put
 * together from the parameters while they are still whole, and only then are they moved into the
 * fields. An answer's body enters the text through bodyExcerpt only.
 */
#include "model/exceptions/server_exceptions.h"

#include <utility>

#include "model/server/body_excerpt.h"
#include "model/server/tessaly_api_response.h"

namespace tessaly {

HttpTransportException::HttpTransportException(std::string method, std::string uri,
                                               std::string error)
    : UserException("HttpTransportException: " + method + " request to " + uri + " threw " + error),
      m_method(std::move(method)),
      m_uri(std::move(uri)),
      m_error(std::move(error))
{
}

// With status 404, reason "Not Found" and no detail, the text ends a missing detail with a dash:
// "... returned 404, Not Found, <excerpt>, -". The detail is kept in its own field, not in the
// base class's details().
UnexpectedApiResult::UnexpectedApiResult(std::string url, int statusCode, std::string reasonPhrase,
                                         std::string body, std::optional<std::string> detail)
    : ProgrammingError("UnexpectedApiResult: " + url + " returned " + std::to_string(statusCode) +
                       ", " + reasonPhrase + ", " + bodyExcerpt(body) + ", " +
                       detail.value_or("-")),
      m_url(std::move(url)),
      m_statusCode(statusCode),
      m_reasonPhrase(std::move(reasonPhrase)),
      m_body(std::move(body)),
      m_detail(std::move(detail))
{
}

// Copies the fields, since the response stays the caller's; only the detail is moved on.
UnexpectedApiResult UnexpectedApiResult::fromResponse(const TessalyApiResponse& response,
                                                      std::optional<std::string> detail)
{
    return UnexpectedApiResult(response.url, response.statusCode, response.reasonPhrase,
                               response.body, std::move(detail));
}

ServerInternalErrorException::ServerInternalErrorException(int statusCode, std::string body,
                                                           std::string url)
    : ProgrammingError("ServerInternalErrorException: " + url + " returned " +
                       std::to_string(statusCode) + ", " + bodyExcerpt(body)),
      m_statusCode(statusCode),
      m_body(std::move(body)),
      m_url(std::move(url))
{
}

}  // namespace tessaly

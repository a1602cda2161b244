/*
 * Formats an HTTP outcome as diagnostic text, with the body cut by bodyExcerpt and the other
 * members in full.
 */
#include "model/server/tessaly_api_response.h"

#include "model/server/body_excerpt.h"

namespace tessaly {

std::string TessalyApiResponse::toString() const
{
    return "TessalyApiResponse(url: " + url + ", body: " + bodyExcerpt(body) +
           ", statusCode: " + std::to_string(statusCode) + ", reasonPhrase: " + reasonPhrase + ")";
}

}  // namespace tessaly

/*
 * Forwards each request to the native plug-in's client and returns its task without awaiting it,
 * so results and failures reach whoever awaits the task, with nothing added here.
 */
#include "platform/http/proxied_http_request.h"

#include <utility>

namespace tessaly {

QCoro::Task<ProxiedNativeRequestResult> ProxiedHTTPRequest::requestForJSON(Uri uri, std::string method,
                                                                           std::optional<std::string> body)
{
    return NativeProxiedHttpRequest::requestForJSON(std::move(uri), std::move(method), std::move(body));
}

QCoro::Task<std::optional<std::string>> ProxiedHTTPRequest::requestForWWWAuthenticateHeader(Uri uri)
{
    return NativeProxiedHttpRequest::requestForWWWAuthenticateHeader(std::move(uri));
}

}  // namespace tessaly

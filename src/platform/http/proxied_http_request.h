#pragma once

#include <optional>
#include <string>

#include <boost/json/object.hpp>
#include <qcorotask.h>

#include "core/uri.h"
#include "platform/http/native_proxied_http_request.h"

namespace tessaly {

// The transport of the app's requests. There is one, the native plug-in's; this layer is where
// another would be chosen.
class ProxiedHTTPRequest {
public:
    static QCoro::Task<ProxiedNativeRequestResult> requestForJSON(
        Uri uri, std::string method, std::optional<boost::json::object> body);
    static QCoro::Task<std::optional<std::string>> requestForWWWAuthenticateHeader(Uri uri);
};

}  // namespace tessaly

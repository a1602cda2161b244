#pragma once

#include <optional>
#include <string>

#include <qcorotask.h>

#include "core/uri.h"
#include "platform/http/native_proxied_http_request.h"

namespace tessaly {

// The transport of the app's requests. There is one, the native plug-in's; this layer is where
// another would be chosen.
class ProxiedHTTPRequest {
public:
    // `body`: compact JSON text, none for GET.
    static QCoro::Task<ProxiedNativeRequestResult> requestForJSON(
        Uri uri, std::string method, std::optional<std::string> body);
    static QCoro::Task<std::optional<std::string>> requestForWWWAuthenticateHeader(Uri uri);
};

}  // namespace tessaly

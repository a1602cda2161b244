#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base64.h"

namespace tessaly {

// The arguments of the native plug-in's proxied HTTP request ("makeProxiedNativeRequest").
struct NativeHttpRequest {
    std::string host;
    std::string scheme;
    int port = 0;
    std::string path;  // with "?" + query when the query is not empty
    std::string method;
    std::optional<std::string> data;
    std::optional<Bytes> dataBytes;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> acceptHeader;
    std::vector<std::string> responseHeadersToFetch;
    int timeoutSeconds = 0;

    friend bool operator==(const NativeHttpRequest&, const NativeHttpRequest&) = default;
};

}  // namespace tessaly

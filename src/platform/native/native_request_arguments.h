#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base64.h"

namespace tessaly {

// The arguments of the plug-in's proxied HTTP request ("makeProxiedNativeRequest"); what is
// absent is sent as null, which the plug-in reads as its default.
struct NativeRequestArguments {
    std::optional<std::string> acceptHeader;
    std::optional<std::string> data;
    std::optional<Bytes> dataBytes;
    // Sent as a map, in this order.
    std::optional<std::vector<std::pair<std::string, std::string>>> headers;
    std::optional<std::string> host;
    std::optional<std::string> method;
    // With "?" + query when the query is not empty.
    std::optional<std::string> path;
    std::optional<std::int32_t> port;
    std::optional<std::vector<std::string>> responseHeadersToFetch;
    std::optional<std::string> scheme;
    std::optional<std::int32_t> timeoutSeconds;

    friend bool operator==(const NativeRequestArguments&, const NativeRequestArguments&) = default;
};

}  // namespace tessaly

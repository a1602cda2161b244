#pragma once

#include <functional>
#include <optional>
#include <string>

#include <boost/json/object.hpp>
#include <qcorotask.h>

#include "core/uri.h"
#include "host/channel_value.h"
#include "platform/errors/sentry_native_http_client.h"
#include "platform/http/native_http_request.h"

namespace tessaly {

// What the native layer answers for a JSON request that got a response.
struct ProxiedNativeRequestResult {
    // Always above 0.
    int statusCode = 0;
    std::string responseContent;
    // The status code in decimal: the native reply carries no reason phrase.
    std::string reasonPhrase;

    friend bool operator==(const ProxiedNativeRequestResult&,
                           const ProxiedNativeRequestResult&) = default;
};

// Hands the arguments to the plug-in's "makeProxiedNativeRequest" and answers its reply map
// ("success", "responseStatusCode", "responseContent", "responseContentAsBytes",
// "responseHeaders", "error"), or nothing when the plug-in gave no reply.
using NativeRequestChannel =
    std::function<QCoro::Task<std::optional<ChannelMap>>(NativeHttpRequest request)>;

// The app's only way to the network: every request goes through the native plug-in, which
// applies the system's proxy settings.
class NativeProxiedHttpRequest {
public:
    static constexpr int kJsonTimeoutSeconds = 30;
    static constexpr int kHeadTimeoutSeconds = 10;

    // Requests go through the plug-in facade (TessalyPlatform::sendNativeRequest) unless another
    // channel stands in for it; an empty channel brings the facade back.
    static void setNativeRequestChannel(NativeRequestChannel channel);
    // The error reporter's requests through the same path, read for what its transport needs.
    static QCoro::Task<std::optional<NativeHttpReply>> sendForErrorReporter(NativeHttpRequest request);

    // The arguments of a JSON request: the body encoded as compact JSON (none for GET), the
    // accept and content types of JSON, a 30 second time-out.
    static NativeHttpRequest jsonRequest(const Uri& uri, std::string method,
                                         const std::optional<boost::json::object>& body);
    // The same with the body already written as compact JSON text.
    static NativeHttpRequest jsonTextRequest(const Uri& uri, std::string method, std::optional<std::string> body);
    // The arguments of the basic-authentication probe: HEAD, no header, the "WWW-Authenticate"
    // response header, a 10 second time-out.
    static NativeHttpRequest headRequest(const Uri& uri);

    // A reply with success and a status above 0 is a response; a non-empty "error" beside it is
    // reported and otherwise ignored. No success, or status 0 (nothing came back), raises
    // HttpTransportException with the reply's "error". A reply of the wrong shape raises
    // JsonReadError naming the key.
    // `body`: compact JSON text, none for GET.
    static QCoro::Task<ProxiedNativeRequestResult> requestForJSON(
        Uri uri, std::string method, std::optional<std::string> body);

    // The "WWW-Authenticate" header of the HEAD probe, or nothing. A reply without success raises
    // std::runtime_error with the reply's "error".
    static QCoro::Task<std::optional<std::string>> requestForWWWAuthenticateHeader(Uri uri);
};

}  // namespace tessaly

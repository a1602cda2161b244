#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <qcorotask.h>

#include "core/base64.h"
#include "platform/errors/error_report_transport.h"
#include "platform/http/native_http_request.h"

namespace tessaly {

// The fields of the native reply that the reporting transport reads.
struct NativeHttpReply {
    std::optional<bool> success;
    std::optional<std::string> error;
    int responseStatusCode = 0;
    Bytes responseContentAsBytes;
};

// The proxied request of the native HTTP path; nothing when the plug-in gave no reply.
using NativeRequestSender =
    std::function<QCoro::Task<std::optional<NativeHttpReply>>(NativeHttpRequest request)>;

// Sends the reporting client's requests through the native HTTP path, so that they follow the
// system's proxy like the app's other traffic.
class SentryNativeHttpClient final : public ErrorReportTransport {
public:
    static constexpr int kTimeoutSeconds = 3;

    // Plugged in by the native HTTP path at start-up; until then every send fails.
    static void setNativeRequestSender(NativeRequestSender sender);

    // POST of the request's body bytes with its headers, no accept header, no response header,
    // a time-out of 3 seconds.
    static NativeHttpRequest toNativeRequest(const ErrorReportRequest& request);

    // A reply without success raises an exception whose text is the reply's error.
    QCoro::Task<ErrorReportResponse> send(ErrorReportRequest request) override;
};

// The transport of the reporting client on this platform: a new SentryNativeHttpClient.
std::shared_ptr<ErrorReportTransport> getPlatformErrorReporterClient();

}  // namespace tessaly

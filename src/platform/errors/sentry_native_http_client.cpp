/*
 * Carries error reports over a sender function plugged in at run time instead of opening
 * connections itself. The function sits in one process-wide slot; each send copies it, converts
 * the request and maps the reply. Failures surface as exceptions from the awaited task, which the
 * client's detached send swallows.
 */
#include "platform/errors/sentry_native_http_client.h"

#include <mutex>
#include <stdexcept>

#include <QUrl>

#include "core/json_read.h"

namespace tessaly {
namespace {

struct Plug {
    std::mutex mutex;
    NativeRequestSender sender;
};

Plug& plug()
{
    // Built on first use, which the language makes thread-safe, so a sender can be set even during
    // static initialisation.
    static Plug nativePath;
    return nativePath;
}

}  // namespace

void SentryNativeHttpClient::setNativeRequestSender(NativeRequestSender sender)
{
    const std::lock_guard lock(plug().mutex);
    plug().sender = std::move(sender);
}

NativeHttpRequest SentryNativeHttpClient::toNativeRequest(const ErrorReportRequest& request)
{
    const QUrl url(QString::fromStdString(request.url));
    NativeHttpRequest native;
    native.host = url.host(QUrl::FullyEncoded).toStdString();
    native.scheme = url.scheme().toStdString();
    // An explicit port wins; otherwise http gets 80 and any other scheme 443.
    native.port = url.port(url.scheme() == "http" ? 80 : 443);
    native.path = url.path(QUrl::FullyEncoded).toStdString();
    const QString query = url.query(QUrl::FullyEncoded);
    // The query travels as part of the path: "/a" and "x=1" become "/a?x=1".
    if (!query.isEmpty()) native.path += "?" + query.toStdString();
    native.method = "POST";
    native.dataBytes = request.body;
    native.headers = request.headers;
    native.timeoutSeconds = kTimeoutSeconds;
    return native;
}

QCoro::Task<ErrorReportResponse> SentryNativeHttpClient::send(ErrorReportRequest request)
{
    NativeRequestSender sender;
    {
        const std::lock_guard lock(plug().mutex);
        // Copied so that the lock is not held across the co_await; replacing the sender meanwhile
        // does not affect this request.
        sender = plug().sender;
    }
    if (!sender) throw std::runtime_error("The native HTTP path is not available");
    auto sending = sender(toNativeRequest(request));
    const std::optional<NativeHttpReply> reply = co_await sending;
    // No reply and a reply without the flag both count as malformed, while a false flag is a
    // failed request with its own text. An HTTP error status does not throw here; it is passed on
    // in the response.
    if (!reply || !reply->success) throw JsonReadError::missingKey("success", json::Boolean::expected);
    if (!*reply->success) throw std::runtime_error(reply->error.value_or("null"));
    co_return ErrorReportResponse{reply->responseStatusCode, reply->responseContentAsBytes};
}

std::shared_ptr<ErrorReportTransport> getPlatformErrorReporterClient()
{
    return std::make_shared<SentryNativeHttpClient>();
}

}  // namespace tessaly

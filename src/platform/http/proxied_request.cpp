/*
 * Sends JSON requests through ProxiedHTTPRequest and turns the answers into TessalyApiResponse
 * values. The POST and GET entry points differ only in method, body and report context; `exchange`
 * does the shared work of sending, logging the status, judging the answer and recording failures.
 * The probe for HTTP basic authentication bypasses `exchange`, so it neither logs nor reports, and
 * a failed probe answers false.
 */
#include "platform/http/proxied_request.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/exception_text.h"
#include "core/json_write.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/errors/sentry_native_http_client.h"
#include "platform/http/proxied_http_request.h"
#include "platform/log/local_logger.h"

namespace tessaly {
namespace {

constexpr std::string_view kHtmlPage = "<!DOCTYPE html>";

// A log that cannot be written must not fail the request it describes.
void writeLocalLine(const std::string& line)
{
    try {
        LocalLogger::write(line);
    } catch (const std::exception&) {
    }
}

// The arguments are taken by value so that the coroutine's frame owns them across the wait: the
// callers return the task without awaiting it.
QCoro::Task<TessalyApiResponse> exchange(Uri uri, std::string method, std::optional<std::string> body,
                                         std::string reportContext)
{
    // Read before `uri` is moved into the request; the log lines and the report need it
    // afterwards.
    const std::string url = uri.toString();
    const std::string prefix = method + " " + url + " -> ";
    try {
        auto requesting = ProxiedHTTPRequest::requestForJSON(std::move(uri), method, std::move(body));
        ProxiedNativeRequestResult result = co_await requesting;
        const std::string statusLine = prefix + std::to_string(result.statusCode);
        if (method == "POST") {
            errorReporter().addLog(statusLine);
        } else {
            writeLocalLine(statusLine);
        }
        // A 200 whose body starts with the HTML marker fails just like a 503, while a 404 with a
        // JSON body is returned.
        if (result.responseContent.starts_with(kHtmlPage) || result.statusCode >= 500) {
            const ServerInternalErrorException failure(result.statusCode, result.responseContent, url);
            errorReporter().reportException(std::make_exception_ptr(failure), reportContext);
            // Thrown inside the try, so a 503 leaves its status line and then the error line
            // below.
            throw failure;
        }
        co_return TessalyApiResponse{url, std::move(result.responseContent), result.statusCode,
                                     std::move(result.reasonPhrase)};
    } catch (...) {
        writeLocalLine(prefix + "error " + exceptionText(std::current_exception()));
        throw;
    }
}

}  // namespace

QCoro::Task<TessalyApiResponse> ProxiedRequest::postForJSON(Uri uri, boost::json::object body)
{
    return exchange(std::move(uri), "POST", json::serialize(body), "postForJson");
}

QCoro::Task<TessalyApiResponse> ProxiedRequest::postJsonText(Uri uri, std::string body)
{
    return exchange(std::move(uri), "POST", std::move(body), "postForJson");
}

QCoro::Task<TessalyApiResponse> ProxiedRequest::getForJSON(Uri uri)
{
    return exchange(std::move(uri), "GET", std::nullopt, "getForJSON");
}

QCoro::Task<bool> ProxiedRequest::isHTTPBasicUrl(Uri uri)
{
    if (uri.scheme() != "https") co_return false;
    try {
        auto probing = ProxiedHTTPRequest::requestForWWWAuthenticateHeader(std::move(uri));
        const std::optional<std::string> header = co_await probing;
        // The header's presence is tested first, so an absent one gives false and is not
        // dereferenced.
        co_return header && header->find("Basic") != std::string::npos;
    } catch (...) {
        co_return false;
    }
}

void ProxiedRequest::setupProxy()
{
    SentryNativeHttpClient::setNativeRequestSender(NativeProxiedHttpRequest::sendForErrorReporter);
}

}  // namespace tessaly

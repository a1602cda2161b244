/*
 * Parses a textual address, hands the request to ProxiedRequest and passes its answer on
 * unchanged, whatever the status.
 */
#include "platform/api/pro/pro_http.h"

#include <optional>
#include <utility>

#include "core/format_exception.h"
#include "core/uri.h"
#include "platform/http/proxied_request.h"

namespace tessaly::pro_api {

namespace {

Uri parsed(const std::string& url)
{
    std::optional<Uri> uri = Uri::parse(url);
    // Raised inside the calling coroutine before a request is built, so a bad address reaches the
    // caller through the awaited task, like a failure of the request itself.
    if (!uri) throw FormatException("Not a web address: " + url);
    return std::move(*uri);
}

}  // namespace

QCoro::Task<TessalyApiResponse> postForJSON(std::string url, boost::json::object body)
{
    auto posting = ProxiedRequest::postForJSON(parsed(url), std::move(body));
    co_return co_await posting;
}

QCoro::Task<TessalyApiResponse> postJsonText(std::string url, std::shared_ptr<const std::string> body)
{
    // The request takes a text of its own: the caller keeps this one for a resend.
    auto posting = ProxiedRequest::postJsonText(parsed(url), *body);
    co_return co_await posting;
}

QCoro::Task<TessalyApiResponse> getForJSON(std::string url)
{
    auto getting = ProxiedRequest::getForJSON(parsed(url));
    co_return co_await getting;
}

}  // namespace tessaly::pro_api

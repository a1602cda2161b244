/*
 * Builds the address to open and hands it to the desktop. buildOpenUrl is pure text work,
 * desktopOpenUrl does the hand-over, and serviceOpenUrl runs both.
 */
#include "platform/native/open_url.h"

#include "core/safe_uri.h"
#include "core/uri_component.h"
#include "platform/native/desktop.h"

namespace tessaly {

std::string buildOpenUrl(std::string_view url, const std::optional<QueryParameters>& queryParameters)
{
    const std::string text = parseUnsafeUri(url).toString();
    // Without parameters an existing query stays; a present but empty set still replaces it and
    // leaves a bare "?".
    if (!queryParameters) return text;
    std::string query;
    for (const auto& [key, value] : *queryParameters) {
        // Each pair adds at least "=", so the query is empty only before the first pair.
        if (!query.empty()) query += '&';
        query += encodeUriComponent(key) + "=" + encodeUriComponent(value);
    }
    // The written address holds no "?" or "#" before its query and fragment.
    const std::size_t queryStart = text.find_first_of("?#");
    const std::string base = text.substr(0, queryStart);
    const std::size_t fragmentStart = text.find('#');
    const std::string fragment = fragmentStart == std::string::npos ? std::string() : text.substr(fragmentStart);
    return base + "?" + query + fragment;
}

bool desktopOpenUrl(const std::string& address)
{
    const auto installed = desktop();
    return installed && installed->openUrl(address);
}

QCoro::Task<> serviceOpenUrl(std::string url, std::optional<QueryParameters> queryParameters)
{
    desktopOpenUrl(buildOpenUrl(url, queryParameters));
    co_return;
}

}  // namespace tessaly

/*
 * Reads single parameters out of a link's query and uses that to recognise the app's own links.
 */
#include "vaults/setup/protocol_link.h"

#include <algorithm>

#include "core/uri_component.h"

namespace tessaly {

std::optional<std::string> linkQueryParameter(const Uri& link, std::string_view name)
{
    if (!link.query()) return std::nullopt;
    const std::string_view query = *link.query();
    std::size_t start = 0;
    while (start <= query.size()) {
        // Without a further '&' the pair runs to the end: "a=1&b=2" gives the ranges 0-3 and 4-7,
        // then start 8 ends the loop.
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view pair = query.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        if (!pair.empty() && formDecode(key) == name) {
            // A bare "code" counts as present with an empty value, so isTessalyProtocolLink
            // accepts it.
            return equals == std::string_view::npos ? std::string() : formDecode(pair.substr(equals + 1));
        }
        start = end + 1;
    }
    return std::nullopt;
}

bool isTessalyProtocolLink(std::optional<std::string_view> text, std::string_view host, std::string_view parameter)
{
    if (!text) return false;
    const std::optional<Uri> link = Uri::parse(*text);
    return link && link->scheme() == "tessaly" && link->host() == host &&
           linkQueryParameter(*link, parameter).has_value();
}

}  // namespace tessaly

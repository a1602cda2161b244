#include "stories/import/totp_link.h"

namespace tessaly {

std::optional<Uri> validTotpUri(std::string_view text)
{
    auto uri = Uri::parse(text);
    if (!uri || uri->scheme() != "otpauth" || uri->host() != "totp" || !uri->query()) return std::nullopt;
    std::string_view query = *uri->query();
    while (true) {
        const std::size_t end = query.find('&');
        const std::string_view parameter = query.substr(0, end);
        if (parameter.substr(0, parameter.find('=')) == "secret") return uri;
        if (end == std::string_view::npos) return std::nullopt;
        query.remove_prefix(end + 1);
    }
}

}  // namespace tessaly

/*
 * Reads loosely typed addresses into Uri values and derives display and comparison texts from
 * them. parseUnsafeUri does the repair in steps, from the text as given to a fixed fallback, and
 * the functions that take address text, except urlWithCleanEnd, go through it, so they get a Uri
 * for unreadable input too.
 */
#include "core/safe_uri.h"

#include <algorithm>

#include "core/utf8.h"

namespace tessaly {
namespace {

// Only text is lowered, and only its ASCII letters, so prefix must be given in lower case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool hasNonEmptyAuthority(const Uri& uri)
{
    return uri.hasAuthority() && (!uri.userInfo().empty() || !uri.host().empty() || uri.hasPort());
}

// "http://::1/a" -> "http://[::1]/a": a bare IPv6 address cannot be told from a host and port.
std::optional<Uri> parseWithBracketedHost(std::string_view text)
{
    const std::size_t separator = text.find("://");
    const std::string_view scheme = text.substr(0, separator);
    const std::string_view rest = text.substr(separator + 3);
    const std::size_t slash = std::min(rest.find('/'), rest.size());
    std::string candidate(scheme);
    candidate += "://[";
    candidate += rest.substr(0, slash);
    candidate += ']';
    candidate += rest.substr(slash);
    return Uri::parse(candidate);
}

Uri parseUnsafeUri(std::string_view text, bool isRetry)
{
    const std::string_view trimmed = trimWhitespace(text);
    if (auto uri = Uri::parse(trimmed); uri && hasNonEmptyAuthority(*uri)) return *uri;

    if (startsWithIgnoringCase(trimmed, "http://") || startsWithIgnoringCase(trimmed, "https://")) {
        if (auto uri = parseWithBracketedHost(trimmed)) return *uri;
    }

    std::string completed;
    if (trimmed.starts_with("://")) {
        completed = "https" + std::string(trimmed);
    } else if (trimmed.starts_with(':')) {
        completed = "https://" + std::string(trimmed.substr(1));
    } else if (trimmed.find(':') == std::string_view::npos) {
        completed = "https://" + std::string(trimmed);
    } else {
        // A text with its own colon is tried unchanged. Whatever parses now is returned even
        // without an authority, as hasNonEmptyAuthority is not asked again.
        completed = trimmed;
    }
    if (auto uri = Uri::parse(completed)) return *uri;

    if (isRetry) return *Uri::parse("http://localhost");
    return parseUnsafeUri("https://" + completed, true);
}

}  // namespace

Uri parseUnsafeUri(std::string_view text)
{
    return parseUnsafeUri(text, false);
}

std::string urlWithCleanEnd(std::string_view text)
{
    std::string_view trimmed = trimWhitespace(text);
    // Trimming comes first so that a slash before trailing spaces is found. Only one goes:
    // "a.com//" becomes "a.com/".
    if (trimmed.ends_with('/')) trimmed.remove_suffix(1);
    return std::string(trimmed);
}

std::string getSafeOrigin(const Uri& uri)
{
    std::string origin = uri.scheme() + "://" + uri.host();
    if (uri.hasPort()) origin += ":" + std::to_string(uri.port());
    return origin;
}

std::string urlWithouSensitiveData(std::string_view text)
{
    const Uri uri = parseUnsafeUri(text);
    return uri.scheme() + "://" + uri.host();
}

std::vector<std::string> validUrls(std::span<const std::string> urls)
{
    std::vector<std::string> valid;
    valid.reserve(urls.size());
    for (const std::string& url : urls) {
        std::string text = parseUnsafeUri(url).toString();
        // Blank entries are dropped, so positions in the result need not match those in urls.
        // Duplicates stay, and so do unreadable entries, as the fallback address.
        if (text != "https://") valid.push_back(std::move(text));
    }
    return valid;
}

std::string getNonEmptyName(std::string_view name, std::optional<std::string_view> url, std::string_view fallback)
{
    if (!name.empty()) return std::string(name);
    if (!url || url->empty()) return std::string(fallback);
    const Uri uri = parseUnsafeUri(*url);
    if ((uri.scheme() == "https" && uri.port() != 443) || (uri.scheme() == "http" && uri.port() != 80))
        return uri.host() + ":" + std::to_string(uri.port());
    return uri.host().empty() ? uri.toString() : uri.host();
}

}  // namespace tessaly

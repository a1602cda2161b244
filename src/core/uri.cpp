/*
 * Parses absolute addresses into normalised components and writes them back as text. Uri::parse
 * cuts the input from left to right into scheme, authority, path, query and fragment, passing the
 * textual parts through encodeStrictly with the character set of each component. Any refusal ends
 * the parse with nothing, and the finished value is written by toString and checked once more by
 * Boost.URL. The scheme has to be read first, because the handling of the port depends on it.
 * Since case, escapes and default ports are normalised on the way in, comparing two values member
 * by member compares the normalised addresses.
 */
#include "core/uri.h"

#include <algorithm>

#include <boost/url/grammar/alpha_chars.hpp>
#include <boost/url/grammar/hexdig_chars.hpp>
#include <boost/url/grammar/lut_chars.hpp>
#include <boost/url/ipv6_address.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/pct_string_view.hpp>
#include <boost/url/rfc/pchars.hpp>
#include <boost/url/rfc/sub_delim_chars.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>

namespace tessaly {
namespace {

namespace urls = boost::urls;
namespace grammar = boost::urls::grammar;

// The unreserved characters are letters, digits, "-", ".", "_" and "~", so this leaves letters,
// digits, "-", "." and "+".
constexpr grammar::lut_chars kSchemeChars = urls::unreserved_chars - '_' - '~' + '+';
constexpr grammar::lut_chars kUserInfoChars = urls::unreserved_chars + urls::sub_delim_chars + ':';
// Has no ":", so "a:b:80" is refused: the last colon starts the port and the name "a:b" keeps a
// character that is not allowed.
constexpr grammar::lut_chars kRegNameChars = urls::unreserved_chars + urls::sub_delim_chars;
constexpr grammar::lut_chars kPathChars = urls::pchars + '/';
// Serves the fragment as well, which allows the same characters; "#" is not among them.
constexpr grammar::lut_chars kQueryChars = urls::pchars + '/' + '?';

// Touches ASCII letters alone and ignores the locale, so bytes of multi-byte characters pass
// through unchanged.
char toLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char toUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The component as RFC 3986 writes it: allowed characters and well-formed escapes (in upper
// case) kept, and a character beyond ASCII percent-encoded as UTF-8, as an IRI maps to a URI
// (RFC 3987). Nothing when an ASCII character the component does not allow appears (a blank, a
// quote, a "%" that starts no escape, ...).
std::optional<std::string> encodeStrictly(std::string_view text, const grammar::lut_chars& allowed, bool lowerCase = false)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '%') {
            // Both digits must lie within the text, so "%4" at the end is refused.
            if (i + 2 >= text.size() || !grammar::hexdig_chars(text[i + 1]) || !grammar::hexdig_chars(text[i + 2])) {
                return std::nullopt;
            }
            // Escapes skip the lower-casing: even in a host, "%c3" becomes "%C3".
            out += '%';
            out += toUpper(text[i + 1]);
            out += toUpper(text[i + 2]);
            i += 2;
        } else if (allowed(c)) {
            out += lowerCase ? toLower(c) : c;
        } else if (byte >= 0x80) {
            // Works byte by byte: "é" is C3 A9 in UTF-8 and becomes "%C3%A9".
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            return std::nullopt;
        }
    }
    return out;
}

bool isValidScheme(std::string_view scheme)
{
    if (scheme.empty() || !grammar::alpha_chars(scheme.front())) return false;
    for (const char c : scheme) {
        if (!kSchemeChars(c)) return false;
    }
    return true;
}

// Any run of decimal digits, as RFC 3986 has it, as long as its value fits; an empty text is no port.
bool readPort(std::string_view text, std::optional<std::uint32_t>& port)
{
    if (text.empty()) return true;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checking after each digit keeps `value` within 32 bits before the next multiplication,
        // so the 64-bit sum cannot overflow however many digits follow.
        if (value > UINT32_MAX) return false;
    }
    port = static_cast<std::uint32_t>(value);
    return true;
}

// Expects a scheme already in lower case; 0 means that no default is known.
std::uint32_t defaultPort(std::string_view scheme)
{
    if (scheme == "http") return 80;
    if (scheme == "https") return 443;
    return 0;
}

}  // namespace

std::optional<Uri> Uri::parse(std::string_view text)
{
    Uri uri;

    // The colon must come before any "/", "?" or "#": in "a/b:c" the slash is found first, so the
    // text has no scheme.
    const std::size_t schemeEnd = text.find_first_of(":/?#");
    if (schemeEnd == std::string_view::npos || text[schemeEnd] != ':') return std::nullopt;
    const std::string_view scheme = text.substr(0, schemeEnd);
    if (!isValidScheme(scheme)) return std::nullopt;
    for (const char c : scheme) uri.m_scheme += toLower(c);
    std::string_view rest = text.substr(schemeEnd + 1);

    if (rest.starts_with("//")) {
        uri.m_hasAuthority = true;
        // The search starts behind the two slashes, and min turns "not found" into the end of the
        // text.
        const std::size_t authorityEnd = std::min(rest.find_first_of("/?#", 2), rest.size());
        std::string_view hostPort = rest.substr(2, authorityEnd - 2);
        rest = rest.substr(authorityEnd);

        // A second "@" is no character of the user information: such a text is no address.
        if (const std::size_t at = hostPort.rfind('@'); at != std::string_view::npos) {
            auto userInfo = encodeStrictly(hostPort.substr(0, at), kUserInfoChars);
            if (!userInfo) return std::nullopt;
            uri.m_userInfo = std::move(*userInfo);
            hostPort = hostPort.substr(at + 1);
        }

        std::string_view portText;
        // Bracketed hosts are read apart because an IPv6 address contains colons itself, which the
        // search for the last colon below would take for a port.
        if (hostPort.starts_with('[')) {
            const std::size_t close = hostPort.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            const std::string_view address = hostPort.substr(1, close - 1);
            if (!urls::parse_ipv6_address(address)) return std::nullopt;
            const std::string_view after = hostPort.substr(close + 1);
            // Only a port may follow the closing bracket.
            if (!after.empty() && after.front() != ':') return std::nullopt;
            if (!after.empty()) portText = after.substr(1);
            uri.m_host = '[';
            for (const char c : address) uri.m_host += toLower(c);
            uri.m_host += ']';
        } else {
            std::string_view name = hostPort;
            if (const std::size_t colon = hostPort.rfind(':'); colon != std::string_view::npos) {
                name = hostPort.substr(0, colon);
                portText = hostPort.substr(colon + 1);
            }
            auto host = encodeStrictly(name, kRegNameChars, true);
            if (!host) return std::nullopt;
            uri.m_host = std::move(*host);
        }
        if (!readPort(portText, uri.m_port)) return std::nullopt;
        if (uri.m_port == defaultPort(uri.m_scheme) && defaultPort(uri.m_scheme) != 0) uri.m_port.reset();
    }

    const std::size_t pathEnd = std::min(rest.find_first_of("?#"), rest.size());
    auto path = encodeStrictly(rest.substr(0, pathEnd), kPathChars);
    if (!path) return std::nullopt;
    uri.m_path = std::move(*path);
    rest = rest.substr(pathEnd);
    if (rest.starts_with('?')) {
        const std::size_t queryEnd = std::min(rest.find('#'), rest.size());
        // Skips the "?" itself, so a bare "?" leaves a query that is present but empty.
        uri.m_query = encodeStrictly(rest.substr(1, queryEnd - 1), kQueryChars);
        if (!uri.m_query) return std::nullopt;
        rest = rest.substr(queryEnd);
    }
    if (rest.starts_with('#')) {
        uri.m_fragment = encodeStrictly(rest.substr(1), kQueryChars);
        if (!uri.m_fragment) return std::nullopt;
    }

    // Everything above writes only what RFC 3986 allows; this guards that promise.
    if (!urls::parse_uri(uri.toString())) return std::nullopt;
    return uri;
}

std::uint32_t Uri::port() const
{
    return m_port ? *m_port : defaultPort(m_scheme);
}

// Cuts first and decodes afterwards, so an escaped slash stays inside its segment: "/a%2Fb" gives
// the single segment "a/b". Empty segments are kept: "/a//b/" gives "a", "", "b" and "".
std::vector<std::string> Uri::pathSegments() const
{
    std::string_view path = m_path;
    if (path.starts_with('/')) path.remove_prefix(1);
    std::vector<std::string> segments;
    if (path.empty()) return segments;
    for (;;) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        auto encoded = urls::make_pct_string_view(segment);
        // Text that is not valid percent-encoding is returned undecoded.
        segments.push_back(encoded ? encoded->decode() : std::string(segment));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return segments;
}

std::string Uri::toString() const
{
    std::string out = m_scheme;
    if (!m_scheme.empty()) out += ':';
    if (m_hasAuthority) {
        out += "//";
        if (!m_userInfo.empty()) {
            out += m_userInfo;
            out += '@';
        }
        out += m_host;
        if (m_port) {
            out += ':';
            out += std::to_string(*m_port);
        }
    }
    out += m_path;
    if (m_query) {
        out += '?';
        out += *m_query;
    }
    if (m_fragment) {
        out += '#';
        out += *m_fragment;
    }
    return out;
}

}  // namespace tessaly

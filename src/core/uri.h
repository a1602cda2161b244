#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// An absolute web address as RFC 3986 writes it. Components are kept in their percent-encoded
// text form.
//
// Reading rules (Uri::parse):
// - a scheme is required (letter, then letters, digits, "+", "-", "."); it is lower-cased;
// - "//" starts an authority: user information up to the last "@", then the host and an
//   optional ":" port; the host is lower-cased; a host in "[...]" must be an IPv6 address;
//   a port is any run of decimal digits (its value must fit 32 bits; leading zeros are dropped),
//   and an empty port counts as none;
// - the scheme's default port (80 for http, 443 for https) counts as not stated;
// - an ASCII character a component does not allow (a blank, a quote, a second "#" or "@", a
//   "%" that starts no escape, a "[" or "]" or ":" in a host that is not a bracketed IPv6
//   address, ...) makes the text no address; a character beyond ASCII is percent-encoded as
//   UTF-8, as an IRI becomes a URI (RFC 3987); escapes are written in upper case;
// - a missing or malformed scheme, or a malformed port, is refused too.
class Uri {
public:
    // The empty address: no scheme, no authority, text form "".
    Uri() = default;

    // The address written in `text`, or nothing when the text is not an absolute address even
    // under the rules above. Never throws on any input.
    static std::optional<Uri> parse(std::string_view text);

    const std::string& scheme() const { return m_scheme; }
    bool hasAuthority() const { return m_hasAuthority; }
    // Empty when the address has none.
    const std::string& userInfo() const { return m_userInfo; }
    // An IPv6 host is given with its brackets, so scheme + "://" + host is always an origin.
    const std::string& host() const { return m_host; }
    // True when the address states a port other than its scheme's default.
    bool hasPort() const { return m_port.has_value(); }
    // The stated port, else the scheme's default (80 for http, 443 for https), else 0.
    std::uint32_t port() const;
    const std::string& path() const { return m_path; }
    // The path cut at every "/" and decoded; an empty path and "/" have none.
    std::vector<std::string> pathSegments() const;
    // Absent when the text has no "?" (or "#"); present and empty for a bare "?" (or "#").
    const std::optional<std::string>& query() const { return m_query; }
    const std::optional<std::string>& fragment() const { return m_fragment; }

    // scheme ":" ["//" [userInfo "@"] host [":" port]] path ["?" query] ["#" fragment]
    std::string toString() const;

    friend bool operator==(const Uri&, const Uri&) = default;

private:
    std::string m_scheme;
    bool m_hasAuthority = false;
    std::string m_userInfo;
    std::string m_host;
    std::optional<std::uint32_t> m_port;
    std::string m_path;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};

}  // namespace tessaly

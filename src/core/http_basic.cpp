/*
 * Writes an address out as text with percent-encoded credentials in front of the host, then parses
 * that text back into a Uri.
 */
#include "core/http_basic.h"

#include <boost/url/encode.hpp>
#include <boost/url/grammar/alnum_chars.hpp>
#include <boost/url/grammar/lut_chars.hpp>
#include <boost/url/rfc/pchars.hpp>

#include "core/safe_uri.h"

namespace tessaly {
namespace {

namespace urls = boost::urls;

// Leaves out ':', '@' and '/', so a login "a:b" becomes "a%3Ab" and the first colon still ends the
// login.
constexpr urls::grammar::lut_chars kComponentChars = urls::grammar::lut_chars(urls::grammar::alnum_chars) +
                                                     urls::grammar::lut_chars("-_.!~*'()");

}  // namespace

Uri buildHttpBasicUrl(const Uri& uri, std::string_view login, std::string_view password)
{
    if (uri.scheme().empty()) return {};
    std::string text = uri.scheme() + "://";
    text += urls::encode(login, kComponentChars);
    text += ':';
    text += urls::encode(password, kComponentChars);
    text += '@';
    text += uri.host();
    if (uri.hasPort()) text += ":" + std::to_string(uri.port());
    for (const std::string& segment : uri.pathSegments()) {
        text += '/';
        // Encoding each segment on its own turns a '/' inside one into "%2F", so it does not split
        // the segment.
        text += urls::encode(segment, urls::pchars);
    }
    // Every part is already in its encoded form, so this reading cannot fail.
    return Uri::parse(text).value_or(Uri{});
}

std::string buildHttpBasicUrlString(std::string_view url, std::string_view login, std::string_view password)
{
    return buildHttpBasicUrl(parseUnsafeUri(url), login, password).toString();
}

}  // namespace tessaly

/*
 * Judges from the raw bytes of an HTTP request whether a connection may go on to the WebSocket
 * handshake. screenHandshake waits for the blank line, takes the session id from the request
 * target, gathers the headers and tests them in a fixed order, the first failed test giving the
 * verdict; refusalResponse turns a refusal into the bytes to send. No state is kept between calls,
 * so each call must be given the request from its first byte.
 */
#include "browser/server/handshake_screen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include <QByteArray>

namespace tessaly {

namespace {

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    // The lambda takes an unsigned char because std::tolower is undefined for the negative values
    // a plain char above 0x7F can have.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

struct Header {
    std::string name;  // lower case
    // Points into the received bytes, so a Header must not outlive them.
    std::string_view value;
};

// Whether a comma-separated header value holds the token, ignoring letter case.
bool hasToken(std::string_view value, std::string_view token)
{
    // "keep-alive, Upgrade" is cut at the comma and its second piece, trimmed and lowered, matches
    // "upgrade". The token itself must be given in lower case.
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        if (lowerCase(trimmed(value.substr(0, comma))) == token) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

std::optional<std::string> firstPathSegment(std::string_view target)
{
    // "/ab%20c/x?y=1" gives "ab c". The target is cut before it is decoded, so an escaped slash or
    // question mark stays part of the segment.
    target = target.substr(0, target.find_first_of("?#"));
    if (!target.starts_with('/')) return std::nullopt;
    target.remove_prefix(1);
    const std::string_view segment = target.substr(0, target.find('/'));
    if (segment.empty()) return std::nullopt;
    return QByteArray::fromPercentEncoding(QByteArray(segment.data(), static_cast<qsizetype>(segment.size())))
        .toStdString();
}

}  // namespace

bool isExtensionOrigin(std::string_view origin)
{
    static constexpr std::array<std::string_view, 5> kSchemes{
        "chrome-extension://", "moz-extension://", "safari-web-extension://",
        "safari-extension://", "ms-browser-extension://"};
    const std::string lower = lowerCase(trimmed(origin));
    return std::any_of(kSchemes.begin(), kSchemes.end(), [&](std::string_view scheme) {
        // The length test turns down a bare scheme with nothing after it.
        return lower.size() > scheme.size() && lower.starts_with(scheme);
    });
}

ScreenedRequest screenHandshake(std::string_view received)
{
    const std::size_t end = received.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        return {received.size() > kMaxRequestHeadSize ? HandshakeVerdict::badRequest
                                                      : HandshakeVerdict::incomplete,
                std::nullopt};
    }
    // The limit also holds when an oversized head arrives complete in a single read.
    if (end > kMaxRequestHeadSize) return {HandshakeVerdict::badRequest, std::nullopt};
    std::string_view head = received.substr(0, end);

    const std::size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const std::size_t firstSpace = requestLine.find(' ');
    const std::size_t secondSpace =
        firstSpace == std::string_view::npos ? firstSpace : requestLine.find(' ', firstSpace + 1);
    // A request line needs two spaces, around its target; with the first one missing, secondSpace
    // is npos as well.
    if (secondSpace == std::string_view::npos) return {HandshakeVerdict::badRequest, std::nullopt};
    ScreenedRequest screened;
    screened.sessionId = firstPathSegment(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1));

    std::vector<Header> headers;
    // A head that is only a request line has no headers, which leads to notFound below.
    head = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
    while (!head.empty()) {
        const std::size_t next = head.find("\r\n");
        const std::string_view line = head.substr(0, next);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            // Cut at the first colon, so the value of "Host: localhost:80" keeps its port. A line
            // without a colon is passed over.
            headers.push_back({lowerCase(trimmed(line.substr(0, colon))), trimmed(line.substr(colon + 1))});
        }
        if (next == std::string_view::npos) break;
        head.remove_prefix(next + 2);
    }
    const auto header = [&](std::string_view name) -> std::optional<std::string_view> {
        // When a header is repeated, its first occurrence counts.
        for (const Header& h : headers) {
            if (h.name == name) return h.value;
        }
        return std::nullopt;
    };

    const auto upgrade = header("upgrade");
    const auto connection = header("connection");
    // The order decides between several failings: a request that is no upgrade gets 404 whatever
    // its Origin. An absent Origin passes the next test, while an empty one is forbidden.
    if (!upgrade || !hasToken(*upgrade, "websocket") || !connection || !hasToken(*connection, "upgrade")) {
        screened.verdict = HandshakeVerdict::notFound;
    } else if (const auto origin = header("origin"); origin && !isExtensionOrigin(*origin)) {
        screened.verdict = HandshakeVerdict::forbidden;
    } else if (!header("sec-websocket-key") || !header("sec-websocket-version")) {
        screened.verdict = HandshakeVerdict::badRequest;
    } else {
        screened.verdict = HandshakeVerdict::upgrade;
    }
    return screened;
}

std::string refusalResponse(HandshakeVerdict verdict)
{
    const auto response = [](std::string_view status, std::string_view type, std::string_view body) {
        return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: " + std::string(type) +
               "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + std::string(body);
    };
    switch (verdict) {
    case HandshakeVerdict::notFound:
        return response("404 Not Found", "text/html; charset=utf-8",
                        "<!DOCTYPE html><html><head><title>404 Not Found</title></head><body>"
                        "<p>Only WebSocket connections are supported.</p></body></html>");
    case HandshakeVerdict::forbidden:
        return response("403 Forbidden", "text/plain; charset=utf-8", "Forbidden");
    case HandshakeVerdict::badRequest:
        return response("400 Bad Request", "text/plain; charset=utf-8", "Bad Request");
    case HandshakeVerdict::incomplete:
    case HandshakeVerdict::upgrade:
        // These two verdicts are no refusals, so the text stays empty.
        break;
    }
    return {};
}

}  // namespace tessaly

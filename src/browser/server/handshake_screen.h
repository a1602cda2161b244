#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// What the server does with an HTTP request before any WebSocket exists.
enum class HandshakeVerdict {
    incomplete,  // the request head has not fully arrived yet
    upgrade,     // hand the connection to the WebSocket handshake
    notFound,    // 404: not a WebSocket upgrade
    forbidden,   // 403: a WebSocket upgrade from a web page (an Origin that is no extension)
    badRequest,  // 400: an upgrade without key or version, or a head that cannot be read
};

struct ScreenedRequest {
    HandshakeVerdict verdict = HandshakeVerdict::incomplete;
    // The first segment of the request path, percent-decoded; none when empty.
    std::optional<std::string> sessionId;
};

// A request head larger than this is refused without waiting for its end.
inline constexpr std::size_t kMaxRequestHeadSize = 16 * 1024;

// Reads the bytes received so far.
ScreenedRequest screenHandshake(std::string_view received);

// Origins of browser extensions: chrome-extension://, moz-extension://, safari-web-extension://,
// safari-extension:// and ms-browser-extension://, compared without regard to letter case.
bool isExtensionOrigin(std::string_view origin);

// The whole HTTP response of a refusal; empty for the other verdicts.
std::string refusalResponse(HandshakeVerdict verdict);

}  // namespace tessaly

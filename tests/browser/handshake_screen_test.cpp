/*
 * Feeds raw HTTP request heads to screenHandshake and checks the verdict and the session id read
 * from the path, then checks the text refusalResponse gives for a verdict. The first test runs
 * from a table whose rows mostly come from upgradeRequest, which builds a well-formed WebSocket
 * upgrade that a row then spoils in one respect. Nothing opens a socket, so a row is just text in
 * and a verdict out.
 */
#include <gtest/gtest.h>

#include "browser/server/handshake_screen.h"

namespace tessaly {
namespace {

// Each line in extraHeaders must bring its own CRLF, because the CRLF added last is the blank line
// that ends the head. The two flags leave out one required WebSocket header each.
std::string upgradeRequest(const std::string& path, const std::string& extraHeaders,
                           bool withKey = true, bool withVersion = true)
{
    // Connection holds a list here, so a screen that compared the whole value with "Upgrade" would
    // fail the rows that expect an upgrade.
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:50000\r\nUpgrade: websocket\r\n"
                          "Connection: keep-alive, Upgrade\r\n";
    if (withKey) request += "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    if (withVersion) request += "Sec-WebSocket-Version: 13\r\n";
    return request + extraHeaders + "\r\n";
}

struct ScreenCase {
    const char* name;
    std::string request;
    HandshakeVerdict verdict;
    std::optional<std::string> sessionId;
};

TEST(HandshakeScreen, VerdictsAndSessionIds)
{
    // Some rows fix the order of the checks: a web page that also lacks the key is forbidden, not
    // a bad request, so the origin is judged first. The endless head has no blank line but is
    // longer than kMaxRequestHeadSize, which makes it a bad request instead of incomplete.
    const std::vector<ScreenCase> cases{
        {"no origin (native client)", upgradeRequest("/abc", ""), HandshakeVerdict::upgrade, "abc"},
        {"chrome extension", upgradeRequest("/abc/rest?x=1", "Origin: chrome-extension://kfkd\r\n"),
         HandshakeVerdict::upgrade, "abc"},
        {"firefox extension", upgradeRequest("/abc", "origin: moz-extension://1234-5678\r\n"), HandshakeVerdict::upgrade, "abc"},
        {"safari extension", upgradeRequest("/abc", "Origin: safari-web-extension://ABCD\r\n"), HandshakeVerdict::upgrade, "abc"},
        {"upper-case scheme", upgradeRequest("/abc", "Origin: Chrome-Extension://kfkd\r\n"), HandshakeVerdict::upgrade, "abc"},
        {"web page", upgradeRequest("/abc", "Origin: https://evil.example\r\n"), HandshakeVerdict::forbidden, "abc"},
        {"local page", upgradeRequest("/abc", "Origin: http://127.0.0.1:8000\r\n"), HandshakeVerdict::forbidden, "abc"},
        {"sandboxed page", upgradeRequest("/abc", "Origin: null\r\n"), HandshakeVerdict::forbidden, "abc"},
        {"bare scheme", upgradeRequest("/abc", "Origin: chrome-extension://\r\n"), HandshakeVerdict::forbidden, "abc"},
        {"look-alike", upgradeRequest("/abc", "Origin: https://chrome-extension.example\r\n"), HandshakeVerdict::forbidden, "abc"},
        {"web page without key", upgradeRequest("/abc", "Origin: https://evil.example\r\n", false),
         HandshakeVerdict::forbidden, "abc"},
        {"no key", upgradeRequest("/abc", "", false, true), HandshakeVerdict::badRequest, "abc"},
        {"no version", upgradeRequest("/abc", "", true, false), HandshakeVerdict::badRequest, "abc"},
        {"plain GET", "GET /abc HTTP/1.1\r\nHost: x\r\n\r\n", HandshakeVerdict::notFound, "abc"},
        {"upgrade to another protocol", "GET / HTTP/1.1\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n\r\n",
         HandshakeVerdict::notFound, std::nullopt},
        {"root path", upgradeRequest("/", ""), HandshakeVerdict::upgrade, std::nullopt},
        {"percent-encoded id", upgradeRequest("/a%20b", ""), HandshakeVerdict::upgrade, "a b"},
        {"not a request line", "HELLO\r\n\r\n", HandshakeVerdict::badRequest, std::nullopt},
        {"head not complete", "GET /abc HTTP/1.1\r\nHost: x\r\n", HandshakeVerdict::incomplete, std::nullopt},
        {"endless head", "GET /abc HTTP/1.1\r\nX: " + std::string(kMaxRequestHeadSize, 'a'),
         HandshakeVerdict::badRequest, std::nullopt},
    };
    for (const ScreenCase& c : cases) {
        const ScreenedRequest screened = screenHandshake(c.request);
        EXPECT_EQ(screened.verdict, c.verdict) << c.name;
        // The id is left unchecked for an incomplete head and for a bad request whose row expects
        // none. The "no key" and "no version" rows are bad requests too, but they name "abc" and
        // so are still compared.
        if (c.verdict != HandshakeVerdict::incomplete && !(c.verdict == HandshakeVerdict::badRequest && !c.sessionId)) {
            EXPECT_EQ(screened.sessionId, c.sessionId) << c.name;
        }
    }
}

TEST(HandshakeScreen, RefusalResponses)
{
    const std::string notFound = refusalResponse(HandshakeVerdict::notFound);
    EXPECT_TRUE(notFound.starts_with("HTTP/1.1 404 Not Found\r\n"));
    EXPECT_NE(notFound.find("<title>404 Not Found</title>"), std::string::npos);
    EXPECT_NE(notFound.find("Only WebSocket connections are supported."), std::string::npos);
    EXPECT_TRUE(refusalResponse(HandshakeVerdict::forbidden).starts_with("HTTP/1.1 403 Forbidden\r\n"));
    EXPECT_TRUE(refusalResponse(HandshakeVerdict::badRequest).starts_with("HTTP/1.1 400 Bad Request\r\n"));
    // An accepted handshake has no refusal, so the text is empty.
    EXPECT_EQ(refusalResponse(HandshakeVerdict::upgrade), "");
}

}  // namespace
}  // namespace tessaly

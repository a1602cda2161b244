#pragma once

#include <deque>
#include <optional>
#include <span>
#include <string>

#include <QObject>
#include <QWebSocket>
#include <boost/json/object.hpp>

#include "core/base64.h"

namespace tessaly::testing {

// A browser extension as the app meets it: a WebSocket to the local server, and the extension's
// side of the channel cryptography written straight on libsodium (not on the app's service), so
// that the wire formats are checked from the outside.
class ExtensionClient {
public:
    // Connects to ws://127.0.0.1:<port>/<path>; `origin` is the Origin header (none: not sent).
    ExtensionClient(int port, const std::string& path, std::optional<std::string> origin = "chrome-extension://abcdefgh");
    ~ExtensionClient();

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    void send(const boost::json::object& frame);
    void sendText(const std::string& text);
    void sendBinary(const QByteArray& bytes);

    // The next frame, waiting for it (DeadlineExceeded when none comes).
    boost::json::object nextFrame();
    // The next frame's "encryptedResponse", opened with the key and parsed, as an extension reads
    // an answer: the frame received once, opened where it lies, the answer parsed into one arena.
    boost::json::object nextResponse(const Bytes& key);
    bool hasFrame() const { return !m_frames.empty(); }
    // Waits for the socket to close and gives the code and the reason of the close.
    std::pair<int, std::string> waitForClose();
    bool closed() const { return m_closed; }

    // --- The extension's cryptography ----------------------------------------------------------

    // Its box key pair, Base64.
    const std::string& publicKey() const { return m_publicKey; }
    const std::string& privateKey() const { return m_privateKey; }
    // Opens {"protectedChannelSecret"} with the key pair and the code: the channel key.
    Bytes openProtectedChannelSecret(const std::string& secret, const std::string& code) const;

    static std::string encrypt(const std::string& message, const Bytes& key);
    // Nothing when the text does not open with the key.
    static std::optional<std::string> decrypt(std::string text, const Bytes& key);
    // The same over the text's own bytes: the opened text is the start of the span given back.
    static std::optional<std::span<char>> decryptInPlace(std::span<char> text, const Bytes& key);

    // {"sessionId", "requestId", "encryptedRequest"} of the request.
    static boost::json::object requestFrame(const std::string& sessionId, std::int64_t requestId,
                                            const boost::json::object& request, const Bytes& key);

private:
    QWebSocket m_socket;
    QString takeFrame();

    std::deque<QString> m_frames;
    bool m_closed = false;
    std::string m_publicKey;
    std::string m_privateKey;
};

// Sends raw bytes to 127.0.0.1:port and gives everything the server answers until it closes.
std::string rawHttpExchange(int port, const std::string& request);

}  // namespace tessaly::testing

#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QTcpSocket>
#include <boost/json/memory_resource.hpp>
#include <boost/json/object.hpp>

#include "core/base64.h"

namespace tessaly::testing {

// A received message's bytes in a block that is not zero-filled when it grows (megabytes arrive
// on every vault list) and that is kept from one message to the next.
class MessageBuffer {
public:
    MessageBuffer() = default;
    MessageBuffer(MessageBuffer&& other) noexcept
        : m_bytes(std::move(other.m_bytes)), m_size(std::exchange(other.m_size, 0)), m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    MessageBuffer& operator=(MessageBuffer&& other) noexcept
    {
        wipe();
        m_bytes = std::move(other.m_bytes);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        return *this;
    }

    char* data() { return m_bytes.get(); }
    const char* data() const { return m_bytes.get(); }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    std::string_view view() const { return {m_bytes.get(), m_size}; }
    // Room for `extra` more bytes past the end, the old bytes kept: where they go.
    char* room(std::size_t extra);
    // Counts `count` bytes written in the room as part of the buffer.
    void grew(std::size_t count);
    // Zeroes the bytes written and empties the buffer, keeping its capacity.
    void wipe();
    ~MessageBuffer() { wipe(); }

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// An answer parsed into an arena of the client's: its values go at once with it, wiped, rather
// than one by one.
class ParsedAnswer {
public:
    ParsedAnswer(std::unique_ptr<boost::json::memory_resource> arena, boost::json::object object)
        : m_arena(std::move(arena)), m_object(std::move(object))
    {
    }
    ParsedAnswer(ParsedAnswer&&) noexcept = default;
    // Assigning would copy the values into the arena being let go.
    ParsedAnswer& operator=(ParsedAnswer&&) = delete;

    const boost::json::object& object() const { return m_object; }

private:
    // Before the values: it goes after them.
    std::unique_ptr<boost::json::memory_resource> m_arena;
    boost::json::object m_object;
};

// A browser extension as the app meets it: a WebSocket to the local server, and the extension's
// side of the channel cryptography written straight on libsodium (not on the app's service), so
// that the wire formats are checked from the outside.
//
// The WebSocket is written here over a TCP socket as a browser does it: the opening handshake
// with its accept key checked, masked frames out, any server frame in (all length forms,
// fragments, pings answered), texts refused unless they are UTF-8, the close handshake. Each
// message is read straight into one byte buffer, as a browser hands the page its string.
class ExtensionClient {
public:
    // Connects to ws://127.0.0.1:<port>/<path>; `origin` is the Origin header (none: not sent).
    ExtensionClient(int port, const std::string& path, std::optional<std::string> origin = "chrome-extension://abcdefgh");
    ~ExtensionClient();
    ExtensionClient(const ExtensionClient&) = delete;
    ExtensionClient& operator=(const ExtensionClient&) = delete;

    bool isConnected() const { return m_open && !m_closeReceived && !m_closed; }

    void send(const boost::json::object& frame);
    void sendText(std::string_view text);
    void sendBinary(const QByteArray& bytes);
    void sendPing(std::string_view payload);

    // Frames as a client that breaks the rules writes them: `fin` false leaves the message open
    // for continuation frames (opcode 0); `masked` false sends the payload as it is.
    static constexpr int kContinuationFrame = 0x0;
    static constexpr int kTextFrame = 0x1;
    void sendRawFrame(int opcode, std::string_view payload, bool fin, bool masked);
    // Only the head of a masked frame announcing `length` payload bytes, none of which follow.
    void sendFrameHead(int opcode, std::uint64_t length);

    // The next text message, waiting for it (DeadlineExceeded when none comes).
    std::string nextText();
    // The next frame, parsed.
    boost::json::object nextFrame();
    // The next frame's "encryptedResponse", opened with the key and parsed, as an extension reads
    // an answer: the frame received once, opened where it lies, the answer parsed into one arena.
    ParsedAnswer nextResponse(const Bytes& key);
    // What nextResponse does with a frame once received; the frame is wiped after, its capacity kept.
    ParsedAnswer openResponse(MessageBuffer& frame, const Bytes& key);
    bool hasFrame() const { return !m_frames.empty(); }
    // The payloads of the pongs received, in order.
    const std::vector<std::string>& pongs() const { return m_pongs; }
    // Waits for the socket to close and gives the code and the reason of the close (1006 when
    // the connection ended without a close from the server, or this client failed it).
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

    // Whether the bytes are UTF-8 as a browser accepts it (no overlong forms, no surrogates,
    // nothing past U+10FFFF).
    static bool isUtf8(std::string_view bytes);

    struct ArenaBlock;

private:
    void onReadyRead();
    bool readHandshakeAnswer();
    void readFrames();
    void frameDone();
    void sendFrame(int opcode, std::string_view payload);
    // Ends the connection from this side as a browser fails it: a close with the code, then the
    // end of the TCP connection.
    void fail(int code);
    MessageBuffer takeMessage();
    void recycle(MessageBuffer buffer);

    QTcpSocket m_socket;
    std::string m_handshakeKey;
    bool m_open = false;
    bool m_closed = false;
    bool m_closeReceived = false;
    bool m_closeSent = false;
    int m_closeCode = 1006;
    std::string m_closeReason;

    // The frame being read.
    struct Frame {
        bool headerRead = false;
        bool fin = false;
        int opcode = 0;
        std::uint64_t remaining = 0;
    } m_frame;
    bool m_inMessage = false;
    bool m_messageIsText = false;
    MessageBuffer m_message;
    std::string m_control;
    std::deque<MessageBuffer> m_frames;
    std::vector<MessageBuffer> m_spares;
    std::vector<std::string> m_pongs;

    // The blocks answers are parsed into, kept for the next answer once the last use is gone.
    std::shared_ptr<ArenaBlock> m_stackArena;
    std::shared_ptr<ArenaBlock> m_answerArena;

    std::string m_publicKey;
    std::string m_privateKey;
};

// Sends raw bytes to 127.0.0.1:port and gives everything the server answers until it closes.
std::string rawHttpExchange(int port, const std::string& request);

}  // namespace tessaly::testing

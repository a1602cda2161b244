/*
 * Checks that a frame's JSON, its QString text and its borrowed pieces agree with one another and
 * with a plain Boost.JSON serialization, and that writeTextMessage cuts and heads messages byte
 * for byte as QWebSocket does. The JSON tests build a ChannelFrame from plain fields plus a sealed
 * key and payload, then compare the results with expectedJson or with a literal. The wire test
 * sends one text twice: through Qt over a loopback socket, where RawWebSocketPeer collects the raw
 * bytes, and through writeTextMessage into a string. The peer has to finish its handshake before a
 * test may call channel() or take().
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include "browser/server/channel_frame.h"
#include "core/json_write.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

// What the frame stood for before the payload was written apart: its fields with the payload
// added last, as compact JSON.
std::string expectedJson(boost::json::object fields, std::string_view key, const std::string& payload)
{
    // The object is a copy, so the caller's fields stay as they were. A Boost.JSON object keeps
    // insertion order, which puts the new key last.
    fields[key] = payload;
    return json::serialize(fields);
}

TEST(ChannelFrameTest, ThePayloadIsWrittenAsTheLastFieldOfTheCompactJson)
{
    struct Case {
        const char* what;
        std::string payload;
    };
    // The payloads put what needs escaping, or is not ASCII, at different offsets: the quote is
    // byte 10 of its text and the backslash is byte 8, the last one. The control characters
    // include a NUL, so that string is built with explicit lengths.
    const std::vector<Case> cases = {
        {"an encrypted text", "formatK002-$bm9uY2U=$c2VhbGVkIHRleHQgb2YgYW55IGxlbmd0aCArLz0="},
        {"empty", ""},
        {"shorter than a word", "ab"},
        {"a quote past the first word", "abcdefghij\"klm"},
        {"a backslash in the last bytes", "abcdefgh\\"},
        {"control characters", std::string("line\nnext\ttab\x01", 14) + std::string(1, '\0') + "end"},
        {"non-ASCII", "caf\xc3\xa9 \xe2\x82\xac and more words"},
        {"the highest ASCII", "~~~~~~~~\x7f"},
    };
    // The fields before the payload: plain, and with a text that is not ASCII.
    std::vector<boost::json::object> fieldSets(2);
    fieldSets[0]["requestId"] = 42;
    fieldSets[1]["requestId"] = 42;
    // The literal is split after \x89 because the c of "chec" is a hex digit and would be read as
    // part of the escape.
    fieldSets[1]["note"] = "\xc3\x89" "chec \"total\"";
    for (const boost::json::object& fields : fieldSets) {
        for (const Case& test : cases) {
            ChannelFrame frame(fields);
            frame.sealedKey = "encryptedResponse";
            frame.sealed = test.payload;
            const std::string expected = expectedJson(fields, "encryptedResponse", test.payload);
            EXPECT_EQ(channelFrameJson(frame), expected) << test.what;
            // The text is turned back into UTF-8 for the comparison, so both forms are held to the
            // same expected bytes.
            EXPECT_EQ(channelFrameText(frame).toStdString(), expected) << test.what;
        }
    }
}

TEST(ChannelFrameTest, FramesWithoutPayloadOrFieldsAreTheirCompactJson)
{
    boost::json::object fields;
    fields["requestId"] = 7;
    fields["error"] = "Échec \"total\"";
    EXPECT_EQ(channelFrameJson(ChannelFrame(fields)), json::serialize(fields));
    EXPECT_EQ(channelFrameText(ChannelFrame(fields)).toStdString(), json::serialize(fields));

    // With no fields before it the sealed key opens the object, so no comma may come first.
    ChannelFrame pushed;
    pushed.sealedKey = "encryptedMessage";
    pushed.sealed = "formatK002-$abc";
    EXPECT_EQ(channelFrameJson(pushed), R"({"encryptedMessage":"formatK002-$abc"})");
}

TEST(ChannelFrameTest, AsciiPiecesJoinIntoTheFramesText)
{
    ChannelFrame sealed(boost::json::object{{"requestId", 3}});
    sealed.sealedKey = "encryptedResponse";
    sealed.sealed = "formatK002-bm9uY2U=-c2VhbGVk";
    ChannelFrame escaped = sealed;
    // The quotes must be escaped, yet their escapes are ASCII too, so this frame still has pieces
    // and their join must carry the escaped form.
    escaped.sealed = "a \"quoted\" payload";
    const ChannelFrame plain(boost::json::object{{"requestId", 4}, {"error", "plain"}});
    for (const ChannelFrame* frame : std::initializer_list<const ChannelFrame*>{&sealed, &escaped, &plain}) {
        const auto pieces = asciiChannelFramePieces(*frame);
        ASSERT_TRUE(pieces);
        EXPECT_EQ(pieces->head + std::string(pieces->payload) + std::string(pieces->tail), channelFrameJson(*frame));
    }
    // The payload is borrowed, not copied.
    EXPECT_EQ(asciiChannelFramePieces(sealed)->payload.data(), sealed.sealed.data());

    // One byte outside ASCII, in a field or in the payload, is enough for no pieces to be
    // returned.
    ChannelFrame accented = sealed;
    accented.fields["error"] = "\xc3\x89" "chec";
    EXPECT_FALSE(asciiChannelFramePieces(accented));
    ChannelFrame accentedPayload = sealed;
    accentedPayload.sealed = "caf\xc3\xa9";
    EXPECT_FALSE(asciiChannelFramePieces(accentedPayload));
}

// A WebSocket server socket and a bare TCP client past its handshake: what the server writes is
// read as raw bytes.
class RawWebSocketPeer {
public:
    RawWebSocketPeer() : m_server(QStringLiteral("test"), QWebSocketServer::NonSecureMode)
    {
        // No port is named, so the system picks a free one, and serverPort() tells the client
        // which.
        if (!m_server.listen(QHostAddress::LocalHost)) throw std::runtime_error("no port to listen on");
        m_client.connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        spinUntil([this] { return m_client.state() == QAbstractSocket::ConnectedState; });
        const QByteArray handshake = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        m_client.write(handshake);
        spinUntil([this] { return m_server.hasPendingConnections(); });
        m_channel.reset(m_server.nextPendingConnection());
        // The server's answer may come in several reads, so it is gathered until the blank line
        // that ends an HTTP head.
        spinUntil([this] {
            m_received += m_client.readAll();
            return m_received.contains("\r\n\r\n");
        });
        // The 4 is the length of the blank line's "\r\n\r\n". Bytes after it would already belong
        // to frames, and they stay for take().
        m_received.remove(0, m_received.indexOf("\r\n\r\n") + 4);
    }

    QWebSocket& channel() { return *m_channel; }

    // The next `count` bytes the server wrote.
    std::string take(std::size_t count)
    {
        // Bytes past the count stay in m_received for the next call, so the calls together read
        // the stream in order without a gap.
        spinUntil([&] {
            m_received += m_client.readAll();
            return static_cast<std::size_t>(m_received.size()) >= count;
        });
        std::string bytes(m_received.constData(), count);
        m_received.remove(0, static_cast<qsizetype>(count));
        return bytes;
    }

private:
    QWebSocketServer m_server;
    QTcpSocket m_client;
    // Declared after m_server, so it is destroyed first: the socket is a child of the server,
    // which would otherwise delete it a second time.
    std::unique_ptr<QWebSocket> m_channel;
    QByteArray m_received;
};

TEST(ChannelFrameTest, TextMessagesAreTheFramesQtWrites)
{
    RawWebSocketPeer peer;
    struct Case {
        std::uint64_t fragmentSize;
        std::size_t length;
    };
    // Fragments of 5 bytes around their edges; whole messages at the edges of the three length
    // forms; the default fragment size around its own edge.
    const std::uint64_t qtFragment = peer.channel().outgoingFrameSize();
    // With fragments of 5, a text of 23 bytes makes four full frames and one of 3. 125 and 126 lie
    // on either side of the 7-bit length, 65535 and 65536 on either side of the 16-bit one. The
    // last two cases leave 125 and 126 bytes for the second fragment, so one message mixes length
    // forms.
    const std::vector<Case> cases = {
        {5, 0},      {5, 1},      {5, 4},      {5, 5},     {5, 6},     {5, 10},   {5, 11},   {5, 23},
        {qtFragment, 0},          {qtFragment, 125},       {qtFragment, 126},     {qtFragment, 65535},
        {qtFragment, 65536},      {qtFragment, qtFragment - 1},                   {qtFragment, qtFragment},
        {qtFragment, qtFragment + 1},                      {qtFragment, 2 * qtFragment + 70000},
        {65536, 65536 + 125},     {65536, 65536 + 126},
    };
    for (const Case& test : cases) {
        std::string text(test.length, ' ');
        // The characters run from '!' to 'z' and repeat after 90, so a byte lost or moved at an
        // edge shows up. They are ASCII, so the QString becomes the same number of UTF-8 bytes.
        for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('!' + (i * 7) % 90);
        peer.channel().setOutgoingFrameSize(test.fragmentSize);
        peer.channel().sendTextMessage(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        // The same text in three pieces, cut before, at and after a fragment's edge.
        const std::size_t cut = std::min<std::size_t>(text.size(), test.fragmentSize);
        const std::size_t first = cut > 0 ? cut - 1 : 0;
        const std::size_t second = std::min(text.size(), cut + 1);
        std::string written;
        writeTextMessage({std::string_view(text).substr(0, first), std::string_view(text).substr(first, second - first),
                          std::string_view(text).substr(second)},
                         test.fragmentSize, [&written](std::string_view bytes) { written += bytes; });
        // Server frames carry no random mask, so the bytes can be compared directly. Surplus bytes
        // from Qt would stay in the peer and spoil the next case.
        EXPECT_EQ(peer.take(written.size()), written) << test.length << " bytes in fragments of " << test.fragmentSize;
    }
}

}  // namespace
}  // namespace tessaly::testing

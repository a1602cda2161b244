#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <sodium.h>

#include "browser/bridge_fixture.h"
#include "browser/extension_client.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using namespace std::chrono_literals;

// Text whose every stretch differs from its neighbours, so that a byte lost or moved shows.
std::string patterned(std::size_t size)
{
    static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; ++i) out[i] = kAlphabet[(i + i / kAlphabet.size()) % kAlphabet.size()];
    return out;
}

constexpr std::size_t kMegabytes = 3 * 1024 * 1024 + 7;

// --- Against the app's own server ----------------------------------------------------------------

class ExtensionClientOnServerTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        port = startBridge();
        randombytes_buf(key.data(), key.size());
        server->authorizeSessionDirectly(key, kSession);
    }

    // A request frame of exactly `size` bytes: an encrypted request as long as fits, then blanks
    // before the closing brace (the request it carries is given back).
    std::string requestOfSize(std::size_t size, boost::json::object& request)
    {
        std::size_t padding = size > 200 ? (size - 200) / 4 * 3 : 0;
        while (true) {
            request = {};
            if (padding > 0) request["pad"] = patterned(padding);
            std::string frame = json::serialize(ExtensionClient::requestFrame(kSession, 1, request, key));
            if (frame.size() <= size) {
                frame.insert(frame.size() - 1, size - frame.size(), ' ');
                return frame;
            }
            if (padding == 0) throw std::logic_error("no request is that short");
            padding = padding > 64 ? padding - 64 : 0;
        }
    }

    static constexpr const char* kSession = "s";
    int port = 0;
    Bytes key = Bytes(32);
};

TEST_F(ExtensionClientOnServerTest, AnswersOfEveryLengthFormArriveWhole)
{
    ExtensionClient client(port, kSession);
    ASSERT_TRUE(client.isConnected());
    // The server's error answer carries the request's "fail" text: its length is the frame's
    // length less {"requestId":1,"error":""}.
    constexpr std::size_t kEnvelope = 26;
    for (const std::size_t size : {std::size_t{125}, std::size_t{126}, std::size_t{65535}, std::size_t{65536}, kMegabytes}) {
        SCOPED_TRACE(size);
        boost::json::object request;
        request["fail"] = patterned(size - kEnvelope);
        client.send(ExtensionClient::requestFrame(kSession, 1, request, key));
        const std::string answer = client.nextText();
        EXPECT_EQ(answer.size(), size);
        EXPECT_EQ(answer, R"({"requestId":1,"error":")" + patterned(size - kEnvelope) + R"("})");
    }
    EXPECT_TRUE(client.isConnected());
}

TEST_F(ExtensionClientOnServerTest, RequestsOfEveryLengthFormReachTheServerWhole)
{
    ExtensionClient client(port, kSession);
    for (const std::size_t size : {std::size_t{125}, std::size_t{126}, std::size_t{65535}, std::size_t{65536}, kMegabytes}) {
        SCOPED_TRACE(size);
        boost::json::object request;
        const std::string frame = requestOfSize(size, request);
        ASSERT_EQ(frame.size(), size);
        client.sendText(frame);
        const boost::json::object answer = client.nextFrame();
        const auto opened = ExtensionClient::decrypt(json::read<json::Text>(answer, "encryptedResponse"), key);
        ASSERT_TRUE(opened);
        boost::json::object echo;
        echo["echo"] = request;
        EXPECT_EQ(json::parseObject(*opened), echo);
    }
    // An empty text is read as one too: the server refuses it as a request, not as a frame.
    client.sendText("");
    EXPECT_EQ(client.nextFrame(), json::parseObject(R"({"error":"Incorrect request. This socket will be closed.","willClose":true})"));
}

TEST_F(ExtensionClientOnServerTest, PingsAreAnsweredWithTheirPayload)
{
    ExtensionClient client(port, kSession);
    client.sendPing("");
    client.sendPing("are you there?");
    client.sendPing(patterned(125));
    spinUntil([&] { return client.pongs().size() == 3; });
    EXPECT_EQ(client.pongs(), (std::vector<std::string>{"", "are you there?", patterned(125)}));
    EXPECT_THROW(client.sendPing(patterned(126)), std::invalid_argument);
}

TEST_F(ExtensionClientOnServerTest, TheVaultListIsOpenedAndParsedAsTheExtensionReadsIt)
{
    ExtensionClient client(port, kSession);
    // The first answer leaves the client a block to parse the next ones into.
    client.send(ExtensionClient::requestFrame(kSession, 1, json::parseObject(R"({"warm":true})"), key));
    EXPECT_EQ(client.nextResponse(key).object(), json::parseObject(R"({"echo":{"warm":true}})"));
    // Answers kept alive side by side each keep their own values.
    boost::json::object request;
    request["list"] = patterned(300'000);
    client.send(ExtensionClient::requestFrame(kSession, 1, request, key));
    client.send(ExtensionClient::requestFrame(kSession, 2, json::parseObject(R"({"small":"é"})"), key));
    const ParsedAnswer first = client.nextResponse(key);
    const ParsedAnswer second = client.nextResponse(key);
    client.send(ExtensionClient::requestFrame(kSession, 3, json::parseObject(R"({"third":[1,2.5,true,null]})"), key));
    const ParsedAnswer third = client.nextResponse(key);
    boost::json::object echo;
    echo["echo"] = request;
    EXPECT_EQ(first.object(), echo);
    EXPECT_EQ(second.object(), json::parseObject(R"({"echo":{"small":"é"}})"));
    EXPECT_EQ(third.object(), json::parseObject(R"({"echo":{"third":[1,2.5,true,null]}})"));

    // A frame without the answer, or one under another key, is no answer.
    boost::json::object failing;
    failing["fail"] = "No such account";
    client.send(ExtensionClient::requestFrame(kSession, 4, failing, key));
    EXPECT_THROW(client.nextResponse(key), std::runtime_error);
    Bytes otherKey(32, 7);
    client.send(ExtensionClient::requestFrame(kSession, 5, json::parseObject(R"({"a":1})"), key));
    EXPECT_THROW(client.nextResponse(otherKey), std::runtime_error);
}

// --- Against a server that sends what the app's never does -------------------------------------------

struct ClientFrame {
    bool fin;
    int opcode;
    bool masked;
    std::string payload;
};

// A server frame: the first byte as given, the length in its shortest form, no mask.
std::string serverFrame(unsigned char first, std::string_view payload)
{
    std::string frame(1, static_cast<char>(first));
    const std::uint64_t size = payload.size();
    if (size < 126) {
        frame += static_cast<char>(size);
    } else if (size <= 0xffff) {
        frame += static_cast<char>(126);
        frame += static_cast<char>(size >> 8);
        frame += static_cast<char>(size & 0xff);
    } else {
        frame += static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((size >> shift) & 0xff);
    }
    frame += payload;
    return frame;
}

std::string textFrame(std::string_view payload) { return serverFrame(0x81, payload); }

class ScriptedServer {
public:
    // The handshake answer from the accept key the client's key calls for.
    using Answer = std::function<std::string(const std::string& accept)>;

    static std::string upgrade(const std::string& accept)
    {
        return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Accept: " + accept + "\r\n\r\n";
    }

    explicit ScriptedServer(Answer answer = upgrade) : m_answer(std::move(answer))
    {
        if (!m_server.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no port");
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            m_socket = m_server.nextPendingConnection();
            QObject::connect(m_socket, &QTcpSocket::readyRead, [this] { onRead(); });
            QObject::connect(m_socket, &QTcpSocket::disconnected, [this] { m_gone = true; });
        });
    }

    int port() const { return m_server.serverPort(); }
    const std::string& request() const { return m_request; }
    bool clientGone() const { return m_gone; }

    // Writes the bytes, the first `slowly` of them one at a time with the client reading between.
    void write(std::string_view bytes, std::size_t slowly = 0)
    {
        for (std::size_t at = 0; at < std::min(slowly, bytes.size()); ++at) {
            m_socket->write(bytes.data() + at, 1);
            m_socket->flush();
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        }
        if (slowly < bytes.size()) m_socket->write(bytes.data() + slowly, static_cast<qint64>(bytes.size() - slowly));
        m_socket->flush();
    }

    void end() { m_socket->disconnectFromHost(); }

    // The frames the client sent after its handshake.
    std::vector<ClientFrame> clientFrames() const
    {
        std::vector<ClientFrame> frames;
        std::size_t at = 0;
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(m_frames[i]); };
        while (m_frames.size() - at >= 2) {
            ClientFrame frame{(byte(at) & 0x80) != 0, byte(at) & 0x0f, (byte(at + 1) & 0x80) != 0, {}};
            std::uint64_t size = byte(at + 1) & 0x7f;
            std::size_t head = 2;
            if (size == 126) {
                size = (std::uint64_t{byte(at + 2)} << 8) | byte(at + 3);
                head = 4;
            } else if (size == 127) {
                size = 0;
                for (int i = 0; i < 8; ++i) size = (size << 8) | byte(at + 2 + i);
                head = 10;
            }
            const std::size_t maskAt = at + head;
            if (frame.masked) head += 4;
            if (m_frames.size() - at < head + size) break;
            frame.payload = m_frames.substr(at + head, size);
            if (frame.masked) {
                for (std::size_t i = 0; i < size; ++i) frame.payload[i] = static_cast<char>(frame.payload[i] ^ m_frames[maskAt + i % 4]);
            }
            frames.push_back(std::move(frame));
            at += head + size;
        }
        return frames;
    }

private:
    void onRead()
    {
        const QByteArray bytes = m_socket->readAll();
        if (m_request.empty() || !m_request.ends_with("\r\n\r\n")) {
            m_request += bytes.toStdString();
            const std::size_t end = m_request.find("\r\n\r\n");
            if (end == std::string::npos) return;
            m_frames = m_request.substr(end + 4);
            m_request.resize(end + 4);
            const std::size_t keyAt = m_request.find("Sec-WebSocket-Key: ");
            const std::string key = m_request.substr(keyAt + 19, m_request.find("\r\n", keyAt) - keyAt - 19);
            const QByteArray accept = QCryptographicHash::hash(QByteArray::fromStdString(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"),
                                                               QCryptographicHash::Sha1).toBase64();
            const std::string answer = m_answer(accept.toStdString());
            m_socket->write(answer.data(), static_cast<qint64>(answer.size()));
            return;
        }
        m_frames += bytes.toStdString();
    }

    Answer m_answer;
    QTcpServer m_server;
    QTcpSocket* m_socket = nullptr;
    std::string m_request;
    std::string m_frames;
    bool m_gone = false;
};

TEST(ExtensionClientTest, TheOpeningHandshakeIsABrowsersAndItsAnswerIsChecked)
{
    ScriptedServer server;
    ExtensionClient client(server.port(), "5c0a7a36-0000-4000-8000-000000000001");
    ASSERT_TRUE(client.isConnected());
    const std::string& request = server.request();
    EXPECT_TRUE(request.starts_with("GET /5c0a7a36-0000-4000-8000-000000000001 HTTP/1.1\r\n")) << request;
    EXPECT_NE(request.find("\r\nUpgrade: websocket\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nConnection: Upgrade\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nSec-WebSocket-Version: 13\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nOrigin: chrome-extension://abcdefgh\r\n"), std::string::npos);
    const std::size_t keyAt = request.find("Sec-WebSocket-Key: ");
    ASSERT_NE(keyAt, std::string::npos);
    EXPECT_EQ(base64Decode(request.substr(keyAt + 19, request.find("\r\n", keyAt) - keyAt - 19)).size(), 16u);

    ScriptedServer noOrigin;
    ExtensionClient native(noOrigin.port(), "x", std::nullopt);
    EXPECT_TRUE(native.isConnected());
    EXPECT_EQ(noOrigin.request().find("Origin"), std::string::npos);

    struct Case {
        const char* what;
        ScriptedServer::Answer answer;
    };
    const std::vector<Case> refused{
        {"another accept key", [](const std::string&) { return ScriptedServer::upgrade("dGhlIHNhbXBsZSBub25jZQ=="); }},
        {"not switching",
         [](const std::string& accept) {
             std::string answer = ScriptedServer::upgrade(accept);
             return answer.replace(0, 12, "HTTP/1.1 200");
         }},
        {"no upgrade header",
         [](const std::string& accept) {
             return "HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n";
         }},
        {"an extension not asked for",
         [](const std::string& accept) {
             std::string answer = ScriptedServer::upgrade(accept);
             return answer.insert(answer.size() - 2, "Sec-WebSocket-Extensions: permessage-deflate\r\n");
         }},
        {"a refusal", [](const std::string&) { return std::string("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"); }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        ScriptedServer scripted(c.answer);
        ExtensionClient refusedClient(scripted.port(), "x");
        EXPECT_FALSE(refusedClient.isConnected());
        EXPECT_TRUE(refusedClient.closed());
    }
}

TEST(ExtensionClientTest, ServerFramesOfEveryFormAreRead)
{
    const std::string big = patterned(kMegabytes);
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t slowly;  // how many of the first bytes come one at a time
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases{
        {"empty", textFrame(""), 0, {""}},
        {"125 bytes", textFrame(patterned(125)), 0, {patterned(125)}},
        {"126 bytes", textFrame(patterned(126)), 0, {patterned(126)}},
        {"65535 bytes", textFrame(patterned(65535)), 0, {patterned(65535)}},
        {"65536 bytes", textFrame(patterned(65536)), 0, {patterned(65536)}},
        {"megabytes", textFrame(big), 0, {big}},
        // Every cut of a head and of a payload, then the rest of a long frame.
        {"byte by byte", textFrame("ab") + textFrame(patterned(300)) + textFrame(patterned(70'000)), 330,
         {"ab", patterned(300), patterned(70'000)}},
        {"fragments", serverFrame(0x01, "ab") + serverFrame(0x00, "") + serverFrame(0x80, "cd"), 0, {"abcd"}},
        {"long fragments", serverFrame(0x01, big.substr(0, 70'000)) + serverFrame(0x80, big.substr(70'000)), 0, {big}},
        {"a character across fragments", serverFrame(0x01, "caf\xc3") + serverFrame(0x80, "\xa9"), 0, {"caf\xc3\xa9"}},
        {"several in one piece", textFrame("one") + textFrame("") + textFrame("three"), 0, {"one", "", "three"}},
        {"binary messages are not the page's", serverFrame(0x82, "\x01\x02") + textFrame("after"), 0, {"after"}},
        {"UTF-8 up to U+10FFFF", textFrame("\xf4\x8f\xbf\xbf \xe2\x82\xac \xed\x9f\xbf"), 0,
         {"\xf4\x8f\xbf\xbf \xe2\x82\xac \xed\x9f\xbf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server;
        ExtensionClient client(server.port(), "x");
        ASSERT_TRUE(client.isConnected());
        server.write(c.bytes, c.slowly);
        for (const std::string& expected : c.texts) EXPECT_EQ(client.nextText(), expected);
        EXPECT_FALSE(client.hasFrame());
        EXPECT_TRUE(client.isConnected());
    }
}

TEST(ExtensionClientTest, PingsBetweenFragmentsAreAnsweredAndTheMessageGoesOn)
{
    ScriptedServer server;
    ExtensionClient client(server.port(), "x");
    server.write(serverFrame(0x01, "ab") + serverFrame(0x89, "hello") + serverFrame(0x80, "cd") + serverFrame(0x8a, "unasked"));
    EXPECT_EQ(client.nextText(), "abcd");
    spinUntil([&] { return !server.clientFrames().empty(); });
    const std::vector<ClientFrame> sent = server.clientFrames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].fin);
    EXPECT_EQ(sent[0].opcode, 0xA);
    EXPECT_TRUE(sent[0].masked);
    EXPECT_EQ(sent[0].payload, "hello");
    EXPECT_EQ(client.pongs(), std::vector<std::string>{"unasked"});
}

TEST(ExtensionClientTest, FramesABrowserRefusesFailTheConnection)
{
    const std::string masked = std::string("\x81\x83\x01\x02\x03\x04", 6) + "\x60\x60\x60";
    struct Case {
        const char* what;
        std::string bytes;
        int code;  // the close the client sends
    };
    const std::vector<Case> cases{
        {"an overlong form", textFrame("\xc0\xaf"), 1007},
        {"an overlong three-byte form", textFrame("\xe0\x9f\xbf"), 1007},
        {"a surrogate", textFrame("\xed\xa0\x80"), 1007},
        {"past U+10FFFF", textFrame("\xf4\x90\x80\x80"), 1007},
        {"a byte never in UTF-8", textFrame("ok\xff"), 1007},
        {"a character cut at the end", textFrame("caf\xc3"), 1007},
        {"a character cut at a fragment's end then not continued", serverFrame(0x01, "caf\xc3") + serverFrame(0x80, "e"), 1007},
        {"a masked frame", masked, 1002},
        {"a reserved bit", serverFrame(0xc1, "x"), 1002},
        {"an unknown opcode", serverFrame(0x83, "x"), 1002},
        {"a continuation without a message", serverFrame(0x80, "x"), 1002},
        {"a message inside another", serverFrame(0x01, "a") + textFrame("b"), 1002},
        {"a control frame in fragments", serverFrame(0x09, "x"), 1002},
        {"a control frame past 125 bytes", serverFrame(0x89, patterned(126)), 1002},
        {"a long form for a short length", std::string("\x81\x7e\x00\x05", 4) + "hello", 1002},
        {"a 64-bit form for a 16-bit length", std::string("\x81\x7f\x00\x00\x00\x00\x00\x00\x00\x05", 10) + "hello", 1002},
        {"a close of one byte", serverFrame(0x88, "\x03"), 1002},
        {"a length with its highest bit set", std::string("\x81\x7f\x80\x00\x00\x00\x00\x00\x00\x05", 10) + "hello", 1002},
        // Gigabytes announced: refused rather than waited for.
        {"a length past four gigabytes", std::string("\x81\x7f\x00\x00\x00\x01\x00\x00\x00\x05", 10) + "hello", 1009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server;
        ExtensionClient client(server.port(), "x");
        ASSERT_TRUE(client.isConnected());
        server.write(c.bytes + textFrame("never read"));
        EXPECT_EQ(client.waitForClose().first, 1006);
        EXPECT_FALSE(client.hasFrame());
        EXPECT_FALSE(client.isConnected());
        spinUntil([&] { return server.clientGone(); });
        const std::vector<ClientFrame> sent = server.clientFrames();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].opcode, 0x8);
        EXPECT_EQ(sent[0].payload, std::string({static_cast<char>(c.code >> 8), static_cast<char>(c.code & 0xff)}));
    }
}

TEST(ExtensionClientTest, TheServersCloseIsAnsweredWithItsCode)
{
    ScriptedServer server;
    ExtensionClient client(server.port(), "x");
    server.write(textFrame("last") + serverFrame(0x88, std::string("\x0f\xa2", 2) + "revoked") + textFrame("after the close"));
    EXPECT_EQ(client.nextText(), "last");
    spinUntil([&] { return !server.clientFrames().empty(); });
    EXPECT_FALSE(client.isConnected());
    EXPECT_FALSE(client.closed());
    const std::vector<ClientFrame> sent = server.clientFrames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].opcode, 0x8);
    EXPECT_TRUE(sent[0].masked);
    EXPECT_EQ(sent[0].payload, std::string("\x0f\xa2", 2));
    server.end();
    EXPECT_EQ(client.waitForClose(), std::make_pair(4002, std::string("revoked")));
    EXPECT_FALSE(client.hasFrame());

    // A connection ended without a close is an abnormal one.
    ScriptedServer dropping;
    ExtensionClient dropped(dropping.port(), "x");
    dropping.end();
    EXPECT_EQ(dropped.waitForClose(), std::make_pair(1006, std::string()));
}

TEST(ExtensionClientTest, UtfEightIsCheckedAsABrowserDoes)
{
    struct Case {
        std::string bytes;
        bool valid;
    };
    const std::vector<Case> cases{
        {"", true},
        {"plain ASCII longer than one word", true},
        {"\xc2\x80\xdf\xbf", true},
        {"\xe0\xa0\x80\xef\xbf\xbf", true},
        {"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", true},
        {"\xc1\xbf", false},
        {"\xe0\x9f\xbf", false},
        {"\xed\xa0\x80", false},
        {"\xf0\x8f\xbf\xbf", false},
        {"\xf4\x90\x80\x80", false},
        {"\xf5\x80\x80\x80", false},
        {"\x80", false},
        {"abcdefgh\xc3", false},
        {"\xe2\x82", false},
        {"\xe2\x28\xa1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtensionClient::isUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(ExtensionClientTest, AnswersOpenWithEveryPaddingAndNotWhenAltered)
{
    Bytes key(32);
    randombytes_buf(key.data(), key.size());
    // Sealed lengths of every remainder by three: no padding, one and two characters of it.
    for (const std::string message : {"", "a", "ab", "abc", "abcd", "{\"caf\xc3\xa9\":[1,2]}"}) {
        SCOPED_TRACE(message);
        const std::string sealed = ExtensionClient::encrypt(message, key);
        EXPECT_EQ(ExtensionClient::decrypt(sealed, key), message);

        std::string invalid = sealed;
        invalid[invalid.size() / 2 + 10] = '*';
        EXPECT_EQ(ExtensionClient::decrypt(invalid, key), std::nullopt);
        std::string flipped = sealed;
        flipped[flipped.size() - 5] = flipped[flipped.size() - 5] == 'A' ? 'B' : 'A';
        EXPECT_EQ(ExtensionClient::decrypt(flipped, key), std::nullopt);
        EXPECT_EQ(ExtensionClient::decrypt(sealed.substr(0, sealed.size() - 4), key), std::nullopt);
    }
    // Bits past the last byte that are not zero: not the canonical text of any bytes.
    const std::string sealed = ExtensionClient::encrypt("a", key);
    ASSERT_TRUE(sealed.ends_with("=") && !sealed.ends_with("=="));
    std::string loose = sealed;
    char& last = loose[loose.size() - 2];
    last = static_cast<char>(last == 'z' ? 'y' : last + 1);
    EXPECT_EQ(ExtensionClient::decrypt(loose, key), std::nullopt);
}

}  // namespace
}  // namespace tessaly::testing

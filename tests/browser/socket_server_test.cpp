/*
 * Drives the extension's socket server over real local connections: frames go in, pass the session
 * check and decryption, reach an echoing dispatcher, and come back encrypted with the same key. A
 * session lives in the server as an id and a key, apart from the sockets that use it, so the tests
 * look at both: which socket is closed, with what code, and whether the key survives. Timed closes
 * and deadlines follow a clock that the tests move by hand, while network events still need the
 * event loop to turn. The later tests load the server with idle connections, repeated faults and
 * occupied ports.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <sodium.h>

#include "browser/bridge_fixture.h"
#include "browser/extension_client.h"
#include "browser/pairing/browser_extension_config_stories.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "platform/crypto/safari_compatible_cryptography.h"
#include "platform/errors/sentry_error_reporter.h"
#include "support/run_task.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly::testing {
namespace {

using namespace std::chrono_literals;

// The one answer to protocol faults, whatever the cause; the cause itself goes to the error
// report. Tests compare it as parsed JSON, so the order of members does not matter.
constexpr const char* kCatchAll = R"({"error":"Incorrect request. This socket will be closed.","willClose":true})";

// Each call gives a new key, so calling it again is how tests obtain a key the session does not
// have. The size is 32 bytes unless the plug-in envelope is wanted, which takes 64.
Bytes randomKey(std::size_t size = 32)
{
    Bytes key(size);
    randombytes_buf(key.data(), key.size());
    return key;
}

// Keeps the port, key and id of one session for the whole test. The helpers still take the id and
// key as arguments, so that a test can act with others.
class SocketServerTest : public BridgeTest {
protected:
    // The server started with one trusted session.
    void startWithSession(std::size_t keySize = 32)
    {
        // The server has to be running before a session can be added to it, so the port comes
        // first.
        port = startBridge();
        key = randomKey(keySize);
        sessionId = authorize(key);
    }

    // Zero until startWithSession() runs. Tests that call startBridge() themselves keep the port
    // in a local variable of the same name instead.
    int port = 0;
    Bytes key;
    std::string sessionId;

    // A session the server trusts, as the quick set-up leaves it.
    std::string authorize(const Bytes& key, std::string sessionId = "5c0a7a36-0000-4000-8000-000000000001")
    {
        // The key is placed in the server without any pairing exchange, so a test needs no set-up
        // address. The parameters hide the fixture's members of the same name, which
        // startWithSession() fills from the result.
        server->authorizeSessionDirectly(key, sessionId);
        return sessionId;
    }

    // The answer to a request, decrypted.
    boost::json::object served(ExtensionClient& client, const std::string& sessionId, const Bytes& key,
                               std::int64_t requestId, const boost::json::object& request)
    {
        // The next frame is taken to be the answer, so earlier answers and pushes must have been
        // read. A wrong request id is only noted, but an answer that does not open throws, since
        // nothing after it could be compared.
        client.send(ExtensionClient::requestFrame(sessionId, requestId, request, key));
        const boost::json::object answer = client.nextFrame();
        EXPECT_EQ(json::read<json::Integer>(answer, "requestId"), requestId);
        const auto opened = ExtensionClient::decrypt(json::read<json::Text>(answer, "encryptedResponse"), key);
        if (!opened) throw std::runtime_error("the answer does not open with the session key");
        return json::parseObject(*opened);
    }

    // The socket closes one second after the answer, not before.
    std::pair<int, std::string> closeAfterOneSecond(ExtensionClient& client)
    {
        // Stops one millisecond short, lets the event loop deliver a close that came too early,
        // and only then completes the second. Returns the close code and the reason.
        clock->advance(999ms);
        QCoreApplication::processEvents();
        EXPECT_FALSE(client.closed());
        clock->advance(1ms);
        return client.waitForClose();
    }
};

TEST_F(SocketServerTest, RequestsAreAnsweredEncryptedWithTheSessionKey)
{
    startWithSession();
    ExtensionClient client(port, sessionId);
    ASSERT_TRUE(client.isConnected());

    boost::json::object request;
    request["action"] = "getVaultListContent";
    // The id 7 comes back beside the encrypted answer, which is how an extension matches answers
    // to requests. The echo shows that the dispatcher received the decrypted object.
    EXPECT_EQ(served(client, sessionId, key, 7, request), json::parseObject(R"({"echo":{"action":"getVaultListContent"}})"));
    EXPECT_EQ(BrowserExtensionConfigStories::openSessions().value(), std::vector<std::string>{sessionId});

    // A push after a vault's state changed.
    broadcastRefreshVaultsInBrowserExtensions();
    // A push carries its text under "encryptedMessage", not "encryptedResponse", and is sealed
    // with the same session key.
    const boost::json::object pushed = client.nextFrame();
    EXPECT_EQ(ExtensionClient::decrypt(json::read<json::Text>(pushed, "encryptedMessage"), key),
              R"({"msgFromApp":"forceRefresh"})");
    EXPECT_TRUE(recorder().logs.end() !=
                std::find(recorder().logs.begin(), recorder().logs.end(),
                          "📡 New WebSocket connection received for session " + sessionId));
}

// Answers of megabytes, written one after the other before the socket has sent the first: each
// arrives whole, in order, whatever buffers the server keeps between answers.
TEST_F(SocketServerTest, LargeAnswersWrittenBackToBackArriveWhole)
{
    startWithSession();
    ExtensionClient client(port, sessionId);
    std::vector<boost::json::object> requests;
    // The paddings are 1,500,000, 1,200,000 and 900,000 characters of a, b and c. All three
    // requests are sent before the first answer is read, so the answers pile up in the server.
    for (int i = 0; i < 3; ++i) {
        boost::json::object request;
        // Each answer of another length, so that a buffer reused too early shows.
        request["pad"] = std::string(1'500'000 - 300'000 * i, static_cast<char>('a' + i));
        requests.push_back(request);
        client.send(ExtensionClient::requestFrame(sessionId, 10 + i, request, key));
    }
    for (int i = 0; i < 3; ++i) {
        const boost::json::object answer = client.nextFrame();
        // Ids 10, 11 and 12 must come in that order; comparing the whole echo below also catches a
        // buffer that was cut or overwritten by a shorter answer.
        EXPECT_EQ(json::read<json::Integer>(answer, "requestId"), 10 + i);
        const auto opened = ExtensionClient::decrypt(json::read<json::Text>(answer, "encryptedResponse"), key);
        ASSERT_TRUE(opened) << i;
        EXPECT_EQ(json::parseObject(*opened), boost::json::object({{"echo", requests[i]}})) << i;
    }
}

TEST_F(SocketServerTest, DispatcherFailuresAnswerWithTheirTextAndKeepTheSocket)
{
    startWithSession();
    ExtensionClient client(port, sessionId);

    // The echoing dispatcher fails on purpose when it finds "fail", with that text. The error
    // travels unencrypted beside the request id and without "willClose".
    boost::json::object failing;
    failing["fail"] = "No such account";
    client.send(ExtensionClient::requestFrame(sessionId, 3, failing, key));
    EXPECT_EQ(client.nextFrame(), json::parseObject(R"({"requestId":3,"error":"No such account"})"));

    // A decrypted request that is not a JSON object.
    boost::json::object frame;
    frame["sessionId"] = sessionId;
    frame["requestId"] = 4;
    // The frame is correct and opens with the key; only its content is wrong, an array where an
    // object is needed. That is a failure of this request, not of the protocol, so the socket must
    // stay.
    frame["encryptedRequest"] = ExtensionClient::encrypt("[1,2]", key);
    client.send(frame);
    const boost::json::object answer = client.nextFrame();
    EXPECT_EQ(json::read<json::Integer>(answer, "requestId"), 4);
    EXPECT_TRUE(answer.contains("error"));
    EXPECT_FALSE(answer.contains("encryptedResponse"));

    // Well beyond the one second after which a refused frame ends its socket, so a close set by
    // either failure would have shown by now.
    clock->advance(5s);
    EXPECT_EQ(served(client, sessionId, key, 5, json::parseObject(R"({"a":1})")), json::parseObject(R"({"echo":{"a":1}})"));
    EXPECT_TRUE(client.isConnected());
}

// Each refused frame: its answer, then the socket closed one second later with 4012.
TEST_F(SocketServerTest, RefusedFramesGetTheirAnswerThenTheSocketCloses)
{
    startWithSession();
    const std::string known = sessionId;
    std::vector<std::string> rejected;
    // Collects the sessions the server turns away as unknown. Only one of the frames below should
    // lead here.
    server->onSessionRejected = [&](std::string sessionId) { rejected.push_back(sessionId); };

    struct Case {
        const char* name;
        std::string frame;
        std::string answer;
        const char* failure;  // the reported failure's text, when one is reported
    };
    // Well formed and for the known session, but encrypted with a fresh random key, so that it
    // fails at decryption and not before.
    const std::string wrongKeyRequest =
        json::serialize(ExtensionClient::requestFrame(known, 1, json::parseObject(R"({"a":1})"), randomKey()));
    const std::vector<Case> cases{
        {"not JSON", "{nope", kCatchAll, nullptr},
        {"not an object", "[1]", kCatchAll, nullptr},
        {"no session id", R"({"requestId":1})", kCatchAll, "SessionId cannot be null."},
        {"session id not a text", R"({"sessionId":5})", kCatchAll, nullptr},
        {"unknown session", R"({"sessionId":"stranger","requestId":1,"encryptedRequest":"x"})",
         R"({"error":"unauthorized","willClose":true})", nullptr},
        {"step 1 of a known session", R"({"sessionId":")" + known + R"(","extensionPublicKey":"AAAA"})", kCatchAll,
         nullptr},
        {"pairing before any set-up", R"({"sessionId":"other","extensionPublicKey":"AAAA"})", kCatchAll,
         "No secure set-up has been started."},
        {"no request id", R"({"sessionId":")" + known + R"(","encryptedRequest":"x"})", kCatchAll,
         "RequestId cannot be null."},
        {"empty request", R"({"sessionId":")" + known + R"(","requestId":1,"encryptedRequest":""})", kCatchAll,
         "Request contained no encryptedRequest."},
        {"request under another key", wrongKeyRequest, kCatchAll, "Decryption authentication failed."},
    };
    // Every case gets a socket of its own, because the refusal ends it. The connection names the
    // known session each time; a stranger's id appears only inside the frame.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t reportsBefore = recorder().reports.size();
        ExtensionClient client(port, known);
        client.sendText(c.frame);
        EXPECT_EQ(client.nextFrame(), json::parseObject(c.answer));
        EXPECT_EQ(closeAfterOneSecond(client), std::make_pair(4012, std::string("otherProtocolError")));
        // Cases without a text assert nothing about reports. For the others the count must grow
        // first, or an equal report left by an earlier case could pass for this one.
        if (c.failure) {
            ASSERT_GT(recorder().reports.size(), reportsBefore);
            EXPECT_EQ(recorder().reports.back().context, "SocketServer._secureProtocolWrapper");
            EXPECT_EQ(recorder().reports.back().message, c.failure);
        }
    }
    // Malformed frames and failed pairings do not count as rejected sessions, only a request under
    // an id the server does not know.
    EXPECT_EQ(rejected, std::vector<std::string>{"stranger"});
    // The known session kept its key through all of it.
    EXPECT_TRUE(server->hasChannelKey(known));
}

TEST_F(SocketServerTest, BinaryFrameIsReportedAndLeavesTheSocketOpen)
{
    startWithSession();
    ExtensionClient client(port, sessionId);
    // The size is passed explicitly so that exactly two bytes are sent, whatever their values.
    client.sendBinary(QByteArray("\x01\x02", 2));
    spinUntil([&] { return reported("WebSocket.stream.listen callback"); });
    // Two seconds exceed the delay of a refusal: no answer and no close is due, and the request
    // after it is served on the same socket.
    clock->advance(2s);
    EXPECT_FALSE(client.hasFrame());
    EXPECT_EQ(served(client, sessionId, key, 1, json::parseObject(R"({"a":1})")), json::parseObject(R"({"echo":{"a":1}})"));
}

TEST_F(SocketServerTest, HttpRequestsThatAreNoExtensionSocketAreRefused)
{
    // Raw requests are used because a WebSocket client would not send these. They fail at
    // different stages: no upgrade at all gives 404, an upgrade without its key header 400, and a
    // complete handshake from a web page's origin 403.
    const int port = startBridge();
    const std::string notFound = rawHttpExchange(port, "GET /abc HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(notFound.starts_with("HTTP/1.1 404 Not Found\r\n"));
    EXPECT_NE(notFound.find("Only WebSocket connections are supported."), std::string::npos);

    const std::string noKey = rawHttpExchange(
        port, "GET /abc HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Version: 13\r\n\r\n");
    EXPECT_TRUE(noKey.starts_with("HTTP/1.1 400 Bad Request\r\n"));

    const std::string webPage = rawHttpExchange(
        port, "GET /abc HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
              "Origin: https://evil.example\r\n\r\n");
    EXPECT_TRUE(webPage.starts_with("HTTP/1.1 403 Forbidden\r\n"));
}

TEST_F(SocketServerTest, ForeignOriginNeverReachesTheProtocol)
{
    startWithSession();
    // Browsers send the page's origin themselves and a page cannot change it, which is why the
    // server can refuse on it during the handshake, before any frame.
    ExtensionClient page(port, sessionId, "https://evil.example");
    EXPECT_FALSE(page.isConnected());
    EXPECT_TRUE(BrowserExtensionConfigStories::openSessions().value().empty());

    // A client that sends no origin at all is accepted: the check turns away foreign origins, not
    // missing ones. What it may do still depends on the session key.
    ExtensionClient native(port, sessionId, std::nullopt);
    ASSERT_TRUE(native.isConnected());
    EXPECT_EQ(served(native, sessionId, key, 1, json::parseObject(R"({"a":1})")), json::parseObject(R"({"echo":{"a":1}})"));
}

TEST_F(SocketServerTest, SecondSocketWithoutTheKeyIsRefusedAlone)
{
    startWithSession();
    ExtensionClient genuine(port, sessionId);
    served(genuine, sessionId, key, 1, json::parseObject(R"({"a":1})"));

    ExtensionClient intruder(port, sessionId);
    // The right session id with the wrong key. Knowing the id must not be enough to harm the
    // socket that has proved the key.
    intruder.send(ExtensionClient::requestFrame(sessionId, 1, json::parseObject(R"({"a":1})"), randomKey()));
    EXPECT_EQ(intruder.nextFrame(), json::parseObject(kCatchAll));
    EXPECT_EQ(closeAfterOneSecond(intruder), std::make_pair(4012, std::string("otherProtocolError")));

    EXPECT_TRUE(server->hasChannelKey(sessionId));
    EXPECT_TRUE(genuine.isConnected());
    // The socket of the first client was neither closed nor cut off from its key by the refusal of
    // the second.
    EXPECT_EQ(served(genuine, sessionId, key, 2, json::parseObject(R"({"b":2})")), json::parseObject(R"({"echo":{"b":2}})"));
}

TEST_F(SocketServerTest, SecondSocketWithTheKeyDisplacesTheSessionForSecurity)
{
    startWithSession();
    ExtensionClient first(port, sessionId);
    served(first, sessionId, key, 1, json::parseObject(R"({"a":1})"));

    ExtensionClient second(port, sessionId);
    // Here the second socket does prove the key while the first is still open. Two holders of one
    // key cannot be told apart, so neither is kept: the first is closed, the second refused.
    second.send(ExtensionClient::requestFrame(sessionId, 2, json::parseObject(R"({"a":1})"), key));
    EXPECT_EQ(first.waitForClose(), std::make_pair(4002, std::string("revoked_for_security")));
    EXPECT_EQ(second.nextFrame(), json::parseObject(kCatchAll));
    EXPECT_EQ(closeAfterOneSecond(second), std::make_pair(4012, std::string("otherProtocolError")));
    // The key is forgotten as well, so the session cannot be used again by either side and the
    // browser has to be paired anew.
    EXPECT_FALSE(server->hasChannelKey(sessionId));
    EXPECT_TRUE(BrowserExtensionConfigStories::openSessions().value().empty());
}

// A local process that knows a session id connects while the browser is closed and sends
// anything: the extension that reconnects within the second before that socket closes is served
// and keeps its key.
TEST_F(SocketServerTest, ASquatterThatKnowsTheSessionIdTakesNothingOver)
{
    startWithSession();
    // Each frame fails at another point: before decryption for want of a request id, on text that
    // is no ciphertext, and on a proper ciphertext made with another key.
    const std::vector<std::pair<const char*, std::string>> squats{
        {"no request id", R"({"sessionId":")" + sessionId + R"(","encryptedRequest":"x"})"},
        {"garbage request", R"({"sessionId":")" + sessionId + R"(","requestId":1,"encryptedRequest":"garbage"})"},
        {"request under another key",
         json::serialize(ExtensionClient::requestFrame(sessionId, 1, json::parseObject(R"({"a":1})"), randomKey()))},
    };
    // Counts on across the cases, two requests in each, so the ids run from 1 to 6 and none is
    // used twice within the session.
    std::int64_t requestId = 0;
    for (const auto& [name, frame] : squats) {
        SCOPED_TRACE(name);
        ExtensionClient squatter(port, sessionId);
        squatter.sendText(frame);
        EXPECT_EQ(squatter.nextFrame(), json::parseObject(kCatchAll));
        // The refused socket is still open at this point, in the second before its close. The
        // extension has to be served during exactly this time.
        ASSERT_TRUE(squatter.isConnected());
        {
            ExtensionClient extension(port, sessionId);
            EXPECT_EQ(served(extension, sessionId, key, ++requestId, json::parseObject(R"({"a":1})")),
                      json::parseObject(R"({"echo":{"a":1}})"));
            EXPECT_TRUE(server->hasChannelKey(sessionId));
            // Moving the clock ends the squatter only. The extension shares its session id, so a
            // close aimed at the session rather than the socket would take both.
            EXPECT_EQ(closeAfterOneSecond(squatter), std::make_pair(4012, std::string("otherProtocolError")));
            EXPECT_TRUE(extension.isConnected());
            EXPECT_EQ(served(extension, sessionId, key, ++requestId, json::parseObject(R"({"b":2})")),
                      json::parseObject(R"({"echo":{"b":2}})"));
        }
        // The next round opens a new socket with the key. If the previous one still counted as
        // open, the server would take this for a second holder and drop the session.
        spinUntil([] { return BrowserExtensionConfigStories::openSessions().value().empty(); });
    }
    EXPECT_TRUE(server->hasChannelKey(sessionId));
}

// What no request needs is refused as it is announced, before it is buffered: a frame or a
// message over the limit closes the socket with 1009, an unmasked frame with 1002. The session
// keeps its key and is served on its next socket.
TEST_F(SocketServerTest, OversizedAndUnmaskedFramesCloseTheSocket)
{
    startWithSession();
    // Two such fragments exceed the message limit by one or two bytes, while neither does so
    // alone. The total has to be watched across fragments.
    const std::string overHalf(SocketServer::kMaxIncomingMessageSize / 2 + 1, 'a');
    const std::string request =
        json::serialize(ExtensionClient::requestFrame(sessionId, 1, json::parseObject(R"({"a":1})"), key));
    struct Case {
        const char* name;
        // Sends the frames straight to the socket, since a regular client would not produce them.
        std::function<void(ExtensionClient&)> send;
        int closeCode;
    };
    const std::vector<Case> cases{
        {"a frame announcing 1.5 GiB",
         [](ExtensionClient& client) { client.sendFrameHead(ExtensionClient::kTextFrame, std::uint64_t{3} << 29); }, 1009},
        {"a frame one byte over the limit",
         [](ExtensionClient& client) {
             // Only the head is sent, announcing one byte too many, and no payload follows. The
             // close must therefore come from the announced length.
             client.sendFrameHead(ExtensionClient::kTextFrame, SocketServer::kMaxIncomingFrameSize + 1);
         },
         1009},
        {"a message over the limit in fragments under it",
         [&](ExtensionClient& client) {
             // The last two arguments say whether the frame ends the message and whether it is
             // masked. Here the first fragment leaves the message open and the second, a
             // continuation, ends it.
             client.sendRawFrame(ExtensionClient::kTextFrame, overHalf, false, true);
             client.sendRawFrame(ExtensionClient::kContinuationFrame, overHalf, true, true);
         },
         1009},
        {"an unmasked request",
         [&](ExtensionClient& client) { client.sendRawFrame(ExtensionClient::kTextFrame, request, true, false); }, 1002},
        {"an unmasked fragment after a masked one",
         [&](ExtensionClient& client) {
             // The request is valid and would be served if it were masked throughout, so the close
             // can only be due to the second fragment.
             client.sendRawFrame(ExtensionClient::kTextFrame, request.substr(0, 10), false, true);
             client.sendRawFrame(ExtensionClient::kContinuationFrame, request.substr(10), true, false);
         },
         1002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ExtensionClient client(port, sessionId);
            ASSERT_TRUE(client.isConnected());
            c.send(client);
            // Only the code is compared; the reason text is left open.
            EXPECT_EQ(client.waitForClose().first, c.closeCode);
            EXPECT_FALSE(client.hasFrame()) << "nothing of it reached the protocol";
        }
        // Lets the server finish with this socket before the next case connects with the same
        // session id.
        spinUntil([] { return BrowserExtensionConfigStories::openSessions().value().empty(); });
        EXPECT_TRUE(server->hasChannelKey(sessionId));
    }
    ExtensionClient extension(port, sessionId);
    EXPECT_EQ(served(extension, sessionId, key, 2, json::parseObject(R"({"a":1})")), json::parseObject(R"({"echo":{"a":1}})"));
}

// Connections that prove nothing hold descriptors: past the cap the oldest go, and none stays
// past the deadline, whether its request head never came or its socket never sent a frame; an
// extension that connects after them is served and keeps its socket.
TEST_F(SocketServerTest, IdleConnectionsPastTheCapGiveWayToAnExtension)
{
    startWithSession();
    // These first connections complete the handshake but send no frame. Being opened first, they
    // are the oldest, and the ones expected to go.
    constexpr std::size_t kUpgraded = 16;
    constexpr std::size_t kPastTheCap = 8;
    std::vector<std::unique_ptr<ExtensionClient>> silentSockets;
    for (std::size_t i = 0; i < kUpgraded; ++i) {
        silentSockets.push_back(std::make_unique<ExtensionClient>(port, "idle-" + std::to_string(i)));
        ASSERT_TRUE(silentSockets.back()->isConnected()) << i;
    }
    std::vector<std::unique_ptr<QTcpSocket>> withoutHead;
    // Counting starts at kUpgraded, so both loops together open kMaxUnprovedConnections plus 8
    // connections. These later ones stay plain TCP and never send a request head.
    for (std::size_t i = kUpgraded; i < SocketServer::kMaxUnprovedConnections + kPastTheCap; ++i) {
        withoutHead.push_back(std::make_unique<QTcpSocket>());
        withoutHead.back()->connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
        // One at a time, so that which are the oldest is known.
        spinUntil([&] { return withoutHead.back()->state() == QAbstractSocket::ConnectedState; });
        QCoreApplication::processEvents();
    }
    // Counts both kinds alike: a WebSocket reported closed and a TCP socket back in the
    // unconnected state.
    const auto dropped = [&] {
        std::size_t count = 0;
        for (const auto& socket : silentSockets) count += socket->closed() ? 1 : 0;
        for (const auto& socket : withoutHead) count += socket->state() == QAbstractSocket::UnconnectedState ? 1 : 0;
        return count;
    };
    // Eight connections over the cap, so eight must go, and the next lines check that they are
    // numbers 0 to 7 and not merely any eight.
    spinUntil([&] { return dropped() == kPastTheCap; });
    for (std::size_t i = 0; i < kPastTheCap; ++i) EXPECT_TRUE(silentSockets[i]->closed()) << "the oldest go: " << i;

    ExtensionClient extension(port, sessionId);
    EXPECT_EQ(served(extension, sessionId, key, 1, json::parseObject(R"({"a":1})")), json::parseObject(R"({"echo":{"a":1}})"));
    // The extension was one more unproved connection when it arrived, so it cost the next oldest,
    // number 8, its place. That makes nine in all.
    spinUntil([&] { return dropped() == kPastTheCap + 1; });
    EXPECT_TRUE(silentSockets[kPastTheCap]->closed()) << "the extension took the place of the oldest";

    // One millisecond before the deadline the count must still be nine; the last millisecond then
    // ends the rest, with or without a handshake.
    clock->advance(SocketServer::kProofDeadline - 1ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(dropped(), kPastTheCap + 1);
    clock->advance(1ms);
    spinUntil([&] { return dropped() == silentSockets.size() + withoutHead.size(); });
    // The extension is as old as the deadline too, but it has proved its key and is no longer
    // counted among the idle ones.
    ASSERT_TRUE(extension.isConnected());
    EXPECT_EQ(served(extension, sessionId, key, 2, json::parseObject(R"({"b":2})")), json::parseObject(R"({"echo":{"b":2}})"));
}

// A socket that proves no session's key in time is closed with a code and a reason, not cut off, so
// that an extension can tell why and connect again at once. A peer that answers nothing gets the
// close too, and its connection still ends at once.
TEST_F(SocketServerTest, ASocketDroppedAtTheDeadlineIsToldWhy)
{
    startWithSession();
    // The session id is the path of the address. A plain QWebSocket is used so that the close code
    // and reason are those a standard client would read.
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/%2").arg(port).arg(QString::fromStdString(sessionId)));
    QWebSocket extension;
    extension.open(url);
    spinUntil([&] { return extension.state() == QAbstractSocket::ConnectedState; });
    // A bare TCP socket that writes the handshake by hand and afterwards ignores what it receives,
    // so it will not answer the server's close frame.
    QTcpSocket mute;
    mute.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    spinUntil([&] { return mute.state() == QAbstractSocket::ConnectedState; });
    mute.write("GET /mute HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    // The reply to the handshake has begun to arrive, so this connection counts as a WebSocket and
    // is owed a close frame at the deadline.
    spinUntil([&] { return mute.bytesAvailable() > 0; });

    clock->advance(SocketServer::kProofDeadline - 1ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(extension.state(), QAbstractSocket::ConnectedState);
    clock->advance(1ms);
    // Both must end without the clock moving further: the server may not wait for the close answer
    // that the mute peer does not send.
    spinUntil([&] {
        return extension.state() == QAbstractSocket::UnconnectedState &&
               mute.state() == QAbstractSocket::UnconnectedState;
    });
    const std::string reason = "No session key proved in time";
    EXPECT_EQ(extension.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(extension.closeReason().toStdString(), reason);
    // The frame byte by byte: 0x88 is a final close frame, the next byte its length, 2 for the
    // code plus 29 for the reason, and 0x03f0 is 1008, the policy violation code. Frames from a
    // server are not masked, so the reason stands there as plain text.
    EXPECT_TRUE(mute.readAll().toStdString().ends_with("\x88" + std::string(1, static_cast<char>(2 + reason.size())) +
                                                       "\x03\xf0" + reason))
        << "a close frame of 1008";

    // The same address is used at once, with the clock standing still: being dropped leaves no
    // penalty on the session or its key.
    extension.open(url);
    spinUntil([&] { return extension.state() == QAbstractSocket::ConnectedState; });
    QString answer;
    QObject::connect(&extension, &QWebSocket::textMessageReceived, [&](const QString& text) { answer = text; });
    extension.sendTextMessage(QString::fromStdString(
        json::serialize(ExtensionClient::requestFrame(sessionId, 1, json::parseObject(R"({"a":1})"), key))));
    spinUntil([&] { return !answer.isEmpty(); });
    EXPECT_EQ(ExtensionClient::decrypt(
                  json::read<json::Text>(json::parseObject(answer.toStdString()), "encryptedResponse"), key),
              R"({"echo":{"a":1}})");
    // A whole deadline passes once more, but this time the socket has answered a request under the
    // session key.
    clock->advance(SocketServer::kProofDeadline);
    QCoreApplication::processEvents();
    EXPECT_EQ(extension.state(), QAbstractSocket::ConnectedState) << "a socket that proved the key stays";
}

// A local process opens hundreds of idle connections with the descriptors of the app nearly all
// in use: the bridge keeps only a few of them, so the app keeps its descriptors and an extension
// is still served.
TEST_F(SocketServerTest, IdleConnectionsDoNotExhaustTheAppsDescriptors)
{
    startWithSession();
    // Counts the entries of the process's own descriptor directory. Reading it takes one
    // descriptor, which is in each count and so cancels out when two counts are compared.
    const auto openDescriptors = [] {
        return static_cast<rlim_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                 std::filesystem::directory_iterator()));
    };
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    // Puts the limit back in its destructor, because a failing ASSERT returns from the test early
    // and the lowered limit would hit all tests after it.
    struct Restore {
        rlimit limit;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{original};
    // Room for 150 more descriptors against 600 connections: a server that kept them all would run
    // out long before the flood ends.
    constexpr rlim_t kHeadroom = 150;
    constexpr int kIdleConnections = 600;
    const rlim_t inUse = openDescriptors();
    rlimit lowered = original;
    // Only the soft limit is lowered, which a process may raise again up to the hard one. The
    // minimum guards against asking for more than was there before.
    lowered.rlim_cur = std::min(original.rlim_cur, inUse + kHeadroom);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

    // Half of them send nothing, half a WebSocket request and nothing after it.
    const char* script = R"(
import resource, select, socket, sys, time
port, count = int(sys.argv[1]), int(sys.argv[2])
# Not the app's limit, which it inherited.
hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, count + 64), hard))
head = (b"GET /idle HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
sockets = []
for i in range(count):
    s = socket.socket()
    s.setblocking(False)
    s.connect_ex(("127.0.0.1", port))
    sockets.append(s)
deadline = time.time() + 5
pending = list(sockets)
while pending and time.time() < deadline:
    _, writable, _ = select.select([], pending[:500], [], 0.2)
    pending = [s for s in pending if s not in writable]
for i, s in enumerate(sockets):
    if i % 2 == 0 and s not in pending:
        try:
            s.send(head)
        except OSError:
            pass
print("ready", flush=True)
sys.stdin.read()
)";
    // The flood runs in a process of its own, as its sockets would otherwise use up the very
    // descriptors being measured. It gets the port and the count as arguments and holds its
    // connections until its standard input closes.
    QProcess flood;
    flood.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QString::fromUtf8(script), QString::number(port), QString::number(kIdleConnections)});
    ASSERT_TRUE(flood.waitForStarted());
    // Also ends when the script has died, so that a missing interpreter module or a script error
    // is reported by the next line and not as a timeout.
    spinUntil([&] { return flood.readAllStandardOutput().contains("ready") || flood.state() == QProcess::NotRunning; }, 30s);
    ASSERT_EQ(flood.state(), QProcess::Running) << flood.readAllStandardError().toStdString();
    // Settle what the flood left waiting.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    ExtensionClient extension(port, sessionId);
    ASSERT_TRUE(extension.isConnected());
    EXPECT_EQ(served(extension, sessionId, key, 1, json::parseObject(R"({"a":1})")), json::parseObject(R"({"echo":{"a":1}})"));
    // The growth is bounded by the cap on unproved connections plus 16 for everything else, such
    // as the extension's own two ends and the pipes to the script.
    EXPECT_LE(openDescriptors(), inUse + SocketServer::kMaxUnprovedConnections + 16);
    // Closing the input lets the script's final read return, and it exits by itself.
    flood.closeWriteChannel();
    flood.waitForFinished();
}

// A local process sends the same malformed frame again and again: the log holds the fault once,
// then, once the minute is over, how many more times it came; the flood itself adds nothing.
TEST_F(SocketServerTest, AFloodOfMalformedFramesIsLoggedOnceWithItsCount)
{
    startWithSession();
    // The recording reporter of the fixture is replaced by the one that writes the log, since it
    // is the log's size that is measured.
    auto reporter = std::make_shared<SentryErrorReporter>(ErrorReportingConfiguration{});
    std::chrono::steady_clock::time_point now{};
    // The repeat window has a clock of its own, apart from the one that closes sockets, so it can
    // be moved without ending the flooding socket.
    reporter->setRepeatClockForTesting([&now] { return now; });
    setErrorReporter(reporter);
    const auto logText = [&] {
        std::string text;
        for (const std::string& line : logLines()) text += line + "\n";
        return text;
    };

    ExtensionClient flood(port, sessionId);
    constexpr int kFrames = 300;
    // The frame lacks a session id, a fault that is reported. Its socket would close after one
    // second, but the fixture's clock is not moved here, so all 300 frames can use the same one.
    flood.sendText(R"({"requestId":1})");
    EXPECT_EQ(flood.nextFrame(), json::parseObject(kCatchAll));
    // Taken once the first answer is in, so the first report is already part of it and the other
    // 299 frames must leave the size unchanged.
    const std::size_t afterTheFirst = logText().size();
    for (int i = 1; i < kFrames; ++i) flood.sendText(R"({"requestId":1})");
    // Repeats are only kept out of the log: each of the 299 frames still gets its answer.
    for (int i = 1; i < kFrames; ++i) EXPECT_EQ(flood.nextFrame(), json::parseObject(kCatchAll));
    EXPECT_EQ(logText().size(), afterTheFirst) << "the flood wrote nothing more";

    now += RepeatedFaults::kWindow;
    // The window is over, but no more faults come. This connection gives the app something new to
    // log, and the count of the repeats must be there afterwards.
    ExtensionClient extension(port, sessionId);
    const std::string log = logText();
    const std::string fault = "\u274c FRAMEWORK ERROR: SessionId cannot be null.\n";
    const std::size_t first = log.find(fault);
    ASSERT_NE(first, std::string::npos);
    // The full text stands in the log once. The line with the count has another beginning, so it
    // is not found by this search.
    EXPECT_EQ(log.find(fault, first + 1), std::string::npos);
    EXPECT_NE(log.find(" - \u274c REPEATED 299 MORE TIMES: SessionId cannot be null.\n"), std::string::npos);
}

TEST_F(SocketServerTest, SessionServedAgainAfterItsSocketEnded)
{
    startWithSession();
    {
        ExtensionClient first(port, sessionId);
        served(first, sessionId, key, 1, json::parseObject(R"({"a":1})"));
    }
    // The client was destroyed at the end of the block, but the server learns of it through the
    // event loop. Connecting sooner would look like a second socket with the key.
    spinUntil([] { return BrowserExtensionConfigStories::openSessions().value().empty(); });
    ExtensionClient again(port, sessionId);
    EXPECT_EQ(served(again, sessionId, key, 2, json::parseObject(R"({"a":2})")), json::parseObject(R"({"echo":{"a":2}})"));
}

TEST_F(SocketServerTest, RevokedSessionIsClosedAndForgotten)
{
    startWithSession();
    ExtensionClient client(port, sessionId);
    served(client, sessionId, key, 1, json::parseObject(R"({"a":1})"));
    // The revocation closes the socket that is open as well as dropping the key, with the plain
    // reason and not the one used when a session is displaced.
    runTask(server->revokeSession(sessionId));
    EXPECT_EQ(client.waitForClose(), std::make_pair(4002, std::string("revoked")));
    EXPECT_FALSE(server->hasChannelKey(sessionId));
}

TEST_F(SocketServerTest, DoubleLengthKeyUsesThePlugInEnvelopeBothWays)
{
    // The key's length picks the envelope: 64 bytes select the plug-in format, 32 the usual one.
    startWithSession(64);
    ExtensionClient client(port, sessionId);

    boost::json::object frame;
    frame["sessionId"] = sessionId;
    frame["requestId"] = 9;
    // Encrypted with the app's own plug-in cryptography, because ExtensionClient's helpers are
    // used here only to carry the frame.
    frame["encryptedRequest"] = runTask(SafariCompatibleCryptography::encryptWithKey(R"({"a":1})", key));
    client.send(frame);
    const boost::json::object answer = client.nextFrame();
    const std::string response = json::read<json::Text>(answer, "encryptedResponse");
    EXPECT_TRUE(response.starts_with("formatK001-"));
    EXPECT_EQ(runTask(SafariCompatibleCryptography::decryptWithKey(response, key)).value, R"({"echo":{"a":1}})");

    // A push has to follow the session's format too, since the plug-in could not open the usual
    // one.
    broadcastRefreshVaultsInBrowserExtensions();
    const std::string pushed = json::read<json::Text>(client.nextFrame(), "encryptedMessage");
    EXPECT_TRUE(pushed.starts_with("formatK001-"));
}

TEST_F(SocketServerTest, OccupiedCachedPortIsLeftForARandomOne)
{
    // Listening on port 0 lets the system pick a free port, which is then taken for as long as
    // this object lives.
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    const int taken = occupant.serverPort();
    server->cachedPort = taken;
    const int port = startBridge();
    EXPECT_NE(port, taken);
    // The cached port is cleared once it proved occupied, so it is not tried again.
    EXPECT_FALSE(server->cachedPort);
    const auto& logs = recorder().logs;
    EXPECT_NE(std::find(logs.begin(), logs.end(), "⚠️ Port " + std::to_string(taken) + " is occupied. Trying next one..."),
              logs.end());
    EXPECT_NE(std::find(logs.begin(), logs.end(), "- Serving websocket server at ws://127.0.0.1:" + std::to_string(port)),
              logs.end());
    EXPECT_EQ(BrowserExtensionConfigStories::activeSocketPort().value(), port);
}

TEST_F(SocketServerTest, NoFreePortLeavesTheAppWithoutServerAndOneReport)
{
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    int draws = 0;
    // Every draw returns the occupied port, so each attempt fails and the number of draws shows
    // where the server gives up.
    server->setRandomPortForTesting([&] {
        ++draws;
        return static_cast<int>(occupant.serverPort());
    });
    // The failure must not throw out of the start: it ends in a missing port, the banner and a
    // report.
    runTask(BrowserExtensionConfigStories::startServerSocket(echoDispatcher()));
    EXPECT_EQ(draws, 50);
    EXPECT_FALSE(server->port());
    EXPECT_TRUE(BrowserExtensionConfigStories::showSocketErrorBannerNotifier().value());
    int reports = 0;
    for (const auto& report : recorder().reports) {
        if (report.context == "SocketServer.initOnMainThread") {
            ++reports;
            EXPECT_EQ(report.message, "Could not open socket server after tyring 50 random ports.");
        }
    }
    // One report for the whole search, not one for each of the 50 ports. Other contexts may report
    // too, so only this one is counted.
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace tessaly::testing

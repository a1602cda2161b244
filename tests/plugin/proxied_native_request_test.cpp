/*
 * Runs the native HTTP request handler against servers on the local machine and checks both sides:
 * the reply map the app receives and the request the server saw. The helpers to() and request()
 * build the arguments and collect the one reply, while exchange() and failed() build the two
 * shapes a reply can have. Other tests go beneath the handler and use the WinHTTP functions
 * directly, to see how bodies are sent and received in pieces. Several tests count allocations
 * around a call with bodies of 8 MiB, so a needless copy of a body fails them.
 */
#include "plugin/handlers/proxied_native_request.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/allocation_count.h"
#include "support/test_http_server.h"

namespace tessaly::plugin {
namespace {

using tessaly::testing::ReceivedRequest;
using tessaly::testing::ScriptedResponse;
using tessaly::testing::TestHttpServer;

// Calls the handler the way the dispatcher does, on this thread, and returns its one reply.
ChannelMap request(const ChannelMap& arguments)
{
    // Collected in a list so that a second reply would be noticed. The size is checked as soon as
    // the handler returns, so the reply has to be made before that.
    std::vector<MethodReply> replies;
    MakeProxiedNativeRequest(arguments, std::make_shared<MethodResult>([&](MethodReply r) { replies.push_back(r); }));
    EXPECT_EQ(replies.size(), 1u);
    const auto* success = replies.empty() ? nullptr : std::get_if<MethodSuccess>(&replies[0]);
    EXPECT_NE(success, nullptr) << "always a success reply";
    return success ? success->value.get<ChannelMap>() : ChannelMap();
}

ChannelMap to(const TestHttpServer& server, ChannelMap arguments)
{
    // Host and port replace whatever the test passed, but a scheme the test set is kept, which
    // lets the TLS tests ask for https.
    arguments.set("host", "127.0.0.1");
    arguments.set("port", static_cast<std::int32_t>(server.port()));
    if (!arguments.contains("scheme")) arguments.set("scheme", "http");
    return arguments;
}

ChannelMap exchange(std::int32_t status, std::string content, Bytes bytes, ChannelMap headers = {},
                    std::string error = {})
{
    // Also the shape for an attempt that got no response: a timeout or a refused connection still
    // has success true, with status 0 and the reason in error.
    return ChannelMap{{"success", true},
                      {"responseStatusCode", status},
                      {"responseContent", std::move(content)},
                      {"responseContentAsBytes", std::move(bytes)},
                      {"responseHeaders", std::move(headers)},
                      {"error", std::move(error)}};
}

ChannelMap failed(std::string error)
{
    // Has no response entries, so it does not compare equal to an exchange() that carries the same
    // error.
    return ChannelMap{{"success", false}, {"error", std::move(error)}};
}

Bytes bytesOf(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

TEST(ProxiedNativeRequest, JsonPostAsTheAppSendsIt)
{
    TestHttpServer server([](const ReceivedRequest&) {
        return TestHttpServer::reply(201, R"({"ok":true})", {{"Content-Type", "application/json"}});
    });
    const ChannelMap reply = request(to(server, {
        {"path", "/api2/create-vault?x=1"},
        {"method", "POST"},
        {"data", R"({"appVersion":"1.0"})"},
        {"dataBytes", ChannelValue()},
        {"acceptHeader", "application/json"},
        {"timeoutSeconds", 30},
        {"headers", ChannelMap{{"Content-Type", "application/json; Charset=UTF-8"}}},
        {"responseHeadersToFetch", ChannelList{}},
    }));

    // The text form is chosen by the acceptHeader in the arguments; the byte entry is then empty.
    EXPECT_EQ(reply, exchange(201, R"({"ok":true})", {}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const ReceivedRequest& sent = requests[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/api2/create-vault?x=1");
    EXPECT_EQ(sent.header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
    EXPECT_EQ(sent.header("User-Agent"), "Tessaly/1.0");
    EXPECT_EQ(sent.header("Accept"), "application/json");
    EXPECT_EQ(sent.header("Content-Type"), "application/json; Charset=UTF-8");
    // {"appVersion":"1.0"} is 20 characters: two braces, 12 for the quoted name, the colon and 5
    // for the quoted value.
    EXPECT_EQ(sent.header("Content-Length"), "20");
    EXPECT_EQ(sent.header("Expect"), std::nullopt);
    // Without this header the server is not invited to compress its answer, which is compared byte
    // for byte.
    EXPECT_EQ(sent.header("Accept-Encoding"), std::nullopt);
    EXPECT_EQ(sent.body, R"({"appVersion":"1.0"})");
}

TEST(ProxiedNativeRequest, ByteBodyWinsAndTheAnswerComesBackAsBytes)
{
    // The explicit length keeps the zero bytes; without it the text would end at the first one and
    // be empty.
    const QByteArray binary("\x00\x01\xff\x00tail", 7);
    TestHttpServer server([&](const ReceivedRequest&) { return TestHttpServer::reply(200, binary); });
    const Bytes body{0x00, 0x10, 0xff};
    const ChannelMap reply = request(to(server, {{"data", "not sent"}, {"dataBytes", body}, {"timeoutSeconds", 3}}));

    // No acceptHeader was given, so the body arrives as bytes and responseContent stays empty.
    EXPECT_EQ(reply, exchange(200, "", Bytes(binary.begin(), binary.end())));
    const ReceivedRequest sent = server.requests().at(0);
    EXPECT_EQ(sent.body, QByteArray("\x00\x10\xff", 3));
    EXPECT_EQ(sent.header("Accept"), std::nullopt) << "no accept type without acceptHeader";
    EXPECT_EQ(sent.header("Content-Type"), std::nullopt) << "no content type of our own";
}

TEST(ProxiedNativeRequest, TextBodiesEndAtTheirFirstZeroByte)
{
    TestHttpServer server([](const ReceivedRequest&) { return TestHttpServer::reply(200, QByteArray("ab\0cd", 5)); });
    // The literal is split after \0 because "\034" would be read as one octal escape. The length 5
    // then covers 1, 2, the zero byte, 3 and 4.
    const ChannelMap reply =
        request(to(server, {{"data", std::string("12\0" "34", 5)}, {"acceptHeader", "text/plain"}}));

    EXPECT_EQ(reply, exchange(200, "ab", {}));
    const ReceivedRequest sent = server.requests().at(0);
    EXPECT_EQ(sent.body, "12");
    // The length is taken after the cut: 2, not the 5 bytes of the argument.
    EXPECT_EQ(sent.header("Content-Length"), "2");
}

TEST(ProxiedNativeRequest, BodiesOfEverySizeArriveWhole)
{
    QByteArray large(300000, 'x');
    // A repeating alphabet instead of one letter, so that a lost or swapped piece generally
    // changes the content and not just the length.
    for (int i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 26);
    TestHttpServer server([&](const ReceivedRequest& r) {
        return TestHttpServer::reply(200, r.target == "/empty" ? QByteArray() : large);
    });
    EXPECT_EQ(request(to(server, {{"path", "/large"}})), exchange(200, "", Bytes(large.begin(), large.end())));
    EXPECT_EQ(request(to(server, {{"path", "/large"}, {"acceptHeader", "text/plain"}})),
              exchange(200, large.toStdString(), {}));
    // An empty body leaves both the text and the byte entry empty, whichever form was asked for.
    EXPECT_EQ(request(to(server, {{"path", "/empty"}})), exchange(200, "", {}));
}

// Sends the body as the optional data of the request, then each written piece; returns the
// answer's text (the body the server received, echoed).
std::string postInParts(const TestHttpServer& server, std::span<const std::uint8_t> optional,
                        const std::vector<std::string>& written, std::size_t* sendPeak = nullptr)
{
    using namespace winapi;
    // WinHttpSendRequest needs the length of the whole body up front, including what
    // WinHttpWriteData adds later; for "ab" followed by "cd", "" and "e" it is 5.
    std::size_t total = optional.size();
    for (const std::string& piece : written) total += piece.size();
    HINTERNET session = WinHttpOpen("test", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, {}, {}, 0);
    HINTERNET connection = WinHttpConnect(session, "127.0.0.1", server.port(), 0);
    HINTERNET request = WinHttpOpenRequest(connection, "POST", "/", {}, {}, nullptr, 0);
    bool sent = false;
    {
        // Counts during the send call alone; the writes and the reading of the answer fall outside
        // this scope.
        const tessaly::testing::AllocationCount count;
        sent = WinHttpSendRequest(request, {}, optional.empty() ? nullptr : optional.data(),
                                  static_cast<DWORD>(optional.size()), static_cast<DWORD>(total), 0);
        if (sendPeak) *sendPeak = count.peakBytes();
    }
    for (const std::string& piece : written) {
        DWORD count = 0;
        // After a failed send or write the remaining pieces are skipped, yet control still reaches
        // the closing of the handles below.
        sent = sent && WinHttpWriteData(request, piece.data(), static_cast<DWORD>(piece.size()), &count);
    }
    std::string answer;
    // On failure the answer stays empty, which the callers' comparisons then report.
    if (sent && WinHttpReceiveResponse(request, nullptr)) {
        std::string error;
        answer = GetContentAsString(request, error);
        EXPECT_EQ(error, "");
    }
    // Closed from the innermost out: the request belongs to the connection, and the connection to
    // the session.
    WinHttpCloseHandle(request);
    WinHttpCloseHandle(connection);
    WinHttpCloseHandle(session);
    return answer;
}

// A GET through the WinHTTP stand-in, its response received and its body still to read.
class ReceivedGet {
public:
    ReceivedGet(const TestHttpServer& server, std::string_view path)
    {
        using namespace winapi;
        m_session = WinHttpOpen("test", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, {}, {}, 0);
        m_connection = WinHttpConnect(m_session, "127.0.0.1", server.port(), 0);
        m_request = WinHttpOpenRequest(m_connection, "GET", path, {}, {}, nullptr, 0);
        // The response is waited for only if the send succeeded. A failure is kept rather than
        // thrown, so callers have to check received() before they read.
        m_received = WinHttpSendRequest(m_request, {}, nullptr, 0, 0, 0) && WinHttpReceiveResponse(m_request, nullptr);
    }
    ~ReceivedGet()
    {
        winapi::WinHttpCloseHandle(m_request);
        winapi::WinHttpCloseHandle(m_connection);
        winapi::WinHttpCloseHandle(m_session);
    }
    // A copy would close the same three handles a second time.
    ReceivedGet(const ReceivedGet&) = delete;
    ReceivedGet& operator=(const ReceivedGet&) = delete;

    bool received() const { return m_received; }
    winapi::HINTERNET request() const { return m_request; }

private:
    winapi::HINTERNET m_session = nullptr;
    winapi::HINTERNET m_connection = nullptr;
    winapi::HINTERNET m_request = nullptr;
    bool m_received = false;
};

// A large body served with its length announced at /announced, and without at any other path
// (then it ends where the connection closes).
class LargeBodyServer {
public:
    // 8 << 20 is 8388608 bytes, or 8 MiB.
    static constexpr std::size_t kBody = 8 << 20;

    LargeBodyServer() : m_body(kBody, 'x')
    {
        for (std::size_t i = 0; i < kBody; ++i) m_body[static_cast<qsizetype>(i)] = static_cast<char>('a' + i % 26);
    }

    const QByteArray& body() const { return m_body; }
    const TestHttpServer& server() const { return m_server; }

private:
    QByteArray m_body;
    // Declared after m_body because its handler reads it, so it is destroyed first. The
    // constructor body still fills m_body once the server exists, so requests may come only after
    // construction is complete.
    TestHttpServer m_server{[this](const ReceivedRequest& r) {
        if (r.target == "/announced") return TestHttpServer::reply(200, m_body);
        // With no Content-Length the client cannot know the size in advance, and closing the
        // connection marks the end of the body.
        return ScriptedResponse{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + m_body};
    }};
};

TEST(ProxiedNativeRequest, ReceivedBodiesAreHeldInFewPieces)
{
    using namespace winapi;
    const LargeBodyServer large;
    // With an announced length the body must be handed over as one piece. Without one, at most 16
    // pieces are allowed, which for 8 MiB means 512 KiB each on average.
    const struct {
        const char* path;
        std::optional<DWORD> announced;
        std::size_t mostPieces;
    } cases[] = {{"/announced", LargeBodyServer::kBody, 1}, {"/unannounced", std::nullopt, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ReceivedGet get(large.server(), c.path);
        ASSERT_TRUE(get.received());

        DWORD length = 0;
        // Goes in as the room available and comes back as the bytes written, which is checked
        // below to be one DWORD.
        DWORD size = sizeof length;
        const bool answered = WinHttpQueryHeaders(get.request(), WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                                                  nullptr, &length, &size, nullptr);
        if (c.announced) {
            EXPECT_TRUE(answered);
            EXPECT_EQ(length, *c.announced);
            EXPECT_EQ(size, sizeof length);
        } else {
            EXPECT_FALSE(answered);
            EXPECT_EQ(GetLastError(), ERROR_WINHTTP_HEADER_NOT_FOUND);
        }

        QByteArray received;
        std::size_t pieces = 0;
        // Zero available bytes mean the end of the body. A failed query ends the loop too, and the
        // comparison after it then shows what is missing.
        for (DWORD available = 0; WinHttpQueryDataAvailable(get.request(), &available) && available > 0;) {
            ++pieces;
            const auto offset = received.size();
            // The data pointer is taken only after the resize, since growing the array may move
            // its buffer.
            received.resize(offset + static_cast<qsizetype>(available));
            DWORD read = 0;
            ASSERT_TRUE(WinHttpReadData(get.request(), received.data() + offset, available, &read));
            // A read must deliver the whole amount just reported as available; a short read would
            // leave a gap before the next piece.
            ASSERT_EQ(read, available);
        }
        EXPECT_EQ(received, large.body());
        EXPECT_LE(pieces, c.mostPieces);
    }
}

TEST(ProxiedNativeRequest, LargeTextAnswersAreGatheredWithoutRegrowing)
{
    const LargeBodyServer large;
    constexpr std::size_t kBody = LargeBodyServer::kBody;
    // Made once at its announced length; without one, in blocks joined once.
    const struct {
        const char* path;
        std::size_t mostAllocated;
    } cases[] = {{"/announced", kBody + kBody / 4}, {"/unannounced", 2 * kBody + kBody / 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The request is already answered here, so what is measured below is the gathering of the
        // text and not the connection.
        const ReceivedGet get(large.server(), c.path);
        ASSERT_TRUE(get.received());
        std::string error;
        std::string text;
        std::size_t allocated = 0;
        {
            const tessaly::testing::AllocationCount count;
            text = GetContentAsString(get.request(), error);
            // Taken before the comparison below, whose toStdString() makes a further copy of 8
            // MiB.
            allocated = count.bytes();
        }
        EXPECT_EQ(error, "");
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts of 8 MiB on a
        // mismatch.
        EXPECT_TRUE(text == large.body().toStdString());
        // The limits are 10 MiB for the announced body and 20 MiB for the other, where the blocks
        // and the joined text each take about 8.
        EXPECT_LT(allocated, c.mostAllocated);
    }

    // The whole request: the body received, read once into its text, and answered with it.
    const ChannelMap arguments = to(large.server(), {{"path", "/announced"}, {"acceptHeader", "text/plain"}});
    std::optional<MethodReply> reply;
    std::size_t allocated = 0;
    {
        const tessaly::testing::AllocationCount count;
        // The reply is moved out of the callback; copying it would add another 8 MiB to the count.
        MakeProxiedNativeRequest(arguments, std::make_shared<MethodResult>([&](MethodReply r) { reply = std::move(r); }));
        allocated = count.bytes();
    }
    ASSERT_TRUE(reply);
    const auto* success = std::get_if<MethodSuccess>(&*reply);
    ASSERT_NE(success, nullptr);
    EXPECT_TRUE(success->value.get<ChannelMap>().find("responseContent")->get<std::string>() ==
                large.body().toStdString());
    // 20 MiB leaves room for the received body and its text at 8 MiB each, but not for a third
    // copy.
    EXPECT_LT(allocated, 2 * kBody + kBody / 2);
}

TEST(ProxiedNativeRequest, RequestBodiesAreSentWholeFromWhereTheyLie)
{
    TestHttpServer server([](const ReceivedRequest& r) { return TestHttpServer::reply(200, r.body); });
    // Gives a view of the text's own memory, so the text must stay alive until postInParts
    // returns.
    const auto span = [](std::string_view text) {
        return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    EXPECT_EQ(postInParts(server, span("abc"), {}), "abc");
    EXPECT_EQ(postInParts(server, {}, {"ab", "cd"}), "abcd");
    // The empty piece in the middle must neither end the body nor fail the request.
    EXPECT_EQ(postInParts(server, span("ab"), {"cd", "", "e"}), "abcde");

    // A body of megabytes is not copied to be sent: it is read where the caller keeps it.
    constexpr std::size_t kBody = 8 << 20;
    const std::string large(kBody, 'b');
    std::size_t sendPeak = 0;
    EXPECT_EQ(postInParts(server, span(large), {}, &sendPeak).size(), kBody);
    // The limit is 1 MiB, so even a copy of a quarter of the body would exceed it.
    EXPECT_LT(sendPeak, kBody / 8);
}

TEST(ProxiedNativeRequest, LargeUploadIsSentWithoutACopy)
{
    constexpr std::size_t kBody = 8 << 20;
    TestHttpServer server(
        [](const ReceivedRequest& r) { return TestHttpServer::reply(200, QByteArray::number(r.body.size())); });
    // Built before counting starts, so the 8 MiB text held by the arguments is not part of the
    // peak.
    const ChannelMap arguments = to(server, {{"data", std::string(kBody, 'b')}, {"acceptHeader", "application/json"}});
    std::size_t peak = 0;
    ChannelMap reply;
    {
        const tessaly::testing::AllocationCount count;
        reply = request(arguments);
        peak = count.peakBytes();
    }
    // The server answers with the size it received, so the text "8388608" shows that the upload
    // arrived whole.
    EXPECT_EQ(reply, exchange(200, std::to_string(kBody), {}));
    // The server's own copy of what it received is the one body counted; the call's is read
    // where the arguments hold it.
    EXPECT_LT(peak, kBody + kBody / 2);
}

TEST(ProxiedNativeRequest, EmptyPostSendsZeroLengthAndGetSendsNoBody)
{
    TestHttpServer server([](const ReceivedRequest&) { return TestHttpServer::reply(204, {}); });
    // Only host, port and scheme are given, so this also covers the defaults for the method and
    // the missing body.
    EXPECT_EQ(request(to(server, {})), exchange(204, "", {}));
    // A null entry for data is accepted and counts as no data, unlike a value of a wrong type.
    EXPECT_EQ(request(to(server, {{"method", "GET"}, {"data", ChannelValue()}})), exchange(204, "", {}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST") << "the default method";
    // A POST without a body still states its length, as 0.
    EXPECT_EQ(requests[0].header("Content-Length"), "0");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_TRUE(requests[1].body.isEmpty());
}

TEST(ProxiedNativeRequest, HeadSendsNoBodyReadsNoBodyAndFetchesHeaders)
{
    TestHttpServer server([](const ReceivedRequest&) {
        return ScriptedResponse{"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"files\"\r\n"
                                "X-Empty:\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
    });
    const ChannelMap reply = request(to(server, {
        {"method", "HEAD"},
        {"data", "ignored"},
        {"timeoutSeconds", 10},
        {"headers", ChannelMap{}},
        {"responseHeadersToFetch", ChannelList{"WWW-Authenticate", "X-Missing", "", "x-empty", "WWW-Authenticate"}},
    }));

    // Five requested names become three entries: the empty name is dropped and the repeated one
    // appears once. A header the server did not send is null, while one sent without a value is
    // "". The keys keep the spelling of the request, so "x-empty" is found although the server
    // wrote "X-Empty".
    EXPECT_EQ(reply, exchange(401, "", {},
                              ChannelMap{{"WWW-Authenticate", "Basic realm=\"files\""},
                                         {"X-Missing", ChannelValue()},
                                         {"x-empty", ""}}));
    const ReceivedRequest sent = server.requests().at(0);
    EXPECT_EQ(sent.method, "HEAD");
    EXPECT_TRUE(sent.body.isEmpty());
}

TEST(ProxiedNativeRequest, RequestHeadersWithEmptyValuesAreNotSent)
{
    TestHttpServer server([](const ReceivedRequest&) { return TestHttpServer::reply(200, {}); });
    // X-Cut holds three bytes, a, zero and b; like text bodies, a header value ends at its first
    // zero byte.
    request(to(server, {{"headers", ChannelMap{{"X-Kept", "yes"}, {"X-Dropped", ""}, {"X-Cut", std::string("a\0b", 3)}}}}));
    const ReceivedRequest sent = server.requests().at(0);
    EXPECT_EQ(sent.header("X-Kept"), "yes");
    EXPECT_EQ(sent.header("X-Dropped"), std::nullopt);
    EXPECT_EQ(sent.header("X-Cut"), "a");
}

TEST(ProxiedNativeRequest, WronglyTypedArgumentsFailTheCallWithTheReaderText)
{
    TestHttpServer server([](const ReceivedRequest&) { return TestHttpServer::reply(200, {}); });
    // Values are not converted to the wanted type: the text "80" is no port, 1 << 40 does not fit
    // 32 bits and is not truncated, and 1.5 is not rounded to whole seconds.
    const ChannelMap cases[] = {
        {{"port", "80"}},
        {{"port", std::int64_t{1} << 40}},
        {{"timeoutSeconds", 1.5}},
        {{"data", Bytes{1}}},
        {{"dataBytes", "text"}},
        {{"headers", ChannelMap{{"X-Null", ChannelValue()}}}},
        {{"headers", ChannelMap{{std::int32_t{1}, "value"}}}},
        {{"responseHeadersToFetch", ChannelList{std::int32_t{1}}}},
    };
    for (const ChannelMap& wrong : cases) {
        ChannelMap arguments = to(server, {});
        // Laid over valid arguments, so the one wrong entry is the sole cause of the failure; a
        // wrong port replaces the one to() has set.
        for (const auto& [key, value] : wrong) arguments.set(key, value);
        EXPECT_EQ(request(arguments), failed("bad variant access")) << toDebugString(arguments);
    }
    // Headers are read before anything is sent; fetched names after the exchange.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(ProxiedNativeRequest, EmptyHostIsRefusedWithoutNetworkActivity)
{
    // An empty, a missing and a null host are treated alike, and the reply has the short failure
    // shape rather than that of an attempted exchange.
    EXPECT_EQ(request({{"host", ""}, {"scheme", "http"}}), failed("EMPTY_HOST"));
    EXPECT_EQ(request({}), failed("EMPTY_HOST"));
    EXPECT_EQ(request({{"host", ChannelValue()}}), failed("EMPTY_HOST"));
}

TEST(ProxiedNativeRequest, ServerThatNeverAnswersTimesOut)
{
    TestHttpServer server([](const ReceivedRequest&) { return ScriptedResponse{{}, false}; });
    // A timeout of one second keeps the test short. The error text ends with a line break, since a
    // reply may carry several such lines.
    EXPECT_EQ(request(to(server, {{"timeoutSeconds", 1}})),
              exchange(0, "", {}, {}, "TESSALY_WINHTTP_5 ERROR_WINHTTP_TIMEOUT\n"));
}

TEST(ProxiedNativeRequest, RefusedConnection)
{
    // Written out without to(), because there is no server here to take the port from.
    const ChannelMap arguments{{"host", "127.0.0.1"}, {"scheme", "http"},
                               {"port", static_cast<std::int32_t>(tessaly::testing::closedPort())}};
    EXPECT_EQ(request(arguments), exchange(0, "", {}, {}, "TESSALY_WINHTTP_5 ERROR_WINHTTP_CANNOT_CONNECT\n"));
}

TEST(ProxiedNativeRequest, UntrustedCertificateIsRefused)
{
    const auto tls = tessaly::testing::untrustedServerTls();
    if (!tls) GTEST_SKIP() << "openssl is not available";
    // The server would answer 200 with a body, so a client that accepted the certificate would be
    // seen in the reply.
    TestHttpServer server([](const ReceivedRequest&) { return TestHttpServer::reply(200, "secret"); }, *tls);
    EXPECT_EQ(request(to(server, {{"scheme", "https"}})),
              exchange(0, "", {}, {}, "TESSALY_WINHTTP_5 ERROR_WINHTTP_SECURE_FAILURE\n"));
    // The connection fails during the handshake, before the request line or any header has been
    // sent.
    EXPECT_TRUE(server.requests().empty());
}

TEST(ProxiedNativeRequest, HttpsInAnyLetterCaseMeansTls)
{
    TestHttpServer server([](const ReceivedRequest&) { return TestHttpServer::reply(200, {}); });
    // The server speaks clear text, so these calls cannot succeed; their replies are ignored and
    // only the first bytes sent matter.
    for (const char* scheme : {"https", "HTTPS", "HttpS"}) request(to(server, {{"scheme", scheme}}));
    request(to(server, {{"scheme", "HTTP"}}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    // The calls run one after another, so the first three records belong to the https spellings
    // and the fourth to "HTTP".
    for (int i = 0; i < 3; ++i) EXPECT_EQ(requests[i].raw.at(0), '\x16') << "a TLS handshake, not clear text";
    EXPECT_EQ(requests[3].method, "POST");
}

TEST(ProxiedNativeRequest, DefaultPortFollowsTheScheme)
{
    EXPECT_EQ(DefaultPortForScheme("http"), 80);
    EXPECT_EQ(DefaultPortForScheme("HTTP"), 80);
    EXPECT_EQ(DefaultPortForScheme("https"), 443);
    // Port and encryption are decided separately: "ftp" gets port 443 here, yet SchemeUsesTls is
    // false for it below.
    EXPECT_EQ(DefaultPortForScheme("ftp"), 443);
    EXPECT_FALSE(SchemeUsesTls("http"));
    EXPECT_FALSE(SchemeUsesTls("ftp"));
    // The scheme is not trimmed, so a trailing space makes it a different scheme.
    EXPECT_FALSE(SchemeUsesTls("https "));
}

TEST(ProxiedNativeRequest, BodyThatBreaksOffKeepsStatusAndWhatArrived)
{
    TestHttpServer server([](const ReceivedRequest&) {
        // Announces 10 bytes but sends 4 before the connection ends.
        return ScriptedResponse{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\nX-Seen: 1\r\n\r\nabcd"};
    });
    // Status and headers arrived before the break, so they are reported, and the requested header
    // is still fetched after the body has failed.
    EXPECT_EQ(request(to(server, {{"responseHeadersToFetch", ChannelList{"X-Seen"}}})),
              exchange(200, "", bytesOf("abcd"), ChannelMap{{"X-Seen", "1"}},
                       "TESSALY_WINHTTP_1 ERROR_WINHTTP_CONNECTION_ERROR\n"));
    // The same break read as text gives two error lines, one after the other, where the byte form
    // gives one; the four characters that arrived are kept.
    EXPECT_EQ(request(to(server, {{"acceptHeader", "text/plain"}})),
              exchange(200, "abcd", {}, {},
                       "TESSALY_WINHTTP_3 ERROR_WINHTTP_CONNECTION_ERROR\n"
                       "TESSALY_WINHTTP_4 ERROR_WINHTTP_CONNECTION_ERROR\n"));
}

TEST(ProxiedNativeRequest, RedirectionsAreFollowedAndPostBecomesGet)
{
    TestHttpServer server([](const ReceivedRequest& r) {
        // The Location has no host, so the client must resolve it against the server it has just
        // asked and keep the query.
        if (r.target == "/old") return TestHttpServer::reply(302, "moved", {{"Location", "/new?from=old"}});
        return TestHttpServer::reply(200, r.method + " " + r.target);
    });
    // The echoed method shows that the second request went out as GET, and the body "moved" of the
    // 302 answer does not appear in the reply.
    EXPECT_EQ(request(to(server, {{"path", "/old"}, {"data", "{}"}, {"acceptHeader", "application/json"}})),
              exchange(200, "GET /new?from=old", {}));
}

}  // namespace
}  // namespace tessaly::plugin

/*
 * Follows a request from ProxiedRequest down to the native layer and its answer back up, as a
 * response or an exception. The first fixture talks to a scripted server and checks what arrived
 * there, what was raised, and what was logged or reported. The second replaces the native path
 * with scripted reply maps, which allows malformed replies that a server could not cause, such as
 * one without a status. The last test installs a channel of its own and measures how much memory a
 * large body or response takes on its way.
 */
#include "platform/http/proxied_request.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api_test_support.h"
#include "core/json_read.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/app_version/app_version.h"
#include "platform/errors/sentry_native_http_client.h"
#include "platform/http/native_proxied_http_request.h"
#include "support/allocation_count.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

Uri uri(const std::string& text)
{
    return Uri::parse(text).value();
}

class ProxiedRequestTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        // Fixes the cached version, so code that reads it does not depend on the application
        // version of the test process.
        setAppVersionCacheForTesting("7.5.0");
    }

    // The path is appended to the server's base address, so it has to begin with a slash. Leaving
    // the body out still sends an empty object, not an empty request.
    TessalyApiResponse post(const std::string& path, boost::json::object body = {})
    {
        return runTask(ProxiedRequest::postForJSON(uri(server.baseUrl() + path), std::move(body)));
    }

    ScriptedServer server;
};

TEST_F(ProxiedRequestTest, PostSendsCompactJsonAndReturnsEveryStatusBelow500)
{
    server.answer(404, R"({"error":"not_found"})");
    const TessalyApiResponse response = post("/api2/x?y=1", {{"b", 1}, {"a", "é"}});

    // The last field, the reason phrase, is the status number as text, "404", and not the words
    // "Not Found".
    EXPECT_EQ(response, (TessalyApiResponse{server.baseUrl() + "/api2/x?y=1", R"({"error":"not_found"})", 404, "404"}));
    const ReceivedRequest& sent = server.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/api2/x?y=1");
    // Compared as text on purpose: the keys stay in the order they were given, b before a, and the
    // accented letter travels as UTF-8 instead of an escape.
    EXPECT_EQ(sent.body.toStdString(), R"({"b":1,"a":"é"})");
    EXPECT_EQ(sent.header("Content-Type"), "application/json; Charset=UTF-8");
    EXPECT_EQ(sent.header("Accept"), "application/json");

    // 499 is the last status that is still returned; from 500 on the call raises, as the failure
    // test further down shows.
    server.answer(499, "");
    EXPECT_EQ(post("/x").statusCode, 499);
    server.answer(200, " <!DOCTYPE html>");
    EXPECT_EQ(post("/x").body, " <!DOCTYPE html>") << "only a page that starts with the doctype is one";
    // No new answer is scripted here: the server goes on giving the last one until it is replaced.
    EXPECT_EQ(post("/x", {}).statusCode, 200);
    EXPECT_EQ(server.lastRequest().body, "{}");
}

TEST_F(ProxiedRequestTest, GetSendsNoBody)
{
    server.answer(200, R"({"ok":true})");
    const TessalyApiResponse response = runTask(ProxiedRequest::getForJSON(uri(server.baseUrl() + "/discovery")));
    EXPECT_EQ(response.body, R"({"ok":true})");
    const ReceivedRequest& sent = server.lastRequest();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_TRUE(sent.body.isEmpty());
}

// Two separate conditions lead to the same exception: a status of 500 or more, or a body that
// begins with the doctype whatever the status. The exception keeps the real status, so a
// maintenance page sent with 200 is raised with statusCode 200.
TEST_F(ProxiedRequestTest, ServerFailuresAndHtmlPagesRaiseAndAreReportedOnce)
{
    struct Case {
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {500, R"({"error":"boom"})"},
        {503, ""},
        {200, "<!DOCTYPE html><html>maintenance</html>"},
        {404, "<!DOCTYPE html>"},
    };
    for (const Case& c : cases) {
        server.answer(c.status, c.body);
        // The recorder gathers reports across calls, so without this the count of one would fail
        // from the second case on.
        recorder().reports.clear();
        try {
            post("/api2/sync");
            // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test at the
            // first call that did not raise.
            ADD_FAILURE() << c.status << " " << c.body.toStdString();
        } catch (const ServerInternalErrorException& error) {
            EXPECT_EQ(error.statusCode(), c.status);
            EXPECT_EQ(error.body(), c.body.toStdString());
            EXPECT_EQ(error.url(), server.baseUrl() + "/api2/sync");
        }
        // ASSERT stops the test here if there is no report, since the next line reads the first
        // element.
        ASSERT_EQ(recorder().reports.size(), 1u);
        EXPECT_EQ(recorder().reports[0].context, "postForJson");
    }

    server.answer(502, "");
    recorder().reports.clear();
    EXPECT_THROW(runTask(ProxiedRequest::getForJSON(uri(server.baseUrl() + "/x"))), ServerInternalErrorException);
    ASSERT_EQ(recorder().reports.size(), 1u);
    // The context names differ in letter case between the two methods, "postForJson" and
    // "getForJSON", and are compared exactly.
    EXPECT_EQ(recorder().reports[0].context, "getForJSON");
}

TEST_F(ProxiedRequestTest, RefusedConnectionIsATransportFailure)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/api2/sync";
    try {
        runTask(ProxiedRequest::postForJSON(uri(url), {}));
        FAIL();
    } catch (const HttpTransportException& error) {
        EXPECT_EQ(error.method(), "POST");
        EXPECT_EQ(error.uri(), url);
        // The wording comes from the system's network code, so only its presence is checked here
        // and only the text in front of it below.
        EXPECT_THAT(error.error(), Not(IsEmpty()));
        EXPECT_THAT(error.toString(), StartsWith("HttpTransportException: POST request to " + url + " threw "));
    }
    EXPECT_THAT(recorder().reports, IsEmpty()) << "a transport failure is the caller's to report";
    // The native error text ends its own line.
    EXPECT_THAT(logTexts().at(0), StartsWith("POST " + url + " -> error HttpTransportException: "));
}

// Sends recognisable values in both directions, an auth code in the requests and vault data in the
// replies, then searches all log lines and the report for them. The exchanges cover a POST that
// succeeds, a GET that succeeds and a POST that fails, because these are logged by different
// routes.
TEST_F(ProxiedRequestTest, EveryExchangeLeavesOneLineWithoutBodies)
{
    const std::string code = "sync-auth-code-5f1c9a0e";
    const std::string vaultData = "formatK002:c2VjcmV0IGV2ZW50";
    server.answer(200, QByteArray(R"({"events":[{"eventIndex":0,"encryptedData":")") + vaultData.c_str() + "\"}]}");
    post("/api2/a", {{"syncAuthCode", code}});
    runTask(ProxiedRequest::getForJSON(uri(server.baseUrl() + "/b")));
    server.answer(500, QByteArray(R"({"encryptedData":")") + vaultData.c_str() + "\"}");
    EXPECT_THROW(post("/api2/c", {{"syncAuthCode", code}}), ServerInternalErrorException);

    const std::string base = server.baseUrl();
    // POST status lines are breadcrumbs (written locally with "Log: " by the app's reporter);
    // GET status lines and failures go straight to the local log.
    EXPECT_THAT(recorder().logs, ElementsAre("POST " + base + "/api2/a -> 200", "POST " + base + "/api2/c -> 500"));
    // Of the three exchanges only the failed one shows its reply body, and there the value of
    // encryptedData is replaced by three asterisks. The successful GET leaves just its method,
    // address and status.
    EXPECT_THAT(logTexts(), ElementsAre("GET " + base + "/b -> 200",
                                        "POST " + base + "/api2/c -> error ServerInternalErrorException: " + base +
                                            R"(/api2/c returned 500, {"encryptedData":"***"})"));
    ASSERT_EQ(recorder().reports.size(), 1u);
    for (const std::string& secret : {code, vaultData}) {
        for (const std::string& line : logTexts()) EXPECT_THAT(line, Not(HasSubstr(secret)));
        EXPECT_THAT(recorder().reports[0].message, Not(HasSubstr(secret)));
    }
}

// Has no server: the tests below supply the native replies themselves, and the reporter member
// records what is reported during each test.
class NativeReplyTest : public DataFolderTest {
protected:
    ScopedRecordingReporter reporter;
};

TEST_F(NativeReplyTest, ArgumentsOfTheJsonRequestAndOfTheProbe)
{
    // The address ends in a bare question mark, and the expected path has none: an empty query is
    // dropped. The port is not written either, so 443 follows from https.
    NativeHttpRequest post = NativeProxiedHttpRequest::jsonRequest(uri("https://api.example/api2/x?"), "POST",
                                                                   boost::json::object{});
    NativeHttpRequest expected;
    expected.host = "api.example";
    expected.scheme = "https";
    expected.port = 443;
    expected.path = "/api2/x";
    expected.method = "POST";
    expected.data = "{}";
    expected.acceptHeader = "application/json";
    expected.headers = {{"Content-Type", "application/json; Charset=UTF-8"}};
    expected.timeoutSeconds = 30;
    EXPECT_EQ(post, expected);

    // The host loses the brackets of the IPv6 address, the written port wins over the scheme's 80,
    // and a query key without a value, r, is kept as it is.
    NativeHttpRequest get = NativeProxiedHttpRequest::jsonRequest(uri("http://[::1]:8080/a/b?q=1&r"), "GET", std::nullopt);
    EXPECT_EQ(get.host, "::1");
    EXPECT_EQ(get.port, 8080);
    EXPECT_EQ(get.path, "/a/b?q=1&r");
    EXPECT_EQ(get.data, std::nullopt);
    EXPECT_EQ(NativeProxiedHttpRequest::jsonRequest(uri("http://h.example/"), "GET", std::nullopt).port, 80);

    NativeHttpRequest probe;
    probe.host = "files.example";
    probe.scheme = "https";
    probe.port = 443;
    probe.path = "/dav";
    probe.method = "HEAD";
    probe.responseHeadersToFetch = {"WWW-Authenticate"};
    probe.timeoutSeconds = 10;
    // The fragment "#top" is left out of the path, as it has no meaning for a server. The probe
    // asks for one response header and gives up after 10 seconds, where a JSON request has 30.
    EXPECT_EQ(NativeProxiedHttpRequest::headRequest(uri("https://files.example/dav#top")), probe);
}

TEST_F(NativeReplyTest, RepliesWithoutAResponseOrOfTheWrongShape)
{
    struct Case {
        const char* name;
        std::optional<ChannelMap> reply;
        Outcome outcome;
        // Left empty when only the exception type matters; the loop then skips the comparison of
        // texts.
        std::string text;
    };
    // The first three replies are well formed but carry no response, so they become transport
    // failures: success is false, or the status is 0 beside an error text. When the error is
    // absent the message ends in "threw null". The other four lack a field that is needed, or have
    // one of the wrong type, and fail while the map is read.
    const Case cases[] = {
        {"no success", ChannelMap{{"success", false}, {"error", "WinHttpSendRequest: 12029"}},
         raises<HttpTransportException>(),
         "HttpTransportException: GET request to https://api.example/x threw WinHttpSendRequest: 12029"},
        {"no answer", ScriptedNativePath::response(0, "", "timed out"), raises<HttpTransportException>(),
         "HttpTransportException: GET request to https://api.example/x threw timed out"},
        {"no error text", ChannelMap{{"success", false}}, raises<HttpTransportException>(),
         "HttpTransportException: GET request to https://api.example/x threw null"},
        {"no reply", std::nullopt, raises<JsonReadError>(), ""},
        {"success missing", ChannelMap{{"responseStatusCode", 200}}, raises<JsonReadError>(), ""},
        {"status as text", ChannelMap{{"success", true}, {"responseStatusCode", "200"}}, raises<JsonReadError>(), ""},
        {"no content", ChannelMap{{"success", true}, {"responseStatusCode", 200}}, raises<JsonReadError>(), ""},
    };
    for (const Case& c : cases) {
        const std::optional<ChannelMap> reply = c.reply;
        // The request below never mentions this object: constructing it puts the scripted reply in
        // place. The lambda holds its own copy of the reply and can return it for each request.
        ScriptedNativePath path([reply](const NativeHttpRequest&) { return reply; });
        std::exception_ptr failure;
        try {
            runTask(ProxiedRequest::getForJSON(uri("https://api.example/x")));
        } catch (...) {
            // Keeps the exception so that one check can serve every expected type, and describe
            // can turn it into text for the message.
            failure = std::current_exception();
        }
        EXPECT_TRUE(c.outcome(failure)) << c.name << ": " << describe(failure);
        if (!c.text.empty()) {
            EXPECT_EQ(describe(failure), c.text) << c.name;
        }
    }
    EXPECT_THAT(reporter->reports, IsEmpty());
}

// The counterpart of the "no answer" case above: there an error text came with status 0 and was
// raised, here it comes with status 200, so the caller gets the body and the error goes to the
// reporter alone.
TEST_F(NativeReplyTest, AnErrorBesideAResponseIsReportedAndTheResponseKept)
{
    ScriptedNativePath path(
        [](const NativeHttpRequest&) { return ScriptedNativePath::response(200, R"({"a":1})", "WinHttpReadData: 12002"); });
    const TessalyApiResponse response = runTask(ProxiedRequest::postForJSON(uri("https://api.example/x"), {}));
    EXPECT_EQ(response.body, R"({"a":1})");
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].context, "NativeProxiedHttpRequest.requestForJSON");
    EXPECT_EQ(reporter->reports[0].message,
              "NativeProxiedHttpRequest.requestForJSON https://api.example/x returned success 200, "
              "but it contained an error: WinHttpReadData: 12002");
}

TEST_F(NativeReplyTest, BasicAuthenticationProbe)
{
    struct Case {
        const char* name;
        std::string url;
        std::optional<ChannelMap> reply;
        bool expected;
        // Counts what reached the native path. It tells a "no" decided before sending, with 0
        // requests, from a "no" read out of a reply, with 1.
        std::size_t requests;
    };
    const auto withHeader = [](ChannelValue header) {
        return ScriptedNativePath::response(401, "", "", ChannelMap{{"WWW-Authenticate", std::move(header)}});
    };
    // Basic is found even when it follows another scheme in the same header. A failed request or a
    // missing reply gives false and does not raise, unlike the JSON requests above.
    const Case cases[] = {
        {"http is never probed", "http://files.example/dav", withHeader("Basic realm=\"x\""), false, 0},
        {"basic", "https://files.example/dav", withHeader("Digest a, Basic realm=\"x\""), true, 1},
        {"another scheme", "https://files.example/dav", withHeader("Bearer"), false, 1},
        {"no header", "https://files.example/dav", withHeader(ChannelValue()), false, 1},
        {"failure", "https://files.example/dav", ChannelMap{{"success", false}, {"error", "x"}}, false, 1},
        {"no reply", "https://files.example/dav", std::nullopt, false, 1},
    };
    for (const Case& c : cases) {
        const std::optional<ChannelMap> reply = c.reply;
        ScriptedNativePath path([reply](const NativeHttpRequest&) { return reply; });
        EXPECT_EQ(runTask(ProxiedRequest::isHTTPBasicUrl(uri(c.url))), c.expected) << c.name;
        EXPECT_EQ(path.requests().size(), c.requests) << c.name;
    }
}

TEST_F(NativeReplyTest, TheErrorReporterSendsThroughTheSameNativePath)
{
    ScriptedNativePath path([](const NativeHttpRequest&) {
        ChannelMap reply = ScriptedNativePath::response(200, "");
        // The text content was left empty just above, so the body checked below can only have come
        // from these bytes.
        reply.set("responseContentAsBytes", Bytes{'{', '}'});
        return reply;
    });
    ProxiedRequest::setupProxy();
    SentryNativeHttpClient client;
    const ErrorReportResponse response =
        runTask(client.send(ErrorReportRequest{"https://reports.example/api/1/envelope/", {{"X-A", "b"}}, Bytes{1, 2}}));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, (Bytes{'{', '}'}));
    ASSERT_EQ(path.requests().size(), 1u);
    EXPECT_EQ(path.requests()[0].dataBytes, (Bytes{1, 2}));
    // The sender is static and would outlive this test, so it is emptied again.
    SentryNativeHttpClient::setNativeRequestSender({});
}

// The plug-in's channel as far as memory goes: the request's text is encoded, then let go, and the
// message once the platform thread has read it; the response comes back as large as asked.
QCoro::Task<std::optional<ChannelMap>> answerWithContentOf(std::size_t size, NativeHttpRequest request)
{
    std::optional<Bytes> message(Bytes(request.data ? request.data->size() : 0, 0));
    // The message is still alive here, so the body's text and its encoding exist side by side for
    // a moment, which is the peak the large body case measures.
    request = {};
    message.reset();
    ChannelMap reply;
    reply.set("success", true);
    reply.set("responseStatusCode", 200);
    reply.set("responseContent", std::string(size, 'r'));
    reply.set("error", "");
    // Moves the map into the returned optional; a copy here would double the large response and
    // break the limit.
    co_return std::move(reply);
}

TEST_F(NativeReplyTest, LargeBodiesAndResponsesAreNotCopiedOnTheirWay)
{
    constexpr std::size_t kLarge = 8 << 20;
    struct Case {
        const char* what;
        std::size_t body;
        std::size_t response;
        // The body's text is handed on, not copied, beside its encoding; a response is handed up,
        // not copied.
        std::size_t limit;
    };
    // With 8 MiB as the large size the limit is 12 MiB. One buffer of that size fits: the encoded
    // message in the first case, the response text in the second. One extra copy would bring the
    // peak to 16 MiB and fail the test.
    const Case cases[] = {
        {"large body", kLarge, 16, kLarge + kLarge / 2},
        {"large response", 16, kLarge, kLarge + kLarge / 2},
    };
    for (const Case& c : cases) {
        const std::size_t responseSize = c.response;
        // The size is captured by value because the channel is stored beyond this statement.
        NativeProxiedHttpRequest::setNativeRequestChannel([responseSize](NativeHttpRequest request) {
            return answerWithContentOf(responseSize, std::move(request));
        });
        std::size_t peak = 0;
        std::size_t received = 0;
        {
            std::string body = "{\"data\":\"" + std::string(c.body, 'b') + "\"}";
            // Starts after the body was built, so that text is not counted, and only what the
            // request allocates on top of it is.
            const AllocationCount count;
            const ProxiedNativeRequestResult result = runTask(
                NativeProxiedHttpRequest::requestForJSON(uri("https://api.example/x"), "POST", std::move(body)));
            received = result.responseContent.size();
            // Read before the block ends and before any expectation runs, so the test's own
            // messages do not add to the figure.
            peak = count.peakBytes();
        }
        NativeProxiedHttpRequest::setNativeRequestChannel({});
        // Guards the memory check: a response cut short would also keep the peak low.
        EXPECT_EQ(received, c.response) << c.what;
        EXPECT_LT(peak, c.limit) << c.what;
    }
}

}  // namespace
}  // namespace tessaly::testing

/*
 * Checks how errors and log messages travel through the reporter: they are written to a local log
 * and, once remote reporting has started, the application's own faults are also posted as
 * envelopes. The fixture pins the log clock and captures posted requests in a shared transport, so
 * tests can compare exact lines and parsed events. Transport and device id loader are set before
 * initialize, which decides from flavour and DSN whether anything is sent. The last tests cover
 * the native HTTP client below the reporter, first alone and then against a local server.
 */
#include "platform/errors/sentry_error_reporter.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/exceptions/app_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/errors/sentry_native_http_client.h"
#include "platform/log/local_logger.h"
#include "platform/native/channel_exceptions.h"
#include "reporter_support.h"
#include "support/data_folder_fixture.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;

constexpr const char* kDsn = "https://0123456789abcdef0123456789abcdef@errors.example.org/42";
// Start of each log entry under the pinned clock. Stack lines that follow an entry do not carry
// it.
constexpr const char* kTime = "null - 10:00:00.000 - ";

// One sample for each family the log tells apart: USER ERROR, PROGRAMMING ERROR and FRAMEWORK
// ERROR. Only the last two are logged with a stack and sent remotely.
std::exception_ptr userError() { return std::make_exception_ptr(TimeOutAPIException()); }
std::exception_ptr programmingError() { return std::make_exception_ptr(ProServerNotFoundException()); }
std::exception_ptr frameworkError() { return std::make_exception_ptr(std::runtime_error("disk gone")); }

class ErrorReporterTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        // Fixes both the line prefix (10:00:00.000) and the file name (local-2025-06-01.log); with
        // the real clock neither could be compared.
        LocalLogger::setClockForTesting([] { return DateTime::local(2025, 6, 1, 10); });
    }

    std::string todaysLog() const
    {
        // Lines may still be waiting to be written, so they are flushed before the file is read.
        LocalLogger::flush();
        return readFile(stored("local-2025-06-01.log"));
    }

    // A reporter whose remote reporting runs, posting into `transport`.
    std::shared_ptr<SentryErrorReporter> startedReporter(std::string productDomain = "tessaly.example")
    {
        auto reporter = std::make_shared<SentryErrorReporter>(
            ErrorReportingConfiguration{kDsn, std::move(productDomain)});
        // Must be in place before initialize and the first report, so that requests are captured
        // instead of going out over the network.
        reporter->setTransport(transport);
        reporter->setDeviceIdLoader([]() -> QCoro::Task<std::string> { co_return "device-7"; });
        bool ran = false;
        // runTask returns only when initialize is done, so the callback's reference to the local
        // flag stays valid.
        runTask(reporter->initialize("prod", [&ran] { ran = true; }, "6.2.1", "windows"));
        EXPECT_TRUE(ran);
        EXPECT_TRUE(reporter->enabled());
        return reporter;
    }

    std::vector<Envelope> sent() const
    {
        std::vector<Envelope> envelopes;
        for (const auto& request : transport->requests) envelopes.push_back(parseEnvelope(bodyText(request.body)));
        return envelopes;
    }

    // GoogleTest builds a new fixture object for each test, so the list of requests starts empty
    // every time.
    std::shared_ptr<CapturingTransport> transport = std::make_shared<CapturingTransport>();
};

TEST_F(ErrorReporterTest, LocalLinesCarryTheLevelMarkAndTheErrorFamily)
{
    struct Case {
        ReportLevel level;
        std::exception_ptr error;
        std::string line;
    };
    // Warning, error and fatal have marks; info and debug have none but keep the space before the
    // family, so those lines show two spaces after the time prefix. Rows that reuse an error
    // differ in level, which keeps them from being counted as repeats.
    const Case cases[] = {
        {ReportLevel::warning, userError(), "\u26a0\ufe0f USER ERROR: TimeOutAPIException"},
        {ReportLevel::info, userError(), " USER ERROR: TimeOutAPIException"},
        {ReportLevel::error, programmingError(),
         "\u274c PROGRAMMING ERROR: ProServerNotFoundException\nat story"},
        // A server's own failure is no fault of the app: filed as what it is, without a stack.
        {ReportLevel::error, std::make_exception_ptr(ServerInternalErrorException(502, "", "https://s.example/api2/x")),
         "\u274c SERVER ERROR: ServerInternalErrorException: https://s.example/api2/x returned 502, "},
        {ReportLevel::fatal, frameworkError(), "\u274c \u2620\ufe0f FRAMEWORK ERROR: disk gone\nat story"},
        {ReportLevel::debug, frameworkError(), " FRAMEWORK ERROR: disk gone\nat story"},
    };
    // Without a DSN, and without initialize, the reporter still writes the local log.
    SentryErrorReporter reporter(ErrorReportingConfiguration{});
    std::string expected;
    for (const Case& c : cases) {
        // The first argument is the stack text and the second the story name. The story name does
        // not appear in the local line.
        reporter.reportException("at story", "Story.name", c.error, {}, c.level);
        expected += kTime + c.line + "\n";
    }
    // Comparing the whole log also catches a stray line, or a stack after an error that should
    // have none.
    EXPECT_EQ(todaysLog(), expected);
}

TEST_F(ErrorReporterTest, StackTraceIsTheErrorsOwnOrTheCallers)
{
    SentryErrorReporter reporter(ErrorReportingConfiguration{});
    // Neither call passes a stack. The first error brings its own, which is used; for the second
    // the reporter takes the stack of the calling code.
    reporter.reportException(
        std::make_exception_ptr(UnknownError(frameworkError(), std::string("frame A\nframe B"))),
        "Story.own");
    reporter.reportException(programmingError(), "Story.caller");

    const std::string log = todaysLog();
    EXPECT_THAT(log, StartsWith(std::string(kTime) + "\u274c PROGRAMMING ERROR: UnknownError: "));
    EXPECT_THAT(log, HasSubstr("\nframe A\nframe B\n"));
    // The caller's stack follows the second error's text.
    const std::size_t second = log.find("ProServerNotFoundException\n");
    ASSERT_NE(second, std::string::npos);
    // " 0# " marks the first frame of a captured stack. Searching only from the second error
    // onwards keeps the first report from satisfying the check.
    EXPECT_THAT(log.substr(second), HasSubstr(" 0# "));
}

TEST_F(ErrorReporterTest, InTheBackgroundOnlyUserErrorsAreWritten)
{
    SentryErrorReporter reporter(ErrorReportingConfiguration{});
    // Reports the application as not resumed, that is, in the background. The user error is still
    // written, with the mark of the default level, error.
    reporter.setLifecycleResumedProvider([] { return false; });
    reporter.reportException("trace", "Story", userError());
    reporter.reportException("trace", "Story", programmingError());
    reporter.reportException("trace", "Story", frameworkError());
    EXPECT_EQ(todaysLog(), std::string(kTime) + "\u274c USER ERROR: TimeOutAPIException\n");
}

TEST_F(ErrorReporterTest, KnownCountdownRingFaultIsIgnored)
{
    SentryErrorReporter reporter(ErrorReportingConfiguration{});
    // The fault is recognised by its message together with the source file in the stack. The same
    // error with other.cpp in its stack must be logged as usual.
    const auto fault = std::make_exception_ptr(
        std::logic_error("Null check operator used on a null value"));
    reporter.reportException("#3 paint (ui/widgets/countdown_ring.cpp:40)", "Otp", fault);
    // Nothing else has been logged in this test, so an ignored fault means that not even the day's
    // file exists.
    EXPECT_FALSE(std::filesystem::exists(stored("local-2025-06-01.log")));
    reporter.reportException("#3 paint (ui/widgets/other.cpp:40)", "Otp", fault);
    EXPECT_THAT(todaysLog(), HasSubstr("FRAMEWORK ERROR: Null check operator"));
}

TEST_F(ErrorReporterTest, BreadcrumbsBeforeRemoteReportingStayLocal)
{
    auto reporter = std::make_shared<SentryErrorReporter>(ErrorReportingConfiguration{kDsn, ""});
    reporter->setTransport(transport);
    reporter->setDeviceIdLoader([]() -> QCoro::Task<std::string> { co_return "device-7"; });
    // Before initialize the message reaches the local log only. It is not kept back and added to
    // later events, so the event below has one breadcrumb instead of two.
    reporter->addLog("before start");
    runTask(reporter->initialize("prod", [] {}, "6.2.1", "windows"));
    reporter->addLog("after start");
    reporter->reportException("trace", "Story.name", frameworkError());

    EXPECT_THAT(todaysLog(), HasSubstr(std::string(kTime) + "Log: before start\n" + kTime +
                                       "Log: after start\n"));
    const auto envelopes = sent();
    // An assertion that stops the test, because the next line reads element 0.
    ASSERT_THAT(envelopes, SizeIs(1));
    const auto& crumbs = envelopes[0].event.at("breadcrumbs").at("values").as_array();
    ASSERT_THAT(crumbs, SizeIs(1));
    EXPECT_EQ(crumbs[0].at("message"), "after start");
}

TEST_F(ErrorReporterTest, DevelopmentFlavoursNeverReportRemotely)
{
    for (const char* flavour : {"dev", "staging"}) {
        SentryErrorReporter reporter(ErrorReportingConfiguration{kDsn, ""});
        // The transport is attached although nothing should be sent: a request made by mistake
        // would show up in the final check.
        reporter.setTransport(transport);
        bool ran = false;
        runTask(reporter.initialize(flavour, [&ran] { ran = true; }, "6.2.1", "windows"));
        // The callback must run even when remote reporting stays off.
        EXPECT_TRUE(ran);
        EXPECT_FALSE(reporter.enabled());
        reporter.reportException("trace", "Story", frameworkError());
    }
    // Without a DSN reports stay local too.
    SentryErrorReporter unconfigured(ErrorReportingConfiguration{});
    unconfigured.setTransport(transport);
    runTask(unconfigured.initialize("prod", [] {}, "6.2.1", "windows"));
    EXPECT_FALSE(unconfigured.enabled());
    EXPECT_THAT(transport->requests, IsEmpty());
}

TEST_F(ErrorReporterTest, OnlyTheAppsOwnFaultsAreSent)
{
    auto reporter = startedReporter();
    // A filter that returns true keeps the error local. An exception_ptr can only be examined by
    // rethrowing it. std::system_error derives from std::runtime_error, but not the reverse, so
    // the plain runtime_error in the last row is not caught and is still sent.
    reporter->addLocalOnlyFilter([](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::system_error&) {
            return true;
        } catch (...) {
            return false;
        }
    });
    struct Case {
        std::exception_ptr error;
        bool sent;
    };
    // A server error is sent only when its host belongs to the configured domain, tessaly.example.
    // api.tessaly.example does; eviltessaly.example merely ends in the same letters, so a plain
    // suffix comparison would be wrong. A channel exception is sent only with the code
    // TESSALY_NATIVE_CPP_EXCEPTION, not for an ordinary platform failure such as the clipboard's.
    const Case cases[] = {
        {userError(), false},
        {std::make_exception_ptr(ServerInternalErrorException(502, "", "https://pro.acme.org/api/x")), false},
        {std::make_exception_ptr(ServerInternalErrorException(502, "", "https://eviltessaly.example/x")), false},
        {std::make_exception_ptr(ServerInternalErrorException(500, "", "https://api.tessaly.example/api2/x")), true},
        {std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::connection_reset))), false},
        {std::make_exception_ptr(PlatformChannelException("Clipboard error", "OpenClipboard failed")), false},
        {std::make_exception_ptr(PlatformChannelException("TESSALY_NATIVE_CPP_EXCEPTION", "bad variant access")), true},
        {programmingError(), true},
        {frameworkError(), true},
    };
    std::size_t expected = 0;
    for (const Case& c : cases) {
        reporter->reportException("trace", "Story", c.error);
        if (c.sent) ++expected;
        // Checked after every row, so a wrong decision shows at once and cannot be balanced by
        // another. Over the nine rows the total runs 0, 0, 0, 1, 1, 1, 2, 3, 4.
        EXPECT_EQ(transport->requests.size(), expected);
    }
    // Kept local all the same, an organisation server's fault as a server error.
    EXPECT_THAT(todaysLog(), HasSubstr("\u274c SERVER ERROR: ServerInternalErrorException: "
                                       "https://pro.acme.org/api/x returned 502"));
}

TEST_F(ErrorReporterTest, EventCarriesStoryLevelUserReleaseAndBreadcrumbs)
{
    auto reporter = startedReporter();
    reporter->addLog("GET https://api.tessaly.example/api2/ping -> 200");
    // navigatorObserver returns a callable that takes the old and the new route. It leaves a
    // breadcrumb of type navigation.
    reporter->navigatorObserver()("/vaults", "/vaults/1");
    reporter->reportException("at frame 1", "PersoVaultOrchestrator.sync", frameworkError(),
                              {{"vaultIndex", 1}}, ReportLevel::warning);

    ASSERT_THAT(transport->requests, SizeIs(1));
    const ErrorReportRequest& request = transport->requests[0];
    EXPECT_EQ(request.url, "https://errors.example.org/api/42/envelope/");
    // Other headers may be present. The key comes from the DSN, and the client version is the
    // release given to initialize.
    EXPECT_THAT(request.headers,
                ::testing::Contains(std::pair<std::string, std::string>(
                    "X-Sentry-Auth", "Sentry sentry_version=7, sentry_client=tessaly-desktop/6.2.1, "
                                     "sentry_key=0123456789abcdef0123456789abcdef")));
    const Envelope envelope = parseEnvelope(bodyText(request.body));
    const auto& event = envelope.event;
    EXPECT_EQ(envelope.header.at("event_id"), event.at("event_id"));
    EXPECT_EQ(envelope.itemHeader.at("type"), "event");
    // The length in the item header must equal the size of the event text in bytes, since a reader
    // of the envelope uses it to find the end of the item.
    EXPECT_EQ(envelope.itemHeader.at("length").to_number<std::size_t>(), envelope.eventText.size());
    EXPECT_EQ(event.at("level"), "warning");
    EXPECT_EQ(event.at("release"), "6.2.1");
    // Joined from the platform and flavour given to initialize, platform first.
    EXPECT_EQ(event.at("environment"), "windows-prod");
    EXPECT_EQ(event.at("user").at("id"), "device-7");
    EXPECT_EQ(event.at("tags").at("storyName"), "PersoVaultOrchestrator.sync");
    const auto& exception = event.at("exception").at("values").at(0);
    EXPECT_EQ(exception.at("type"), "std::runtime_error");
    EXPECT_EQ(exception.at("value"), "disk gone");
    // The stack is passed on as plain text under "extra", next to the hints, not as parsed frames
    // in the exception entry.
    EXPECT_EQ(event.at("extra").at("stackTrace"), "at frame 1");
    EXPECT_EQ(event.at("extra").at("hints").at("vaultIndex"), 1);
    const auto& crumbs = event.at("breadcrumbs").at("values").as_array();
    ASSERT_THAT(crumbs, SizeIs(2));
    EXPECT_EQ(crumbs[0].at("message"), "GET https://api.tessaly.example/api2/ping -> 200");
    EXPECT_EQ(crumbs[1].at("type"), "navigation");
    EXPECT_EQ(crumbs[1].at("data").at("to"), "/vaults/1");
}

TEST_F(ErrorReporterTest, OnlyTheLastHundredBreadcrumbsAreKept)
{
    auto reporter = startedReporter();
    for (int i = 0; i < 120; ++i) reporter->addLog("step " + std::to_string(i));
    reporter->reportException("trace", "Story", frameworkError());
    const auto envelopes = sent();
    const auto& crumbs = envelopes.at(0).event.at("breadcrumbs").at("values").as_array();
    // Adding 120 with room for 100 drops the oldest 20, steps 0 to 19. What remains runs from step
    // 20 to step 119, oldest first.
    ASSERT_THAT(crumbs, SizeIs(SentryClient::kMaxBreadcrumbs));
    EXPECT_EQ(crumbs.front().at("message"), "step 20");
    EXPECT_EQ(crumbs.back().at("message"), "step 119");
}

// A flood of one fault (a local process sending malformed frames to the browser bridge) is one
// line and one report, then its count once the minute is over; another fault, or the same one in
// another place or at another level, is reported as usual.
TEST_F(ErrorReporterTest, AnErrorRepeatedWithinAMinuteIsReportedOnceThenCounted)
{
    auto reporter = startedReporter();
    std::chrono::steady_clock::time_point now{};
    // The reporter reads this variable through the reference, so the test moves time by hand and
    // never waits. This clock is separate from the pinned log clock, which is why every line keeps
    // the same time.
    reporter->setRepeatClockForTesting([&now] { return now; });
    const auto countOf = [](const std::string& text, const std::string& part) {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    };

    // The 300 reports are 100 ms apart, so they cover 30 seconds. The first is written and sent;
    // the other 299 are only counted.
    for (int i = 0; i < 300; ++i) {
        reporter->reportException("trace", "SocketServer.frame", frameworkError());
        now += 100ms;
    }
    // A different story or level makes a separate fault with its own minute, and so does a
    // different error. The second user error is the only repeat among these four.
    reporter->reportException("trace", "Other.story", frameworkError());
    reporter->reportException("trace", "SocketServer.frame", frameworkError(), {}, ReportLevel::warning);
    reporter->reportException("trace", "SocketServer.frame", userError());
    reporter->reportException("trace", "SocketServer.frame", userError());
    // The three are the first of the flood, the one from Other.story and the one at warning level.
    EXPECT_EQ(countOf(todaysLog(), "FRAMEWORK ERROR: disk gone\ntrace\n"), 3u);
    EXPECT_EQ(countOf(todaysLog(), "USER ERROR: TimeOutAPIException\n"), 1u);
    EXPECT_EQ(countOf(todaysLog(), "REPEATED"), 0u) << "the minute is not over";
    // The same three are sent; the user error stays local.
    EXPECT_THAT(sent(), SizeIs(3));

    // Once the first report's minute is over, its count comes with the next line.
    now += 30s;
    // A full minute has now passed since the first report. There is no timer to wait for: the call
    // to addLog brings out the count, ahead of its own line. The user error's minute began at 30
    // seconds and is still running.
    reporter->addLog("next");
    EXPECT_THAT(todaysLog(), HasSubstr(std::string(kTime) + "\u274c REPEATED 299 MORE TIMES: disk gone\n" + kTime +
                                       "Log: next\n"));
    now += 60s;
    // At 120 seconds the user error's single repeat is due as well, worded "1 MORE TIME". The
    // flood's minute is long over, so this report is written and sent again, and the next one is
    // counted anew.
    reporter->reportException("trace", "SocketServer.frame", frameworkError());
    reporter->reportException("trace", "SocketServer.frame", frameworkError());
    EXPECT_THAT(todaysLog(), HasSubstr("\u274c REPEATED 1 MORE TIME: TimeOutAPIException\n"));
    // One count for the flood and one for the user error. The faults reported once have nothing to
    // count, and the latest repeat is still within its minute.
    EXPECT_EQ(countOf(todaysLog(), "REPEATED"), 2u) << "each count is written once";
    EXPECT_EQ(countOf(todaysLog(), "FRAMEWORK ERROR: disk gone\ntrace\n"), 4u) << "a new minute, a new report";
    EXPECT_THAT(sent(), SizeIs(4));
}

TEST(SentryNativeHttpClient, RequestGoesThroughTheNativePathAsAPost)
{
    struct Case {
        const char* url;
        const char* host;
        int port;
        const char* path;
    };
    // Without a port in the URL, https gives 443. A query string stays part of the path.
    const Case cases[] = {
        {"https://errors.example.org/api/42/envelope/", "errors.example.org", 443, "/api/42/envelope/"},
        {"https://errors.example.org/api/42/envelope/?sentry_key=k&x=1", "errors.example.org", 443,
         "/api/42/envelope/?sentry_key=k&x=1"},
        {"http://127.0.0.1:9000/api/1/envelope/", "127.0.0.1", 9000, "/api/1/envelope/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const NativeHttpRequest native = SentryNativeHttpClient::toNativeRequest(
            {c.url, {{"Content-Type", "application/x-sentry-envelope"}}, {'a', 'b'}});
        EXPECT_EQ(native.host, c.host);
        EXPECT_EQ(native.port, c.port);
        EXPECT_EQ(native.path, c.path);
        EXPECT_EQ(native.method, "POST");
        // The body travels as bytes, so the text field has to stay unset.
        EXPECT_EQ(native.dataBytes, (Bytes{'a', 'b'}));
        EXPECT_EQ(native.data, std::nullopt);
        EXPECT_EQ(native.acceptHeader, std::nullopt);
        EXPECT_THAT(native.responseHeadersToFetch, IsEmpty());
        EXPECT_EQ(native.timeoutSeconds, 3);
        EXPECT_THAT(native.headers, ElementsAre(std::pair<std::string, std::string>(
                                        "Content-Type", "application/x-sentry-envelope")));
    }
}

TEST(SentryNativeHttpClient, FailedNativeReplyRaisesItsError)
{
    SentryNativeHttpClient client;
    // The sender is static and shared by all clients in the process, so it must be cleared before
    // the test ends or it would answer requests in later tests.
    SentryNativeHttpClient::setNativeRequestSender(
        [](NativeHttpRequest) -> QCoro::Task<std::optional<NativeHttpReply>> {
            NativeHttpReply reply;
            reply.success = false;
            reply.error = "Proxy refused the connection";
            co_return reply;
        });
    try {
        runTask(client.send({"https://errors.example.org/api/42/envelope/", {}, {}}));
        FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
        // The reply's error text becomes the exception's message unchanged, so the cause is not
        // lost.
        EXPECT_STREQ(error.what(), "Proxy refused the connection");
    }
    SentryNativeHttpClient::setNativeRequestSender(
        [](NativeHttpRequest) -> QCoro::Task<std::optional<NativeHttpReply>> { co_return std::nullopt; });
    // A missing reply must raise too. Only std::exception is required here, not a certain type.
    EXPECT_THROW(runTask(client.send({"https://errors.example.org/api/42/envelope/", {}, {}})),
                 std::exception);
    // Clears the shared sender and at the same time sets up the third case: sending with no sender
    // at all.
    SentryNativeHttpClient::setNativeRequestSender({});
    EXPECT_THROW(runTask(client.send({"https://errors.example.org/api/42/envelope/", {}, {}})),
                 std::runtime_error);
}

TEST_F(ErrorReporterTest, EnvelopeReachesALocalServerThroughTheNativePath)
{
    LocalResponder responder;
    // No transport is set on the reporter in this test, so the request takes the native path to
    // this sender and over a real connection.
    SentryNativeHttpClient::setNativeRequestSender(sendWithQt);
    // The port is known only once the responder runs, so the DSN is put together here. It uses
    // http, and its project number 7 appears again in the request path.
    const std::string dsn = "http://0123456789abcdef0123456789abcdef@127.0.0.1:" +
                            std::to_string(responder.port()) + "/7";
    auto reporter = std::make_shared<SentryErrorReporter>(ErrorReportingConfiguration{dsn, ""});
    reporter->setDeviceIdLoader([]() -> QCoro::Task<std::string> { co_return "device-7"; });
    runTask(reporter->initialize("prod", [] {}, "6.2.1", "windows"));

    reporter->reportException("trace", "Story.remote", programmingError());
    // The post finishes after reportException has returned, so the loop has to run until the
    // request arrives.
    spinUntil([&] { return !responder.requests().empty(); });
    SentryNativeHttpClient::setNativeRequestSender({});

    const QByteArray raw = responder.requests()[0];
    // The blank line ends the HTTP head; the envelope starts 4 bytes further on, after "\r\n\r\n".
    const qsizetype headerEnd = raw.indexOf("\r\n\r\n");
    const QByteArray head = raw.left(headerEnd);
    EXPECT_TRUE(head.startsWith("POST /api/7/envelope/ HTTP/1.1\r\n")) << head.toStdString();
    // The leading line break ties the match to the start of a header line, and the trailing one to
    // the end of its value.
    EXPECT_TRUE(head.contains("\r\nX-Sentry-Auth: Sentry sentry_version=7, "
                              "sentry_client=tessaly-desktop/6.2.1, "
                              "sentry_key=0123456789abcdef0123456789abcdef\r\n"));
    EXPECT_TRUE(head.contains("\r\nContent-Type: application/x-sentry-envelope\r\n"));
    const Envelope envelope = parseEnvelope(raw.mid(headerEnd + 4).toStdString());
    EXPECT_EQ(envelope.event.at("tags").at("storyName"), "Story.remote");
    EXPECT_EQ(envelope.event.at("exception").at("values").at(0).at("value"),
              "ProServerNotFoundException");
}

}  // namespace
}  // namespace tessaly::testing

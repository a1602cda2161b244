/*
 * Checks how the text of a link is mapped to a kind, and how an arriving link reaches its handler.
 * The table test calls the recogniser alone. The dispatch tests replace the link source, the
 * handlers and the one-time password callback, which are shared static state, with lambdas that
 * write to one list of events. A test sets the initial link, runs the story to its end, then plays
 * later links through the callback the story handed to the source.
 */
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <qcorotimer.h>

#include "stories/links/tessaly_app_links.h"
#include "stories/totp/totp_link_story.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "vaults/setup/pro_setup_story.h"

namespace tessaly {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::runTask;
using testing::spinUntil;

// A text that does not parse also gives nullopt, the very answer some cases expect, so a failed
// parse is recorded as a failure of its own.
std::optional<AppLinkKind> kindOf(const std::string& text)
{
    const auto link = Uri::parse(text);
    EXPECT_TRUE(link) << text;
    return link ? TessalyAppLinks::recognise(*link) : std::nullopt;
}

TEST(AppLinks, KindsAreRecognisedInOrder)
{
    using K = AppLinkKind;
    const std::string web = "https://" + productWebHost();
    struct Case {
        std::string text;
        std::optional<AppLinkKind> kind;
    };
    // Near misses sit beside the links they resemble: a missing code or buttonId, an extra path
    // segment or a foreign host gives nullopt. How much the scheme matters depends on the kind:
    // https is taken for protocol and device-protocol but not for openidconnect, and browser-setup
    // is accepted even under "other".
    const std::vector<Case> cases = {
        {"tessaly://contact-protocol?code=abc", K::contactInvitation},
        {"tessaly://contact-protocol?name=Ann", std::nullopt},
        {web + "/contact-protocol?code=abc", K::contactInvitation},
        {web + "/a/contact-protocol?code=abc", std::nullopt},
        {"https://elsewhere.example/contact-protocol?code=abc", std::nullopt},
        {"tessaly://protocol?url=https%3A%2F%2Fp.example&buttonId=7", K::connector},
        {"https://protocol?url=u&buttonId=7", K::connector},
        {"tessaly://protocol?url=u", std::nullopt},
        {"tessaly://browser-setup", K::browserSetup},
        {"other://browser-setup/x?y=1", K::browserSetup},
        {"tessaly://pro-setup?url=https%3A%2F%2Forg.example", K::proSetup},
        {web + "/pro-setup?url=https%3A%2F%2Forg.example", K::proSetup},
        {web + "/pro-setup/again?url=https%3A%2F%2Forg.example", std::nullopt},
        {"tessaly://device-protocol?code=123", K::devicePairing},
        {"https://device-protocol?code=123", K::devicePairing},
        {"otpauth://totp/Bank:ann?secret=JBSWY3DP", K::oneTimePassword},
        {"otpauth://hotp/Bank:ann?secret=JBSWY3DP", std::nullopt},
        {"tessaly://openidconnect/?code=c&state=s", K::singleSignOnRedirect},
        {"tessaly://openidconnect/?error=access_denied", K::singleSignOnRedirect},
        {"https://openidconnect/?code=c", std::nullopt},
        {"tessaly://something-else?code=1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kindOf(c.text), c.kind);
    }
}

// The app's link source and handlers as the test drives them; what happened, in order.
class AppLinkDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambdas read the fixture when they are called, so a test may set initial after SetUp
        // as long as it does so before running the story. Keeping the callback in later lets a
        // test deliver a link by a plain call.
        TessalyAppLinks::_appLinksService() = {
            .getInitialLink = [this]() -> QCoro::Task<std::optional<std::string>> { co_return initial; },
            .listen = [this](std::function<void(std::string)> onLink) { later = std::move(onLink); },
            .focusWindow = [this] { events.push_back("focus"); },
        };
        AppLinkHandlers& handlers = TessalyAppLinks::handlers();
        // Copied before the assignments below, because handlers is a reference to the shared
        // object.
        savedHandlers = handlers;
        handlers.handleContactProtocolLink = [this](Uri link) { return slowHandler("contact", std::move(link)); };
        handlers.handleConnectorLink = [this](Uri link) { return slowHandler("connector", std::move(link)); };
        // Cleared so that a test starts with this hook missing, whatever was installed before.
        handlers.showBrowserExtensionSetupsDialog = nullptr;
        TotpLinkStory::callbacks().requestChooseVault = [this]() -> QCoro::Task<ChosenVault> {
            events.push_back("totp");
            co_return ChosenVault{};
        };
    }

    void TearDown() override
    {
        // The installed lambdas capture this fixture and would dangle once it is destroyed.
        TessalyAppLinks::_appLinksService() = {};
        TessalyAppLinks::handlers() = savedHandlers;
        TotpLinkStory::callbacks() = {};
    }

    // Runs on after its dispatch returned: it ends only through the event loop.
    QCoro::Task<> slowHandler(std::string name, Uri link)
    {
        // Recorded before the first suspension, so the entry is in the list as soon as the handler
        // has been called; QCoro tasks start running at once.
        events.push_back(name + " " + link.host());
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        events.push_back(name + " done");
    }

    std::vector<std::string> linkLogs()
    {
        std::vector<std::string> lines;
        for (const auto& line : reporter->logs) {
            if (line.find("AppLink = ") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }

    std::optional<std::string> initial;
    std::function<void(std::string)> later;
    std::vector<std::string> events;
    AppLinkHandlers savedHandlers;
    testing::ScopedRecordingReporter reporter;
};

TEST_F(AppLinkDispatch, InitialAndLaterLinksAreStartedNotAwaitedAndOnlyLaterOnesFocus)
{
    initial = "tessaly://contact-protocol?code=SECRET-CODE-1";
    runTask(TessalyAppLinks::storyReadInitialAppLinkAndListen());
    // The story has ended, yet "contact done" is absent: it would be listed had the story awaited
    // the handler's 20 ms sleep.
    EXPECT_THAT(events, ElementsAre("contact contact-protocol"));
    ASSERT_TRUE(later);

    later("tessaly://protocol:8443/partner?url=https%3A%2F%2Fp.example&buttonId=SECRET-BUTTON");
    EXPECT_THAT(events, ElementsAre("contact contact-protocol", "connector protocol", "focus"));
    // Three entries so far and one "done" from each of the two handlers make five. Their order is
    // left open below.
    spinUntil([this] { return events.size() == 5; });
    EXPECT_THAT(events, Contains("contact done"));
    EXPECT_THAT(events, Contains("connector done"));

    later("otpauth://totp/Bank:ann?secret=JBFHX9CSUMMI2IFV");
    // The last entry before this link was a "done", so a trailing "focus" can only come from this
    // link.
    spinUntil([this] { return events.back() == "focus"; });
    EXPECT_THAT(events, Contains("totp"));

    // Scheme, host, port and path are kept and the query is dropped; an empty path is written as
    // "/".
    EXPECT_THAT(linkLogs(), ElementsAre("initial AppLink = tessaly://contact-protocol/",
                                        "AppLink = tessaly://protocol:8443/partner", "AppLink = otpauth://totp/Bank:ann"));
    // Looks at every recorded log line, not just those linkLogs selects, so a secret logged
    // elsewhere on the way would show too.
    for (const auto& line : reporter->logs) {
        EXPECT_THAT(line, ::testing::Not(HasSubstr("SECRET"))) << line;
        EXPECT_THAT(line, ::testing::Not(HasSubstr("JBSWY3DP"))) << line;
    }
    EXPECT_THAT(reporter->reports, IsEmpty());
}

TEST_F(AppLinkDispatch, UnknownLinksAreIgnoredAndMissingHandlersReported)
{
    runTask(TessalyAppLinks::storyReadInitialAppLinkAndListen());
    EXPECT_THAT(linkLogs(), IsEmpty());
    later("tessaly://nothing-here?code=1");
    // Bringing the window forward does not depend on the link being recognised.
    EXPECT_THAT(events, ElementsAre("focus"));
    EXPECT_THAT(reporter->reports, IsEmpty());

    // The browser set-up hook is not installed yet.
    later("tessaly://browser-setup");
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].context, "_handleAppLink");

    bool opened = false;
    // The hook is looked up when a link is dispatched, so installing it after listening has begun
    // still takes effect.
    TessalyAppLinks::handlers().showBrowserExtensionSetupsDialog = [&opened] { opened = true; };
    later("tessaly://browser-setup");
    EXPECT_TRUE(opened);
    EXPECT_EQ(reporter->reports.size(), 1u);
}

TEST_F(AppLinkDispatch, AMissingSourceIsReported)
{
    TessalyAppLinks::_appLinksService() = {};
    runTask(TessalyAppLinks::storyReadInitialAppLinkAndListen());
    // One report stands for the whole source, although all three of its functions are empty.
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].context, "storyReadInitialAppLinkAndListen");
}

}  // namespace
}  // namespace tessaly

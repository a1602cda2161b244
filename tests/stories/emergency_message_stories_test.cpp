/*
 * Runs the polling for emergency messages against a fake clock and a fake fetcher, then checks the
 * banner, the delay to the next fetch and the reported errors. The fakes read the fixture's `now`,
 * `reply` and `fetchFails` at each call, so a test changes a field and calls showAgain() to see
 * its effect. Polling and banner live in state shared by the whole process, so each test starts
 * with an empty banner and ends with the polling stopped. The last test puts the real HTTP fetcher
 * and a local server in place of the fakes.
 */
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app_stories_fixture.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/app_version/app_version.h"
#include "state/app/emergency_message_banner_state.h"
#include "stories/messages/emergency_message_stories.h"
#include "support/local_personal_server.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using namespace std::chrono_literals;

// A clock that stands still lets the display rules be checked to the second, on either side of a
// bound.
const DateTime kNow = DateTime::utc(2026, 3, 14, 10, 0);

// A message as a fresh reply would give it: its own copy of the texts.
EmergencyMessage urgent(std::string english = "Incident in progress")
{
    EmergencyMessage message;
    // Each call allocates new texts, so two equal messages never share a pointer; the folding test
    // depends on this.
    message.texts = std::make_shared<const EmergencyMessage::Texts>(
        EmergencyMessage::Texts{{"en", std::move(english)}, {"fr", "Incident en cours"}});
    return message;
}

class UrgentMessages : public AppStoriesTest {
protected:
    void SetUp() override
    {
        AppStoriesTest::SetUp();
        emergencyMessageBannerState().setValue({});
        // Both lambdas hold `this`, so TearDown must replace them before the fixture is destroyed.
        dateTimeProvider() = [this] { return now; };
        // A coroutine lambda keeps its captures in the lambda object, not in the coroutine frame,
        // so this fetcher must stay installed while a fetch runs. The count goes up before the
        // throw, so failed fetches count too.
        emergencyMessageFetcher() = [this]() -> QCoro::Task<EmergencyMessageWithCheckInterval> {
            ++fetches;
            if (fetchFails) throw std::runtime_error("fetcher broke");
            co_return EmergencyMessageWithCheckInterval(reply);
        };
    }
    void TearDown() override
    {
        // Stops the polling first: a timer still pending could otherwise call the HTTP fetcher
        // installed on the next line.
        EmergencyMessageStories::pauseEmergencyMessagePeriodicFetch();
        emergencyMessageFetcher() = httpEmergencyMessageFetcher();
        dateTimeProvider() = [] { return DateTime::now(); };
        emergencyMessageBannerState().setValue({});
        registerTessalyApi(nullptr);
        AppStoriesTest::TearDown();
    }

    // The window is hidden and shown again.
    void showAgain()
    {
        // Without the pause the launch would do nothing, since a launch during polling does not
        // fetch.
        EmergencyMessageStories::pauseEmergencyMessagePeriodicFetch();
        runTask(EmergencyMessageStories::launchEmergencyMessagePeriodicFetch());
    }

    // Refers to the live state, so a test that needs an earlier value must copy it.
    static const EmergencyMessageBannerState& banner() { return emergencyMessageBannerState().value(); }

    DateTime now = kNow;
    EmergencyMessageWithCheckInterval reply{urgent(), 30};
    int fetches = 0;
    bool fetchFails = false;
};

TEST_F(UrgentMessages, DisplayRules)
{
    struct Row {
        std::string name;
        std::string appVersion;
        std::function<void(EmergencyMessage&)> shape;
        bool shown;
    };
    // The publish date is inclusive and the end date exclusive: at kNow, a message published at
    // kNow shows and one ending at kNow does not. Both version bounds are inclusive, and a missing
    // bound sets no limit. "3.1.5+42" passes a maximum of "3.1.5" because the part from the plus
    // sign is left out of the comparison.
    const std::vector<Row> rows = {
        {"no limits", "3.1.5", [](EmergencyMessage&) {}, true},
        {"published a minute ahead", "3.1.5", [](EmergencyMessage& m) { m.publishDate = kNow + 1min; }, false},
        {"published now", "3.1.5", [](EmergencyMessage& m) { m.publishDate = kNow; }, true},
        {"ends now", "3.1.5", [](EmergencyMessage& m) { m.maxDate = kNow; }, false},
        {"ends in a second", "3.1.5", [](EmergencyMessage& m) { m.maxDate = kNow + 1s; }, true},
        {"ended", "3.1.5", [](EmergencyMessage& m) { m.maxDate = kNow - 1s; }, false},
        {"both bounds equal the version", "5.2.0",
         [](EmergencyMessage& m) { m.minVersion = "5.2.0", m.maxVersion = "5.2.0"; }, true},
        {"maximum below", "5.2.0", [](EmergencyMessage& m) { m.minVersion = "5.2.0", m.maxVersion = "5.1.9"; }, false},
        {"only a maximum above", "3.1.5", [](EmergencyMessage& m) { m.maxVersion = "3.2.0"; }, true},
        {"only a minimum above", "3.1.5", [](EmergencyMessage& m) { m.minVersion = "3.1.6"; }, false},
        {"only a minimum below", "3.1.5", [](EmergencyMessage& m) { m.minVersion = "3.0.0"; }, true},
        {"a build number is no part of the version", "3.1.5+42", [](EmergencyMessage& m) { m.maxVersion = "3.1.5"; },
         true},
        {"hidden on Windows", "3.1.5", [](EmergencyMessage& m) { m.hideWindows = true; }, false},
        {"hidden on Android only", "3.1.5", [](EmergencyMessage& m) { m.hideAndroid = true; }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setAppVersionCacheForTesting(row.appVersion);
        EmergencyMessage message = urgent();
        row.shape(message);
        // Asks for the decision directly, so no fetch, timer or banner state takes part.
        EXPECT_EQ(EmergencyMessageStories::_shouldShowEmergencyMessage({message, 60}), row.shown);
    }
}

TEST_F(UrgentMessages, AMessagePublishedLaterShowsAtTheFetchAfterItsDate)
{
    reply.emergencyMessage->publishDate = kNow + 1min;
    runTask(EmergencyMessageStories::launchEmergencyMessagePeriodicFetch());
    EXPECT_FALSE(banner().message.has_value());
    // A withheld message does not change the schedule: the delay is still the 30 minutes of the
    // reply.
    EXPECT_EQ(EmergencyMessageStories::nextFetchDelay(), 30min);

    // Moving the fake clock fires no timer; the fetch comes from showAgain().
    now = kNow + 2min;
    showAgain();
    ASSERT_TRUE(banner().message.has_value());
    EXPECT_TRUE(banner().isExpanded);
}

TEST_F(UrgentMessages, AFoldedMessageStaysFoldedUntilItChanges)
{
    runTask(EmergencyMessageStories::launchEmergencyMessagePeriodicFetch());
    EXPECT_TRUE(banner().isExpanded);
    EmergencyMessageStories::toggleEmergencyMessageBanner();
    EXPECT_FALSE(banner().isExpanded);
    ASSERT_TRUE(banner().message.has_value());

    // The same message from a new reply.
    reply.emergencyMessage = urgent();
    showAgain();
    // The new reply has equal texts at another address, so staying folded shows that messages are
    // compared by content.
    EXPECT_FALSE(banner().isExpanded);
    EXPECT_TRUE(banner().message.has_value());

    reply.emergencyMessage = urgent("Incident resolved");
    showAgain();
    EXPECT_TRUE(banner().isExpanded);
    EXPECT_EQ(banner().message->text("en"), "Incident resolved");

    // An open banner stays open for the same message.
    showAgain();
    EXPECT_TRUE(banner().isExpanded);

    reply.emergencyMessage.reset();
    showAgain();
    // Compares the whole state, so the fold flag must be back at its default as well as the
    // message gone.
    EXPECT_EQ(banner(), EmergencyMessageBannerState{});
}

TEST_F(UrgentMessages, OnePollingAndOneTimerAtATime)
{
    runTask(EmergencyMessageStories::launchEmergencyMessagePeriodicFetch());
    runTask(EmergencyMessageStories::launchEmergencyMessagePeriodicFetch());
    // The second launch found the polling running and returned without a fetch.
    EXPECT_EQ(fetches, 1);
    EXPECT_TRUE(EmergencyMessageStories::isPolling());

    EmergencyMessageStories::pauseEmergencyMessagePeriodicFetch();
    EXPECT_EQ(EmergencyMessageStories::nextFetchDelay(), std::nullopt);
    EXPECT_FALSE(EmergencyMessageStories::isPolling());

    reply.checkIntervalInMinutes = 5;
    showAgain();
    showAgain();
    // One fetch from the first launch and one from each showAgain(), which pauses before it
    // launches.
    EXPECT_EQ(fetches, 3);
    // The newest reply sets the delay, so 5 minutes replaces the earlier 30.
    EXPECT_EQ(EmergencyMessageStories::nextFetchDelay(), 5min);
}

TEST_F(UrgentMessages, TheTimerFetchesAgainWhileThePollingRuns)
{
    // An interval of zero makes the timer due at once, so the test has no real minutes to wait.
    reply.checkIntervalInMinutes = 0;
    runTask(EmergencyMessageStories::launchEmergencyMessagePeriodicFetch());
    // The launch accounts for one fetch; the other two must come from the timer.
    spinUntil([&] { return fetches >= 3; });
    EmergencyMessageStories::pauseEmergencyMessagePeriodicFetch();
    const int paused = fetches;
    // Gives a timer that survived the pause several turns of the event loop in which to fire.
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(fetches, paused);
}

TEST_F(UrgentMessages, ABrokenFetcherKeepsTheBannerAndRetriesInAnHour)
{
    runTask(EmergencyMessageStories::launchEmergencyMessagePeriodicFetch());
    // A copy, because a reference would compare the live state with itself below.
    const EmergencyMessageBannerState before = banner();
    fetchFails = true;
    showAgain();
    EXPECT_EQ(banner(), before);
    EXPECT_EQ(EmergencyMessageStories::nextFetchDelay(), 60min);
    EXPECT_EQ(reportContexts(), std::vector<std::string>{"EmergencyMessageStories._fetchEmergencyMessage"});
    // An exception from the fetcher is handled within the fetch, so the polling goes on.
    EXPECT_TRUE(EmergencyMessageStories::isPolling());
}

TEST_F(UrgentMessages, AFailureOfTheDecisionStopsThePolling)
{
    // "three" cannot be read as a version, so the fetch succeeds and the display decision throws.
    // That error ends the polling and is reported under the launch, not the fetch.
    reply.emergencyMessage->minVersion = "three";
    runTask(EmergencyMessageStories::launchEmergencyMessagePeriodicFetch());
    EXPECT_FALSE(EmergencyMessageStories::isPolling());
    EXPECT_EQ(reportContexts(),
              std::vector<std::string>{"EmergencryMessageStories.launchEmergencyMessagePeriodicFetch"});

    // The next show of the window starts again.
    reply.emergencyMessage->minVersion.reset();
    // The polling has already stopped, so a plain launch fetches without a pause first.
    runTask(EmergencyMessageStories::launchEmergencyMessagePeriodicFetch());
    EXPECT_TRUE(EmergencyMessageStories::isPolling());
    EXPECT_TRUE(banner().message.has_value());
}

TEST_F(UrgentMessages, FromTheLocalServer)
{
    QTemporaryDir configFolder;
    const std::string config = configFolder.filePath("config.json").toStdString();
    std::ofstream(config) << R"({"emergencyMessageCheckFrequencyMinutes": 15,
        "emergencyMessage": {"en": "Maintenance tonight", "fr": "Maintenance ce soir",
                             "minVersion": "3.0.0", "hideAndroid": true, "link": "https://status.example.org"}})";
    const PluginNativePath nativePath;
    dateTimeProvider() = [] { return DateTime::now(); };
    emergencyMessageFetcher() = httpEmergencyMessageFetcher();
    {
        // The block limits the server's life: the registered API keeps the server's address after
        // it has stopped, which makes the next fetch fail.
        const LocalPersonalServer server({"--config", config});
        registerTessalyApi(std::make_shared<TessalyApi>("3.1.5", server.baseUrl()));
        runTask(EmergencyMessageStories::launchEmergencyMessagePeriodicFetch());
        ASSERT_TRUE(banner().message.has_value());
        EXPECT_EQ(banner().message->text("fr"), "Maintenance ce soir");
        EXPECT_EQ(banner().message->link, "https://status.example.org");
        EXPECT_EQ(EmergencyMessageStories::nextFetchDelay(), 15min);
    }
    // The server is gone: no banner, no error shown, another try in an hour.
    showAgain();
    // Here the banner is cleared, whereas a fetcher that throws leaves it as it was. The HTTP
    // fetcher reports the failure under its own context.
    EXPECT_FALSE(banner().message.has_value());
    EXPECT_EQ(EmergencyMessageStories::nextFetchDelay(), 60min);
    EXPECT_EQ(reportContexts(), std::vector<std::string>{"fetchEmergencyMessage"});
}

}  // namespace
}  // namespace tessaly::testing

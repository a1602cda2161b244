/*
 * Checks how reports of network kinds become a single online flag, when listeners for a restored
 * connection run, and what is written to the local log. The tests call onConnectivityChanged
 * directly in place of a system watcher, each on objects of its own. Log lines are read back from
 * files in the fixture's data folder.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log/local_logger.h"
#include "state/app/tessaly_connectivity.h"
#include "state_fixture.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using K = ConnectivityResult;

// Adds a fresh local logger to the shared fixture. The logger is static, so it is reset on both
// sides of a test to keep one test's logging out of the next; at the end this happens before the
// base fixture is torn down.
class ConnectivityTest : public BusinessStateTest {
protected:
    void SetUp() override
    {
        BusinessStateTest::SetUp();
        LocalLogger::resetForTesting();
    }
    void TearDown() override
    {
        LocalLogger::resetForTesting();
        BusinessStateTest::TearDown();
    }

    std::vector<std::string> logLines() const
    {
        // Has to come before the files are opened, so that lines still held by the logger are on
        // disk.
        LocalLogger::flush();
        std::vector<std::string> lines;
        for (const auto& entry : std::filesystem::directory_iterator(dataFolder())) {
            // Searching backwards from position 0 can only match at the start, so this keeps the
            // files whose names begin with the prefix.
            if (entry.path().filename().string().rfind("v6-local-", 0) != 0) continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) lines.push_back(line);
        }
        return lines;
    }
};

// One suitable kind is enough, as bluetooth with wifi shows, and an empty report counts as
// offline. Before any report the value is online.
TEST_F(ConnectivityTest, OnlineWithEthernetMobileWifiOrVpn)
{
    struct Case {
        std::vector<K> kinds;
        bool online;
    };
    const std::vector<Case> cases = {
        {{K::ethernet}, true}, {{K::mobile}, true},     {{K::wifi}, true},
        {{K::vpn}, true},      {{K::bluetooth}, false}, {{K::none}, false},
        {{K::other}, false},   {{}, false},             {{K::bluetooth, K::wifi}, true},
    };
    TessalyConnectivity connectivity;
    EXPECT_TRUE(connectivity.value());
    for (const Case& c : cases) {
        connectivity.onConnectivityChanged(c.kinds);
        EXPECT_EQ(connectivity.value(), c.online) << toString(c.kinds);
        EXPECT_EQ(connectivity.lastValue(), c.online);
    }
}

// Calls count changes from offline to online, not reports. In the last case bluetooth and other
// each take the connection down, and vpn and mobile each bring it back, which makes 2. A first
// report of wifi gives 0, because the object starts online.
TEST_F(ConnectivityTest, RestoredListenersRunOnlyWhenGoingFromOfflineToOnline)
{
    struct Case {
        std::vector<std::vector<K>> reports;
        int calls;
    };
    const std::vector<Case> cases = {
        {{{K::wifi}}, 0},
        {{{K::none}, {K::wifi}}, 1},
        {{{K::wifi}, {K::ethernet}}, 0},
        {{{K::none}, {K::none}, {K::wifi}, {K::wifi}}, 1},
        {{{K::wifi}, {K::bluetooth}, {K::vpn}, {K::other}, {K::mobile}}, 2},
    };
    for (const Case& c : cases) {
        // A new object for each case, since both the online state and the listeners would
        // otherwise carry over.
        TessalyConnectivity connectivity;
        int calls = 0;
        connectivity.addConnectivityRestoredListener([&] { ++calls; });
        for (const auto& report : c.reports) connectivity.onConnectivityChanged(report);
        EXPECT_EQ(calls, c.calls) << c.reports.size();
    }
}

// One return to online runs listeners that remove themselves, add another and throw. The removal
// skips nobody, the added one runs last in the same pass, and the exception is reported without
// stopping the rest.
TEST_F(ConnectivityTest, EachRestoredListenerRunsOnceInOrderEvenWhenTheListChanges)
{
    TessalyConnectivity connectivity;
    std::vector<std::string> calls;
    // Captured by reference, because the id is known only once the registration has returned,
    // after the lambda was made.
    ListenerId selfRemoving = 0;
    selfRemoving = connectivity.addConnectivityRestoredListener([&] {
        calls.push_back("leaves");
        connectivity.removeConnectivityRestoredListener(selfRemoving);
    });
    connectivity.addConnectivityRestoredListener([&] {
        calls.push_back("second");
        connectivity.addConnectivityRestoredListener([&] { calls.push_back("added"); });
    });
    connectivity.addConnectivityRestoredListener([&] { throw std::runtime_error("port busy"); });
    connectivity.addConnectivityRestoredListener([&] { calls.push_back("last"); });

    // Goes offline first; the object starts online, so wifi alone would restore nothing.
    connectivity.onConnectivityChanged({K::none});
    connectivity.onConnectivityChanged({K::wifi});

    EXPECT_THAT(calls, ElementsAre("leaves", "second", "last", "added"));
    // Four were registered, one left and one was added. The listener that threw stays registered.
    EXPECT_EQ(connectivity.connectivityRestoredListenerCount(), 4u);
    EXPECT_THAT(reportContexts(*reporter), ElementsAre("onConnectivityRestored"));
}

TEST_F(ConnectivityTest, EveryReportIsWrittenToTheLocalLog)
{
    TessalyConnectivity connectivity;
    connectivity.onConnectivityChanged({K::none});
    connectivity.onConnectivityChanged({K::wifi, K::vpn});
    const auto lines = logLines();
    // Ends the test if the count is wrong, before the lines are indexed.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], EndsWith(" - connectivityChange [ConnectivityResult.none]"));
    EXPECT_THAT(lines[1], EndsWith(
        " - connectivityChange [ConnectivityResult.wifi, ConnectivityResult.vpn]"));
}

// These tests install no watching, as a program without the app's start-up: nothing is
// followed, and the professional writes are not refused as offline.
TEST_F(ConnectivityTest, WithoutAnInstalledWatchingTheValueStaysOnline)
{
    TessalyConnectivity connectivity;
    EXPECT_FALSE(connectivity.start());
    EXPECT_TRUE(connectivity.value());
    // No report has arrived, so there is no last value, although value() already answers online.
    EXPECT_EQ(connectivity.lastValue(), std::nullopt);
}

}  // namespace
}  // namespace tessaly::testing

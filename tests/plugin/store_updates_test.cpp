/*
 * Tests the plugin's two store calls, the update check and the installation, against a scripted
 * store. An installation first asks what is offered and requests a download only if there is
 * something. It passes progress to the app as storeUpdateProgress calls, replies with a status map
 * and restarts the app after COMPLETED. Store errors come back as codes and messages inside the
 * map. The reply and the restart may arrive on different threads, so the tests that watch them
 * share state under a mutex.
 */
#include <condition_variable>

#include <gtest/gtest.h>

#include "plugin/handlers/store_updates.h"
#include "plugin/winapi/hresult.h"
#include "plugin/winapi/store_context.h"
#include "plugin_test_support.h"

namespace tessaly::plugin {
namespace {

using namespace std::chrono_literals;
using namespace winapi;
using testing::PluginChannel;

// A store that offers what the test says and reports the progress it is given.
class ScriptedStore final : public StoreContext {
public:
    std::vector<StorePackageUpdate> GetAppAndOptionalStorePackageUpdates() override
    {
        if (checkFailure) throw *checkFailure;
        // Makes as many equal entries as offered says; zero gives an empty list, which callers
        // read as no update.
        return std::vector<StorePackageUpdate>(offered, StorePackageUpdate{"Brevant.Tessaly_tessalypub001"});
    }

    StorePackageUpdateResult RequestDownloadAndInstallStorePackageUpdates(const std::vector<StorePackageUpdate>& updates,
                                                                          const StoreProgressHandler& report) override
    {
        // Noted before any progress or failure, so installs also counts requests that end in an
        // exception.
        installs.push_back(updates.size());
        // Reports synchronously, so the whole progress list is handed over before the call returns
        // or throws.
        for (double value : progress) report(StorePackageUpdateStatus{value, StorePackageUpdateState::Downloading});
        if (installFailure) throw *installFailure;
        return {outcome};
    }

    std::size_t offered = 0;
    // When set, the check throws it. An installation meets it too, because it starts with the same
    // check.
    std::optional<HResultError> checkFailure;
    std::vector<double> progress;
    std::optional<HResultError> installFailure;
    // Completed by default: a test that offers an update and leaves this alone takes the path that
    // ends in a restart.
    StorePackageUpdateState outcome = StorePackageUpdateState::Completed;
    std::vector<std::size_t> installs;
};

class StoreUpdates : public ::testing::Test {
protected:
    // Plays the app's side of the channel: records each call the plugin makes and answers with
    // success.
    StoreUpdates()
    {
        plugin.channel.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodReply> {
            appCalls.push_back(std::move(call));
            co_return MethodSuccess{};
        });
    }

    std::shared_ptr<ScriptedStore> store = std::make_shared<ScriptedStore>();
    ScopedStoreContext useStore{store};
    // Declared before plugin, so it is destroyed after the channel whose handler writes to it.
    std::vector<MethodCall> appCalls;
    PluginChannel plugin;
};

TEST_F(StoreUpdates, NoStoreMeansNoUpdate)
{
    // Replaces the fixture's store within this test. Having no store counts as having no update,
    // not as an error.
    const ScopedStoreContext platformStore(nullptr);
    EXPECT_EQ(plugin.map("hasUpdatesAvailableOnStore"), (ChannelMap{{"status", "SUCCESS"}, {"hasUpdatesAvailable", false}}));
    EXPECT_EQ(plugin.map("installStoreUpdate"), (ChannelMap{{"status", "NO_UPDATE_AVAILABLE"}}));
}

TEST_F(StoreUpdates, CheckSaysWhetherAnythingIsOffered)
{
    store->offered = 2;
    EXPECT_EQ(plugin.map("hasUpdatesAvailableOnStore"), (ChannelMap{{"status", "SUCCESS"}, {"hasUpdatesAvailable", true}}));
    store->offered = 0;
    EXPECT_EQ(plugin.map("hasUpdatesAvailableOnStore"), (ChannelMap{{"status", "SUCCESS"}, {"hasUpdatesAvailable", false}}));
    EXPECT_EQ(plugin.map("installStoreUpdate"), (ChannelMap{{"status", "NO_UPDATE_AVAILABLE"}}));
    EXPECT_TRUE(store->installs.empty());  // no download requested
}

TEST_F(StoreUpdates, ProgressReachesTheAppBeforeTheCompletedReplyAndTheRestartFollows)
{
    store->offered = 1;
    store->progress = {0.0, 0.25, 0.5, 1.0};
    std::mutex mutex;
    std::condition_variable replied;
    bool replyArrived = false;
    std::vector<std::pair<std::string, bool>> restarts;  // arguments, whether the reply had arrived
    // Holds the restart back until the reply has arrived. Waiting releases the mutex, so install
    // can set the flag. If the restart came first on the thread that delivers the reply, the wait
    // would end after 10 seconds and record false, failing the test instead of hanging it.
    const ScopedRestartHandler restart([&](const std::string& arguments) {
        std::unique_lock lock(mutex);
        replied.wait_for(lock, 10s, [&] { return replyArrived; });
        restarts.emplace_back(arguments, replyArrived);
    });

    // Kept as a named local because the coroutine reads its captures through this closure after
    // resuming; a temporary would be gone by then.
    auto install = [&]() -> QCoro::Task<MethodReply> {
        MethodReply reply = co_await plugin.channel.invokeMethod("installStoreUpdate", ChannelMap{});
        {
            std::lock_guard lock(mutex);
            replyArrived = true;
            // Four scripted progress values make four app calls, and they must be there already
            // when the reply resumes this coroutine.
            EXPECT_EQ(appCalls.size(), 4u) << "every progress report came first";
        }
        // Outside the locked block, so the woken handler can take the mutex at once.
        replied.notify_all();
        co_return reply;
    };
    EXPECT_EQ(tessaly::testing::runTask(install()), MethodReply(MethodSuccess{ChannelMap{{"status", "COMPLETED"}}}));
    // The reply can be back before the restart handler has stored its entry, so the test waits for
    // that separately.
    tessaly::testing::spinUntil([&] {
        std::lock_guard lock(mutex);
        return !restarts.empty();
    });

    std::vector<MethodCall> expected;
    // The values are expected unchanged and in order, with 0.0 and 1.0 included.
    for (double value : store->progress) expected.push_back({"storeUpdateProgress", value});
    EXPECT_EQ(appCalls, expected);
    EXPECT_EQ(store->installs, std::vector<std::size_t>{1});
    std::lock_guard lock(mutex);
    EXPECT_EQ(restarts, (std::vector<std::pair<std::string, bool>>{{"", true}}));
}

TEST_F(StoreUpdates, InstallationOutcomesAndNoRestartUnlessCompleted)
{
    int restarts = 0;
    const ScopedRestartHandler restart([&](const std::string&) { ++restarts; });
    store->offered = 1;
    // Five outcomes have a status of their own. States that describe work in progress, and a
    // number outside the enumeration such as 42, fall back to UNKNOWN_STATUS.
    const std::pair<StorePackageUpdateState, const char*> cases[] = {
        {StorePackageUpdateState::Canceled, "CANCELED"},
        {StorePackageUpdateState::OtherError, "OTHER_ERROR"},
        {StorePackageUpdateState::ErrorLowBattery, "ERROR_LOW_BATTERY"},
        {StorePackageUpdateState::ErrorWiFiRecommended, "ERROR_WIFI_RECOMMENDED"},
        {StorePackageUpdateState::ErrorWiFiRequired, "ERROR_WIFI_REQUIRED"},
        {StorePackageUpdateState::Pending, "UNKNOWN_STATUS"},
        {StorePackageUpdateState::Downloading, "UNKNOWN_STATUS"},
        {StorePackageUpdateState::Deploying, "UNKNOWN_STATUS"},
        {static_cast<StorePackageUpdateState>(42), "UNKNOWN_STATUS"},
    };
    for (const auto& [state, status] : cases) {
        store->outcome = state;
        EXPECT_EQ(plugin.map("installStoreUpdate"), (ChannelMap{{"status", status}})) << status;
    }
    EXPECT_EQ(restarts, 0);
}

// One and the same check error reads ERROR from the check but FAILED from the installation.
TEST_F(StoreUpdates, StoreErrorsAreAnsweredWithTheirCodeAndMessage)
{
    store->checkFailure = PlatformError(E_ACCESSDENIED);
    EXPECT_EQ(plugin.map("hasUpdatesAvailableOnStore"),
              (ChannelMap{{"status", "ERROR"}, {"errorCode", "0x80070005"}, {"errorMessage", "Access is denied."}}));
    EXPECT_EQ(plugin.map("installStoreUpdate"),
              (ChannelMap{{"status", "FAILED"}, {"errorCode", "0x80070005"}, {"errorMessage", "Access is denied."}}));

    // Without this reset the check would throw again and the installation error below would not be
    // reached.
    store->checkFailure.reset();
    store->offered = 1;
    store->installFailure = HResultError(static_cast<std::int32_t>(0x80073CF9), "Install failed: é");
    EXPECT_EQ(plugin.map("installStoreUpdate"),
              (ChannelMap{{"status", "FAILED"}, {"errorCode", "0x80073CF9"}, {"errorMessage", "Install failed: é"}}));
}

TEST(StoreUpdatesWithoutQueue, RunWithoutTheHopAndDropProgress)
{
    auto store = std::make_shared<ScriptedStore>();
    store->offered = 1;
    store->progress = {0.5};
    const ScopedStoreContext useStore(store);
    // The queue is a global, so it is put back before the first ASSERT: a failing ASSERT returns
    // from the test and would leave later tests without a queue.
    const winapi::DispatcherQueue saved = g_dispatcherQueue;
    g_dispatcherQueue = {};

    std::mutex mutex;
    std::vector<MethodReply> replies;
    // Calls the handler directly with its own MethodResult. With an empty queue the scripted 0.5
    // has nowhere to go, yet the reply still comes, exactly once.
    InstallStoreUpdate(ChannelMap{}, std::make_shared<MethodResult>([&](MethodReply reply) {
                           std::lock_guard lock(mutex);
                           replies.push_back(std::move(reply));
                       }));
    tessaly::testing::spinUntil([&] {
        std::lock_guard lock(mutex);
        return !replies.empty();
    });
    g_dispatcherQueue = saved;
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], MethodReply(MethodSuccess{ChannelMap{{"status", "COMPLETED"}}}));
}

TEST(FormatHresultCode, IsUppercaseHexadecimalWithoutLeadingZeros)
{
    // The code is a signed 32-bit number, here -2147024891, and must be printed from its unsigned
    // bits, without a minus sign.
    EXPECT_EQ(FormatHresultCode(static_cast<std::int32_t>(0x80070005)), "0x80070005");
    EXPECT_EQ(FormatHresultCode(static_cast<std::int32_t>(0x8000ffff)), "0x8000FFFF");
    // No padding to eight digits: 1 gives "0x1".
    EXPECT_EQ(FormatHresultCode(1), "0x1");
}

}  // namespace
}  // namespace tessaly::plugin

/*
 * Tests the app's use of the tessaly_platform_channel in both directions: restart, screen capture
 * and installer calls going out, and session lock notices coming in. The other end is either a
 * FakeNativeChannel with scripted replies or the real HostPlatformChannel with its process start
 * and quit replaced. Each test first sets the messenger, then puts one of these ends in place.
 * Results are read from return values, log lines and error reports, since several operations
 * report a failure without raising it.
 */
#include <mutex>

#include <QDBusConnection>
#include <QDBusMessage>
#include <gtest/gtest.h>

#include "fake_native_channel.h"
#include "host/host_platform_channel.h"
#include "host/private_bus.h"
#include "native_fixture.h"
#include "platform/native/channel_exceptions.h"
#include "platform/native/restart_executor.h"
#include "platform/native/tessaly_platform_channel.h"
#include "platform/settings/lock_with_session_persistor.h"
#include "support/run_task.h"

namespace tessaly {
namespace {

using testing::FakeNativeChannel;
using testing::PrivateBus;
using testing::runTask;
using testing::spinUntil;

class HostChannelTest : public testing::NativeTest {
protected:
    void SetUp() override
    {
        NativeTest::SetUp();
        TessalyPlatformChannel::setMessenger(&host);
    }

    // The host executable of this build, without buses and with a recorded restart.
    HostPlatformChannel::Options hostOptions()
    {
        HostPlatformChannel::Options options;
        // Starts no process: it counts the attempt and returns whatever the test wants. The mutex
        // is there because the host side may run this away from the test's thread.
        options.startDetached = [this](const QString&, const QStringList&) {
            const std::lock_guard lock(mutex);
            ++restarts;
            return restartSucceeds;
        };
        // Does nothing, since a successful restart would otherwise end the test process itself.
        options.quit = [] {};
        options.watchSessionLocks = {};
        return options;
    }

    // Matches a whole line exactly; a line that merely contains the text does not count.
    bool logged(const std::string& line) { return std::ranges::count(logs(), line) > 0; }

    std::mutex mutex;
    int restarts = 0;
    bool restartSucceeds = true;
};

TEST_F(HostChannelTest, RestartAsksTheHostAndAnswersItsReply)
{
    HostPlatformChannel hostChannel(host, hostOptions());
    EXPECT_TRUE(runTask(RestartExecutor::restartApp()));
    EXPECT_TRUE(logged("[RestartExecutor] Initiating restart on windows"));
    EXPECT_TRUE(logged("[RestartExecutor] Restart initiated successfully"));

    // The same host now refuses. The attempt is still counted, so restarts reaches 2 shows that
    // both calls got there, and a plain refusal is logged but not reported as an error.
    restartSucceeds = false;
    EXPECT_FALSE(runTask(RestartExecutor::restartApp()));
    EXPECT_TRUE(logged("[RestartExecutor] Restart method returned false"));
    EXPECT_EQ(restarts, 2);
    EXPECT_TRUE(reports().empty());
}

// Goes through four failures, each giving false. The report count tells them apart: no handler
// makes 1, a null reply adds none, the error reply makes 2, and a missing messenger makes 3.
TEST_F(HostChannelTest, RestartNeverRaises)
{
    // Nobody answers the channel.
    EXPECT_FALSE(runTask(RestartExecutor::restartApp()));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].context, "RestartExecutor.restartApp");
    EXPECT_EQ(reports()[0].message, "No implementation found for method restart on channel tessaly_platform_channel");

    FakeNativeChannel fakeHost(host, "tessaly_platform_channel");
    fakeHost.answer("restart", ChannelValue());
    EXPECT_FALSE(runTask(RestartExecutor::restartApp()));
    EXPECT_TRUE(logged("[RestartExecutor] Restart method returned false"));
    fakeHost.on("restart", [](const ChannelValue&, PluginMethodChannel&) {
        return MethodReply(MethodError{"RESTART_FAILED", "no", {}});
    });
    EXPECT_FALSE(runTask(RestartExecutor::restartApp()));
    EXPECT_EQ(reports().size(), 2u);

    TessalyPlatformChannel::setMessenger(nullptr);
    EXPECT_FALSE(runTask(RestartExecutor::restartApp()));
    EXPECT_EQ(reports().size(), 3u);
}

TEST_F(HostChannelTest, ScreenCaptureAndInstallerCallsNameTheHostMethods)
{
    FakeNativeChannel fakeHost(host, "tessaly_platform_channel");
    for (const char* method : {"enableScreenshotProtection", "disableScreenshotProtection", "checkForMsiUpdates"})
        fakeHost.answer(method, ChannelValue());
    // The names run opposite ways: disabling capture means enabling screenshot protection, and the
    // reverse. The recorded order below would expose a swap.
    runTask(TessalyPlatformChannel::disableScreenCapture());
    runTask(TessalyPlatformChannel::enableScreenCapture());
    runTask(TessalyPlatformChannel::checkForMsiUpdates());
    EXPECT_EQ(fakeHost.methodsCalled(), (std::vector<std::string>{"enableScreenshotProtection",
                                                                    "disableScreenshotProtection", "checkForMsiUpdates"}));
    for (const ChannelValue& arguments : fakeHost.argumentsOf("checkForMsiUpdates")) EXPECT_TRUE(arguments.isNull());

    // Their errors reach the caller.
    fakeHost.on("checkForMsiUpdates", [](const ChannelValue&, PluginMethodChannel&) {
        return MethodReply(MethodError{"MSI", "installer busy", {}});
    });
    EXPECT_THROW(runTask(TessalyPlatformChannel::checkForMsiUpdates()), PlatformChannelException);
}

// Uses the real host end, so a method name it does not handle would show up as an exception.
TEST_F(HostChannelTest, TheHostOfThisBuildAcceptsThem)
{
    HostPlatformChannel hostChannel(host, hostOptions());
    EXPECT_NO_THROW(runTask(TessalyPlatformChannel::disableScreenCapture()));
    EXPECT_NO_THROW(runTask(TessalyPlatformChannel::enableScreenCapture()));
    EXPECT_NO_THROW(runTask(TessalyPlatformChannel::checkForMsiUpdates()));
}

// Registers the lock listener and hands over actions that only note what happened. The actions
// hold this pointer and read currentVault and lockFails when they run, so a test can change both
// after SetUp().
class SessionLockTest : public HostChannelTest {
protected:
    void SetUp() override
    {
        HostChannelTest::SetUp();
        TessalyPlatformChannel::addPlatformSessionLockListener();
        SessionLockActions actions;
        actions.currentVaultIndex = [this] { return currentVault; };
        actions.lockAll = [this]() -> QCoro::Task<> {
            events.push_back("lockAll");
            // Thrown inside a coroutine, so the error is kept in the task and appears when the
            // task is awaited. The event is noted first, which shows that the action was reached.
            if (lockFails) throw std::runtime_error("lock failed");
            co_return;
        };
        actions.returnToRootPage = [this] { events.push_back("root"); };
        TessalyPlatformChannel::setSessionLockActions(std::move(actions));
    }

    std::optional<std::int64_t> currentVault;
    bool lockFails = false;
    std::vector<std::string> events;
    FakeNativeChannel fakeHost{host, "tessaly_platform_channel"};
};

TEST_F(SessionLockTest, LocksEveryVaultWhenTheCurrentVaultAsksForIt)
{
    runTask(LockWithSessionPersistor::setShouldAutolockWithSession(2, true));
    currentVault = 2;
    // The app answers with an empty success; the order of events shows that locking comes before
    // the return to the root page.
    EXPECT_EQ(fakeHost.callApp("platformSessionLock", ChannelValue()), MethodReply(MethodSuccess{}));
    EXPECT_EQ(events, (std::vector<std::string>{"lockAll", "root"}));
    EXPECT_TRUE(logged("Received platformSessionLock notification."));
}

TEST_F(SessionLockTest, LocksNothingOtherwise)
{
    // Another vault asks for it, the current one does not.
    runTask(LockWithSessionPersistor::setShouldAutolockWithSession(1, true));
    // Vault 1 has the setting but vault 2 is current, and only the current one is asked.
    currentVault = 2;
    fakeHost.callApp("platformSessionLock", ChannelValue());
    runTask(LockWithSessionPersistor::setShouldAutolockWithSession(2, false));
    fakeHost.callApp("platformSessionLock", ChannelValue());
    // No current vault.
    currentVault.reset();
    fakeHost.callApp("platformSessionLock", ChannelValue());
    // Another method.
    currentVault = 1;
    // Vault 1 does want locking, so the method name alone stops it here.
    fakeHost.callApp("sessionLock", ChannelValue());
    EXPECT_TRUE(events.empty());
    // Four calls were made and three had the right name. The line is logged for each of those,
    // even when nothing is locked.
    EXPECT_EQ(std::ranges::count(logs(), "Received platformSessionLock notification."), 3);
}

TEST_F(SessionLockTest, AFailureIsReportedNotRaised)
{
    runTask(LockWithSessionPersistor::setShouldAutolockWithSession(1, true));
    currentVault = 1;
    lockFails = true;
    EXPECT_EQ(fakeHost.callApp("platformSessionLock", ChannelValue()), MethodReply(MethodSuccess{}));
    // The root page is not shown after a failed lock, and the plug-in still gets its success
    // reply.
    EXPECT_EQ(events, std::vector<std::string>{"lockAll"});
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].context, "TessalyPlatformChannel.addPlatformSessionLockListener");
    EXPECT_EQ(reports()[0].message, "lock failed");
}

// Follows one lock through the whole chain: a signal on a private D-Bus, the real host end, the
// channel, the listener and lockAll.
TEST_F(HostChannelTest, ADesktopSessionLockReachesTheApp)
{
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
    HostPlatformChannel::Options options = hostOptions();
    const QDBusConnection session = bus.connect(QStringLiteral("host"));
    options.watchSessionLocks = testing::watchingSessionLocksOn(session);
    HostPlatformChannel hostChannel(host, options);
    // The bus handles messages of one connection in order, so after a round trip the earlier
    // subscription is in effect. Without it, the signal could be sent too soon and be lost.
    PrivateBus::roundTrip(session);

    runTask(LockWithSessionPersistor::setShouldAutolockWithSession(3, true));
    TessalyPlatformChannel::addPlatformSessionLockListener();
    int locks = 0;
    SessionLockActions actions;
    actions.currentVaultIndex = [] { return std::optional<std::int64_t>(3); };
    actions.lockAll = [&]() -> QCoro::Task<> {
        ++locks;
        co_return;
    };
    TessalyPlatformChannel::setSessionLockActions(std::move(actions));

    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                     QStringLiteral("org.freedesktop.ScreenSaver"),
                                                     QStringLiteral("ActiveChanged"));
    // The argument true says that the screen saver has become active.
    signal << true;
    bus.connect(QStringLiteral("desktop")).send(signal);
    // The signal crosses the bus and threads, so the count is waited for and not checked at once.
    spinUntil([&] { return locks == 1; });
    EXPECT_TRUE(logged("Received platformSessionLock notification."));
}

}  // namespace
}  // namespace tessaly

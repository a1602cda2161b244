/*
 * Checks the host's own channel by calling its methods as the app does and watching the effects
 * through replaced options, so that no program is started and no application quits. Restarting
 * comes in two forms: the channel's "restart" method, and a scheduled restart kept until
 * startScheduledRestart asks for it, which is tried with a real shell. The session lock test runs
 * the other way, from a signal on a private D-Bus to a call on the app's handler.
 */
#include "host/host_platform_channel.h"

#include <mutex>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "host/app_method_channel.h"
#include "host/engine_host.h"
#include "private_bus.h"
#include "support/run_task.h"

namespace tessaly {
namespace {

using testing::PrivateBus;
using testing::runTask;

// Holds the host and what the replaced options record. A channel made in a test body is a local,
// so it is gone before the host and the fields its callbacks write to.
class HostPlatformChannelTest : public ::testing::Test {
protected:
    // The callbacks take the mutex because the channel may call them on another thread than the
    // test's. They read startSucceeds when called, so a test can set it before the call.
    HostPlatformChannel::Options options()
    {
        HostPlatformChannel::Options options;
        options.startDetached = [this](const QString& program, const QStringList& arguments) {
            std::lock_guard lock(mutex);
            started.emplace_back(program, arguments);
            return startSucceeds;
        };
        options.quit = [this] {
            std::lock_guard lock(mutex);
            ++quits;
        };
        // Left empty, so these tests do not watch for session locks; the lock test puts its own
        // function here.
        options.watchSessionLocks = {};
        return options;
    }

    MethodReply call(const std::string& method)
    {
        // The temporary channel lives to the end of the full expression, and so until runTask has
        // the reply.
        return runTask(AppMethodChannel(host, "tessaly_platform_channel").invokeMethod(method));
    }

    EngineHost host;
    std::mutex mutex;
    std::vector<std::pair<QString, QStringList>> started;
    int quits = 0;
    bool startSucceeds = true;
};

TEST_F(HostPlatformChannelTest, RestartStartsTheSameProgramAgainAndQuits)
{
    HostPlatformChannel channel(host, options());
    EXPECT_EQ(call("restart"), MethodReply(MethodSuccess{true}));
    std::lock_guard lock(mutex);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, QCoreApplication::applicationFilePath());
    // The first argument is the program's own name, which is passed separately, so it is left out
    // here.
    EXPECT_EQ(started[0].second, QCoreApplication::arguments().mid(1));
    EXPECT_EQ(quits, 1);
}

// A failed start must not quit, or the user would be left with no running program. The reply false
// tells the app so.
TEST_F(HostPlatformChannelTest, RestartThatCannotStartKeepsRunning)
{
    startSucceeds = false;
    HostPlatformChannel channel(host, options());
    EXPECT_EQ(call("restart"), MethodReply(MethodSuccess{false}));
    std::lock_guard lock(mutex);
    EXPECT_EQ(quits, 0);
}

// The new run starts only when the ending run asks, once it let go of what the new one takes,
// with the same arguments followed by what the ending run hands over; once.
TEST_F(HostPlatformChannelTest, AScheduledRestartStartsOnlyWhenAskedAndOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString written = folder.filePath(QStringLiteral("arguments"));
    // A program that does not exist is refused when scheduling, and the refusal leaves nothing
    // scheduled.
    EXPECT_FALSE(scheduleRestart(folder.filePath(QStringLiteral("missing")), {}));
    EXPECT_FALSE(isRestartScheduled());
    EXPECT_FALSE(startScheduledRestart());

    // With sh -c, the argument after the script becomes $0, here the file to write, and the rest
    // become "$@". printf repeats its format for each of them, so --lang and --handed-over give
    // "--lang|--handed-over|".
    const QStringList arguments{QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$@\" > \"$0\""), written,
                                QStringLiteral("--lang")};
    ASSERT_TRUE(scheduleRestart(QStringLiteral("/bin/sh"), arguments));
    EXPECT_TRUE(isRestartScheduled());
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(written)) << "nothing starts before the ending run asks";

    EXPECT_TRUE(startScheduledRestart({QStringLiteral("--handed-over")}));
    // The new process runs on its own, so the test waits until its output ends with the separator;
    // a missing or still empty file keeps it waiting.
    testing::spinUntil([&] {
        QFile file(written);
        return file.open(QIODevice::ReadOnly) && file.readAll().endsWith('|');
    });
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("--lang|--handed-over|"));
    EXPECT_FALSE(isRestartScheduled());
    EXPECT_FALSE(startScheduledRestart()) << "used up";
}

// Global because Qt takes the message handler as a plain function, which cannot carry a pointer to
// the test.
QStringList g_hostMessages;

void recordHostMessages(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // The category may be null, so it is tested before the comparison. Messages of other
    // categories are dropped while this handler is installed.
    if (context.category && QByteArray(context.category) == "tessaly.host") g_hostMessages << message;
}

TEST_F(HostPlatformChannelTest, ScreenshotProtectionIsAcceptedWithoutEffectAndLoggedOnce)
{
    HostPlatformChannel channel(host, options());
    g_hostMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordHostMessages);
    const MethodReply replies[] = {call("enableScreenshotProtection"), call("disableScreenshotProtection"),
                                   call("enableScreenshotProtection")};
    // The old handler is put back before anything is checked, so failures are reported with normal
    // logging.
    qInstallMessageHandler(previous);

    for (const auto& reply : replies) EXPECT_EQ(reply, MethodReply(MethodSuccess{}));
    EXPECT_EQ(g_hostMessages.filter(QStringLiteral("Screenshot")).size(), 1) << g_hostMessages.join('\n').toStdString();
}

TEST_F(HostPlatformChannelTest, InstallerUpdateCheckIsAcceptedAndOtherMethodsAreNot)
{
    HostPlatformChannel channel(host, options());
    EXPECT_EQ(call("checkForMsiUpdates"), MethodReply(MethodSuccess{}));
    // Method names are matched with their case: "Restart" is unknown and starts nothing, unlike
    // "restart".
    EXPECT_EQ(call("Restart"), MethodReply(MethodNotImplemented{}));
    std::lock_guard lock(mutex);
    EXPECT_TRUE(started.empty());
}

TEST_F(HostPlatformChannelTest, DesktopSessionLockCallsTheApp)
{
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
    HostPlatformChannel::Options withBus = options();
    const QDBusConnection session = bus.connect(QStringLiteral("host"));
    withBus.watchSessionLocks = testing::watchingSessionLocksOn(session);
    HostPlatformChannel channel(host, withBus);
    // Waits until the bus has handled the watcher's subscription; a signal sent earlier would be
    // lost and the test would wait in vain.
    PrivateBus::roundTrip(session);

    std::vector<MethodCall> calls;
    AppMethodChannel app(host, "tessaly_platform_channel");
    // Set before the signal is sent, since a call that finds no handler would not be recorded.
    app.setMethodCallHandler([&](MethodCall call) -> QCoro::Task<MethodReply> {
        calls.push_back(std::move(call));
        co_return MethodNotImplemented{};
    });

    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                     QStringLiteral("org.freedesktop.ScreenSaver"),
                                                     QStringLiteral("ActiveChanged"));
    // The signal's boolean says whether the screen saver became active; true is what is reported
    // as a lock.
    signal << true;
    bus.connect(QStringLiteral("desktop")).send(signal);

    testing::spinUntil([&] { return !calls.empty(); });
    EXPECT_EQ(calls[0], (MethodCall{"platformSessionLock", {}}));
}

}  // namespace
}  // namespace tessaly

/*
 * Sends D-Bus signals over a private bus to a SessionLockWatcher and counts how often its callback
 * runs. Each test gives the watcher one live connection and one built from a name that was never
 * connected, so only the screen saver path or only the logind path can report. The signals come
 * from a second connection to the same bus, and the count is read after deliverSent. The watcher
 * has to be subscribed before anything is sent, since D-Bus does not replay signals.
 */
#include "ui/desktop/session_lock_watcher.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <gtest/gtest.h>

#include "host/private_bus.h"
#include "support/run_task.h"

namespace tessaly {
namespace {

using testing::PrivateBus;
using testing::spinUntil;

// FakeLogind answers with this path and the logind test sends Lock from it; the two must agree for
// the signal to count as ours.
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");

// The class info fixes the interface name the slots are exported under; without it Qt derives one
// from the class name and calls to the Manager interface find nothing.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public slots:
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(kSessionPath); }
    QDBusObjectPath GetSession(const QString&) { return QDBusObjectPath(kSessionPath); }
};

QDBusMessage screenSaverActiveChanged(const QString& path, const QString& interface, bool active)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("ActiveChanged"));
    signal << active;
    return signal;
}

class SessionLockWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the bodies use the bus without
        // checking it.
        if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
    }

    PrivateBus bus;
    int locks = 0;
};

TEST_F(SessionLockWatcherTest, ScreenSaverActivationReportsALock)
{
    const QDBusConnection session = bus.connect(QStringLiteral("watcher"));
    // The zero interval lets both activations sent back to back below count separately.
    SessionLockWatcher watcher(QDBusConnection(QStringLiteral("tessaly-no-bus")), session, [this] { ++locks; },
                               std::chrono::milliseconds(0));
    PrivateBus::roundTrip(session);
    QDBusConnection desktop = bus.connect(QStringLiteral("desktop"));

    desktop.send(screenSaverActiveChanged(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), false));
    PrivateBus::deliverSent(desktop, session);
    EXPECT_EQ(locks, 0) << "deactivation is not a lock";

    desktop.send(screenSaverActiveChanged(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), true));
    desktop.send(screenSaverActiveChanged(QStringLiteral("/org/gnome/ScreenSaver"),
                                          QStringLiteral("org.gnome.ScreenSaver"), true));
    PrivateBus::deliverSent(desktop, session);
    EXPECT_EQ(locks, 2);
}

TEST_F(SessionLockWatcherTest, LogindLockOfOurSessionReportsALock)
{
    QDBusConnection logind = bus.connect(QStringLiteral("logind"));
    FakeLogind manager;
    ASSERT_TRUE(logind.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    const QDBusConnection system = bus.connect(QStringLiteral("watcher"));
    SessionLockWatcher watcher(system, QDBusConnection(QStringLiteral("tessaly-no-bus")), [this] { ++locks; });
    bool watched = false;
    // Connected after construction, so the wait below ends only if the signal is emitted later,
    // from the event loop.
    QObject::connect(&watcher, &SessionLockWatcher::sessionWatched, [&] { watched = true; });
    spinUntil([&] { return watched; });
    PrivateBus::roundTrip(system);

    // Another session locking is not ours.
    logind.send(QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1/session/_99"),
                                           QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock")));
    logind.send(QDBusMessage::createSignal(kSessionPath, QStringLiteral("org.freedesktop.login1.Session"),
                                           QStringLiteral("Lock")));
    PrivateBus::deliverSent(logind, system);
    // One connection's signals arrive in order, so the foreign Lock was handled before ours and
    // added nothing.
    EXPECT_EQ(locks, 1);
}

TEST_F(SessionLockWatcherTest, ReportsCloseTogetherCountOnce)
{
    const QDBusConnection session = bus.connect(QStringLiteral("watcher"));
    // An hour outlasts the test, so the second activation falls within the interval of the first.
    SessionLockWatcher watcher(QDBusConnection(QStringLiteral("tessaly-no-bus")), session, [this] { ++locks; },
                               std::chrono::hours(1));
    PrivateBus::roundTrip(session);
    QDBusConnection desktop = bus.connect(QStringLiteral("desktop"));
    for (const char* path : {"/org/freedesktop/ScreenSaver", "/ScreenSaver"})
        desktop.send(screenSaverActiveChanged(QString::fromLatin1(path), QStringLiteral("org.freedesktop.ScreenSaver"), true));
    PrivateBus::deliverSent(desktop, session);
    EXPECT_EQ(locks, 1);
}

}  // namespace
}  // namespace tessaly

#include "session_lock_watcher_test.moc"

#pragma once

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include "host/session_lock_watching.h"
#include "ui/desktop/session_lock_watcher.h"

namespace tessaly::testing {

// A dbus-daemon of the test's own, so bus signals can be sent without touching the machine's
// buses. Not running when the daemon is not installed.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString daemon = QStringLiteral("/usr/bin/dbus-daemon");
        if (!QFile::exists(daemon)) return;
        m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted()) return;
        while (!m_daemon.canReadLine())
            if (!m_daemon.waitForReadyRead(10000)) return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }

    ~PrivateBus()
    {
        for (const QString& name : m_connections) QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    bool isRunning() const { return !m_address.isEmpty(); }

    QDBusConnection connect(const QString& name)
    {
        m_connections << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

    // Returns once the bus has handled everything the connection sent before (match rules).
    static void roundTrip(const QDBusConnection& connection)
    {
        connection.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    }

    // Returns once every signal the sender sent so far has been handed to the receiving
    // connection's receivers: the bus routes in order, and Qt posts them before the reply.
    static void deliverSent(const QDBusConnection& sender, const QDBusConnection& receiver)
    {
        roundTrip(sender);
        roundTrip(receiver);
        QCoreApplication::processEvents();
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

// The desktop's watching of session locks, as the app installs it, with `session` as the session
// bus and no system bus.
inline SessionLockWatching watchingSessionLocksOn(QDBusConnection session)
{
    return [session](std::function<void()> onLocked) {
        return std::make_unique<SessionLockWatcher>(QDBusConnection(QStringLiteral("tessaly-no-bus")), session,
                                                    std::move(onLocked));
    };
}

}  // namespace tessaly::testing

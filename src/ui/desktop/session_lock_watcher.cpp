/*
 * Calls one callback when the desktop session locks, fed by D-Bus signals from logind and from
 * screen savers. The constructor subscribes to the screen savers straight away, but has to ask
 * logind for the session's object path first, so the Lock signal is listened to only once the
 * reply has reached watchLogindSession. Both slots end in report, whose timer they share and which
 * folds close reports into one. The reply and the signals arrive through the event loop, so
 * nothing is noticed until it runs.
 */
#include "ui/desktop/session_lock_watcher.h"

#include <unistd.h>

#include <utility>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tessaly {
namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");

struct ScreenSaver {
    const char* path;
    const char* interface;
};

constexpr ScreenSaver kScreenSavers[] = {
    {"/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
};

}  // namespace

SessionLockWatcher::SessionLockWatcher(QDBusConnection systemBus, QDBusConnection sessionBus,
                                       std::function<void()> onLocked, std::chrono::milliseconds coalescingWindow,
                                       QObject* parent)
    : QObject(parent), m_systemBus(std::move(systemBus)), m_sessionBus(std::move(sessionBus)),
      m_onLocked(std::move(onLocked)), m_window(coalescingWindow)
{
    if (m_sessionBus.isConnected()) {
        for (const auto& saver : kScreenSavers) {
            // The empty service name matches any sender, so a screen saver that starts later is
            // heard too.
            m_sessionBus.connect(QString(), QString::fromLatin1(saver.path), QString::fromLatin1(saver.interface),
                                 QStringLiteral("ActiveChanged"), this, SLOT(onScreenSaverActiveChanged(bool)));
        }
    }
    if (m_systemBus.isConnected()) {
        // The session of this process: the one named by XDG_SESSION_ID, else the one logind
        // finds for our process id.
        const QString sessionId = qEnvironmentVariable("XDG_SESSION_ID");
        QDBusMessage call = QDBusMessage::createMethodCall(
            kLogindService, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
            sessionId.isEmpty() ? QStringLiteral("GetSessionByPID") : QStringLiteral("GetSession"));
        if (sessionId.isEmpty())
            call << static_cast<uint>(::getpid());
        else
            call << sessionId;
        // Asynchronous, so that construction does not wait for logind. As a child of this object,
        // the pending call goes with it if the watcher is destroyed before the reply.
        auto* pending = new QDBusPendingCallWatcher(m_systemBus.asyncCall(call), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this, &SessionLockWatcher::watchLogindSession);
    }
}

void SessionLockWatcher::watchLogindSession(QDBusPendingCallWatcher* call)
{
    // Deferred, because this runs inside the call's own finished signal and the reply is still
    // read from it below.
    call->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) return;  // not in a logind session: the screen savers still count
    if (m_systemBus.connect(kLogindService, reply.value().path(), QStringLiteral("org.freedesktop.login1.Session"),
                            QStringLiteral("Lock"), this, SLOT(onSessionLock())))
        emit sessionWatched();
}

void SessionLockWatcher::onSessionLock()
{
    report();
}

void SessionLockWatcher::onScreenSaverActiveChanged(bool active)
{
    // ActiveChanged(false) announces the end of the lock, which is not reported.
    if (active) report();
}

void SessionLockWatcher::report()
{
    // The window runs from the last report passed on, not from the last one dropped: with 2
    // seconds, reports at 0, 1.5 and 2.5 seconds call back at 0 and 2.5. The timer is invalid
    // until its first start, so the first report passes at once.
    if (m_lastReport.isValid() && m_lastReport.elapsed() < m_window.count()) return;
    // Started before the callback, so that a second signal handled while the callback runs is
    // folded as well.
    m_lastReport.start();
    m_onLocked();
}

std::unique_ptr<QObject> watchDesktopSessionLocks(std::function<void()> onLocked)
{
    return std::make_unique<SessionLockWatcher>(QDBusConnection::systemBus(), QDBusConnection::sessionBus(),
                                                std::move(onLocked));
}

}  // namespace tessaly

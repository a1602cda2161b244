#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>

class QDBusPendingCallWatcher;

namespace tessaly {

// Notices that the desktop session locks: logind's Lock signal for this process's session (system
// bus) and the screen savers' ActiveChanged(true) (session bus). A bus that is not connected is
// silently left out. The sources often report one lock twice; reports closer together than the
// coalescing window count once.
class SessionLockWatcher : public QObject {
    Q_OBJECT
public:
    SessionLockWatcher(QDBusConnection systemBus, QDBusConnection sessionBus, std::function<void()> onLocked,
                       std::chrono::milliseconds coalescingWindow = std::chrono::seconds(2),
                       QObject* parent = nullptr);

signals:
    // The logind session was found and its Lock signal is listened to.
    void sessionWatched();

private slots:
    void onSessionLock();
    void onScreenSaverActiveChanged(bool active);

private:
    void watchLogindSession(QDBusPendingCallWatcher* call);
    void report();

    QDBusConnection m_systemBus;
    QDBusConnection m_sessionBus;
    std::function<void()> m_onLocked;
    std::chrono::milliseconds m_window;
    QElapsedTimer m_lastReport;
};

// The desktop's watching of session locks, on the system and session buses: what the app installs
// for the host's platform channel (host/session_lock_watching.h).
std::unique_ptr<QObject> watchDesktopSessionLocks(std::function<void()> onLocked);

}  // namespace tessaly

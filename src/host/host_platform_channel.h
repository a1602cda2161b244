#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "host/session_lock_watching.h"

namespace tessaly {

class EngineHost;

// The host executable's side of "tessaly_platform_channel", answered on the platform thread:
// "restart" starts the program again with the same arguments and ends this run (reply: whether
// the new process started); "enableScreenshotProtection" and "disableScreenshotProtection" have
// no equivalent on this desktop and are accepted without effect; "checkForMsiUpdates" is
// accepted without effect (no installer updates here). When the desktop session locks (as the
// installed watching notices it), it calls "platformSessionLock" on the app without waiting for an
// answer.
class HostPlatformChannel {
public:
    struct Options {
        // Starts the new process; false when it could not start. Default: QProcess::startDetached.
        std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
        // Ends this run. Default: quits the application's event loop.
        std::function<void()> quit;
        // How session locks are noticed, on the platform thread. Default: the installed watching;
        // empty: never.
        SessionLockWatching watchSessionLocks = sessionLockWatching();
    };

    explicit HostPlatformChannel(EngineHost& host);
    HostPlatformChannel(EngineHost& host, Options options);
    ~HostPlatformChannel();
    HostPlatformChannel(const HostPlatformChannel&) = delete;
    HostPlatformChannel& operator=(const HostPlatformChannel&) = delete;

private:
    struct Native;

    EngineHost& m_host;
    std::unique_ptr<Native> m_native;
};

}  // namespace tessaly

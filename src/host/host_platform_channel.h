#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "host/session_lock_watching.h"

namespace tessaly {

class EngineHost;

// The host executable's side of "tessaly_platform_channel", answered on the platform thread:
// "restart" ends this run, whatever its windows say, and has the program start again with the
// same arguments once the run is over (reply: whether the program can be started again); "enableScreenshotProtection" and "disableScreenshotProtection" have
// no equivalent on this desktop and are accepted without effect; "checkForMsiUpdates" is
// accepted without effect (no installer updates here). When the desktop session locks (as the
// installed watching notices it), it calls "platformSessionLock" on the app without waiting for an
// answer.
class HostPlatformChannel {
public:
    struct Options {
        // Has the program start again once this run is over; false when it cannot be. Default:
        // scheduleRestart.
        std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
        // Ends this run. Default: leaves every event loop of the application at once, without
        // asking its windows, which may refuse a close (hide in the tray, minimise, a question).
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

// The restart the host agreed to. The new run starts only once this one is over: started any
// sooner, it would meet this run's single-instance socket, hand its arguments to it and end, or
// find the browser port still taken. So the program's end calls startScheduledRestart last, once
// it let go of all that. Any thread.
// Remembers the program to start; false when it cannot be run.
bool scheduleRestart(const QString& program, const QStringList& arguments);
bool isRestartScheduled();
// Starts the scheduled program, its arguments followed by `extraArguments`, detached; false when
// none is scheduled or it did not start. The schedule is used up either way.
bool startScheduledRestart(const QStringList& extraArguments = {});

}  // namespace tessaly

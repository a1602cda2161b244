#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDBusConnection>
#include <QString>
#include <QStringList>

namespace tessaly {

class EngineHost;

// The host executable's side of "tessaly_platform_channel", answered on the platform thread:
// "restart" starts the program again with the same arguments and ends this run (reply: whether
// the new process started); "enableScreenshotProtection" and "disableScreenshotProtection" have
// no equivalent on this desktop and are accepted without effect; "checkForMsiUpdates" is
// accepted without effect (no installer updates here). When the desktop session locks, it calls
// "platformSessionLock" on the app without waiting for an answer.
class HostPlatformChannel {
public:
    struct Options {
        // Starts the new process; false when it could not start. Default: QProcess::startDetached.
        std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
        // Ends this run. Default: quits the application's event loop.
        std::function<void()> quit;
        // Where session locks are noticed. Default: the system and session buses.
        std::optional<QDBusConnection> systemBus;
        std::optional<QDBusConnection> sessionBus;
    };

    explicit HostPlatformChannel(EngineHost& host, Options options = {});
    ~HostPlatformChannel();
    HostPlatformChannel(const HostPlatformChannel&) = delete;
    HostPlatformChannel& operator=(const HostPlatformChannel&) = delete;

private:
    struct Native;

    EngineHost& m_host;
    std::unique_ptr<Native> m_native;
};

}  // namespace tessaly

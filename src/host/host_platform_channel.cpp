/*
 * Answers the app's calls on "tessaly_platform_channel" on the platform thread and tells the app
 * when the desktop session locks. By default a restart takes two steps: the call stores the
 * program and its arguments in a mutex-guarded slot and posts the end of the event loops, then
 * startScheduledRestart, called as the program ends, empties the slot and launches the program.
 * The channel's state is built and torn down by blocking jobs on the platform thread, so neither
 * overlaps a running handler.
 */
#include "host/host_platform_channel.h"

#include <atomic>
#include <mutex>
#include <optional>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QProcess>
#include <QThread>

#include "host/engine_host.h"
#include "host/host_log.h"
#include "host/platform_thread.h"
#include "host/plugin_method_channel.h"

namespace tessaly {

namespace {

struct ScheduledRestart {
    QString program;
    QStringList arguments;
};

// Guards scheduledRestart, which the platform thread fills and another thread may take.
std::mutex restartMutex;
std::optional<ScheduledRestart> scheduledRestart;

}  // namespace

bool scheduleRestart(const QString& program, const QStringList& arguments)
{
    if (!QFileInfo(program).isExecutable()) return false;
    const std::lock_guard lock(restartMutex);
    // A later call replaces the earlier schedule, so at most one program is pending.
    scheduledRestart = ScheduledRestart{program, arguments};
    return true;
}

bool isRestartScheduled()
{
    const std::lock_guard lock(restartMutex);
    return scheduledRestart.has_value();
}

bool startScheduledRestart(const QStringList& extraArguments)
{
    std::optional<ScheduledRestart> restart;
    {
        const std::lock_guard lock(restartMutex);
        // Swapping with an empty local takes the schedule out under the lock, so a second call
        // finds none, and the process starts without holding the lock.
        restart.swap(scheduledRestart);
    }
    if (!restart) return false;
    if (QProcess::startDetached(restart->program, restart->arguments + extraArguments)) return true;
    qCWarning(lcHost) << "Could not start" << restart->program << "again";
    return false;
}

// Everything here is created, used and destroyed on the platform thread.
struct HostPlatformChannel::Native {
    Native(EngineHost& host, Options options) : options(std::move(options)), channel(host.api(), host.messenger(), "tessaly_platform_channel")
    {
        channel.setMethodCallHandler([this](const MethodCall& call, std::shared_ptr<MethodResult> result) {
            handle(call, *result);
        });
        // The parameter of the same name has been moved from and hides the member, hence "this->".
        if (this->options.watchSessionLocks) {
            watcher = this->options.watchSessionLocks([this] {
                qCInfo(lcHost) << "The desktop session locked";
                channel.invokeMethod("platformSessionLock", ChannelValue());
            });
        }
    }

    void handle(const MethodCall& call, MethodResult& result)
    {
        if (call.method == "restart") {
            result.success(restart());
        } else if (call.method == "enableScreenshotProtection" || call.method == "disableScreenshotProtection") {
            // exchange returns the old value, so only the first request is logged.
            if (!screenshotNoticeGiven.exchange(true))
                qCInfo(lcHost) << "Screenshot protection has no equivalent on this desktop; requests are ignored";
            result.success();
        } else if (call.method == "checkForMsiUpdates") {
            result.success();
        } else {
            result.notImplemented();
        }
    }

    bool restart()
    {
        const QString program = QCoreApplication::applicationFilePath();
        // The first entry is the program's own name: "app --x" leaves "--x".
        const QStringList arguments = QCoreApplication::arguments().mid(1);
        const bool scheduled = options.startDetached ? options.startDetached(program, arguments)
                                                     : scheduleRestart(program, arguments);
        // Leaving before the quit keeps this run alive when no new one can follow it.
        if (!scheduled) {
            qCWarning(lcHost) << "Could not start" << program << "again";
            return false;
        }
        if (options.quit) {
            options.quit();
        } else {
            // Not quit(): it first asks every window to close, and a window that only hides or
            // minimises on close, or an open question, keeps this run going with its secrets.
            // Outside a running event loop there is no run to end (exit() would only make the
            // next loop return at once).
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return true;
    }

    Options options;
    PluginMethodChannel channel;
    // Declared after channel so that it is destroyed first, as its callback uses channel.
    std::unique_ptr<QObject> watcher;
    std::atomic<bool> screenshotNoticeGiven{false};
};

HostPlatformChannel::HostPlatformChannel(EngineHost& host) : HostPlatformChannel(host, Options()) {}

HostPlatformChannel::HostPlatformChannel(EngineHost& host, Options options) : m_host(host)
{
    // Waiting keeps the captured reference to options valid while the job moves from it.
    host.platformThread().runAndWait([this, &options] { m_native = std::make_unique<Native>(m_host, std::move(options)); });
}

HostPlatformChannel::~HostPlatformChannel()
{
    // Needs the platform thread still running, because runAndWait skips the work once it has
    // stopped; destroy this object before the host.
    m_host.platformThread().runAndWait([this] { m_native.reset(); });
}

}  // namespace tessaly

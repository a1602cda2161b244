/*
 * Carries calls both ways between the app and its host over one method channel. Outgoing calls
 * build a channel object on the bound messenger for the length of the call, while an incoming
 * session lock runs the stored actions. Messenger and actions are kept in function-local statics.
 * The messenger has to be set before the listener is added, but the actions may be set later,
 * because they are read at each notification.
 */
#include "platform/native/tessaly_platform_channel.h"

#include <exception>
#include <string>

#include "core/error_reporter_interface.h"
#include "host/app_method_channel.h"
#include "platform/native/channel_exceptions.h"
#include "platform/native/host_channel.h"
#include "platform/native/reply_map.h"
#include "platform/settings/lock_with_session_persistor.h"

namespace tessaly {
namespace {

AppMessenger*& boundMessenger()
{
    static AppMessenger* messenger = nullptr;
    return messenger;
}

SessionLockActions& sessionLockActions()
{
    static SessionLockActions actions;
    return actions;
}

QCoro::Task<> callIgnoringReply(std::string method)
{
    // Only the reply's value is dropped; an exception still reaches whoever awaits the task.
    co_await invokeHostMethod(std::move(method));
}

}  // namespace

std::optional<AppMethodChannel> hostChannel()
{
    if (!boundMessenger()) return std::nullopt;
    return AppMethodChannel(*boundMessenger(), TessalyPlatformChannel::kChannelName);
}

QCoro::Task<ChannelValue> invokeHostMethod(std::string method)
{
    const std::optional<AppMethodChannel> channel = hostChannel();
    if (!channel) throw MissingPluginException(method, TessalyPlatformChannel::kChannelName);
    co_return co_await invokeChannelMethod(*channel, method);
}

void TessalyPlatformChannel::setMessenger(AppMessenger* messenger)
{
    boundMessenger() = messenger;
}

QCoro::Task<> TessalyPlatformChannel::enableScreenCapture()
{
    // The host's method names speak of the protection, not of the capture, so allowing capture
    // means disabling the protection.
    return callIgnoringReply("disableScreenshotProtection");
}

QCoro::Task<> TessalyPlatformChannel::disableScreenCapture()
{
    return callIgnoringReply("enableScreenshotProtection");
}

QCoro::Task<> TessalyPlatformChannel::checkForMsiUpdates()
{
    return callIgnoringReply("checkForMsiUpdates");
}

void TessalyPlatformChannel::addPlatformSessionLockListener()
{
    const std::optional<AppMethodChannel> channel = hostChannel();
    if (!channel) return;
    // The lambda captures nothing, so it does not depend on the channel object, which ends with
    // this function. The host gets its answer only after the locking has finished.
    channel->setMethodCallHandler([](MethodCall call) -> QCoro::Task<MethodReply> {
        if (call.method == "platformSessionLock") co_await handlePlatformSessionLock();
        co_return MethodSuccess{};
    });
}

void TessalyPlatformChannel::setSessionLockActions(SessionLockActions actions)
{
    sessionLockActions() = std::move(actions);
}

QCoro::Task<> TessalyPlatformChannel::handlePlatformSessionLock()
{
    try {
        errorReporter().addLog("Received platformSessionLock notification.");
        // A copy: the actions may be replaced while this runs.
        const SessionLockActions actions = sessionLockActions();
        // An unset function counts as no current vault; calling an empty std::function would
        // throw.
        const std::optional<std::int64_t> current =
            actions.currentVaultIndex ? actions.currentVaultIndex() : std::nullopt;
        if (!current) co_return;
        const bool shouldLock = co_await LockWithSessionPersistor::getShouldAutolockWithSession(*current);
        if (!shouldLock) co_return;
        // Locking comes first and is awaited; if it throws, the return to the root page is
        // skipped.
        if (actions.lockAll) co_await actions.lockAll();
        if (actions.returnToRootPage) actions.returnToRootPage();
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "TessalyPlatformChannel.addPlatformSessionLockListener");
    }
}

}  // namespace tessaly

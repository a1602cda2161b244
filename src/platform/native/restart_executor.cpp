/*
 * Asks the host to restart the app and boils the outcome down to one boolean. askHostToRestart may
 * raise, and restartApp wraps it in an attempt that turns a failure into false.
 */
#include "platform/native/restart_executor.h"

#include "core/error_reporter_interface.h"
#include "platform/async/attempt.h"
#include "platform/native/channel_exceptions.h"
#include "platform/native/host_channel.h"

namespace tessaly {

namespace {

QCoro::Task<bool> askHostToRestart()
{
    errorReporter().addLog("[RestartExecutor] Initiating restart on windows");
    const ChannelValue reply = co_await invokeHostMethod("restart");
    // Null passes this check and counts as false below; a text or a number raises, which
    // restartApp also answers with false.
    if (!reply.isNull() && !reply.is<bool>()) throw ChannelTypeError("The reply of restart is not a boolean");
    const bool restarted = !reply.isNull() && reply.get<bool>();
    errorReporter().addLog(restarted ? "[RestartExecutor] Restart initiated successfully"
                                     : "[RestartExecutor] Restart method returned false");
    co_return restarted;
}

}  // namespace

QCoro::Task<bool> RestartExecutor::restartApp()
{
    const Attempt<bool> restarted = co_await attempt(askHostToRestart(), "RestartExecutor.restartApp");
    // The value is read only after success is known, because a failed attempt has none to give.
    co_return restarted.succeeded() && restarted.value();
}

}  // namespace tessaly

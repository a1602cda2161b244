#include "platform/native/restart_executor.h"

#include <exception>

#include "core/error_reporter_interface.h"
#include "platform/native/channel_exceptions.h"
#include "platform/native/host_channel.h"

namespace tessaly {

QCoro::Task<bool> RestartExecutor::restartApp()
{
    std::exception_ptr failure;
    try {
        errorReporter().addLog("[RestartExecutor] Initiating restart on windows");
        const ChannelValue reply = co_await invokeHostMethod("restart");
        if (!reply.isNull() && !reply.is<bool>()) throw ChannelTypeError("The reply of restart is not a boolean");
        const bool restarted = !reply.isNull() && reply.get<bool>();
        errorReporter().addLog(restarted ? "[RestartExecutor] Restart initiated successfully"
                                         : "[RestartExecutor] Restart method returned false");
        co_return restarted;
    } catch (...) {
        failure = std::current_exception();
    }
    errorReporter().reportException(failure, "RestartExecutor.restartApp");
    co_return false;
}

}  // namespace tessaly

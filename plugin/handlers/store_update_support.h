#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/channel_value.h"
#include "host/method_result.h"
#include "plugin/winapi/hresult_error.h"

namespace tessaly::plugin {

// {"status": status, "errorCode": "0x...", "errorMessage": the error's message}.
ChannelMap StoreErrorReply(std::string status, const winapi::HResultError& error);

// Runs the continuation on the platform thread through g_dispatcherQueue; at once when there is
// no queue or it refuses the work.
void ContinueOnPlatformThread(std::function<void()> continuation);

// Runs one step of a store handler: a platform error answers the status given (with the error's
// code and message), any other exception the failed-handler error.
void AnswerStoreStep(const std::shared_ptr<MethodResult>& result, const std::string& failureStatus,
                     const std::function<void()>& step);

}  // namespace tessaly::plugin

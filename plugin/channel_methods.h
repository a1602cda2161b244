#pragma once

#include <exception>
#include <memory>
#include <span>
#include <string_view>

#include "host/channel_value.h"
#include "host/method_call.h"
#include "host/method_result.h"

namespace tessaly::plugin {

// A handler gets the call's argument value (valid until it returns) and the call's reply object;
// it answers before it returns, or takes the reply object into its asynchronous task.
using MethodHandler = void (*)(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);

struct ChannelMethod {
    std::string_view name;
    MethodHandler handler;  // null: not available in this build, answered not-implemented
};

// The methods of "tessaly_core_windows", in the order the dispatcher compares them.
std::span<const ChannelMethod> ChannelMethods();

// Chooses the handler by the exact method name (case-sensitive, no trimming); an unknown name is
// answered not-implemented. An exception that escapes while the call is unanswered is answered
// with the error "TESSALY_NATIVE_CPP_EXCEPTION" and its text, or "cpp_unknown_exception".
void DispatchMethodCall(std::span<const ChannelMethod> methods, const MethodCall& call,
                        const std::shared_ptr<MethodResult>& result);

// The failed-handler reply for an exception that ended a handler (or its asynchronous task)
// before it answered; nothing when the call was already answered.
void ReplyFailedHandler(MethodResult& result, std::exception_ptr error);

}  // namespace tessaly::plugin

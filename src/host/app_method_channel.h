#pragma once

#include <functional>
#include <string>

#include <qcorotask.h>

#include "host/app_messenger.h"
#include "host/method_call.h"
#include "host/method_reply.h"

namespace tessaly {

// Sends bytes on a channel and waits for the reply without blocking the event loop.
QCoro::Task<Bytes> sendMessage(AppMessenger& messenger, std::string channel, Bytes message);

// A method channel with the standard method codec on the app side (GUI thread). The messenger
// must outlive the channel and every call in flight.
class AppMethodChannel {
public:
    using CallHandler = std::function<QCoro::Task<MethodReply>(MethodCall call)>;

    AppMethodChannel(AppMessenger& messenger, std::string name);

    const std::string& name() const { return m_name; }

    // The reply of the native side: success, error or not-implemented (also when no native handler
    // listens on the channel). A reply that cannot be decoded raises CodecException.
    QCoro::Task<MethodReply> invokeMethod(std::string method, ChannelValue arguments = {}) const;

    // Answers calls from the native side; an empty handler removes it. A handler that throws
    // answers the error "error" with the exception's text.
    void setMethodCallHandler(CallHandler handler) const;

private:
    AppMessenger* m_messenger;
    std::string m_name;
};

}  // namespace tessaly

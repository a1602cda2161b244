#pragma once

#include <functional>
#include <string>

#include "core/base64.h"

namespace tessaly {

// The app's end of the engine's binary messenger. GUI thread only: calls, handlers and replies
// all run there.
class AppMessenger {
public:
    // Called once with the reply; empty bytes when nobody handles the channel.
    using ReplyCallback = std::function<void(Bytes reply)>;
    // Handles one incoming message; calls reply exactly once, now or later.
    using MessageHandler = std::function<void(Bytes message, ReplyCallback reply)>;

    virtual ~AppMessenger() = default;

    // Sends to the native side; onReply may be empty when no reply is wanted.
    virtual void send(const std::string& channel, Bytes message, ReplyCallback onReply) = 0;
    // Installs the handler of messages from the native side; an empty handler removes it.
    virtual void setMessageHandler(const std::string& channel, MessageHandler handler) = 0;
};

}  // namespace tessaly

#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "host/channel_value.h"
#include "host/method_reply.h"

namespace tessaly {

// The reply object of one incoming method call on the native side. Whoever holds it answers it
// once; later answers are dropped. Safe to answer from any thread.
class MethodResult {
public:
    explicit MethodResult(std::function<void(MethodReply)> sink);
    ~MethodResult();
    MethodResult(const MethodResult&) = delete;
    MethodResult& operator=(const MethodResult&) = delete;

    void success(ChannelValue value = {});
    // An empty message travels as null.
    void error(std::string code, std::string message = {}, ChannelValue details = {});
    void notImplemented();

    bool answered() const { return m_answered.load(); }

private:
    void answer(MethodReply reply);

    std::function<void(MethodReply)> m_sink;
    std::atomic<bool> m_answered{false};
};

}  // namespace tessaly

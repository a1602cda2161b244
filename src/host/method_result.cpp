/*
 * Passes the reply of one method call to its sink, at most once. The public answers each build a
 * MethodReply and meet in answer().
 */
#include "host/method_result.h"

#include <QDebug>

namespace tessaly {

MethodResult::MethodResult(std::function<void(MethodReply)> sink) : m_sink(std::move(sink)) {}

MethodResult::~MethodResult()
{
    if (!m_answered.load()) qWarning() << "A method call was dropped without a reply";
}

void MethodResult::success(ChannelValue value)
{
    answer(MethodSuccess{std::move(value)});
}

void MethodResult::error(std::string code, std::string message, ChannelValue details)
{
    std::optional<std::string> text;
    if (!message.empty()) text = std::move(message);
    answer(MethodError{std::move(code), std::move(text), std::move(details)});
}

void MethodResult::notImplemented()
{
    answer(MethodNotImplemented{});
}

void MethodResult::answer(MethodReply reply)
{
    // Setting and reading the flag is one atomic step, so of two threads answering together just
    // one reaches the sink.
    if (m_answered.exchange(true)) {
        qWarning() << "Dropped a second reply to one method call";
        return;
    }
    m_sink(std::move(reply));
}

}  // namespace tessaly

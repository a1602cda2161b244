/*
 * Posts work to a receiver's thread through Qt's queued calls, and keeps one queue per thread in a
 * thread-local slot.
 */
#include "host/dispatcher_queue.h"

#include <QMetaObject>
#include <QObject>

namespace tessaly {
namespace {

thread_local std::shared_ptr<DispatcherQueue> t_currentQueue;

}  // namespace

DispatcherQueue::DispatcherQueue(QObject* receiver) : m_receiver(receiver) {}

bool DispatcherQueue::tryEnqueue(std::function<void()> work)
{
    // Held across both check and post, so once shutDown returns no call can still be using the
    // receiver.
    std::lock_guard lock(m_mutex);
    if (!m_receiver) return false;
    return QMetaObject::invokeMethod(m_receiver, std::move(work), Qt::QueuedConnection);
}

void DispatcherQueue::shutDown()
{
    std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
}

std::shared_ptr<DispatcherQueue> DispatcherQueue::forCurrentThread()
{
    return t_currentQueue;
}

void DispatcherQueue::setForCurrentThread(std::shared_ptr<DispatcherQueue> queue)
{
    t_currentQueue = std::move(queue);
}

}  // namespace tessaly

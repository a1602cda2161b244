#include "platform/async/async_lock.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tessaly {

AsyncLock::Guard::Guard(Guard&& other) noexcept : m_lock(std::exchange(other.m_lock, nullptr)) {}

AsyncLock::Guard& AsyncLock::Guard::operator=(Guard&& other) noexcept
{
    if (this != &other) {
        release();
        m_lock = std::exchange(other.m_lock, nullptr);
    }
    return *this;
}

AsyncLock::Guard::~Guard() { release(); }

void AsyncLock::Guard::release()
{
    if (auto* lock = std::exchange(m_lock, nullptr)) lock->unlock();
}

AsyncLock::~AsyncLock() = default;

bool AsyncLock::Awaiter::await_ready() const noexcept
{
    // Take a free lock at once, unless others are already queued for it.
    if (!lock->m_locked && lock->m_waiters.empty()) {
        lock->m_locked = true;
        return true;
    }
    return false;
}

void AsyncLock::Awaiter::await_suspend(std::coroutine_handle<> handle)
{
    lock->m_waiters.push_back({handle});
}

QCoro::Task<AsyncLock::Guard> AsyncLock::acquire()
{
    co_await Awaiter{this};
    co_return Guard(this);
}

void AsyncLock::unlock()
{
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    // Hand the lock straight to the oldest waiter so nobody can barge in, and resume it from the
    // event loop rather than inside the releaser's stack.
    const auto next = m_waiters.front().handle;
    m_waiters.pop_front();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

}  // namespace tessaly

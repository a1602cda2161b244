#include "platform/async/async_lock.h"

#include "platform/async/resume_later.h"

namespace tessaly {

AsyncLock::Guard& AsyncLock::Guard::operator=(Guard&& other) noexcept
{
    if (this != &other) {
        release();
        m_state = std::move(other.m_state);
    }
    return *this;
}

AsyncLock::Guard::~Guard() { release(); }

void AsyncLock::Guard::release()
{
    if (auto state = std::move(m_state)) state->unlock();
}

AsyncLock::~AsyncLock()
{
    m_state->gone = true;
    for (Awaiter* waiter : std::exchange(m_state->waiters, {})) {
        waiter->abandoned = true;
        resumeLater(waiter->handle);
    }
}

bool AsyncLock::Awaiter::await_ready() const noexcept
{
    // Take a free lock at once, unless others are already queued for it.
    if (!state->locked && state->waiters.empty()) {
        state->locked = true;
        return true;
    }
    return false;
}

void AsyncLock::Awaiter::await_suspend(std::coroutine_handle<> waiting)
{
    handle = waiting;
    state->waiters.push_back(this);
}

void AsyncLock::Awaiter::await_resume() const
{
    if (abandoned) throw AsyncLockGone();
}

QCoro::Task<AsyncLock::Guard> AsyncLock::acquire()
{
    auto state = m_state;
    Awaiter awaiter{state};  // named: see async/README.md
    co_await awaiter;
    co_return Guard(std::move(state));
}

void AsyncLock::State::unlock()
{
    if (gone) return;
    if (waiters.empty()) {
        locked = false;
        return;
    }
    // Hand the lock straight to the oldest waiter so nobody can barge in, and resume it from the
    // event loop rather than inside the releaser's stack.
    Awaiter* next = waiters.front();
    waiters.pop_front();
    resumeLater(next->handle);
}

}  // namespace tessaly

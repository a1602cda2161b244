#include "plugin/winapi/async_operation.h"

#include "plugin/winapi/hresult_error.h"

namespace tessaly::winapi {

ApartmentContext::ApartmentContext()
{
    try {
        m_queue = DispatcherQueue::GetForCurrentThread();
    } catch (const HResultError&) {
        // No runtime: continuations run where the operation ends.
    }
}

void ApartmentContext::Resume(std::function<void()> continuation) const
{
    if (m_queue) {
        // TryEnqueue consumes the function only when it accepts it.
        auto shared = std::make_shared<std::function<void()>>(std::move(continuation));
        if (m_queue.TryEnqueue([shared] { (*shared)(); })) return;
        continuation = std::move(*shared);
    }
    continuation();
}

}  // namespace tessaly::winapi

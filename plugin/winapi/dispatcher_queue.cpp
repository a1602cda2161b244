/*
 * Passes C++ callables through the engine host's C function table. The thread's queue handle is
 * held by a shared_ptr, and each handler travels as a plain pointer that the host gives back when
 * it runs the work.
 */
#include "plugin/winapi/dispatcher_queue.h"

#include "plugin/winapi/host_api.h"
#include "plugin/winapi/hresult_error.h"

namespace tessaly::winapi {
namespace {

constexpr std::int32_t kCoENotInitialized = static_cast<std::int32_t>(0x800401F0);

}  // namespace

DispatcherQueue DispatcherQueue::GetForCurrentThread()
{
    const TessalyEngineHostApi* api = hostApi();
    if (!api) throw HResultError(kCoENotInitialized, "The engine host is not available.");
    DispatcherQueue result;
    if (TessalyDispatcherQueueRef queue = api->dispatcher_queue_get_for_current_thread()) {
        result.m_api = api;
        // Copies of the object share one handle; the last to go releases it through the table it
        // came from.
        result.m_queue.reset(queue, [api](TessalyDispatcherQueueRef q) { api->dispatcher_queue_release(q); });
    }
    return result;
}

bool DispatcherQueue::TryEnqueue(std::function<void()> handler) const
{
    if (!m_queue) return false;
    // Once the host accepts the work, run() owns this heap copy; on refusal it is deleted here.
    auto* work = new std::function<void()>(std::move(handler));
    const auto run = [](void* userData) {
        std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(userData));
        (*owned)();
    };
    if (m_api->dispatcher_queue_try_enqueue(m_queue.get(), run, work)) return true;
    delete work;
    return false;
}

}  // namespace tessaly::winapi

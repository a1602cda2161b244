#pragma once

#include <functional>
#include <memory>

#include "host/engine_host_api.h"

namespace tessaly::winapi {

// Stands in for the Windows Runtime DispatcherQueue: a reference to the work queue of a thread,
// here the engine host's platform thread. An empty object is "no queue".
class DispatcherQueue {
public:
    DispatcherQueue() = default;

    // The calling thread's queue, or an empty object when it has none. Raises HResultError when
    // the runtime (the engine host) cannot be reached.
    static DispatcherQueue GetForCurrentThread();

    explicit operator bool() const { return m_queue != nullptr; }

    // Runs the handler later on the queue's thread; false when that thread has stopped.
    bool TryEnqueue(std::function<void()> handler) const;

private:
    std::shared_ptr<TessalyDispatcherQueue> m_queue;
    const TessalyEngineHostApi* m_api = nullptr;
};

}  // namespace tessaly::winapi

#pragma once

#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace tessaly {

// Posts work to the event loop of one thread, in order. Usable from any thread; once shut down
// (its thread is stopping) it refuses new work.
class DispatcherQueue {
public:
    // The receiver lives in the target thread and outlives the queue's use (shutDown first).
    explicit DispatcherQueue(QObject* receiver);

    bool tryEnqueue(std::function<void()> work);
    void shutDown();

    // The queue of the calling thread, or null: only a thread that installed one has it.
    static std::shared_ptr<DispatcherQueue> forCurrentThread();
    static void setForCurrentThread(std::shared_ptr<DispatcherQueue> queue);

private:
    std::mutex m_mutex;
    QObject* m_receiver;
};

}  // namespace tessaly

#pragma once

#include <functional>
#include <memory>

#include <QThread>

namespace tessaly {

class DispatcherQueue;

// The engine's platform thread: its own event loop, on which native handlers run one at a time.
// Starts when constructed. stop() (or the destructor) refuses new work, lets the work already
// queued run, then ends the thread.
class PlatformThread : public QThread {
    Q_OBJECT
public:
    PlatformThread();
    ~PlatformThread() override;

    const std::shared_ptr<DispatcherQueue>& dispatcherQueue() const { return m_queue; }

    // Runs work on this thread and waits for it; runs it in place when called from this thread.
    void runAndWait(const std::function<void()>& work);

    void stop();

protected:
    void run() override;

private:
    QObject* m_receiver;
    std::shared_ptr<DispatcherQueue> m_queue;
};

}  // namespace tessaly

/*
 * Runs an event loop on its own thread and executes other threads' work there through a receiver
 * object that lives on it.
 */
#include "host/platform_thread.h"

#include <QMetaObject>

#include "host/dispatcher_queue.h"

namespace tessaly {

PlatformThread::PlatformThread() : m_receiver(new QObject)
{
    setObjectName(QStringLiteral("platform"));
    m_receiver->moveToThread(this);
    m_queue = std::make_shared<DispatcherQueue>(m_receiver);
    // Comes last because run() reads m_queue.
    start();
}

PlatformThread::~PlatformThread()
{
    stop();
    delete m_receiver;
}

void PlatformThread::runAndWait(const std::function<void()>& work)
{
    // A blocking queued call to the own thread would deadlock.
    if (QThread::currentThread() == this) {
        work();
        return;
    }
    if (!isRunning()) return;
    QMetaObject::invokeMethod(m_receiver, work, Qt::BlockingQueuedConnection);
}

void PlatformThread::stop()
{
    if (isFinished()) return;
    // Refusing new work first leaves quit() queued behind what was already accepted.
    m_queue->shutDown();
    // Posted rather than called, so a loop that has not started yet still sees it.
    QMetaObject::invokeMethod(m_receiver, [this] { quit(); }, Qt::QueuedConnection);
    wait();
}

void PlatformThread::run()
{
    DispatcherQueue::setForCurrentThread(m_queue);
    exec();
    DispatcherQueue::setForCurrentThread(nullptr);
}

}  // namespace tessaly

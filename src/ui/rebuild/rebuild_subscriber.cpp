/*
 * Merges bursts of change notifications into one rebuild, queued on the event loop; further ones
 * are ignored until it runs.
 */
#include "ui/rebuild/rebuild_subscriber.h"

#include <QMetaObject>

namespace tessaly {

RebuildSubscriber::RebuildSubscriber(QObject* owner, std::function<void()> rebuild)
    : QObject(owner), m_rebuild(std::move(rebuild)), m_subscriber([this] { schedule(); })
{
}

void RebuildSubscriber::schedule()
{
    if (m_pending) return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so a change during the rebuild queues another.
            m_pending = false;
            if (m_rebuild) m_rebuild();
        },
        Qt::QueuedConnection);
}

}  // namespace tessaly

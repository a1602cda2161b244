#pragma once

#include <functional>

#include <QObject>

#include "state/engine/subscriber.h"

namespace tessaly {

// What every screen and component holds to follow the state: the Subscriber handed to the "use"
// helpers, whose changes post one queued rebuild. Any number of changes in one turn of the event
// loop give a single rebuild; the rebuild never runs after its owner (the QObject parent) died.
class RebuildSubscriber : public QObject {
    Q_OBJECT
public:
    RebuildSubscriber(QObject* owner, std::function<void()> rebuild);

    Subscriber& subscriber() noexcept { return m_subscriber; }
    operator Subscriber&() noexcept { return m_subscriber; }

    // Forgets every subscription: a rebuild subscribes again to what it reads.
    void clear() { m_subscriber.clear(); }
    bool rebuildPending() const noexcept { return m_pending; }

private:
    void schedule();

    std::function<void()> m_rebuild;
    Subscriber m_subscriber;
    bool m_pending = false;
};

}  // namespace tessaly

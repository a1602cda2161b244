#pragma once

#include <functional>
#include <vector>

#include "state/engine/listenable.h"

namespace tessaly {

// What a screen hands to the "use" helpers: each helper subscribes it to the values it reads, and
// any later change of any of them calls `onChange` (where the screen schedules its rebuild).
// Subscriptions accumulate until clear() or the end of the object.
class Subscriber {
public:
    explicit Subscriber(std::function<void()> onChange);
    Subscriber(const Subscriber&) = delete;
    Subscriber& operator=(const Subscriber&) = delete;

    // Once per value: a second call for the same value changes nothing.
    void listen(Listenable& value);
    void clear();
    std::size_t size() const noexcept { return m_subscriptions.size(); }

private:
    std::function<void()> m_onChange;
    std::vector<Subscription> m_subscriptions;
};

// Subscribes when there is a subscriber: the helpers' "listen" choice.
inline void listenIf(Subscriber* subscriber, Listenable& value)
{
    if (subscriber) subscriber->listen(value);
}

}  // namespace tessaly

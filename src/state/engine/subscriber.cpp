/*
 * Gathers one screen's subscriptions so that a change in any of the values runs the same callback.
 */
#include "state/engine/subscriber.h"

#include <algorithm>
#include <utility>

namespace tessaly {

Subscriber::Subscriber(std::function<void()> onChange) : m_onChange(std::move(onChange)) {}

void Subscriber::listen(Listenable& value)
{
    const bool already = std::any_of(m_subscriptions.begin(), m_subscriptions.end(),
                                     [&value](const Subscription& s) { return s.isFor(value); });
    if (already) return;
    // Capturing this is sound because the subscriptions die with this object, which cannot be
    // copied.
    m_subscriptions.push_back(value.subscribe([this] {
        if (m_onChange) m_onChange();
    }));
}

void Subscriber::clear()
{
    m_subscriptions.clear();
}

}  // namespace tessaly

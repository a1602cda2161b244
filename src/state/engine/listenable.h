#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tessaly {

using ListenerId = std::uint64_t;

namespace detail {
struct ListenerTable;
}  // namespace detail

class Listenable;

// Ends one listener registration when it dies; harmless when the listenable died first.
class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

    void cancel();
    bool isFor(const Listenable& listenable) const;

private:
    friend class Listenable;
    Subscription(std::weak_ptr<detail::ListenerTable> table, ListenerId id)
        : m_table(std::move(table)), m_id(id)
    {
    }

    std::weak_ptr<detail::ListenerTable> m_table;
    ListenerId m_id = 0;
};

// Something that calls its listeners, in the order they were added, when it changes. A listener
// added during a notification is first called on the next one; a listener removed during a
// notification is not called any more. A listener that throws is reported and the others still
// run: notification never fails.
class Listenable {
public:
    Listenable();
    Listenable(const Listenable&) = delete;
    Listenable& operator=(const Listenable&) = delete;
    virtual ~Listenable();

    ListenerId addListener(std::function<void()> listener);
    // Unknown or already removed identifiers are ignored.
    void removeListener(ListenerId id);
    [[nodiscard]] Subscription subscribe(std::function<void()> listener);
    bool hasListeners() const;

protected:
    void notifyListeners();

private:
    friend class Subscription;
    std::shared_ptr<detail::ListenerTable> m_table;
};

}  // namespace tessaly

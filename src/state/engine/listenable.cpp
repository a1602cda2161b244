/*
 * Keeps listener registrations and calls them on a change. The Listenable owns the table, while a
 * Subscription holds only a weak pointer to it and an id, so either may die first.
 */
#include "state/engine/listenable.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/error_reporter_interface.h"

namespace tessaly {

namespace detail {

// Shared between the table and the copies that running notifications hold; clearing active is how
// a removal reaches such a copy.
struct ListenerEntry {
    ListenerId id;
    std::function<void()> listener;
    bool active = true;
};

struct ListenerTable {
    // Starts at 1, so 0, the id of an empty Subscription, matches no entry.
    ListenerId nextId = 1;
    std::vector<std::shared_ptr<ListenerEntry>> entries;

    void remove(ListenerId id)
    {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [id](const auto& entry) { return entry->id == id; });
        if (found == entries.end()) return;
        (*found)->active = false;
        // A notification's copy still owns the entry, so a listener that removes itself is not
        // destroyed while it runs.
        entries.erase(found);
    }
};

}  // namespace detail

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    // Without this test, a self-move would cancel the registration it should keep.
    if (this != &other) {
        cancel();
        m_table = std::move(other.m_table);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

Subscription::~Subscription()
{
    cancel();
}

void Subscription::cancel()
{
    if (auto table = m_table.lock()) table->remove(m_id);
    m_table.reset();
    m_id = 0;
}

bool Subscription::isFor(const Listenable& listenable) const
{
    // Compares tables, not Listenable addresses, so a new object at a dead one's address is not
    // taken for it.
    return !m_table.expired() && m_table.lock() == listenable.m_table;
}

Listenable::Listenable() : m_table(std::make_shared<detail::ListenerTable>()) {}

Listenable::~Listenable() = default;

ListenerId Listenable::addListener(std::function<void()> listener)
{
    const ListenerId id = m_table->nextId++;
    m_table->entries.push_back(
        std::make_shared<detail::ListenerEntry>(detail::ListenerEntry{id, std::move(listener)}));
    return id;
}

void Listenable::removeListener(ListenerId id)
{
    m_table->remove(id);
}

Subscription Listenable::subscribe(std::function<void()> listener)
{
    const ListenerId id = addListener(std::move(listener));
    return Subscription(m_table, id);
}

bool Listenable::hasListeners() const
{
    return !m_table->entries.empty();
}

void Listenable::notifyListeners()
{
    // A listener may remove others, add new ones or even destroy this object: work on a copy.
    const auto table = m_table;
    const auto snapshot = table->entries;
    for (const auto& entry : snapshot) {
        // With listeners A, B and C, if A removes B, then B is skipped and C still runs.
        if (!entry->active) continue;
        try {
            entry->listener();
        } catch (...) {
            errorReporter().reportException(std::current_exception(), "notifyListeners");
        }
    }
}

}  // namespace tessaly

/*
 * Keeps shared pointers to orchestrators in a vector of index and pointer pairs and finds them by
 * linear search, so that iteration follows the order of insertion. Read-only lookups share one
 * private search; insert and erase repeat it because they need an iterator they can write through.
 * Ownership is shared, so a pointer obtained here keeps its orchestrator alive after its entry has
 * gone.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tessaly {

// Orchestrators by vault index, in insertion order; registering an index again replaces its
// orchestrator in place.
template <class Orchestrator>
class VaultOrchestratorMap {
public:
    using Entry = std::pair<std::int64_t, std::shared_ptr<Orchestrator>>;

    // Null for an unknown index, and also for an index registered with a null pointer; contains
    // tells the two cases apart.
    std::shared_ptr<Orchestrator> find(std::int64_t index) const
    {
        const auto found = position(index);
        return found == m_entries.end() ? nullptr : found->second;
    }
    bool contains(std::int64_t index) const { return position(index) != m_entries.end(); }

    void insert(std::int64_t index, std::shared_ptr<Orchestrator> orchestrator)
    {
        const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                        [index](const Entry& entry) { return entry.first == index; });
        if (found != m_entries.end()) {
            found->second = std::move(orchestrator);
        } else {
            m_entries.emplace_back(index, std::move(orchestrator));
        }
    }

    // The removed orchestrator, or null.
    std::shared_ptr<Orchestrator> erase(std::int64_t index)
    {
        const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                        [index](const Entry& entry) { return entry.first == index; });
        if (found == m_entries.end()) return nullptr;
        // Moved out before the entry is erased, so that the orchestrator outlives its entry and
        // the caller decides when to drop it.
        auto removed = std::move(found->second);
        m_entries.erase(found);
        return removed;
    }

    // The orchestrators in insertion order: a copy that stays valid while the map changes.
    std::vector<std::shared_ptr<Orchestrator>> values() const
    {
        std::vector<std::shared_ptr<Orchestrator>> result;
        result.reserve(m_entries.size());
        for (const Entry& entry : m_entries) result.push_back(entry.second);
        return result;
    }

    std::size_t size() const noexcept { return m_entries.size(); }
    bool empty() const noexcept { return m_entries.empty(); }
    // Iterators into the vector itself: an insert or erase during the loop can invalidate them,
    // which a loop over values() avoids.
    auto begin() const noexcept { return m_entries.begin(); }
    auto end() const noexcept { return m_entries.end(); }

private:
    auto position(std::int64_t index) const
    {
        return std::find_if(m_entries.begin(), m_entries.end(),
                            [index](const Entry& entry) { return entry.first == index; });
    }

    std::vector<Entry> m_entries;
};

}  // namespace tessaly

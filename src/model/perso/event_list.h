#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "model/events/tessaly_event.h"

namespace tessaly {

// Numbered events under their server index, in ascending index order, at most one per index:
// the operations of an ordered map, held in one array so that a pass over a whole log reads
// contiguous memory instead of tree nodes spread over the heap. An index above the last one is
// added at the end; one among the others moves the later entries, so a batch in any order goes
// through insertOrAssignAll. Entries are changed only through the list, never through iterators.
class EventList {
public:
    using key_type = std::int64_t;
    using mapped_type = TessalyEvent;
    using value_type = std::pair<std::int64_t, TessalyEvent>;
    using size_type = std::size_t;
    using const_iterator = std::vector<value_type>::const_iterator;
    using iterator = const_iterator;
    using const_reverse_iterator = std::vector<value_type>::const_reverse_iterator;
    using reverse_iterator = const_reverse_iterator;

    EventList() = default;
    // Of entries with equal indices the first one stays, as in a map built from the same list.
    EventList(std::initializer_list<value_type> entries);

    // Sets the event of each entry in turn: of equal indices the last one stays. Sorted once,
    // whatever the order of the entries.
    void insertOrAssignAll(std::vector<value_type> entries);

    // Moves the later list's entries to the end of this one, when each of its indices is above
    // every index here; otherwise changes nothing and gives false.
    bool appendAll(EventList&& later);

    // Sets the event under the index; true when the index was new.
    std::pair<const_iterator, bool> insert_or_assign(std::int64_t index, TessalyEvent event)
    {
        return put(index, std::move(event), true);
    }
    // Adds the event unless the index is taken; true when it was added.
    std::pair<const_iterator, bool> emplace(std::int64_t index, TessalyEvent event)
    {
        return put(index, std::move(event), false);
    }

    // Raises std::out_of_range when the index is absent.
    const TessalyEvent& at(std::int64_t index) const;
    const_iterator find(std::int64_t index) const;
    bool contains(std::int64_t index) const { return find(index) != end(); }

    size_type erase(std::int64_t index);
    const_iterator erase(const_iterator position) { return m_entries.erase(position); }
    const_iterator erase(const_iterator first, const_iterator last) { return m_entries.erase(first, last); }
    void clear() noexcept { m_entries.clear(); }

    size_type size() const noexcept { return m_entries.size(); }
    bool empty() const noexcept { return m_entries.empty(); }
    const_iterator begin() const noexcept { return m_entries.begin(); }
    const_iterator end() const noexcept { return m_entries.end(); }
    const_reverse_iterator rbegin() const noexcept { return m_entries.rbegin(); }
    const_reverse_iterator rend() const noexcept { return m_entries.rend(); }

    friend bool operator==(const EventList& a, const EventList& b) { return a.m_entries == b.m_entries; }

private:
    std::pair<const_iterator, bool> put(std::int64_t index, TessalyEvent&& event, bool replace);

    std::vector<value_type> m_entries;
};

// The events of a log in log order: the numbered events in ascending index, then the queue.
std::vector<TessalyEvent> eventsInLogOrder(const EventList& eventList,
                                           const std::vector<TessalyEvent>& eventQueue);
// Calls `visit` on each of those events in the same order, without copying them.
template <class Visit>
void forEachEventInLogOrder(const EventList& eventList, const std::vector<TessalyEvent>& eventQueue,
                            Visit&& visit)
{
    for (const auto& [index, event] : eventList) visit(event);
    for (const TessalyEvent& event : eventQueue) visit(event);
}

// The queue under "eventQueue": missing reads as empty; otherwise an array of objects, each read
// with TessalyEvent::fromJsonSafe (null, another type or an item that is not an object raises
// JsonReadError).
std::vector<TessalyEvent> readEventQueue(const boost::json::object& content);
// Each event written with toJsonSafe().
boost::json::array writeEventQueue(const std::vector<TessalyEvent>& eventQueue);

}  // namespace tessaly

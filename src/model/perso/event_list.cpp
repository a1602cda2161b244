/*
 * Keeps numbered events in one vector sorted by index, with no index twice, and converts the
 * separate queue of unnumbered events from and to JSON. Lookups are binary searches, so each
 * change has to keep the order. Single entries go through put, while larger batches are merged or
 * appended in one pass. The log order is the numbered events first, then the queue.
 */
#include "model/perso/event_list.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

#include "core/json_read.h"

namespace tessaly {

namespace {

// The first entry whose index is not below `index`.
template <class Entries>
auto lowerBound(Entries& entries, std::int64_t index)
{
    // Gives the next higher entry, or the end, when the index is absent, so callers compare the
    // index they find.
    return std::lower_bound(entries.begin(), entries.end(), index,
                            [](const EventList::value_type& entry, std::int64_t wanted) { return entry.first < wanted; });
}

}  // namespace

EventList::EventList(std::initializer_list<value_type> entries)
{
    for (const value_type& entry : entries) emplace(entry.first, entry.second);
}

// With entries 3 and 7, index 9 is appended, 5 is inserted before 7, and 7 itself returns false,
// its event overwritten only if replace is set.
std::pair<EventList::const_iterator, bool> EventList::put(std::int64_t index, TessalyEvent&& event, bool replace)
{
    // An index above the last needs no search, which makes filling the list in ascending order
    // cheap.
    if (m_entries.empty() || m_entries.back().first < index) {
        m_entries.emplace_back(index, std::move(event));
        return {std::prev(m_entries.cend()), true};
    }
    // Cannot be the end: the last index is at least the wanted one here, so the entry can be read
    // directly.
    const auto position = lowerBound(m_entries, index);
    if (position->first != index) return {m_entries.emplace(position, index, std::move(event)), true};
    if (replace) position->second = std::move(event);
    return {position, false};
}

// Merges two sorted runs, the given entries winning. Kept 1, 3, 5 and given 4, 3a, 3b become 1,
// 3b, 4, 5.
void EventList::insertOrAssignAll(std::vector<value_type> entries)
{
    if (entries.empty()) return;
    // Stable, so that of equal indices the one given last stays last.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const value_type& a, const value_type& b) { return a.first < b.first; });
    std::vector<value_type> merged;
    merged.reserve(m_entries.size() + entries.size());
    auto kept = m_entries.begin();
    for (auto given = entries.begin(); given != entries.end(); ++given) {
        // Skips all but the last of a run of equal indices.
        if (std::next(given) != entries.end() && std::next(given)->first == given->first) continue;
        for (; kept != m_entries.end() && kept->first < given->first; ++kept) merged.push_back(std::move(*kept));
        // The kept entry under the same index is dropped in favour of the given one.
        if (kept != m_entries.end() && kept->first == given->first) ++kept;
        merged.push_back(std::move(*given));
    }
    for (; kept != m_entries.end(); ++kept) merged.push_back(std::move(*kept));
    m_entries = std::move(merged);
}

bool EventList::appendAll(EventList&& later)
{
    if (later.empty()) return true;
    // The ranges may not touch: after a last index of 5, a list starting at 5 is refused and one
    // starting at 6 is taken. On refusal both lists stay unchanged.
    if (!empty() && later.m_entries.front().first <= m_entries.back().first) return false;
    if (empty()) {
        m_entries = std::move(later.m_entries);
    } else {
        m_entries.insert(m_entries.end(), std::make_move_iterator(later.m_entries.begin()),
                         std::make_move_iterator(later.m_entries.end()));
    }
    // Moving the elements out leaves emptied events behind under their old indices, so they are
    // removed.
    later.m_entries.clear();
    return true;
}

const TessalyEvent& EventList::at(std::int64_t index) const
{
    const const_iterator found = find(index);
    if (found == end()) throw std::out_of_range("No event under index " + std::to_string(index));
    return found->second;
}

EventList::const_iterator EventList::find(std::int64_t index) const
{
    const const_iterator position = lowerBound(m_entries, index);
    return position != end() && position->first == index ? position : end();
}

EventList::size_type EventList::erase(std::int64_t index)
{
    const const_iterator found = find(index);
    if (found == end()) return 0;
    m_entries.erase(found);
    return 1;
}

std::vector<TessalyEvent> eventsInLogOrder(const EventList& eventList,
                                           const std::vector<TessalyEvent>& eventQueue)
{
    // The events are copied, so the result does not depend on either source afterwards.
    std::vector<TessalyEvent> events;
    events.reserve(eventList.size() + eventQueue.size());
    for (const auto& [index, event] : eventList) {
        events.push_back(event);
    }
    events.insert(events.end(), eventQueue.begin(), eventQueue.end());
    return events;
}

std::vector<TessalyEvent> readEventQueue(const boost::json::object& content)
{
    std::vector<TessalyEvent> queue;
    // Checked whole before any event is read: a bad item fails the read and reports nothing.
    if (const auto items = json::readIfPresent<json::ListOf<json::Object>>(content, "eventQueue")) {
        // Without an "eventQueue" entry this block is skipped and the queue comes back empty.
        queue.reserve(items->size());
        for (const boost::json::object& item : *items) {
            queue.push_back(TessalyEvent::fromJsonSafe(item));
        }
    }
    return queue;
}

// Counterpart of readEventQueue. The array keeps the queue's order, since a queued event has no
// index to restore it from.
boost::json::array writeEventQueue(const std::vector<TessalyEvent>& eventQueue)
{
    boost::json::array queue;
    queue.reserve(eventQueue.size());
    for (const TessalyEvent& event : eventQueue) {
        queue.push_back(event.toJsonSafe());
    }
    return queue;
}

}  // namespace tessaly

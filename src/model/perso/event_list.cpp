#include "model/perso/event_list.h"

#include "core/json_read.h"

namespace tessaly {

std::vector<TessalyEvent> eventsInLogOrder(const EventList& eventList,
                                           const std::vector<TessalyEvent>& eventQueue)
{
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
        queue.reserve(items->size());
        for (const boost::json::object& item : *items) {
            queue.push_back(TessalyEvent::fromJsonSafe(item));
        }
    }
    return queue;
}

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

#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "model/events/tessaly_event.h"

namespace tessaly {

// Numbered events under their server index, in ascending index order.
using EventList = std::map<std::int64_t, TessalyEvent>;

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

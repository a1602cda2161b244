#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/events/tessaly_event.h"
#include "model/perso/event_list.h"
#include "model/perso/perso_vault_events_response.h"
#include "platform/api/personal/event_upload_text.h"
#include "platform/crypto/guarded_bytes.h"

namespace tessaly {

// The steps of one exchange of an event log with the server that do not wait for it: functions
// of the log (numbered events and queue) and of the server's replies, for the personal vault and
// for each of its shared vaults.

// The server's numbered index of each sent event, by its position in the upload.
using InsertedEventIndices = std::map<std::int64_t, std::int64_t>;

// Removes from the queue every event equal to `received`.
void _dropLocalDuplicatedEvents(std::vector<TessalyEvent>& eventQueue, const TessalyEvent& received);
// When `received` is an edit or move of one of the 25 edition kinds, removes from the queue the
// events of the same kind and element dated strictly earlier.
void _resolveEditionConflicts(std::vector<TessalyEvent>& eventQueue, const TessalyEvent& received);

// The highest numbered index, -1 for an empty log.
std::int64_t lastKnownIndex(const EventList& eventList);

// Stores each received event at its index, once the queued events it makes redundant (equal
// ones, earlier edits of the same element) left the queue. Answers the indices of the events
// that could not be read, which are skipped.
std::vector<std::int64_t> mergeRemoteEvents(EventList& eventList, std::vector<TessalyEvent>& eventQueue,
                                            const std::vector<ServerEventResponse>& received, const GuardedBytes& key);

// What goes up: the queue as it stands, by position, and the stored events other devices miss
// (an index the log does not hold is left out), sealed on every processor and written into the
// request's text in order.
struct EventUpload {
    std::vector<TessalyEvent> sent;
    EventUploadText text;

    bool empty() const noexcept { return text.empty(); }
};
EventUpload buildEventUpload(const EventList& eventList, const std::vector<TessalyEvent>& eventQueue,
                             const std::vector<std::int64_t>& otherDevicesMissingEventIndices, const GuardedBytes& key,
                             EventUploadText text);

// Calls seal(0 .. count - 1) on this thread and on the helpers of parallelFor, a batch at a time,
// and hands each result to `add` on this thread, in order. Sealing is most of an upload's work.
void sealInOrder(std::size_t count, const std::function<std::string(std::size_t)>& seal,
                 const std::function<void(std::size_t, const std::string&)>& add);

// Whether the server gave an index to every sent event and to nothing else.
bool insertionIsComplete(const InsertedEventIndices& inserted, std::size_t sentCount);

// Takes each sent event off the queue, in order: the first equal one after the one taken before it;
// from one that has none on, nothing more is taken. One pass over the queue, which keeps the
// order of what stays: an import sends hundreds of thousands of events at once.
template <class Event>
void takeSentOffQueue(std::vector<Event>& eventQueue, const std::vector<Event>& sent)
{
    std::size_t kept = 0;
    std::size_t next = 0;
    const auto keep = [&] {
        if (kept != next) eventQueue[kept] = std::move(eventQueue[next]);
        ++kept;
        ++next;
    };
    for (const Event& event : sent) {
        while (next < eventQueue.size() && !(eventQueue[next] == event)) keep();
        if (next == eventQueue.size()) break;
        ++next;
    }
    while (next < eventQueue.size()) keep();
    eventQueue.erase(eventQueue.begin() + static_cast<std::ptrdiff_t>(kept), eventQueue.end());
}

// Stores each sent event at the index the server gave it and takes it off the queue. The sent
// events are the first ones of the queue: nothing but appending touched it since.
void applyInsertedIndices(EventList& eventList, std::vector<TessalyEvent>& eventQueue,
                          const std::vector<TessalyEvent>& sent, const InsertedEventIndices& inserted);

// The indices below the highest one that the log does not hold, ascending.
std::vector<std::int64_t> missingEventIndices(const EventList& eventList);

}  // namespace tessaly

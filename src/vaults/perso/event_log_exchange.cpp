#include "vaults/perso/event_log_exchange.h"

#include <algorithm>

#include "model/events/event_markers.h"
#include "vaults/perso/remote_events.h"

namespace tessaly {

void _dropLocalDuplicatedEvents(std::vector<TessalyEvent>& eventQueue, const TessalyEvent& received)
{
    std::erase_if(eventQueue, [&received](const TessalyEvent& queued) { return queued == received; });
}

void _resolveEditionConflicts(std::vector<TessalyEvent>& eventQueue, const TessalyEvent& received)
{
    const auto* remote = received.getIf<EditionEvent>();
    if (!remote) return;
    std::erase_if(eventQueue, [&](const TessalyEvent& queued) {
        if (queued.kind() != received.kind()) return false;
        const auto* local = queued.getIf<EditionEvent>();
        return local && local->elId() == remote->elId() && local->date().isBefore(remote->date());
    });
}

std::int64_t lastKnownIndex(const EventList& eventList)
{
    return eventList.empty() ? std::int64_t{-1} : eventList.rbegin()->first;
}

std::vector<std::int64_t> mergeRemoteEvents(EventList& eventList, std::vector<TessalyEvent>& eventQueue,
                                            const std::vector<ServerEventResponse>& received, const GuardedBytes& key)
{
    std::vector<std::int64_t> unreadable;
    std::vector<EventList::value_type> entries;
    entries.reserve(received.size());
    for (const ServerEventResponse& remote : received) {
        std::optional<TessalyEvent> event = readRemoteEvent(remote.encryptedData, key);
        if (!event) {
            unreadable.push_back(remote.eventIndex);
            continue;
        }
        // A queued event equal to a received one was stored during an earlier exchange whose
        // reply was lost.
        _dropLocalDuplicatedEvents(eventQueue, *event);
        _resolveEditionConflicts(eventQueue, *event);
        entries.emplace_back(remote.eventIndex, std::move(*event));
    }
    eventList.insertOrAssignAll(std::move(entries));
    return unreadable;
}

EventUpload buildEventUpload(const EventList& eventList, const std::vector<TessalyEvent>& eventQueue,
                             const std::vector<std::int64_t>& otherDevicesMissingEventIndices, const GuardedBytes& key)
{
    EventUpload upload;
    upload.sent = eventQueue;
    upload.queue.reserve(eventQueue.size());
    for (std::size_t position = 0; position < eventQueue.size(); ++position) {
        upload.queue.push_back({static_cast<std::int64_t>(position), encryptEvent(eventQueue[position], key)});
    }
    for (const std::int64_t missingIndex : otherDevicesMissingEventIndices) {
        const auto stored = eventList.find(missingIndex);
        if (stored == eventList.end()) continue;
        upload.missing.push_back({missingIndex, encryptEvent(stored->second, key)});
    }
    return upload;
}

bool insertionIsComplete(const InsertedEventIndices& inserted, std::size_t sentCount)
{
    if (inserted.size() != sentCount) return false;
    for (std::size_t position = 0; position < sentCount; ++position) {
        if (!inserted.contains(static_cast<std::int64_t>(position))) return false;
    }
    return true;
}

void applyInsertedIndices(EventList& eventList, std::vector<TessalyEvent>& eventQueue,
                          const std::vector<TessalyEvent>& sent, const InsertedEventIndices& inserted)
{
    for (std::size_t position = 0; position < sent.size(); ++position) {
        eventList.insert_or_assign(inserted.at(static_cast<std::int64_t>(position)), sent[position]);
    }
    takeSentOffQueue(eventQueue, sent);
}

std::vector<std::int64_t> missingEventIndices(const EventList& eventList)
{
    std::vector<std::int64_t> missing;
    const std::int64_t last = lastKnownIndex(eventList);
    for (std::int64_t index = 0; index < last; ++index) {
        if (!eventList.contains(index)) missing.push_back(index);
    }
    return missing;
}

}  // namespace tessaly

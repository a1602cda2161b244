#include "vaults/perso/event_log_exchange.h"

#include <algorithm>
#include <string>
#include <utility>

#include "model/events/event_markers.h"
#include "platform/async/parallel_for.h"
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

namespace {

// Items written before the upload makes room for all of them, from their mean length.
constexpr std::size_t kItemsBeforeReserving = 256;
// An item's keys and punctuation around its sealed text, and a few escapes.
constexpr std::size_t kItemFrame = 64;
// Sealed texts waiting beside the request's text: a megabyte or so.
constexpr std::size_t kSealBatch = 2048;
constexpr std::size_t kSealGrain = 64;

}  // namespace

void sealInOrder(std::size_t count, const std::function<std::string(std::size_t)>& seal,
                 const std::function<void(std::size_t, const std::string&)>& add)
{
    std::vector<std::string> sealed;
    for (std::size_t start = 0; start < count; start += kSealBatch) {
        const std::size_t size = std::min(kSealBatch, count - start);
        sealed.assign(size, std::string());
        parallelFor(size, kSealGrain, [&](std::size_t begin, std::size_t end) {
            for (std::size_t item = begin; item < end; ++item) sealed[item] = seal(start + item);
        });
        for (std::size_t item = 0; item < size; ++item) add(start + item, sealed[item]);
    }
}

EventUpload buildEventUpload(const EventList& eventList, const std::vector<TessalyEvent>& eventQueue,
                             const std::vector<std::int64_t>& otherDevicesMissingEventIndices, const GuardedBytes& key,
                             EventUploadText text)
{
    std::vector<EventList::const_iterator> missing;
    for (const std::int64_t missingIndex : otherDevicesMissingEventIndices) {
        const auto stored = eventList.find(missingIndex);
        if (stored != eventList.end()) missing.push_back(stored);
    }
    const std::size_t total = eventQueue.size() + missing.size();
    // Room for the whole text, from the length of the latest items (an import's folders come
    // before its longer accounts), made again only when an item would not fit: the text grows
    // by a copy at most a few times, not by doublings that leave it twice its size.
    std::size_t windowItems = 0;
    std::size_t windowSize = text.size();
    std::size_t markedItems = 0;
    std::size_t markedSize = text.size();
    const auto makeRoom = [&](std::size_t written, std::size_t next) {
        if (written >= markedItems + kItemsBeforeReserving) {
            windowItems = std::exchange(markedItems, written);
            windowSize = std::exchange(markedSize, text.size());
        }
        if (written < kItemsBeforeReserving || text.size() + next + kItemFrame <= text.capacity()) return;
        const std::size_t mean = (text.size() - windowSize) / (written - windowItems);
        text.reserve(text.size() + next + kItemFrame + (total - written) * (mean + 1) * 11 / 10);
    };
    // Each sealing reads only its own event and the key, which nothing changes meanwhile: this
    // thread waits for them.
    sealInOrder(
        eventQueue.size(), [&](std::size_t position) { return encryptEvent(eventQueue[position], key); },
        [&](std::size_t position, const std::string& sealed) {
            makeRoom(position, sealed.size());
            text.addQueued(static_cast<std::int64_t>(position), sealed);
        });
    sealInOrder(
        missing.size(), [&](std::size_t item) { return encryptEvent(missing[item]->second, key); },
        [&](std::size_t item, const std::string& sealed) {
            makeRoom(eventQueue.size() + item, sealed.size());
            text.addMissing(missing[item]->first, sealed);
        });
    return EventUpload{eventQueue, std::move(text)};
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

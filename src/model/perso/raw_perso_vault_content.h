#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/events/tessaly_event.h"
#include "model/perso/event_list.h"
#include "model/perso/perso_vault_metadata.h"

namespace tessaly {

// Calls work(0) .. work(count - 1), some of them at once on other threads, and returns once all
// have returned.
using ShareOut = std::function<void(std::size_t count, const std::function<void(std::size_t)>& work)>;

// The decrypted content of a personal vault, owned by its orchestrator, which changes the event
// list and the queue in place and replaces the metadata whole.
struct RawPersoVaultContent {
    // The events that the personal server has numbered.
    EventList eventList;
    // Local events the server has not accepted yet, in the order they were made.
    std::vector<TessalyEvent> eventQueue;
    PersoVaultMetadata metadata;

    // No event, no queue, the default metadata.
    static RawPersoVaultContent virgin() { return {}; }

    // The text must hold a JSON object. "eventList" (an object; missing reads as empty) is read by
    // EventListSerializer, "eventQueue" (an array of objects; missing reads as empty) with
    // TessalyEvent::fromJsonSafe, "metadata" (an object; missing reads as the default) by
    // PersoVaultMetadata. A null or mistyped value raises JsonReadError; a text that is not JSON
    // raises FormatException.
    // Ordinary content is read in one pass without a tree of the whole text
    // (perso_content_reader.h); anything else goes through fromJsonTree, with the same result.
    static RawPersoVaultContent fromJsonString(std::string_view text);
    // The same, the event list of a large text read in parts at once through `shareOut`.
    static RawPersoVaultContent fromJsonStringInParts(std::string_view text, const ShareOut& shareOut);
    // The same reading over the parsed tree of the whole text.
    static RawPersoVaultContent fromJsonTree(std::string_view text);
    // Compact {"eventList", "eventQueue", "metadata"}.
    std::string toJsonString() const;

    // The log that the state is rebuilt from: the numbered events in ascending index, then the
    // queue.
    std::vector<TessalyEvent> eventsInLogOrder() const;
};

// The content as it is at one moment, for a worker to write out while the content changes on:
// events are shared, so taking it costs a reference per event and no map to rebuild.
struct RawPersoVaultContentSnapshot {
    explicit RawPersoVaultContentSnapshot(const RawPersoVaultContent& content);

    std::vector<std::pair<std::int64_t, TessalyEvent>> eventList;
    std::vector<TessalyEvent> eventQueue;
    PersoVaultMetadata metadata;

    // The text of the content's toJsonString().
    std::string toJsonString() const;
};

}  // namespace tessaly

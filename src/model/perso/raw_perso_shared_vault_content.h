#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

#include "model/events/tessaly_event.h"
#include "model/perso/event_list.h"

namespace tessaly {

// The decrypted log of one personal shared vault, owned by its orchestrator, which changes the
// event list and the queue in place and replaces the counter.
struct RawPersoSharedVaultContent {
    // The shared vault's events that the personal server has numbered.
    EventList eventList;
    // Local events of the shared vault not yet accepted by the server, in the order they were
    // made.
    std::vector<TessalyEvent> eventQueue;
    // The last counter this device used for a new element identifier inside the shared vault.
    std::int64_t lastElementIndex = -1;

    // No event, no queue, counter -1: for a new shared vault or one whose file is missing.
    static RawPersoSharedVaultContent virgin() { return {}; }

    // The content that takes the place of a shared vault's file that exists but does not decrypt.
    // Such a file may hold the only copy of events the server has not accepted yet, so it is
    // never dropped silently: every code that replaces an unreadable shared-vault file goes
    // through here.
    //
    // `keepAside` must keep the unreadable file, unchanged, under a name of its own next to it;
    // when it raises, its error goes to the caller and nothing may be replaced. Once the file is
    // kept, the loss is reported to errorReporter() with the context
    // "RawPersoSharedVaultContent.replaceUnreadableFile" and the hint "sharedVault" (`sharedVaultID`,
    // which must not be a secret), and the virgin content is returned to be written in its place.
    static RawPersoSharedVaultContent replaceUnreadableFile(
        std::string_view sharedVaultID, const std::function<void()>& keepAside);

    // "eventList" (an object; missing reads as empty) by EventListSerializer, "eventQueue" (an
    // array of objects; missing reads as empty) with TessalyEvent::fromJsonSafe,
    // "lastElementIndex" (a JSON integer; missing reads as -1). A key present with null or a
    // value of another type raises JsonReadError.
    static RawPersoSharedVaultContent fromJson(const boost::json::object& object);
    // {"eventList", "eventQueue", "lastElementIndex"}.
    boost::json::object toJson() const;

    // The log that the personal vault state applies: the numbered events in ascending index,
    // then the queue.
    std::vector<TessalyEvent> eventsInLogOrder() const;
};

}  // namespace tessaly

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "model/events/tessaly_event.h"
#include "model/pro/remapped_ids.h"

namespace tessaly {

// The events a professional vault or shared vault made on this device and the organisation
// server has not accepted yet, oldest first. Only appending, forgetting from the head and taking
// back events no upload carried change it.
//
// Each event has an identity of its own. An upload names, inside the document it sends and under
// the key of its writer (this device, and in a shared vault this user), the last event it carries;
// a document read back that names one of the queued events holds that event and every one before
// it. So an upload whose reply was lost after the server stored it is recognised when it comes
// back in a newer copy, instead of being applied a second time over what others changed since.
//
// The identities travel inside the encrypted document only: the server sees none of it, and a
// writer that does not know the key keeps it as it keeps every key it does not read.
class UnsentEvents {
public:
    const std::vector<TessalyEvent>& events() const noexcept { return m_events; }
    const std::vector<std::string>& ids() const noexcept { return m_ids; }
    std::size_t size() const noexcept { return m_events.size(); }
    bool empty() const noexcept { return m_events.empty(); }

    // How many events at the head the content already holds.
    std::size_t applied = 0;

    // Every change to the queue is whole, or none when it fails (memory running out).

    // Appends an event under a fresh identity. An event queued while the screens still show a
    // content that was since renumbered names the identifiers shown: it follows the renumbering.
    void add(TessalyEvent event);
    // Appends the events in order, each as add does.
    void add(std::vector<TessalyEvent> events);
    // Puts `earlier` in front, identities kept; none of them is applied.
    void prepend(UnsentEvents earlier);
    // Drops the first `count` events (the server holds them).
    void forgetFirst(std::size_t count);
    // Drops the events `ids` names, wherever they are: a save told failed takes them back. None may
    // be one an upload carried (a document's mark could name it). How many of them the content
    // held; `applied` counts those it still holds.
    std::size_t takeBack(const std::vector<std::string>& ids);

    // How many events at the head `document` already holds, as its mark for `writer` says.
    std::size_t heldBy(const boost::json::object& document, const std::string& writer) const;
    // Marks in `document` (the object a content is written over, so that the content held is the
    // one uploaded) that it holds the first `count` events; nothing for none.
    void markUpload(boost::json::object& document, const std::string& writer, std::size_t count) const;

    // The events from `from` on were made on a content the server's copy replaced: each creation
    // takes the number after `counter`, in queue order (continuing `renumbering`), and every
    // identifier an event names follows the renumbering. The events are rewritten; `counter`
    // ends at the last number given.
    void renumberFrom(std::size_t from, std::int64_t& counter, RemappedIds& renumbering);
    // Until the renumbered content is shown, events still arrive naming the identifiers on screen.
    void renumberUnshown(const RemappedIds& renumbering);
    // A state of the current content is published: events name its identifiers again.
    void shown() { m_unshown.clear(); }

    // The highest identifier the queued creations name (0 without any).
    std::int64_t highestCreatedIndex() const;

    // At rest: a JSON list of the events, each with its identity. A list written without the
    // identities reads with fresh ones; events that do not read become UnknownEvents, reported.
    std::string toJson() const;
    static UnsentEvents fromJson(std::string_view text);
    // The same from the list already parsed; a value that is not a list raises.
    static UnsentEvents fromJsonValue(const boost::json::value& list);

    friend bool operator==(const UnsentEvents&, const UnsentEvents&) = default;

private:
    std::vector<TessalyEvent> m_events;
    std::vector<std::string> m_ids;
    // The renumbering the screens have not seen yet.
    RemappedIds m_unshown;
};

// The queues of shared vaults, each with its shared vault's identifier.
using SharedVaultQueues = std::vector<std::pair<std::int64_t, UnsentEvents>>;
// At rest: a JSON list of {"sharedVaultId", "events"}, the events as UnsentEvents::toJson writes
// them; an entry that does not read is left out, reported.
std::string sharedVaultQueuesToJson(const SharedVaultQueues& queues);
SharedVaultQueues sharedVaultQueuesFromJson(std::string_view text);

// The event with every identifier it names ("elId", "parentID", "newParentID") that `renumbering`
// holds replaced (a shared vault's element by its part after "/"); the event itself when none is.
TessalyEvent withRenumberedIds(const TessalyEvent& event, const RemappedIds& renumbering);

}  // namespace tessaly

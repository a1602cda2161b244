/*
 * Keeps a queue of events as two parallel vectors, event and identity at the same position, with
 * `applied` counting the head events the content holds. An event enters through add, which
 * rewrites its identifiers by the pending renumbering and gives it a UUID. markUpload writes the
 * identity of the last event sent into the document, and heldBy finds that identity in a document
 * read back and turns it into a count from the head. When the content is replaced, renumberFrom
 * gives queued creations new numbers and renumberUnshown keeps the mapping for events still to
 * come. The JSON functions store neither `applied` nor that mapping.
 */
#include "vaults/pro/unsent_events.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include <boost/json/array.hpp>

#include "core/append_whole.h"
#include "core/error_reporter_interface.h"
#include "core/json_write.h"
#include "core/json_read.h"
#include "core/uuid.h"
#include "model/events/event_markers.h"
#include "model/pro/element_index.h"

namespace tessaly {

namespace {

// The document key of the marks: writer key to the identity of the last event it uploaded.
constexpr std::string_view kMarksKey = "lastUploadedEvents";
// The key that carries an event's identity at rest, beside the event's own keys.
constexpr std::string_view kIdKey = "unsentEventId";

// The keys withRenumberedIds looks at; an identifier under another key keeps its old number.
constexpr std::string_view kIdentifierKeys[] = {"elId", "parentID", "newParentID"};

// An identifier as a content matches it: a shared vault's elements without their "sv<id>/".
std::string_view innerId(std::string_view id)
{
    // The last slash counts: "sv12/34" gives "34", and "34" comes back whole. The result is a view
    // into `id` and must not outlive it.
    const std::size_t slash = id.rfind('/');
    return slash == std::string_view::npos ? id : id.substr(slash + 1);
}

}  // namespace

TessalyEvent withRenumberedIds(const TessalyEvent& event, const RemappedIds& renumbering)
{
    // An unknown event passes through untouched, so identifiers inside it are not renumbered.
    if (renumbering.empty() || event.kind() == EventKind::unknownEvent) return event;
    boost::json::object object = event.toJson();
    bool changed = false;
    for (const std::string_view key : kIdentifierKeys) {
        boost::json::value* id = object.if_contains(key);
        if (!id || !id->is_string()) continue;
        // The lookup uses the part after the slash but the whole value is replaced: with "7"
        // mapped to "12", both "7" and "sv3/7" become "12".
        const auto found = renumbering.find(std::string(innerId(id->get_string())));
        if (found == renumbering.end()) continue;
        *id = found->second;
        changed = true;
    }
    return changed ? TessalyEvent::fromJson(object) : event;
}

// Every change below makes what it needs first and changes the queue only once nothing can fail:
// events and identities always go together, by position.

void UnsentEvents::add(TessalyEvent event)
{
    TessalyEvent renumbered = withRenumberedIds(event, m_unshown);
    std::string id = uuidV4();
    // With room reserved in both vectors, neither push_back has to allocate; a failure between the
    // two would leave an event without its identity.
    reserveMore(m_events, 1);
    reserveMore(m_ids, 1);
    m_events.push_back(std::move(renumbered));
    m_ids.push_back(std::move(id));
}

void UnsentEvents::add(std::vector<TessalyEvent> events)
{
    std::vector<std::string> ids;
    ids.reserve(events.size());
    for (TessalyEvent& event : events) {
        // `events` is this call's own copy, so the queue is still unchanged if a later event fails
        // here.
        event = withRenumberedIds(event, m_unshown);
        ids.push_back(uuidV4());
    }
    // Reserved before the events go in, so that the identities find their room ready once m_events
    // has changed.
    reserveMore(m_ids, ids.size());
    appendWhole(m_events, std::move(events));
    appendWhole(m_ids, std::move(ids));
}

void UnsentEvents::prepend(UnsentEvents earlier)
{
    // Only the events and identities of `earlier` are taken; its own `applied` is not read.
    reserveMore(m_events, earlier.m_events.size());
    reserveMore(m_ids, earlier.m_ids.size());
    m_events.insert(m_events.begin(), std::make_move_iterator(earlier.m_events.begin()),
                    std::make_move_iterator(earlier.m_events.end()));
    m_ids.insert(m_ids.begin(), std::make_move_iterator(earlier.m_ids.begin()), std::make_move_iterator(earlier.m_ids.end()));
}

void UnsentEvents::forgetFirst(std::size_t count)
{
    // A count beyond the end empties the queue instead of erasing past it.
    count = std::min(count, m_events.size());
    m_events.erase(m_events.begin(), m_events.begin() + static_cast<std::ptrdiff_t>(count));
    m_ids.erase(m_ids.begin(), m_ids.begin() + static_cast<std::ptrdiff_t>(count));
    // The sizes are unsigned, so the test prevents a wrap-around: 5 applied less 3 forgotten
    // leaves 2, while 2 less 3 gives 0.
    applied = applied > count ? applied - count : 0;
}

std::size_t UnsentEvents::takeBack(const std::vector<std::string>& ids)
{
    // A set: emptying a large trash takes back as many events as it queued.
    const std::unordered_set<std::string_view> takenBack(ids.begin(), ids.end());
    std::size_t kept = 0;
    std::size_t heldTakenBack = 0;
    // Compacts both vectors in one pass, `kept` being the next free position. Taking b out of a,
    // b, c leaves a at 0 and moves c from 2 to 1; the erases below then cut the tail.
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        if (takenBack.contains(m_ids[i])) {
            // `i` is the position before compaction, the one `applied` refers to.
            if (i < applied) ++heldTakenBack;
            continue;
        }
        // Avoids moving an element onto itself, which could lose its value.
        if (kept != i) {
            m_events[kept] = std::move(m_events[i]);
            m_ids[kept] = std::move(m_ids[i]);
        }
        ++kept;
    }
    m_events.erase(m_events.begin() + static_cast<std::ptrdiff_t>(kept), m_events.end());
    m_ids.erase(m_ids.begin() + static_cast<std::ptrdiff_t>(kept), m_ids.end());
    // Cannot go below zero, as only positions under `applied` were counted: with 3 applied and
    // positions 1 and 4 taken back, 2 remain.
    applied -= heldTakenBack;
    return heldTakenBack;
}

std::size_t UnsentEvents::heldBy(const boost::json::object& document, const std::string& writer) const
{
    const boost::json::value* marks = document.if_contains(kMarksKey);
    // A document without marks, or with marks of another type, counts as holding nothing.
    if (!marks || !marks->is_object()) return 0;
    const boost::json::value* mark = marks->get_object().if_contains(writer);
    if (!mark || !mark->is_string()) return 0;
    // A mark naming the third identity gives 3. One that names no queued event, such as an event
    // already forgotten, gives 0.
    const auto found = std::find(m_ids.begin(), m_ids.end(), std::string_view(mark->get_string()));
    return found == m_ids.end() ? 0 : static_cast<std::size_t>(found - m_ids.begin()) + 1;
}

void UnsentEvents::markUpload(boost::json::object& document, const std::string& writer, std::size_t count) const
{
    if (count == 0 || count > m_ids.size()) return;
    // The subscript creates a null value when the key is absent, which the next line turns into an
    // object. Marks of other writers already there are kept.
    boost::json::value& marks = document[kMarksKey];
    if (!marks.is_object()) marks = boost::json::object();
    marks.get_object()[writer] = m_ids[count - 1];
}

void UnsentEvents::renumberFrom(std::size_t from, std::int64_t& counter, RemappedIds& renumbering)
{
    // A `from` past the end gives an empty range, and `counter` then keeps its value.
    const auto start = m_events.begin() + static_cast<std::ptrdiff_t>(std::min(from, m_events.size()));
    std::vector<TessalyEvent> events(start, m_events.end());
    std::int64_t last = counter;
    RemappedIds renumbered(renumbering);
    // The mapping grows along the queue: with `counter` at 10, a creation of "7" becomes "11", and
    // later events naming "7" follow. All work is done on copies, and the caller's values change
    // only after the loop.
    for (TessalyEvent& event : events) {
        // Mapped first, so that the creation itself takes its new number.
        if (const CreationEvent* creation = event.getIf<CreationEvent>()) {
            renumbered[std::string(innerId(creation->elId()))] = std::to_string(++last);
        }
        event = withRenumberedIds(event, renumbered);
    }
    // m_ids is left alone, so a rewritten event keeps the identity it was queued under and a mark
    // can still name it.
    std::move(events.begin(), events.end(), start);
    counter = last;
    renumbering.swap(renumbered);
}

void UnsentEvents::renumberUnshown(const RemappedIds& renumbering)
{
    RemappedIds unshown(m_unshown);
    // What arrives names the identifiers shown before the earlier renumbering too.
    for (auto& [shown, current] : unshown) current = remappedId(renumbering, current);
    // Chained entries win over new ones: a pending 5 to 8 followed by 8 to 12 has become 5 to 12,
    // and try_emplace adds 8 to 12 without overwriting the entry for 5.
    for (const auto& [from, to] : renumbering) unshown.try_emplace(from, to);
    m_unshown.swap(unshown);
}

std::int64_t UnsentEvents::highestCreatedIndex() const
{
    std::int64_t highest = 0;
    for (const TessalyEvent& event : m_events) {
        if (const CreationEvent* creation = event.getIf<CreationEvent>()) {
            // An identifier that does not parse as a number counts as 0 and cannot raise the
            // result.
            highest = std::max(highest, parseElementIndex(innerId(creation->elId())).value_or(0));
        }
    }
    return highest;
}

std::string UnsentEvents::toJson() const
{
    // Each event is written into a scratch text, its identity then added before its closing
    // brace: counted once, written once into a text of its size, without a tree of the queue.
    json::TextWriter event(1024, json::TextWriter::Numbers::boost);
    const auto writeEvent = [&](std::size_t i) {
        event.clear();
        m_events[i].writeJsonSafe(event);
        const std::string_view text = event.text();
        // Drops the closing brace so that writeItem can add the identity. An empty object leaves
        // just "{", hence the size test before the comma there. The view is valid until the next
        // event clears the scratch text.
        return text.substr(0, text.size() - 1);
    };
    const auto writeItem = [&](auto& out, std::size_t i) {
        if (i > 0) out += ',';
        const std::string_view opened = writeEvent(i);
        out += opened;
        if (opened.size() > 1) out += ',';
        out.string(kIdKey);
        out += ':';
        out.string(m_ids[i]);
        out += '}';
    };
    // The same lambda runs twice, first on a counter and then on the writer, so the size always
    // matches what is written; the 2 added are the brackets.
    json::TextSize size;
    for (std::size_t i = 0; i < m_events.size(); ++i) writeItem(size, i);
    json::TextWriter out(size.size() + 2);
    out += '[';
    for (std::size_t i = 0; i < m_events.size(); ++i) writeItem(out, i);
    out += ']';
    return std::move(out).take();
}

UnsentEvents UnsentEvents::fromJson(std::string_view text)
{
    return fromJsonValue(json::parse(text));
}

UnsentEvents UnsentEvents::fromJsonValue(const boost::json::value& list)
{
    UnsentEvents queue;
    if (!list.is_array()) throw std::runtime_error("The unsent events are not a list");
    for (const boost::json::value& item : list.as_array()) {
        if (!item.is_object()) continue;
        // A copy, because the identity key is removed before the event is decoded.
        boost::json::object event = item.as_object();
        std::string id;
        if (const boost::json::value* kept = event.if_contains(kIdKey); kept && kept->is_string()) {
            id = kept->get_string();
        }
        event.erase(kIdKey);
        queue.m_events.push_back(TessalyEvent::fromJsonSafe(event));
        // A missing, empty or non-string identity is replaced by a fresh one, keeping both vectors
        // the same length.
        queue.m_ids.push_back(id.empty() ? uuidV4() : std::move(id));
    }
    return queue;
}

namespace {

constexpr std::string_view kSharedVaultIdKey = "sharedVaultId";
constexpr std::string_view kEventsKey = "events";

}  // namespace

std::string sharedVaultQueuesToJson(const SharedVaultQueues& queues)
{
    // Written first so that the output can be sized from them; lists[i] belongs to queues[i].
    std::vector<std::string> lists;
    std::size_t size = 2;
    for (const auto& [id, queue] : queues) {
        lists.push_back(queue.toJson());
        size += lists.back().size() + 48;
    }
    json::TextWriter out(size);
    out += '[';
    for (std::size_t i = 0; i < queues.size(); ++i) {
        if (i > 0) out += ',';
        out += '{';
        out.string(kSharedVaultIdKey);
        out += ':';
        out.integer(queues[i].first);
        out += ',';
        out.string(kEventsKey);
        out += ':';
        out += lists[i];
        out += '}';
    }
    out += ']';
    return std::move(out).take();
}

SharedVaultQueues sharedVaultQueuesFromJson(std::string_view text)
{
    const boost::json::value parsed = json::parse(text);
    if (!parsed.is_array()) throw std::runtime_error("The shared vaults' unsent events are not a list");
    SharedVaultQueues queues;
    for (const boost::json::value& item : parsed.as_array()) {
        // Caught per entry, so one that lacks a key or has a wrong type does not lose the others.
        // Both values are built before the vector grows, so no half-read entry is added.
        try {
            const boost::json::object& entry = item.as_object();
            queues.emplace_back(entry.at(kSharedVaultIdKey).to_number<std::int64_t>(),
                                UnsentEvents::fromJsonValue(entry.at(kEventsKey)));
        } catch (const std::exception&) {
            errorReporter().reportException(std::current_exception(), "sharedVaultQueuesFromJson");
        }
    }
    return queues;
}

}  // namespace tessaly

#include "model/perso/perso_content_reader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/value_stack.hpp>
#include <boost/unordered/unordered_flat_set.hpp>
#include <sodium.h>

#include "core/error_reporter_interface.h"
#include "core/json_number.h"
#include "core/json_read.h"
#include "model/events/unknown_event.h"
#include "model/perso/event_list_serializer.h"

namespace tessaly::detail {
namespace {

// Memory that the parse of a vault's text in clear goes through, wiped before it is given back:
// its texts (passwords, notes, the sync key) must not outlive the vault's lock in freed memory.
class WipingResource final : public boost::json::memory_resource {
private:
    void* do_allocate(std::size_t size, std::size_t align) override { return upstream()->allocate(size, align); }
    void do_deallocate(void* memory, std::size_t size, std::size_t align) override
    {
        sodium_memzero(memory, size);
        upstream()->deallocate(memory, size, align);
    }
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

    static const boost::json::storage_ptr& upstream()
    {
        static const boost::json::storage_ptr ordinary;
        return ordinary;
    }
};

const boost::json::storage_ptr& wipingStorage()
{
    static WipingResource resource;
    static const boost::json::storage_ptr storage(&resource);
    return storage;
}

// The memory of one event's tree, given back whole once the event is made. It counts what is
// still in use, so that a tree part kept by an event can never be overwritten. Its own buffer is
// wiped when it goes, the blocks it takes beyond it as they go back.
class EventArena {
public:
    EventArena() = default;
    EventArena(const EventArena&) = delete;
    EventArena& operator=(const EventArena&) = delete;
    ~EventArena()
    {
        m_blocks.release();
        sodium_memzero(m_buffer, sizeof m_buffer);
    }

    void* allocate(std::size_t size, std::size_t align)
    {
        void* memory = m_blocks.allocate(size, align);
        ++m_inUse;
        return memory;
    }
    void deallocated() noexcept { --m_inUse; }
    // Whether everything given out came back; then the memory is reused from its start.
    bool reuse() noexcept
    {
        if (m_inUse != 0) return false;
        m_blocks.release();
        return true;
    }

private:
    alignas(std::max_align_t) unsigned char m_buffer[16384];
    boost::json::monotonic_resource m_blocks{m_buffer, sizeof m_buffer, wipingStorage()};
    std::size_t m_inUse = 0;
};

// The arena as boost::json uses it; every tree part holds it, and the arena with it.
class ArenaResource final : public boost::json::memory_resource {
public:
    explicit ArenaResource(std::shared_ptr<EventArena> arena) : m_arena(std::move(arena)) {}

private:
    void* do_allocate(std::size_t size, std::size_t align) override { return m_arena->allocate(size, align); }
    void do_deallocate(void*, std::size_t, std::size_t) override { m_arena->deallocated(); }
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

    std::shared_ptr<EventArena> m_arena;
};

// An event that could not be read, reported once the whole content is known to be read here.
struct DeferredReport {
    std::exception_ptr error;
    bool ofEntry;  // reported by the event list's reader, else by the event reader
};

// The event, or an UnknownEvent holding the object (in memory of its own) with the reason kept
// for the report, as TessalyEvent::fromJsonSafe does.
TessalyEvent readEvent(const boost::json::object& object, std::vector<DeferredReport>& reports)
{
    try {
        return TessalyEvent::fromJson(object);
    } catch (...) {
        reports.push_back({std::current_exception(), false});
    }
    return UnknownEvent(boost::json::object(object, boost::json::storage_ptr()));
}

void emit(const std::vector<DeferredReport>& reports)
{
    for (const DeferredReport& report : reports) {
        if (report.ofEntry) {
            errorReporter().reportException(report.error, "EventListSerializer.fromJson");
            continue;
        }
        try {
            errorReporter().reportException(report.error, "TessalyEvent.fromJsonSafe");
        } catch (...) {
            // A failed report must not cost the event.
        }
    }
}

// What a part of the content's text holds, read apart from the others.
struct PartRead {
    RawPersoVaultContent content;
    std::vector<DeferredReport> listReports;
    std::vector<DeferredReport> queueReports;
    bool seenEventQueue = false;
    bool seenMetadata = false;
};

// The handler of boost::json::basic_parser. Outside the events it follows the content's shape
// itself; each event (and the metadata) is built as a tree by the same value stack that
// boost::json::parser uses, then read by the events' own readers. Whatever the tree reader
// would judge differently stops the parse: the caller then falls back to it.
class ContentHandler {
public:
    static constexpr std::size_t max_object_size = boost::json::object::max_size();
    static constexpr std::size_t max_array_size = boost::json::array::max_size();
    static constexpr std::size_t max_key_size = boost::json::string::max_size();
    static constexpr std::size_t max_string_size = boost::json::string::max_size();

    ContentHandler() { newArena(); }

    // Only once the parse has succeeded.
    RawPersoVaultContent take()
    {
        m_content.eventList.insertOrAssignAll(std::move(m_unordered));
        emit(m_listReports);
        emit(m_queueReports);
        return std::move(m_content);
    }

    // A part of the text read by itself: its content and reports, kept to be joined.
    PartRead takePart()
    {
        return {std::move(m_content), std::move(m_listReports), std::move(m_queueReports), m_seenEventQueue,
                m_seenMetadata};
    }
    // Between two entries of the event list: where a part of the text may end, for the next one
    // to go on as if read in turn.
    bool atPartEnd() const noexcept { return m_where == Where::eventList && m_capture == Capture::none; }
    // Every entry of the list so far in ascending order and readable: a part whose entries can
    // be joined to the others' without looking at them again.
    bool plainList() const noexcept { return m_unordered.empty() && m_badKeys.empty(); }

    bool on_document_begin(boost::system::error_code&) { return true; }
    bool on_document_end(boost::system::error_code&) { return true; }

    bool on_object_begin(boost::system::error_code&)
    {
        if (m_capture != Capture::none) {
            ++m_nested;
            return true;
        }
        switch (m_where) {
        case Where::document:
            m_where = Where::root;
            return true;
        case Where::root:
            if (m_key == "eventList") {
                if (!firstTime(m_seenEventList)) return false;
                m_where = Where::eventList;
                return true;
            }
            if (m_key == "eventQueue") return false;
            if (m_key == "metadata") {
                if (!firstTime(m_seenMetadata)) return false;
                return startCapture(Capture::metadata, wipingStorage());
            }
            return startCapture(Capture::skip, {});
        case Where::eventList:
        case Where::eventQueue:
            return startCapture(Capture::event, m_arena);
        }
        return false;
    }

    bool on_object_end(std::size_t size, boost::system::error_code&)
    {
        if (m_capture != Capture::none) {
            if (m_capture != Capture::skip && m_capture != Capture::badEntry) m_stack.push_object(size);
            return endContainer();
        }
        if (m_where != Where::eventList && m_where != Where::root) return false;
        m_where = m_where == Where::eventList ? Where::root : Where::document;
        return true;
    }

    bool on_array_begin(boost::system::error_code&)
    {
        if (m_capture != Capture::none) {
            ++m_nested;
            return true;
        }
        switch (m_where) {
        case Where::document:
        case Where::eventQueue:
            return false;
        case Where::root:
            if (m_key == "eventQueue") {
                if (!firstTime(m_seenEventQueue)) return false;
                m_where = Where::eventQueue;
                return true;
            }
            if (m_key == "eventList" || m_key == "metadata") return false;
            return startCapture(Capture::skip, {});
        case Where::eventList:
            return startCapture(Capture::badEntry, {});
        }
        return false;
    }

    bool on_array_end(std::size_t size, boost::system::error_code&)
    {
        if (m_capture != Capture::none) {
            if (m_capture != Capture::skip && m_capture != Capture::badEntry) m_stack.push_array(size);
            return endContainer();
        }
        if (m_where != Where::eventQueue) return false;
        m_where = Where::root;
        return true;
    }

    bool on_key_part(boost::json::string_view part, std::size_t, boost::system::error_code&)
    {
        if (capturing()) {
            m_stack.push_chars(part);
        } else if (m_capture == Capture::none) {
            m_keyParts.append(part.data(), part.size());
        }
        return true;
    }

    bool on_key(boost::json::string_view last, std::size_t, boost::system::error_code&)
    {
        if (capturing()) {
            m_stack.push_key(last);
        } else if (m_capture == Capture::none) {
            m_key.assign(m_keyParts);
            m_key.append(last.data(), last.size());
            m_keyParts.clear();
        }
        return true;
    }

    bool on_string_part(boost::json::string_view part, std::size_t, boost::system::error_code&)
    {
        if (capturing()) m_stack.push_chars(part);
        return true;
    }

    bool on_string(boost::json::string_view last, std::size_t, boost::system::error_code&)
    {
        if (capturing()) m_stack.push_string(last);
        return scalar();
    }

    bool on_number_part(boost::json::string_view part, boost::system::error_code&)
    {
        m_numberParts.append(part.data(), part.size());
        return true;
    }

    bool on_int64(std::int64_t value, boost::json::string_view, boost::system::error_code&)
    {
        m_numberParts.clear();
        if (capturing()) m_stack.push_int64(value);
        return scalar();
    }

    bool on_uint64(std::uint64_t value, boost::json::string_view, boost::system::error_code&)
    {
        m_numberParts.clear();
        if (capturing()) m_stack.push_uint64(value);
        return scalar();
    }

    bool on_double(double value, boost::json::string_view last, boost::system::error_code&)
    {
        m_numberParts.append(last.data(), last.size());
        const double number = json::exactNumber(m_numberParts, value);
        // A number beyond a double, or an integer beyond 64 bits, is left to the tree reader,
        // whatever it makes of it.
        const bool plain = std::isfinite(number) && m_numberParts.find_first_of(".eE") != std::string::npos;
        m_numberParts.clear();
        if (!plain) return false;
        if (capturing()) m_stack.push_double(number);
        return scalar();
    }

    bool on_bool(bool value, boost::system::error_code&)
    {
        if (capturing()) m_stack.push_bool(value);
        return scalar();
    }

    bool on_null(boost::system::error_code&)
    {
        if (capturing()) m_stack.push_null();
        return scalar();
    }

    bool on_comment_part(boost::json::string_view, boost::system::error_code&) { return false; }
    bool on_comment(boost::json::string_view, boost::system::error_code&) { return false; }

private:
    // Where the parse stands when no value is being captured.
    enum class Where { document, root, eventList, eventQueue };
    // What the value being captured is.
    enum class Capture {
        none,
        event,     // an event of the list or the queue, built as a tree
        metadata,  // built as a tree
        skip,      // a value nobody reads
        badEntry,  // a list entry that is no object: skipped, then reported
    };

    void newArena()
    {
        m_arenaState = std::make_shared<EventArena>();
        m_arena = boost::json::make_shared_resource<ArenaResource>(m_arenaState);
    }

    bool capturing() const noexcept { return m_capture == Capture::event || m_capture == Capture::metadata; }

    static bool firstTime(bool& seen)
    {
        if (seen) return false;
        seen = true;
        return true;
    }

    bool startCapture(Capture capture, boost::json::storage_ptr storage)
    {
        m_capture = capture;
        m_nested = 1;
        if (capturing()) m_stack.reset(std::move(storage));
        return true;
    }

    bool endContainer()
    {
        if (--m_nested > 0) return true;
        const Capture ended = std::exchange(m_capture, Capture::none);
        try {
            switch (ended) {
            case Capture::event:
                return endEvent();
            case Capture::metadata:
                return endMetadata();
            case Capture::badEntry:
                return listEntryIsBad();
            case Capture::skip:
            case Capture::none:
                return true;
            }
        } catch (...) {
            // Whatever failed here fails the same way in the tree reader, in its order.
        }
        return false;
    }

    // A value that is not inside a container being captured or skipped.
    bool scalar()
    {
        if (m_capture != Capture::none) return true;
        switch (m_where) {
        case Where::root:
            return m_key != "eventList" && m_key != "eventQueue" && m_key != "metadata";
        case Where::eventList:
            return listEntryIsBad();
        case Where::document:
        case Where::eventQueue:
            return false;
        }
        return false;
    }

    bool endEvent()
    {
        boost::json::value tree = m_stack.release();
        bool read = true;
        if (m_where == Where::eventQueue) {
            m_content.eventQueue.push_back(readEvent(tree.get_object(), m_queueReports));
        } else {
            read = addListEntry(tree.get_object());
        }
        tree = nullptr;
        // An arena that something still uses is left to it.
        if (!m_arenaState->reuse()) newArena();
        return read;
    }

    bool addListEntry(const boost::json::object& object)
    {
        if (!m_badKeys.empty() && m_badKeys.contains(m_key)) return false;
        const std::optional<std::int64_t> index = EventListSerializer::readIndex(m_key);
        if (!index) return listEntryIsBad();
        EventList& events = m_content.eventList;
        if (m_unordered.empty() && (events.empty() || events.rbegin()->first < *index)) {
            events.emplace(*index, readEvent(object, m_listReports));
            return true;
        }
        // Entries out of ascending order are put in place once, by take().
        if (m_unordered.empty()) {
            for (const auto& [listed, event] : events) m_indices.insert(listed);
        }
        // Two entries for one index: which one stays is the tree reader's to say.
        if (!m_indices.insert(*index).second) return false;
        m_unordered.emplace_back(*index, readEvent(object, m_listReports));
        return true;
    }

    // The entry under m_key is reported and skipped, as the event list's reader does.
    bool listEntryIsBad()
    {
        // The entry's index, or its key seen twice: the tree keeps only the last of equal keys.
        const std::optional<std::int64_t> index = EventListSerializer::readIndex(m_key);
        if (index && (m_unordered.empty() ? m_content.eventList.contains(*index) : m_indices.contains(*index))) {
            return false;
        }
        if (!m_badKeys.insert(m_key).second) return false;
        m_listReports.push_back({EventListSerializer::unreadableEntry(m_key), true});
        return true;
    }

    bool endMetadata()
    {
        // The sync key and its authentication code pass through it.
        boost::json::object holder(wipingStorage());
        holder.emplace("metadata", m_stack.release());
        m_content.metadata = *json::readIfPresent<json::Record<PersoVaultMetadata>>(holder, "metadata");
        return true;
    }

    RawPersoVaultContent m_content;
    // The list's entries from the first one out of ascending order on, and then every index read.
    std::vector<EventList::value_type> m_unordered;
    boost::unordered_flat_set<std::int64_t> m_indices;
    std::vector<DeferredReport> m_listReports;
    std::vector<DeferredReport> m_queueReports;
    // The keys of the list entries reported so far.
    std::unordered_set<std::string> m_badKeys;

    Where m_where = Where::document;
    Capture m_capture = Capture::none;
    // Containers open inside the captured value, itself included.
    std::size_t m_nested = 0;
    bool m_seenEventList = false;
    bool m_seenEventQueue = false;
    bool m_seenMetadata = false;
    // The last key outside a captured value: a member of the content or an entry of the list.
    std::string m_key;
    std::string m_keyParts;
    std::string m_numberParts;

    std::shared_ptr<EventArena> m_arenaState;
    boost::json::storage_ptr m_arena;
    // Short texts are held in the stack's own values: wiped too.
    boost::json::value_stack m_stack{wipingStorage()};
};

// The limit of json::parse.
constexpr std::size_t kMaxDepth = 256;

boost::json::parse_options parseOptions()
{
    boost::json::parse_options options;
    options.max_depth = kMaxDepth;
    return options;
}

// Where the next entry of an event list begins, at or after `from`: the comma of
// `},"<digits>":{`, or npos. A quote after a comma cannot be inside a string, so this is an entry
// of some object that ends and another whose key is an index; whether it belongs to the event
// list only reading the text up to it can tell.
std::size_t nextEntryStart(std::string_view text, std::size_t from)
{
    constexpr std::string_view kEnd = "},\"";
    while (true) {
        const std::size_t found = text.find(kEnd, from);
        if (found == std::string_view::npos) return found;
        std::size_t at = found + kEnd.size();
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at > found + kEnd.size() && text.substr(at).starts_with("\":{")) return found + 1;
        from = found + 1;
    }
}

// One part of the text, read as the whole text would be read there: a part after the first goes
// on inside the event list, one before the last ends between two of its entries.
std::optional<PartRead> readPart(std::string_view text, bool first, bool last)
{
    static constexpr std::string_view kInsideEventList = R"({"eventList":{)";
    boost::json::basic_parser<ContentHandler> parser(parseOptions());
    try {
        boost::system::error_code error;
        if (!first) parser.write_some(true, kInsideEventList.data(), kInsideEventList.size(), error);
        const std::size_t used = error ? 0 : parser.write_some(!last, text.data(), text.size(), error);
        if (error || used != text.size()) return std::nullopt;
        if (last ? !parser.done() : !parser.handler().atPartEnd()) return std::nullopt;
        if (!parser.handler().plainList()) return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    return parser.handler().takePart();
}

// The parts joined in order, as one reader of the whole text would have read them; none where
// they do not make one content.
std::optional<RawPersoVaultContent> join(std::vector<std::optional<PartRead>>& parts)
{
    RawPersoVaultContent content;
    bool seenEventQueue = false;
    bool seenMetadata = false;
    for (std::optional<PartRead>& part : parts) {
        if (!part || !content.eventList.appendAll(std::move(part->content.eventList))) return std::nullopt;
        if (part->seenEventQueue) {
            if (std::exchange(seenEventQueue, true)) return std::nullopt;
            content.eventQueue = std::move(part->content.eventQueue);
        }
        if (part->seenMetadata) {
            if (std::exchange(seenMetadata, true)) return std::nullopt;
            content.metadata = std::move(part->content.metadata);
        }
    }
    for (const std::optional<PartRead>& part : parts) emit(part->listReports);
    for (const std::optional<PartRead>& part : parts) emit(part->queueReports);
    return content;
}

}  // namespace

std::optional<RawPersoVaultContent> readPersoContentFast(std::string_view text)
{
    boost::json::basic_parser<ContentHandler> parser(parseOptions());
    try {
        boost::system::error_code error;
        const std::size_t used = parser.write_some(false, text.data(), text.size(), error);
        if (error || used != text.size() || !parser.done()) return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    // Reported as the tree reader reports, a failing report included.
    return parser.handler().take();
}

std::optional<RawPersoVaultContent> readPersoContentFast(std::string_view text, const ShareOut& shareOut,
                                                         std::size_t partBytes)
{
    partBytes = std::max<std::size_t>(partBytes, 1);
    std::vector<std::size_t> cuts{0};
    for (std::size_t from = partBytes; shareOut && from < text.size(); from = cuts.back() + partBytes) {
        const std::size_t cut = nextEntryStart(text, std::max(from, cuts.back() + 1));
        if (cut == std::string_view::npos) break;
        cuts.push_back(cut);
    }
    if (cuts.size() == 1) return readPersoContentFast(text);
    cuts.push_back(text.size());
    const std::size_t count = cuts.size() - 1;
    std::vector<std::optional<PartRead>> parts(count);
    shareOut(count, [&](std::size_t part) {
        // After the first, a part starts past the comma that ends the entry before it.
        const std::size_t begin = part == 0 ? 0 : cuts[part] + 1;
        parts[part] = readPart(text.substr(begin, cuts[part + 1] - begin), part == 0, part + 1 == count);
    });
    if (std::optional<RawPersoVaultContent> content = join(parts)) return content;
    // A cut inside some other object than the list: read in turn, as without parts.
    return readPersoContentFast(text);
}

}  // namespace tessaly::detail

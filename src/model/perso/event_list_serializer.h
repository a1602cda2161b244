#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

#include <boost/json/object.hpp>

#include "model/perso/event_list.h"

namespace tessaly {

// The JSON form of an event list: one entry per event, the index in decimal as its key.
struct EventListSerializer {
    // Entries in ascending index order, each event written with toJsonSafe().
    static boost::json::object toJson(const EventList& events);

    // Never fails. Each entry whose key is a decimal integer and whose value is an object is read
    // with TessalyEvent::fromJsonSafe (a later entry with the same index replaces an earlier one);
    // any other entry is reported to errorReporter() as "Event parsing failed for <key>" with the
    // context "EventListSerializer.fromJson", and skipped.
    static EventList fromJson(const boost::json::object& object);

    // The index a key names: an optional sign and decimal digits within 64 bits; none otherwise.
    static std::optional<std::int64_t> readIndex(std::string_view key);
    // What is reported for an entry that is skipped.
    static std::exception_ptr unreadableEntry(std::string_view key);
};

}  // namespace tessaly

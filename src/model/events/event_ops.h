/*
 * Lets code that holds an event only as EventKindBase call the functions of its concrete class
 * through one constant table of function pointers per kind. The table must match the kind of the
 * data, as the functions cast without a check.
 */
#pragma once

// What TessalyEvent does with the data of each kind. Internal to the events library.

#include <cstddef>
#include <string>

#include <boost/json/object.hpp>

#include "model/events/event_table.h"
#include "model/events/tessaly_event.h"

namespace tessaly::json {
class TextWriter;
}

namespace tessaly::detail {

struct EventOps {
    TessalyEvent (*read)(const boost::json::object& object);
    boost::json::object (*write)(const EventKindBase& data);
    void (*writeText)(const EventKindBase& data, json::TextWriter& out);
    std::string (*text)(const EventKindBase& data);
    bool (*equal)(const EventKindBase& a, const EventKindBase& b) noexcept;
    std::size_t (*hash)(const EventKindBase& data) noexcept;
    void (*when)(const EventKindBase& data, TessalyEventVisitor& visitor);
    // This and the next three give null when the kind lacks the marker, else a pointer into data.
    const CreationEvent* (*creation)(const EventKindBase& data) noexcept;
    const EditionEvent* (*edition)(const EventKindBase& data) noexcept;
    const InternetAccountHistoryEvent* (*history)(const EventKindBase& data) noexcept;
    const ContactPasswordBackupEvent* (*contactPasswordBackup)(const EventKindBase& data) noexcept;
};

// Defined with each family, in its .cpp.
#define TESSALY_EVENT_OPS_DECLARATION(Class, tag, markers) extern const EventOps kEventOps_##tag;
// Names one constant per tag, such as kEventOps_createFolder.
TESSALY_ALL_EVENTS(TESSALY_EVENT_OPS_DECLARATION)
#undef TESSALY_EVENT_OPS_DECLARATION

}  // namespace tessaly::detail

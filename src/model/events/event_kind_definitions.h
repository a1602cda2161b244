/*
 * Generates the member functions of an event class and the EventOps constant through which
 * type-erased code reaches them. TESSALY_EVENT_DEFINITIONS walks the kind's field list once per
 * function, each time with a different small macro, so constructor, reader, writers, hash and
 * equality follow one field order. makeEventOps then wraps those functions in lambdas that cast
 * EventKindBase back to the class. The casts are unchecked, so the constant used must belong to
 * the kind of the data passed with it.
 */
#pragma once

// Macros that turn the rows of event_table.h into the kinds' definitions. Internal to the
// events library: each family .cpp expands its family's rows with TESSALY_EVENT_DEFINITIONS.

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include <boost/json/object.hpp>

#include "core/hash_combine.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"
#include "model/events/event_field_rules.h"
#include "model/events/event_kind_macros.h"
#include "model/events/event_ops.h"
#include "model/events/tessaly_event.h"
#include "model/events/tessaly_event_visitor.h"

namespace tessaly::detail {

// "T" is the tag field: absent or null stands for the kind's own tag, any other non-text fails.
void checkTagField(const boost::json::object& object);

// Gives the data as a Marker, or null when Kind does not implement it. The choice is made at
// compile time from the base classes, so a change in the table's Markers column needs no change
// here. The pointer refers into data and is valid no longer than data is.
template <class Marker, class Kind>
const Marker* markerOf(const EventKindBase& data) noexcept
{
    if constexpr (std::is_base_of_v<Marker, Kind>) {
        // Goes through Kind, which has both types as bases; the conversion to Marker on return may
        // shift the address, so a reinterpret_cast would not do.
        return &static_cast<const Kind&>(data);
    } else {
        return nullptr;
    }
}

// The initialisers are matched to the members of EventOps by position, so both lists must change
// together. No lambda captures anything, which lets each one convert to a plain function pointer
// and the whole constant be built at compile time, as constinit demands.
template <class Kind>
constexpr EventOps makeEventOps()
{
    return EventOps{
        [](const boost::json::object& object) { return TessalyEvent(Kind::fromJson(object)); },
        [](const EventKindBase& data) { return static_cast<const Kind&>(data).toJson(); },
        [](const EventKindBase& data, json::TextWriter& out) { static_cast<const Kind&>(data).writeJson(out); },
        [](const EventKindBase& data) { return static_cast<const Kind&>(data).toString(); },
        [](const EventKindBase& a, const EventKindBase& b) noexcept {
            // Both sides are cast to Kind, so the caller must know that a and b are of the same
            // kind before it compares them.
            return static_cast<const Kind&>(a) == static_cast<const Kind&>(b);
        },
        [](const EventKindBase& data) noexcept {
            return static_cast<const Kind&>(data).hashCode();
        },
        [](const EventKindBase& data, TessalyEventVisitor& visitor) {
            static_cast<const Kind&>(data).when(visitor);
        },
        &markerOf<CreationEvent, Kind>,
        &markerOf<EditionEvent, Kind>,
        &markerOf<InternetAccountHistoryEvent, Kind>,
        &markerOf<ContactPasswordBackupEvent, Kind>,
    };
}

}  // namespace tessaly::detail

// A rule supplies read, write, writeText and text; the leading :: keeps the name absolute wherever
// the macro is expanded.
#define TESSALY_EVENT_RULE(rule) ::tessaly::detail::event_rules::rule
// Starts with a comma because the base initialiser stands before the list. Here key is the
// constructor parameter, which hides the getter of that name, and its value is moved into the
// field.
#define TESSALY_EVENT_INIT(rule, key) , m_##key(std::move(key))
// object is the parameter of fromJson; #key turns the field name into the JSON key, so renaming a
// field in the table renames its key too.
#define TESSALY_EVENT_READ(rule, key) , TESSALY_EVENT_RULE(rule)::read(object, #key)
#define TESSALY_EVENT_WRITE(rule, key) out.emplace(#key, TESSALY_EVENT_RULE(rule)::write(m_##key));
// Keys and tags are plain identifiers: written as they are, no escape needed.
#define TESSALY_EVENT_WRITE_TEXT(rule, key)                    \
    out += "\"" #key "\":";                                    \
    TESSALY_EVENT_RULE(rule)::writeText(out, m_##key);         \
    out += ',';
// Secret fields are passed to their rule as well; leaving them out of the text is up to the rule,
// not to this macro.
#define TESSALY_EVENT_TEXT(rule, key) TESSALY_EVENT_RULE(rule)::text(text, #key, m_##key);
// Runs after hashCode has seeded with kKind, so myDataBackup and cancelMyDataBackup start from
// different kinds even with the same contactRelationshipID.
#define TESSALY_EVENT_HASH(rule, key) hashCombine(seed, m_##key);
// Follows a literal true: createFolder becomes true && a.m_elId == b.m_elId and so on, stopping at
// the first difference, and a kind without fields gives plain true. The hash takes in the same
// fields.
#define TESSALY_EVENT_EQUAL(rule, key) &&a.m_##key == b.m_##key
// Passed without its first comma to the visitor method named after the tag, in the order in which
// TESSALY_EVENT_HANDLER_PARAMETER lists the parameters.
#define TESSALY_EVENT_ARGUMENT(rule, key) , m_##key
// Added to the 1 for "T" when toJson reserves room: createFolder has three fields, so 1 +1 +1 +1
// gives 4.
#define TESSALY_EVENT_COUNT(rule, key) +1

// Everything a kind declares in TESSALY_EVENT_CLASS, for use inside namespace tessaly.
#define TESSALY_EVENT_DEFINITIONS(Class, tag, markers)                                         \
    Class::Class(TESSALY_EVENT_DROP_FIRST(TESSALY_EVENT_FIELDS_##tag(TESSALY_EVENT_PARAMETER))) \
        : detail::EventKindBase() TESSALY_EVENT_FIELDS_##tag(TESSALY_EVENT_INIT)               \
    {                                                                                          \
    }                                                                                          \
                                                                                               \
    Class Class::fromJson(const boost::json::object& object)                                   \
    {                                                                                          \
        detail::checkTagField(object);                                                         \
        /* Braces read the keys in declaration order, so the first bad key is reported. */     \
        return Class{TESSALY_EVENT_DROP_FIRST(TESSALY_EVENT_FIELDS_##tag(TESSALY_EVENT_READ))}; \
    }                                                                                          \
                                                                                               \
    boost::json::object Class::toJson() const                                                  \
    {                                                                                          \
        boost::json::object out;                                                               \
        out.reserve(1 TESSALY_EVENT_FIELDS_##tag(TESSALY_EVENT_COUNT));                        \
        TESSALY_EVENT_FIELDS_##tag(TESSALY_EVENT_WRITE)                                        \
        out.emplace("T", kTag);                                                                \
        return out;                                                                            \
    }                                                                                          \
                                                                                               \
    void Class::writeJson(json::TextWriter& out) const                                         \
    {                                                                                          \
        out += '{';                                                                            \
        TESSALY_EVENT_FIELDS_##tag(TESSALY_EVENT_WRITE_TEXT)                                   \
        out += "\"T\":\"" #tag "\"}";                                                           \
    }                                                                                          \
                                                                                               \
    std::string Class::toString() const                                                        \
    {                                                                                          \
        DebugText text("TessalyEvent." #tag "(");                                              \
        TESSALY_EVENT_FIELDS_##tag(TESSALY_EVENT_TEXT)                                         \
        return text.close();                                                                   \
    }                                                                                          \
                                                                                               \
    std::size_t Class::hashCode() const noexcept                                               \
    {                                                                                          \
        std::size_t seed = std::hash<int>{}(static_cast<int>(kKind));                          \
        TESSALY_EVENT_FIELDS_##tag(TESSALY_EVENT_HASH)                                         \
        return seed;                                                                           \
    }                                                                                          \
                                                                                               \
    bool operator==(const Class& a, const Class& b) noexcept                                   \
    {                                                                                          \
        return true TESSALY_EVENT_FIELDS_##tag(TESSALY_EVENT_EQUAL);                           \
    }                                                                                          \
                                                                                               \
    void Class::when(TessalyEventVisitor& visitor) const                                       \
    {                                                                                          \
        visitor.tag(TESSALY_EVENT_DROP_FIRST(TESSALY_EVENT_FIELDS_##tag(TESSALY_EVENT_ARGUMENT))); \
    }                                                                                          \
                                                                                               \
    constinit const detail::EventOps detail::kEventOps_##tag = detail::makeEventOps<Class>();

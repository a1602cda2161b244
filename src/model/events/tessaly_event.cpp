/*
 * Routes the work on an event through a table of per-kind operations indexed by the event's kind.
 * Reading goes from the text under "T" to a kind and on to that kind's reader, while the other
 * operations start from m_kind and pass on the shared m_data. The safe variants treat UnknownEvent
 * apart, so that an object which could not be read goes back out as it came in.
 */
#include "model/events/tessaly_event.h"

#include <array>
#include <exception>
#include <ostream>
#include <stdexcept>

#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"
#include "model/events/event_field_rules.h"
#include "model/events/event_ops.h"
#include "model/events/unknown_event.h"

namespace tessaly {
namespace {

// Lookups use the numeric value of EventKind, so TESSALY_ALL_EVENTS must list the kinds in the
// enum's order. Two swapped entries would make one kind's operations work on another kind's data.
constexpr std::array<const detail::EventOps*, kEventKindCount> kOps = {
#define TESSALY_EVENT_OPS_ENTRY(Class, tag, markers) &detail::kEventOps_##tag,
    TESSALY_ALL_EVENTS(TESSALY_EVENT_OPS_ENTRY)
#undef TESSALY_EVENT_OPS_ENTRY
};

std::string_view textOf(const boost::json::string& text)
{
    return std::string_view(text.data(), text.size());
}

// The tag as the unrecognised-tag message quotes it.
std::string tagText(const boost::json::value* tag)
{
    // A missing tag and a JSON null give the same message text.
    if (tag == nullptr || tag->is_null()) {
        return "null";
    }
    if (tag->is_string()) {
        return std::string(textOf(tag->get_string()));
    }
    return json::serialize(*tag);
}

void reportUnreadable(std::exception_ptr error) noexcept
{
    try {
        errorReporter().reportException(std::move(error), "TessalyEvent.fromJsonSafe");
    } catch (...) {
        // A failed report must not cost the event.
    }
}

}  // namespace

namespace detail {

void checkTagField(const boost::json::object& object)
{
    const boost::json::value* tag = object.if_contains("T");
    // Absent and null tags pass here; a number under "T", for example, is a type mismatch.
    if (tag != nullptr && !tag->is_null() && !tag->is_string()) {
        throw JsonReadError::typeMismatch("T", json::Text::expected, json::typeName(*tag));
    }
}

}  // namespace detail

namespace detail::event_rules {

std::string Content::Keys::toString() const
{
    std::string keys = "{";
    for (const auto& entry : content) {
        // More than the opening brace means a key has already been written, so keys a and b give
        // "{a, b}" and an empty object gives "{}".
        if (keys.size() > 1) {
            keys += ", ";
        }
        keys += std::string_view(entry.key().data(), entry.key().size());
    }
    return keys + "}";
}

}  // namespace detail::event_rules

TessalyEvent TessalyEvent::fromJson(const boost::json::object& object)
{
    const boost::json::value* tag = object.if_contains("T");
    if (tag != nullptr && tag->is_string()) {
        if (const auto kind = eventKindFromTag(textOf(tag->get_string()))) {
            return kOps[static_cast<std::size_t>(*kind)]->read(object);
        }
    }
    // Missing, null, non-string and unrecognised tags all end here.
    throw JsonReadError("Invalid union type \"" + tagText(tag) + "\"!", "T", "TessalyEvent");
}

TessalyEvent TessalyEvent::fromJsonSafe(const boost::json::object& object)
{
    try {
        return fromJson(object);
    } catch (...) {
        reportUnreadable(std::current_exception());
    }
    return UnknownEvent(object);
}

boost::json::object TessalyEvent::toJson() const { return ops().write(*m_data); }

boost::json::object TessalyEvent::toJsonSafe() const
{
    // toJson() would put the content under a field key and add a "T" of its own, so the stored
    // object would change with each round trip.
    if (m_kind == EventKind::unknownEvent) {
        return as<UnknownEvent>().content();
    }
    return toJson();
}

void TessalyEvent::writeJsonSafe(json::TextWriter& out) const
{
    // Must branch as toJsonSafe() does, or the two outputs would differ.
    if (m_kind == EventKind::unknownEvent) {
        out.value(as<UnknownEvent>().content());
    } else {
        ops().writeText(*m_data, out);
    }
}

void TessalyEvent::when(TessalyEventVisitor& visitor) const { ops().when(*m_data, visitor); }

std::string TessalyEvent::toString() const { return ops().text(*m_data); }

bool operator==(const TessalyEvent& a, const TessalyEvent& b) noexcept
{
    // The kinds are compared first because equal() gets both data objects as this one kind. Copies
    // share m_data and so skip the field comparison.
    return a.m_kind == b.m_kind &&
           (a.m_data == b.m_data || a.ops().equal(*a.m_data, *b.m_data));
}

std::size_t TessalyEvent::hashCode() const noexcept { return ops().hash(*m_data); }

const CreationEvent* TessalyEvent::creationEvent() const noexcept
{
    return ops().creation(*m_data);
}

const EditionEvent* TessalyEvent::editionEvent() const noexcept
{
    return ops().edition(*m_data);
}

const InternetAccountHistoryEvent* TessalyEvent::historyEvent() const noexcept
{
    return ops().history(*m_data);
}

const ContactPasswordBackupEvent* TessalyEvent::contactPasswordBackupEvent() const noexcept
{
    return ops().contactPasswordBackup(*m_data);
}

void TessalyEvent::throwNotA(std::string_view wanted) const
{
    // Asking a removeDevice event for a createFolder kind gives "TessalyEvent.removeDevice is not
    // createFolder".
    throw std::logic_error("TessalyEvent." + std::string(tag()) + " is not " +
                           std::string(wanted));
}

const detail::EventOps& TessalyEvent::ops() const noexcept
{
    return *kOps[static_cast<std::size_t>(m_kind)];
}

std::ostream& operator<<(std::ostream& out, const TessalyEvent& event)
{
    return out << event.toString();
}

std::optional<std::string> elementIdOf(const TessalyEvent& event)
{
    // Going through the JSON form finds the key without naming each kind, at the cost of building
    // the whole object. As this is toJson(), an "elId" inside an UnknownEvent's content is not
    // looked at.
    const boost::json::object fields = event.toJson();
    const boost::json::value* elId = fields.if_contains("elId");
    if (!elId || !elId->is_string()) return std::nullopt;
    return std::string(elId->get_string());
}

}  // namespace tessaly

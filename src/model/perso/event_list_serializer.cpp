/*
 * Converts an event list to and from a JSON object keyed by index. Reading gathers the accepted
 * entries in object order and hands them over as one batch, which the list sorts once. The
 * streaming reader in perso_content_reader.cpp also calls readIndex and unreadableEntry, so
 * changing either affects both ways of reading.
 */
#include "model/perso/event_list_serializer.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "core/error_reporter_interface.h"

namespace tessaly {

boost::json::object EventListSerializer::toJson(const EventList& events)
{
    boost::json::object out;
    out.reserve(events.size());
    for (const auto& [index, event] : events) {
        out[std::to_string(index)] = event.toJsonSafe();
    }
    return out;
}

EventList EventListSerializer::fromJson(const boost::json::object& object)
{
    std::vector<EventList::value_type> entries;
    entries.reserve(object.size());
    for (const auto& entry : object) {
        const std::string_view key(entry.key().data(), entry.key().size());
        const std::optional<std::int64_t> index = readIndex(key);
        if (!index || !entry.value().is_object()) {
            errorReporter().reportException(unreadableEntry(key), "EventListSerializer.fromJson");
            continue;
        }
        entries.emplace_back(*index, TessalyEvent::fromJsonSafe(entry.value().get_object()));
    }
    EventList events;
    // Different keys can name one index: "7", "+7" and "007" all give 7, and the last in the
    // object stays.
    events.insertOrAssignAll(std::move(entries));
    return events;
}

std::exception_ptr EventListSerializer::unreadableEntry(std::string_view key)
{
    // The value may hold secrets: only the key goes into the report.
    return std::make_exception_ptr(std::runtime_error("Event parsing failed for " + std::string(key)));
}

std::optional<std::int64_t> EventListSerializer::readIndex(std::string_view key)
{
    std::string_view digits = key;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // A lone sign leaves nothing here, and "+-5" leaves "-5", whose second sign is no digit.
    if (digits.empty() ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    // Parsed with its sign so that the most negative index fits.
    std::string text = negative ? "-" : "";
    // std::from_chars takes no plus sign, so "+12" is parsed as "12".
    text += digits;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "9223372036854775808" is all digits but one above the largest value, so it names no index.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace tessaly

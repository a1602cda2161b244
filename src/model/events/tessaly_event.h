#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <boost/json/object.hpp>

#include "model/elements/hash_code.h"
#include "model/events/event_kind.h"

namespace tessaly {

class TessalyEventVisitor;
class CreationEvent;
namespace json {
class TextWriter;
}
class EditionEvent;
class InternetAccountHistoryEvent;
class ContactPasswordBackupEvent;

namespace detail {
// The base of every kind; TessalyEvent holds kinds through it.
struct EventKindBase {};
struct EventOps;

template <class T>
constexpr std::string_view markerName()
{
    if constexpr (std::is_same_v<T, CreationEvent>) {
        return "CreationEvent";
    } else if constexpr (std::is_same_v<T, EditionEvent>) {
        return "EditionEvent";
    } else if constexpr (std::is_same_v<T, InternetAccountHistoryEvent>) {
        return "InternetAccountHistoryEvent";
    } else if constexpr (std::is_same_v<T, ContactPasswordBackupEvent>) {
        return "ContactPasswordBackupEvent";
    } else {
        return {};
    }
}
}  // namespace detail

// One change to a vault: an immutable value of one of the 73 kinds of EventKind. Copies share
// the kind's data. Build one from a kind, e.g.
//   TessalyEvent event = FolderCreationEvent("1_4", "Bank", "0_0");
// (the kinds are declared in the family headers: folder_events.h, internet_account_events.h, ...).
class TessalyEvent {
public:
    template <class Kind>
        requires std::is_base_of_v<detail::EventKindBase, Kind>
    TessalyEvent(Kind kind)  // NOLINT: every kind is an event
        : m_kind(Kind::kKind), m_data(std::make_shared<const Kind>(std::move(kind)))
    {
    }

    // The kind that "T" names, read strictly. An unknown or missing tag raises JsonReadError
    // "Invalid union type "<T>"!" (key "T", class "TessalyEvent"); a missing or mistyped key
    // JsonReadError; an unreadable date-time FormatException.
    static TessalyEvent fromJson(const boost::json::object& object);
    // Never fails: what fromJson cannot read is reported to the error reporter (context
    // "TessalyEvent.fromJsonSafe") and becomes an UnknownEvent holding the whole object.
    // Every log reads its events through this.
    static TessalyEvent fromJsonSafe(const boost::json::object& object);

    // The kind's object: every field under its key in declaration order, then "T".
    boost::json::object toJson() const;
    // What logs store and send: an UnknownEvent gives back its content unchanged, any other
    // kind its toJson().
    boost::json::object toJsonSafe() const;
    // The text of toJsonSafe(), written without building its object.
    void writeJsonSafe(json::TextWriter& out) const;

    EventKind kind() const noexcept { return m_kind; }
    // The value of "T".
    std::string_view tag() const noexcept { return eventTag(m_kind); }

    // The kind's data, or one of the marker interfaces of event_markers.h; nullptr when the
    // event is of another kind or does not implement the marker.
    template <class T>
    const T* getIf() const noexcept;
    template <class T>
    bool is() const noexcept
    {
        return getIf<T>() != nullptr;
    }
    // Like getIf but raises std::logic_error when the event is not a T.
    template <class T>
    const T& as() const;

    // Calls the visitor's one handler for this event's kind with the event's fields.
    void when(TessalyEventVisitor& visitor) const;

    // "TessalyEvent.<tag>(<field>: <value>, ...)"; secret fields are left out, and an
    // UnknownEvent shows only the keys of its object.
    std::string toString() const;

    // Same kind and equal fields: date-times equal only when both are UTC or both local, JSON
    // objects whatever their key order, lists in order.
    friend bool operator==(const TessalyEvent& a, const TessalyEvent& b) noexcept;
    std::size_t hashCode() const noexcept;
    // The same event, not only an equal one: a copy of it (copies share the kind's data).
    bool isSameEvent(const TessalyEvent& other) const noexcept { return m_data == other.m_data; }

private:
    const CreationEvent* creationEvent() const noexcept;
    const EditionEvent* editionEvent() const noexcept;
    const InternetAccountHistoryEvent* historyEvent() const noexcept;
    const ContactPasswordBackupEvent* contactPasswordBackupEvent() const noexcept;
    [[noreturn]] void throwNotA(std::string_view wanted) const;
    const detail::EventOps& ops() const noexcept;

    EventKind m_kind;
    std::shared_ptr<const detail::EventKindBase> m_data;
};

// Writes toString().
std::ostream& operator<<(std::ostream& out, const TessalyEvent& event);

// The element the event is about ("elId"), for the kinds that name one.
std::optional<std::string> elementIdOf(const TessalyEvent& event);

template <class T>
const T* TessalyEvent::getIf() const noexcept
{
    if constexpr (std::is_same_v<T, CreationEvent>) {
        return creationEvent();
    } else if constexpr (std::is_same_v<T, EditionEvent>) {
        return editionEvent();
    } else if constexpr (std::is_same_v<T, InternetAccountHistoryEvent>) {
        return historyEvent();
    } else if constexpr (std::is_same_v<T, ContactPasswordBackupEvent>) {
        return contactPasswordBackupEvent();
    } else {
        static_assert(std::is_base_of_v<detail::EventKindBase, T>, "not an event kind or marker");
        return m_kind == T::kKind ? static_cast<const T*>(m_data.get()) : nullptr;
    }
}

template <class T>
const T& TessalyEvent::as() const
{
    const T* found = getIf<T>();
    if (found == nullptr) {
        if constexpr (!detail::markerName<T>().empty()) {
            throwNotA(detail::markerName<T>());
        } else {
            throwNotA(T::kTag);
        }
    }
    return *found;
}

}  // namespace tessaly

TESSALY_STD_HASH_FROM_HASH_CODE(tessaly::TessalyEvent)

#pragma once

// Macros that turn the rows of event_table.h into the kinds' class declarations and the
// visitor's handlers. Only the event headers include this file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

#include "core/date_time.h"
#include "model/events/event_kind.h"
#include "model/events/event_markers.h"
#include "model/events/event_table.h"
#include "model/events/tessaly_event.h"

namespace tessaly {

class TessalyEventVisitor;
struct TotpUrlDescriptor;

namespace json {
class TextWriter;
}

}  // namespace tessaly

// Field types by rule.
#define TESSALY_EVENT_TYPE_Text std::string
#define TESSALY_EVENT_TYPE_SecretText std::string
#define TESSALY_EVENT_TYPE_OptionalText std::optional<std::string>
#define TESSALY_EVENT_TYPE_SecretOptionalText std::optional<std::string>
#define TESSALY_EVENT_TYPE_Date DateTime
#define TESSALY_EVENT_TYPE_DeletedAt DateTime
#define TESSALY_EVENT_TYPE_Index std::int64_t
#define TESSALY_EVENT_TYPE_Texts std::vector<std::string>
#define TESSALY_EVENT_TYPE_Objects std::vector<boost::json::object>
#define TESSALY_EVENT_TYPE_Totp std::optional<TotpUrlDescriptor>
#define TESSALY_EVENT_TYPE_Content boost::json::object

// How a getter or a handler hands a field out: integers by value, the rest by const reference.
#define TESSALY_EVENT_OUT_Text const std::string&
#define TESSALY_EVENT_OUT_SecretText const std::string&
#define TESSALY_EVENT_OUT_OptionalText const std::optional<std::string>&
#define TESSALY_EVENT_OUT_SecretOptionalText const std::optional<std::string>&
#define TESSALY_EVENT_OUT_Date const DateTime&
#define TESSALY_EVENT_OUT_DeletedAt const DateTime&
#define TESSALY_EVENT_OUT_Index std::int64_t
#define TESSALY_EVENT_OUT_Texts const std::vector<std::string>&
#define TESSALY_EVENT_OUT_Objects const std::vector<boost::json::object>&
#define TESSALY_EVENT_OUT_Totp const std::optional<TotpUrlDescriptor>&
#define TESSALY_EVENT_OUT_Content const boost::json::object&

// Marker interfaces by the table's Markers column.
#define TESSALY_EVENT_MARKERS_None
#define TESSALY_EVENT_MARKERS_Creation , public CreationEvent
#define TESSALY_EVENT_MARKERS_Edition , public EditionEvent
#define TESSALY_EVENT_MARKERS_History , public InternetAccountHistoryEvent
#define TESSALY_EVENT_MARKERS_CreationHistory \
    , public CreationEvent, public InternetAccountHistoryEvent
#define TESSALY_EVENT_MARKERS_ContactPasswordBackup , public ContactPasswordBackupEvent

// Comma-separated lists are built as ", a, b" and lose their first comma here; an empty list
// stays empty.
#define TESSALY_EVENT_DROP_FIRST(...) TESSALY_EVENT_DROP_FIRST_I(__VA_ARGS__)
#define TESSALY_EVENT_DROP_FIRST_I(first, ...) __VA_ARGS__

#define TESSALY_EVENT_PARAMETER(rule, key) , TESSALY_EVENT_TYPE_##rule key
#define TESSALY_EVENT_GETTER(rule, key) \
    TESSALY_EVENT_OUT_##rule key() const noexcept { return m_##key; }
#define TESSALY_EVENT_MEMBER(rule, key) TESSALY_EVENT_TYPE_##rule m_##key;
#define TESSALY_EVENT_HANDLER_PARAMETER(rule, key) , TESSALY_EVENT_OUT_##rule key

// One kind: its fields as private members with a getter named after each JSON key, built from
// all fields in declaration order.
#define TESSALY_EVENT_CLASS(Class, tag, markers)                                               \
    class Class final : public detail::EventKindBase TESSALY_EVENT_MARKERS_##markers {         \
    public:                                                                                    \
        static constexpr EventKind kKind = EventKind::tag;                                     \
        static constexpr std::string_view kTag = #tag;                                         \
                                                                                               \
        explicit Class(                                                                        \
            TESSALY_EVENT_DROP_FIRST(TESSALY_EVENT_FIELDS_##tag(TESSALY_EVENT_PARAMETER)));    \
                                                                                               \
        /* Strict: a missing or mistyped key raises JsonReadError, a bad date                  \
           FormatException. */                                                                 \
        static Class fromJson(const boost::json::object& object);                              \
        /* Every field under its key in declaration order, then "T". */                        \
        boost::json::object toJson() const;                                                    \
        /* The text of toJson(), written without building it. */                              \
        void writeJson(json::TextWriter& out) const;                                           \
        /* "TessalyEvent.tag(key: value, ...)" without the secret fields. */                   \
        std::string toString() const;                                                          \
        std::size_t hashCode() const noexcept;                                                 \
        void when(TessalyEventVisitor& visitor) const;                                         \
        friend bool operator==(const Class& a, const Class& b) noexcept;                       \
                                                                                               \
        TESSALY_EVENT_FIELDS_##tag(TESSALY_EVENT_GETTER)                                       \
                                                                                               \
    private:                                                                                   \
        TESSALY_EVENT_FIELDS_##tag(TESSALY_EVENT_MEMBER)                                       \
    };

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/events/event_table.h"

namespace tessaly {

// The kinds of TessalyEvent, named by their tags, in the union's declaration order.
enum class EventKind : std::uint8_t {
#define TESSALY_EVENT_KIND_ENUMERATOR(Class, tag, markers) tag,
    TESSALY_ALL_EVENTS(TESSALY_EVENT_KIND_ENUMERATOR)
#undef TESSALY_EVENT_KIND_ENUMERATOR
};

#define TESSALY_EVENT_KIND_COUNT(Class, tag, markers) +1
inline constexpr std::size_t kEventKindCount = 0 TESSALY_ALL_EVENTS(TESSALY_EVENT_KIND_COUNT);
#undef TESSALY_EVENT_KIND_COUNT

// The value of "T" for the kind, e.g. "createFolder".
std::string_view eventTag(EventKind kind) noexcept;

// The kind whose tag is `tag`; none for a text that is no tag.
std::optional<EventKind> eventKindFromTag(std::string_view tag) noexcept;

// Class names of the kinds are declared here so that code holding events needs no family header.
#define TESSALY_EVENT_FORWARD_DECLARATION(Class, tag, markers) class Class;
TESSALY_ALL_EVENTS(TESSALY_EVENT_FORWARD_DECLARATION)
#undef TESSALY_EVENT_FORWARD_DECLARATION

}  // namespace tessaly

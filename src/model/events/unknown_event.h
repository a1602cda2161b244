#pragma once

#include "model/events/event_kind_macros.h"

// An event that could not be read: content holds its JSON object as it came.
// Fields, keys and order: TESSALY_UNKNOWN_EVENTS in event_table.h.
namespace tessaly {

TESSALY_UNKNOWN_EVENTS(TESSALY_EVENT_CLASS)

}  // namespace tessaly

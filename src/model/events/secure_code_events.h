#pragma once

#include "model/events/event_kind_macros.h"

// Secure code events (their trash is in trash_events.h).
// Fields, keys and order: TESSALY_SECURE_CODE_EVENTS in event_table.h.
namespace tessaly {

TESSALY_SECURE_CODE_EVENTS(TESSALY_EVENT_CLASS)

}  // namespace tessaly

#pragma once

#include "model/events/event_kind_macros.h"

// Folder events (their trash is in trash_events.h).
// Fields, keys and order: TESSALY_FOLDER_EVENTS in event_table.h.
namespace tessaly {

TESSALY_FOLDER_EVENTS(TESSALY_EVENT_CLASS)

}  // namespace tessaly

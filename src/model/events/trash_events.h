#pragma once

#include "model/events/event_kind_macros.h"

// Restoring internet accounts, secure codes and folders from the trash, and deleting them for good.
// Fields, keys and order: TESSALY_TRASH_EVENTS in event_table.h.
namespace tessaly {

TESSALY_TRASH_EVENTS(TESSALY_EVENT_CLASS)

}  // namespace tessaly

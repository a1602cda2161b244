/*
 * Applies the shared definitions macro to the folder table behind folder_events.h.
 */
#include "model/events/folder_events.h"

#include "model/events/event_kind_definitions.h"

namespace tessaly {

TESSALY_FOLDER_EVENTS(TESSALY_EVENT_DEFINITIONS)

}  // namespace tessaly

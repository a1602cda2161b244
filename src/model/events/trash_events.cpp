/*
 * Applies the definitions macro to the table that declares trash classes.
 */
#include "model/events/trash_events.h"

#include "model/events/event_kind_definitions.h"

namespace tessaly {

TESSALY_TRASH_EVENTS(TESSALY_EVENT_DEFINITIONS)

}  // namespace tessaly

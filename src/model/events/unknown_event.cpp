/*
 * Applies the definitions macro to the table that declares unknown event classes.
 */
#include "model/events/unknown_event.h"

#include "model/events/event_kind_definitions.h"

namespace tessaly {

TESSALY_UNKNOWN_EVENTS(TESSALY_EVENT_DEFINITIONS)

}  // namespace tessaly

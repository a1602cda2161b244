/*
 * Applies the definitions macro to the table that declares secure code classes.
 */
#include "model/events/secure_code_events.h"

#include "model/events/event_kind_definitions.h"

namespace tessaly {

TESSALY_SECURE_CODE_EVENTS(TESSALY_EVENT_DEFINITIONS)

}  // namespace tessaly

/*
 * Applies the definitions macro to the table that declares shared vault classes.
 */
#include "model/events/shared_vault_events.h"

#include "model/events/event_kind_definitions.h"

namespace tessaly {

TESSALY_SHARED_VAULT_EVENTS(TESSALY_EVENT_DEFINITIONS)

}  // namespace tessaly

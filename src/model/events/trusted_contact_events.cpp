/*
 * Applies the definitions macro to the table that declares trusted contact classes.
 */
#include "model/events/trusted_contact_events.h"

#include "model/events/event_kind_definitions.h"

namespace tessaly {

TESSALY_TRUSTED_CONTACT_EVENTS(TESSALY_EVENT_DEFINITIONS)

}  // namespace tessaly

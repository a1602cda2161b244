/*
 * Applies the definitions macro to the table that declares payment classes.
 */
#include "model/events/payment_events.h"

#include "model/events/event_kind_definitions.h"

namespace tessaly {

TESSALY_PAYMENT_EVENTS(TESSALY_EVENT_DEFINITIONS)

}  // namespace tessaly

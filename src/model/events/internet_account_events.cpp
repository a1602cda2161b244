/*
 * Applies the definitions macro to the table that declares internet account classes.
 */
#include "model/events/internet_account_events.h"

#include "model/events/event_kind_definitions.h"

namespace tessaly {

TESSALY_INTERNET_ACCOUNT_EVENTS(TESSALY_EVENT_DEFINITIONS)

}  // namespace tessaly

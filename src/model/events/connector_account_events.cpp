/*
 * Expands the connector account event table into the definitions of its event kinds.
 */
#include "model/events/connector_account_events.h"

#include "model/events/event_kind_definitions.h"

namespace tessaly {

TESSALY_CONNECTOR_ACCOUNT_EVENTS(TESSALY_EVENT_DEFINITIONS)

}  // namespace tessaly

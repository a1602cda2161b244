/*
 * Expands the device event table into the definitions of its event kinds.
 */
#include "model/events/device_events.h"

#include "model/events/event_kind_definitions.h"

namespace tessaly {

TESSALY_DEVICE_EVENTS(TESSALY_EVENT_DEFINITIONS)

}  // namespace tessaly

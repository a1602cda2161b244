#pragma once

#include "model/events/event_kind_macros.h"

// Device, master password and password backup key events of a personal vault's main log.
// Fields, keys and order: TESSALY_DEVICE_EVENTS in event_table.h.
namespace tessaly {

TESSALY_DEVICE_EVENTS(TESSALY_EVENT_CLASS)

}  // namespace tessaly

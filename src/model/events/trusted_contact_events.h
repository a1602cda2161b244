#pragma once

#include "model/events/event_kind_macros.h"

// Trusted contact and backup events of a personal vault's main log.
// Fields, keys and order: TESSALY_TRUSTED_CONTACT_EVENTS in event_table.h.
namespace tessaly {

TESSALY_TRUSTED_CONTACT_EVENTS(TESSALY_EVENT_CLASS)

}  // namespace tessaly

#pragma once

#include "model/events/event_kind_macros.h"

// Connector account events; connector accounts have no trash.
// Fields, keys and order: TESSALY_CONNECTOR_ACCOUNT_EVENTS in event_table.h.
namespace tessaly {

TESSALY_CONNECTOR_ACCOUNT_EVENTS(TESSALY_EVENT_CLASS)

}  // namespace tessaly

#pragma once

#include "model/elements/totp_url_descriptor.h"
#include "model/events/event_kind_macros.h"

// Internet account events (their trash is in trash_events.h).
// Fields, keys and order: TESSALY_INTERNET_ACCOUNT_EVENTS in event_table.h.
namespace tessaly {

TESSALY_INTERNET_ACCOUNT_EVENTS(TESSALY_EVENT_CLASS)

}  // namespace tessaly

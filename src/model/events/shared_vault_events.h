#pragma once

#include "model/events/event_kind_macros.h"

// Shared vault events, of a personal vault's main log and of the shared vaults' own logs.
// Fields, keys and order: TESSALY_SHARED_VAULT_EVENTS in event_table.h.
namespace tessaly {

TESSALY_SHARED_VAULT_EVENTS(TESSALY_EVENT_CLASS)

}  // namespace tessaly

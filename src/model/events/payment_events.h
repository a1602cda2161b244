#pragma once

#include "model/events/event_kind_macros.h"

// IBAN and credit card events; payment elements have no trash.
// Fields, keys and order: TESSALY_PAYMENT_EVENTS in event_table.h.
namespace tessaly {

TESSALY_PAYMENT_EVENTS(TESSALY_EVENT_CLASS)

}  // namespace tessaly

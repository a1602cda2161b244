#pragma once

// Every event kind, for code that handles many families.
#include "model/events/connector_account_events.h"
#include "model/events/device_events.h"
#include "model/events/folder_events.h"
#include "model/events/internet_account_events.h"
#include "model/events/payment_events.h"
#include "model/events/secure_code_events.h"
#include "model/events/shared_vault_events.h"
#include "model/events/tessaly_event.h"
#include "model/events/tessaly_event_visitor.h"
#include "model/events/trash_events.h"
#include "model/events/trusted_contact_events.h"
#include "model/events/unknown_event.h"

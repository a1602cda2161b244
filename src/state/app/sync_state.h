#pragma once

#include <string>

#include "state/engine/value_notifier.h"

namespace tessaly {

// The synchronisation indicator.
enum class SyncState { syncing, success, failure };

// "SyncState." followed by the name.
std::string toString(SyncState state);

// Initially success.
ValueNotifier<SyncState>& synchronizationState();

// Every story that synchronises a vault calls start before, and success or failure after.
void syncLoaderStart();
void syncLoaderSuccess();
void syncLoaderFailure();

}  // namespace tessaly

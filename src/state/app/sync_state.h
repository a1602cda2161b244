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
// A change kept on the device that the synchronisation under way could not send: the story that
// made it ends well, yet until the next start its success shows the failure, with the way to retry.
void syncLoaderChangeWaits();

}  // namespace tessaly

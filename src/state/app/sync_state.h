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
// A synchronisation failed where the change it carried still stands (sent, or kept on this device
// until it can be): the indicator shows the failure, and with it the retry. Inside a story that
// started the indicator, the story's success ends in failure.
void syncLoaderFailureOfSavedChange();

}  // namespace tessaly

/*
 * Drives the indicator's value and, beside it, a flag that remembers a failed saved change until
 * the running story reports its end.
 */
#include "state/app/sync_state.h"

#include <utility>

namespace tessaly {

std::string toString(SyncState state)
{
    switch (state) {
    case SyncState::syncing:
        return "SyncState.syncing";
    case SyncState::success:
        return "SyncState.success";
    case SyncState::failure:
        return "SyncState.failure";
    }
    return "SyncState.unknown";
}

ValueNotifier<SyncState>& synchronizationState()
{
    static ValueNotifier<SyncState> notifier(SyncState::success);
    return notifier;
}

namespace {

// A change saved while its synchronisation failed, since the indicator last started.
bool savedChangeFailed = false;

}  // namespace

void syncLoaderStart()
{
    savedChangeFailed = false;
    synchronizationState().setValue(SyncState::syncing);
}

void syncLoaderSuccess()
{
    // Reads and clears the flag in one step, so one remembered failure spoils one success and not
    // the next.
    synchronizationState().setValue(std::exchange(savedChangeFailed, false) ? SyncState::failure : SyncState::success);
}

void syncLoaderFailure()
{
    savedChangeFailed = false;
    synchronizationState().setValue(SyncState::failure);
}

void syncLoaderFailureOfSavedChange()
{
    // While syncing, the value is left alone and the story's end decides. Otherwise the next start
    // would clear the flag unseen, so the failure is shown at once.
    if (synchronizationState().value() == SyncState::syncing) {
        savedChangeFailed = true;
    } else {
        synchronizationState().setValue(SyncState::failure);
    }
}

}  // namespace tessaly

#include "state/app/sync_state.h"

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

namespace {

bool changeWaits = false;

}  // namespace

ValueNotifier<SyncState>& synchronizationState()
{
    static ValueNotifier<SyncState> notifier(SyncState::success);
    return notifier;
}

void syncLoaderStart()
{
    changeWaits = false;
    synchronizationState().setValue(SyncState::syncing);
}

void syncLoaderSuccess()
{
    synchronizationState().setValue(changeWaits ? SyncState::failure : SyncState::success);
}

void syncLoaderFailure()
{
    synchronizationState().setValue(SyncState::failure);
}

void syncLoaderChangeWaits()
{
    changeWaits = true;
}

}  // namespace tessaly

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

ValueNotifier<SyncState>& synchronizationState()
{
    static ValueNotifier<SyncState> notifier(SyncState::success);
    return notifier;
}

void syncLoaderStart()
{
    synchronizationState().setValue(SyncState::syncing);
}

void syncLoaderSuccess()
{
    synchronizationState().setValue(SyncState::success);
}

void syncLoaderFailure()
{
    synchronizationState().setValue(SyncState::failure);
}

}  // namespace tessaly

/*
 * Bundles the callbacks the platform channel needs for a session lock, so that the platform code
 * reaches the vaults without depending on this state itself.
 */
#include "state/vaults/session_lock_actions.h"

#include <optional>
#include <utility>

#include "platform/native/tessaly_platform_channel.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"

namespace tessaly {

void installSessionLockActions(std::function<void()> returnToRootPage)
{
    SessionLockActions actions;
    actions.currentVaultIndex = []() -> std::optional<std::int64_t> {
        // Read at each call and not captured at installation, so the answer is the vault current
        // at that moment.
        const auto& current = currentVault().value();
        if (!current) return std::nullopt;
        return current->index;
    };
    actions.lockAll = [] { return vaultListOrchestrator().lockAll(); };
    actions.returnToRootPage = std::move(returnToRootPage);
    TessalyPlatformChannel::setSessionLockActions(std::move(actions));
}

}  // namespace tessaly

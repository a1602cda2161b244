/*
 * Keeps a map from vault index to biometry flag and derives from it the flag of the current vault.
 * Asking a vault and switching its biometry both go through its orchestrator, then write the
 * outcome to the map. A vault that has no entry yet reads as disabled, so
 * isBiometryEnabledForVault has to run before the derived flag can tell its real state.
 */
#include "state/vaults/biometry_flags.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "state/app/loading_state.h"
#include "state/vaults/vault_lookups.h"

namespace tessaly {

namespace {

std::shared_ptr<VaultOrchestratorInterface> orchestratorOf(CurrentVault vault)
{
    if (vault.isPro) return requireProVault(vault.index);
    return requirePersonalVault(vault.index);
}

void recordBiometry(std::int64_t index, bool enabled)
{
    // Changes a copy and publishes it whole, which keeps the entries of the other vaults.
    auto map = biometryEnabledByVault().value();
    map[index] = enabled;
    biometryEnabledByVault().setValue(std::move(map));
}

// Failures do not reach the awaiting caller: they are reported and end in onError, so the
// callbacks alone tell the outcome. Either callback may be empty.
QCoro::Task<> changeBiometryForCurrentVault(bool enable, std::function<void()> onError,
                                            std::function<void()> onSuccess)
{
    try {
        showLoader();
        // Read once, before the first suspension: if the user switches vaults meanwhile, the flag
        // is still recorded for the vault that was changed.
        const auto current = currentVault().value();
        // Thrown inside the try, so that a missing vault also hides the loader, is reported and
        // calls onError.
        if (!current) throw StateError("No current vault");
        const auto orchestrator = orchestratorOf(*current);
        if (enable) {
            co_await orchestrator->setupAuthenticationWithBiometrics();
        } else {
            co_await orchestrator->setupAuthenticationWithoutBiometrics();
        }
        // Reached only when the orchestrator has finished; a failed setup leaves the former flag.
        recordBiometry(current->index, enable);
        hideLoader();
        if (onSuccess) onSuccess();
    } catch (...) {
        hideLoader();
        errorReporter().reportException(std::current_exception(),
                                        enable ? "enableBiometryForVault" : "disableBiometryForVault");
        if (onError) onError();
    }
}

}  // namespace

CascadeValueNotifier<std::map<std::int64_t, bool>>& biometryEnabledByVault()
{
    static auto* value = new CascadeValueNotifier<std::map<std::int64_t, bool>>({});
    return *value;
}

CascadeValueNotifier<bool>& biometryEnabledForCurrentVaultState()
{
    // Lists the cascade index of both notifiers that the function reads; the list must be kept in
    // step if the function comes to read another.
    static auto* value = new CascadeValueNotifier<bool>(
        [] {
            const auto& current = currentVault().value();
            if (!current) return false;
            const auto& map = biometryEnabledByVault().value();
            const auto found = map.find(current->index);
            return found != map.end() && found->second;
        },
        {currentVault().cascadeIdx(), biometryEnabledByVault().cascadeIdx()}, false);
    return *value;
}

QCoro::Task<bool> isBiometryEnabledForVault(CurrentVault vault)
{
    // An exception from the lookup or the query goes to the caller and leaves the map as it was.
    const auto orchestrator = orchestratorOf(vault);
    const bool enabled = co_await orchestrator->isBiometrySetup();
    recordBiometry(vault.index, enabled);
    co_return enabled;
}

QCoro::Task<> enableBiometryForCurrentVault(std::function<void()> onError,
                                            std::function<void()> onSuccess)
{
    co_await changeBiometryForCurrentVault(true, std::move(onError), std::move(onSuccess));
}

QCoro::Task<> disableBiometryForCurrentVault(std::function<void()> onError,
                                             std::function<void()> onSuccess)
{
    co_await changeBiometryForCurrentVault(false, std::move(onError), std::move(onSuccess));
}

bool hasPassword(CurrentVault vault)
{
    // A professional vault is answered without a lookup, so its orchestrator need not exist; a
    // personal one must.
    if (vault.isPro) return true;
    return requirePersonalVault(vault.index)->hasPassword();
}

}  // namespace tessaly

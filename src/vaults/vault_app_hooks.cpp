#include "vaults/vault_app_hooks.h"

#include "platform/native/restart_executor.h"

namespace tessaly {

VaultAppHooks& vaultAppHooks()
{
    static VaultAppHooks hooks{.restartApp = [] { return RestartExecutor::restartApp(); }};
    return hooks;
}

void broadcastRefreshVaultsInBrowserExtensions()
{
    if (vaultAppHooks().broadcastRefreshVaultsInBrowserExtensions) {
        vaultAppHooks().broadcastRefreshVaultsInBrowserExtensions();
    }
}

QCoro::Task<> maybeActivateScreenProtection()
{
    // A copy: the hook may be replaced while it runs.
    const auto hook = vaultAppHooks().maybeActivateScreenProtection;
    if (hook) co_await hook();
}

QCoro::Task<bool> restartApp()
{
    const auto hook = vaultAppHooks().restartApp;
    if (!hook) co_return false;
    co_return co_await hook();
}

void showErrorToast(std::string text)
{
    if (vaultAppHooks().showErrorToast) vaultAppHooks().showErrorToast(std::move(text));
}

QCoro::Task<> refreshProBrowserSetupPreference(std::int64_t vaultIndex)
{
    const auto hook = vaultAppHooks().refreshProBrowserSetupPreference;
    if (hook) co_await hook(vaultIndex);
}

}  // namespace tessaly

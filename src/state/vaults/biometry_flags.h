#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include <qcorotask.h>

#include "state/engine/cascade_value_notifier.h"
#include "state/vaults/current_vault.h"

namespace tessaly {

// Root cascade value: whether biometric unlock is set up, by vault index, for the vaults opened
// or changed in this run. Always replaced by a new map.
CascadeValueNotifier<std::map<std::int64_t, bool>>& biometryEnabledByVault();

// Derived from currentVault and biometryEnabledByVault: the current vault's entry, false when
// absent or without current vault.
CascadeValueNotifier<bool>& biometryEnabledForCurrentVaultState();

// Asks the vault's orchestrator (it must exist) whether biometric unlock is set up, records the
// answer and returns it. A key store error reaches the caller and records nothing.
QCoro::Task<bool> isBiometryEnabledForVault(CurrentVault vault);

// Under the loader, sets biometric unlock up for the current vault (or removes it), records the
// outcome and calls onSuccess; on any error (no current vault included) hides the loader,
// reports it with the context "enableBiometryForVault" / "disableBiometryForVault" and calls
// onError, recording nothing.
QCoro::Task<> enableBiometryForCurrentVault(std::function<void()> onError,
                                            std::function<void()> onSuccess);
QCoro::Task<> disableBiometryForCurrentVault(std::function<void()> onError,
                                             std::function<void()> onSuccess);

// True for a professional vault; for a personal vault whether its orchestrator (it must exist)
// has a master password other than the default one.
bool hasPassword(CurrentVault vault);

}  // namespace tessaly

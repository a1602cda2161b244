#pragma once

#include <memory>

#include <qcorotask.h>

#include "state/vaults/pro_vault_orchestrator_interface.h"

namespace tessaly {

// Start-up: reads the vault list file into the vault list and publishes it, registers a locked
// orchestrator per personal vault (nothing is read or decrypted) and per professional vault, and
// starts _initProVault for each professional one without waiting.
QCoro::Task<> _initVaultList();

// The configuration, the device metadata and the Shamir recovery status of a professional vault,
// in sequence; failures are reported with the context "_initProVault".
QCoro::Task<> _initProVault(std::shared_ptr<ProVaultOrchestratorInterface> proVault);

// Starts the daily refresh of the professional vaults' configuration, for the whole run; the
// first tick comes a day after start-up, and the synchronisation of the unlocked professional
// vaults when the network comes back. A second call does nothing.
void _startPeriodicTasks();

// One tick of the daily refresh: with at least one professional vault, starts the configuration
// refresh of each without waiting.
void runDailyProVaultRefresh();

}  // namespace tessaly

#pragma once

#include <memory>

namespace tessaly {

class PersoVaultOrchestrator;

// The current vault's personal orchestrator; none without current vault, for a professional
// one, or once its orchestrator is gone.
std::shared_ptr<PersoVaultOrchestrator> currentPersoVault();
// The same, raising StateError instead of answering none.
std::shared_ptr<PersoVaultOrchestrator> requireCurrentPersoVault();

}  // namespace tessaly

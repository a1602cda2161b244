#pragma once

namespace tessaly {

// Installs the shared vault orchestrators the personal and professional vaults make and call.
void installSharedVaultOrchestration();

}  // namespace tessaly

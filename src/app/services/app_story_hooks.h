#pragma once

namespace tessaly {

// Plugs the preference, update and urgent-message stories into the shell (appServiceHooks, the
// update prompt's runner) and into vault orchestration (vaultAppHooks). Called once at start-up.
void installAppStoryHooks();

}  // namespace tessaly

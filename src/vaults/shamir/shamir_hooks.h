#pragma once

namespace tessaly {

// Puts the Shamir steps that follow a professional vault's synchronisation and password change
// into the professional orchestration's hooks.
void installShamirHooks();

}  // namespace tessaly

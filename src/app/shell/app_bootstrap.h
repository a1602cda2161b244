#pragma once

#include "app/shell/startup.h"

namespace tessaly {

// What the program installs into the hook tables of the lower layers before its start-up runs:
// the window toolkit's desktop (clipboard, addresses, window), the strength estimator and website
// suggestions, the app-wide stories' services, the Shamir approval page, the error toast and the
// browser set-up preference of the professional vaults, the loader that a failed single sign-on
// hides and the return to the vault list before a revoked vault is deleted. Once per run, before
// runStartup.
void installAppHooks();

// The start-up body of the program's window: the real business logic, the vault list at home,
// then the services around every page (tray, browser requests, version check, urgent messages,
// key migration), the vault pages and the deep links.
StartupBody appStartupBody();

}  // namespace tessaly

#pragma once

class QWindow;

namespace tessaly {

// Installs the window toolkit's desktop (platform/native/desktop.h): the system clipboard, the
// desktop's handler of addresses, and the app window of setAppWindow and of the visibility
// listener; and the desktop's keyring and the network's state. The app does it once at start-up,
// with the watching of session locks (watchDesktopSessionLocks).
void installToolkitDesktop();

// The app's main window, set by the shell once it exists (nullptr forgets it); the desktop
// focuses it.
void setAppWindow(QWindow* window);

}  // namespace tessaly

#pragma once

class QWindow;

namespace tessaly {

// The app's main window, set by the shell once it exists (nullptr forgets it).
void setAppWindow(QWindow* window);

// Shows the main window (restored when minimised), brings it to the front, then gives it the
// focus. Does nothing before setAppWindow.
void focusAppWindow();

}  // namespace tessaly

#pragma once

#include <memory>
#include <string>

#include <qcorotask.h>

namespace tessaly {

// What only the window toolkit can do for the libraries below the interface, which draw nothing
// and do not load it. The app installs the toolkit's desktop at start-up (setDesktop), before
// anything calls these; a program without a window installs none.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Puts the text on the system clipboard as plain text.
    virtual void setClipboardText(const std::string& text) = 0;
    // Hands the encoded address as it is to the desktop's default handler: false when none could
    // be started.
    virtual bool openUrl(const std::string& address) = 0;
    // Shows the app window (restored when minimised), brings it to the front, then focuses it.
    virtual void focusAppWindow() = 0;
    // Hides the app window, waits, shows and activates it, waits.
    virtual QCoro::Task<> hideAndShowAppWindow() = 0;
};

// The installed desktop, or nullptr.
std::shared_ptr<Desktop> desktop();
// Installs (or, with nullptr, removes) the desktop.
void setDesktop(std::shared_ptr<Desktop> desktop);

// Shows the main window (restored when minimised), brings it to the front, then gives it the
// focus. Does nothing without a desktop.
void focusAppWindow();

}  // namespace tessaly

#pragma once

#include <qcorotask.h>

#include "state/engine/value_notifier.h"

namespace tessaly {

// True while the app window is visible; initially false. The auto-lock timer, the vault screen,
// the urgent-message polling and the synchronisation after a reconnection follow it; the app's
// visibility listener (ui/desktop) sets it from the window's events.
ValueNotifier<bool>& isAppVisibleNotifier();

// After a Windows Hello prompt the window's text fields stop taking keyboard input until the
// window is hidden and shown again: hides the window, waits, shows and activates it, waits.
// Nothing without a desktop or before the visibility listener started with a window.
QCoro::Task<> hackFixWindowsTextInputWritabilityAfterWindowsHello();

}  // namespace tessaly

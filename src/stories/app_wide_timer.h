#pragma once

class QTimer;

namespace tessaly {

// A new one-shot timer for one of the stories' app-wide timers. It is never deleted: it lives as
// long as the app's event loop, and static destruction runs after the loop is gone.
QTimer& makeAppWideOneShotTimer();

}  // namespace tessaly

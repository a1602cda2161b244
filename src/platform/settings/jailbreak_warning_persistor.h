#pragma once

#include <qcorotask.h>

namespace tessaly {

// "DO_NOT_SHOW_JAILBREAK_WARNING_AGAIN" (false when absent).
class JailbreakWarningPersistor {
public:
    // Stores true.
    static QCoro::Task<> stopShowingJailbreakWarning();
    static QCoro::Task<bool> shouldNotShowJailbreakWarning();
};

}  // namespace tessaly

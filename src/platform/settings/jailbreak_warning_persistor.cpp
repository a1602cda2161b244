/*
 * Remembers that the user dismissed the warning, as one flag for the whole app. Nothing here sets
 * it back to false.
 */
#include "platform/settings/jailbreak_warning_persistor.h"

#include "platform/settings/settings_values.h"

namespace tessaly {

QCoro::Task<> JailbreakWarningPersistor::stopShowingJailbreakWarning()
{
    // Both methods must use the same key text.
    return settings_values::setFlag("DO_NOT_SHOW_JAILBREAK_WARNING_AGAIN", true);
}

QCoro::Task<bool> JailbreakWarningPersistor::shouldNotShowJailbreakWarning()
{
    return settings_values::getFlag("DO_NOT_SHOW_JAILBREAK_WARNING_AGAIN", false);
}

}  // namespace tessaly

#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <qcorotask.h>

#include "core/date_time.h"
#include "model/server/emergency_message.h"

namespace tessaly {

// Where urgent messages come from; the default asks the personal server ("get-emergency-message")
// and gives no message, to be asked again in 60 minutes, when that fails (reported as
// "fetchEmergencyMessage").
using EmergencyMessageFetcher = std::function<QCoro::Task<EmergencyMessageWithCheckInterval>()>;
EmergencyMessageFetcher& emergencyMessageFetcher();
EmergencyMessageFetcher httpEmergencyMessageFetcher();

// The clock the display rules read; the system's by default.
std::function<DateTime()>& dateTimeProvider();

// Two messages are the same when every field is, texts compared by content.
bool isSameEmergencyMessage(const EmergencyMessage& a, const EmergencyMessage& b);

// The urgent-message banner's source: polls the server while the window is visible and
// publishes what this app must show in emergencyMessageBannerState.
class EmergencyMessageStories {
public:
    EmergencyMessageStories() = delete;

    // Starts the polling unless it runs: fetch, decide, then again after each advertised
    // interval. A failure is reported and stops the polling until the next launch.
    static QCoro::Task<> launchEmergencyMessagePeriodicFetch();
    static void pauseEmergencyMessagePeriodicFetch();
    // Folds or unfolds the banner, keeping its message.
    static void toggleEmergencyMessageBanner();

    static bool isPolling();
    // The wait before the next fetch, while one is armed.
    static std::optional<std::chrono::milliseconds> nextFetchDelay();

    // Published now, not ended, within the version bounds of this app's version (both
    // included) and not hidden on Windows.
    static bool _shouldShowEmergencyMessage(const EmergencyMessageWithCheckInterval& messageWithInterval);
};

}  // namespace tessaly

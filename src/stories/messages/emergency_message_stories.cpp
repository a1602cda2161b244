/*
 * Polls for an emergency message and keeps the banner state in step with it. Launching sets the
 * polling flag, connects the timer and runs a first cycle; a cycle fetches, arms the one-shot
 * timer with the interval it received, then updates the banner, and the timeout starts the next
 * cycle. Pausing clears the flag and stops the timer. The flag, the timer and the banner state are
 * shared by all cycles, and the fetcher and the clock can be replaced through their references.
 */
#include "stories/messages/emergency_message_stories.h"

#include <cmath>
#include <string>
#include <utility>

#include <QTimer>

#include "core/error_reporter_interface.h"
#include "core/version_compare.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/app_version/app_version.h"
#include "platform/async/attempt.h"
#include "stories/app_wide_timer.h"
#include "state/app/emergency_message_banner_state.h"

namespace tessaly {
namespace {

constexpr double kRetryIntervalInMinutes = 60;

bool& pollingRuns()
{
    static bool running = false;
    return running;
}

// The one fetch timer; it lives as long as the app's event loop.
QTimer& fetchTimer()
{
    static QTimer& timer = makeAppWideOneShotTimer();
    return timer;
}

QCoro::Task<EmergencyMessageWithCheckInterval> fetchFromServer()
{
    const EmergencyMessageResponseDto reply = co_await tessalyApi()->getEmergencyMessage();
    co_return EmergencyMessageWithCheckInterval::fromDTO(reply);
}

QCoro::Task<EmergencyMessageWithCheckInterval> fetchOrFallback()
{
    // The copy keeps the callable, and whatever it captured, alive while its coroutine is
    // suspended, even if the shared fetcher is replaced meanwhile.
    const EmergencyMessageFetcher fetcher = emergencyMessageFetcher();
    Attempt<EmergencyMessageWithCheckInterval> fetched =
        co_await attempt(fetcher(), "EmergencyMessageStories._fetchEmergencyMessage");
    if (fetched.succeeded()) co_return fetched.takeValue();
    // When the fetcher itself fails, the message already in the banner state stands in for the
    // reply, and decide tests it again, so it can still be hidden.
    co_return EmergencyMessageWithCheckInterval{emergencyMessageBannerState().value().message,
                                                kRetryIntervalInMinutes};
}

void decide(const EmergencyMessageWithCheckInterval& fetched)
{
    if (!fetched.emergencyMessage || !EmergencyMessageStories::_shouldShowEmergencyMessage(fetched)) {
        // Dropping the message as well as the expansion makes the same message count as new if it
        // comes back, so it opens expanded again.
        emergencyMessageBannerState().setValue({false, std::nullopt});
        return;
    }
    const EmergencyMessageBannerState& shown = emergencyMessageBannerState().value();
    // A banner the user collapsed stays collapsed while the same message keeps arriving (false ||
    // false); a message that differs in a compared field expands it.
    const bool isNew = !shown.message || !isSameEmergencyMessage(*shown.message, *fetched.emergencyMessage);
    emergencyMessageBannerState().setValue({shown.isExpanded || isNew, fetched.emergencyMessage});
}

QCoro::Task<> fetchArmAndDecide()
{
    const EmergencyMessageWithCheckInterval fetched = co_await fetchOrFallback();
    // Polling may have been paused during the fetch; the timer then stays unarmed, though the
    // fetched message is still applied below.
    if (pollingRuns()) {
        // Fractions of a minute count, fractions of a second are cut: 0.5 minutes gives 30 s, 1.99
        // minutes (119.4 s) gives 119 s.
        const auto wait = std::chrono::seconds(static_cast<std::int64_t>(std::trunc(fetched.checkIntervalInMinutes * 60)));
        fetchTimer().start(wait);
    }
    decide(fetched);
}

QCoro::Task<> pollingCycle()
{
    const Attempt<> polled = co_await attempt(fetchArmAndDecide());
    if (polled.succeeded()) co_return;
    // A failed cycle ends the polling. Should the timer already be armed, its timeout finds the
    // flag cleared and does nothing until polling is launched again.
    pollingRuns() = false;
    errorReporter().reportException(polled.failure(), "EmergencryMessageStories.launchEmergencyMessagePeriodicFetch");
}

void connectFetchTimerOnce()
{
    // The static initialiser runs once, so pausing and launching again adds no second connection,
    // which would start two cycles for each timeout.
    static const bool connected = [] {
        QObject::connect(&fetchTimer(), &QTimer::timeout, [] {
            if (!pollingRuns()) return;
            auto cycle = pollingCycle();
        });
        return true;
    }();
    (void)connected;
}

}  // namespace

EmergencyMessageFetcher& emergencyMessageFetcher()
{
    static EmergencyMessageFetcher fetcher = httpEmergencyMessageFetcher();
    return fetcher;
}

EmergencyMessageFetcher httpEmergencyMessageFetcher()
{
    return []() -> QCoro::Task<EmergencyMessageWithCheckInterval> {
        Attempt<EmergencyMessageWithCheckInterval> fetched =
            co_await attempt(fetchFromServer(), "fetchEmergencyMessage");
        // A failed request becomes an ordinary result without a message, so decide clears the
        // banner and the next try comes after 60 minutes.
        if (fetched.failed()) co_return EmergencyMessageWithCheckInterval{std::nullopt, kRetryIntervalInMinutes};
        co_return fetched.takeValue();
    };
}

std::function<DateTime()>& dateTimeProvider()
{
    static std::function<DateTime()> provider = [] { return DateTime::now(); };
    return provider;
}

// Decides whether a fetched message reopens a collapsed banner. A field left out of the comparison
// can change without the user being shown it.
bool isSameEmergencyMessage(const EmergencyMessage& a, const EmergencyMessage& b)
{
    // Missing texts compare equal to texts left at their defaults.
    const auto textsOf = [](const EmergencyMessage& message) {
        return message.texts ? *message.texts : EmergencyMessage::Texts{};
    };
    return a.publishDate == b.publishDate && a.maxDate == b.maxDate && a.minVersion == b.minVersion &&
           a.maxVersion == b.maxVersion && a.link == b.link && textsOf(a) == textsOf(b) &&
           a.hideAndroid == b.hideAndroid && a.hideIOS == b.hideIOS && a.hideMacOS == b.hideMacOS &&
           a.hideWindows == b.hideWindows && a.hideLinux == b.hideLinux;
}

QCoro::Task<> EmergencyMessageStories::launchEmergencyMessagePeriodicFetch()
{
    if (pollingRuns()) co_return;
    errorReporter().addLog("launchEmergencyMessagePeriodicFetch");
    // Set before the first suspension, so a second launch during the fetch returns at once instead
    // of starting another cycle.
    pollingRuns() = true;
    connectFetchTimerOnce();
    co_await pollingCycle();
}

void EmergencyMessageStories::pauseEmergencyMessagePeriodicFetch()
{
    // A fetch under way is not cancelled: it can still change the banner, but the cleared flag
    // keeps it from arming the timer.
    pollingRuns() = false;
    fetchTimer().stop();
}

void EmergencyMessageStories::toggleEmergencyMessageBanner()
{
    const EmergencyMessageBannerState& shown = emergencyMessageBannerState().value();
    emergencyMessageBannerState().setValue({!shown.isExpanded, shown.message});
}

bool EmergencyMessageStories::isPolling()
{
    return pollingRuns();
}

std::optional<std::chrono::milliseconds> EmergencyMessageStories::nextFetchDelay()
{
    if (!fetchTimer().isActive()) return std::nullopt;
    // This is the whole interval the timer was armed with, not the time left: a 60-minute wait
    // reads 3,600,000 ms until it fires.
    return fetchTimer().intervalAsDuration();
}

bool EmergencyMessageStories::_shouldShowEmergencyMessage(const EmergencyMessageWithCheckInterval& messageWithInterval)
{
    if (!messageWithInterval.emergencyMessage) return false;
    const std::string appVersion = removeSuffixFromVersion(appVersionCache().value_or(""));
    return messageWithInterval.emergencyMessage->isShown(appVersion, dateTimeProvider()());
}

}  // namespace tessaly

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <qcorotask.h>

#include "state/engine/listenable.h"
#include "state/engine/value_notifier.h"

namespace tessaly {

class AutolockedVault;

// One entry of the delay list: its label (the same in every language) and its length.
struct AutolockDurationOption {
    std::string_view label;
    std::int64_t seconds;
};

// The delays offered, shortest first. 0 locks as soon as the window is hidden.
inline constexpr std::array<AutolockDurationOption, 12> platformDurationOptions{{
    {"0s", 0},
    {"30s", 30},
    {"45s", 45},
    {"1min", 60},
    {"3min", 180},
    {"5min", 300},
    {"15min", 900},
    {"30min", 1800},
    {"1h", 3600},
    {"3h", 10800},
    {"6h", 21600},
    {"12h", 43200},
}};

inline constexpr std::int64_t platformDefaultDuration = 1800;
inline constexpr std::int64_t defaultMaxAutolockDelay = 43200;
// The settings always offer the lock-with-session switch.
inline constexpr bool shouldShowAutolockWithSessionPreference = true;

bool isAutolockDurationOption(std::int64_t seconds);

// About the vault shown last: its delay (1800 at start), the longest delay allowed (43200) and
// its lock-with-session switch (false).
ValueNotifier<std::int64_t>& autolockDelayNotifier();
ValueNotifier<std::int64_t>& autolockMaxDelayNotifier();
ValueNotifier<bool>& shouldAutolockWithSessionState();

struct AutolockDelayChoice {
    std::int64_t delay = platformDefaultDuration;
    std::int64_t maxDelay = defaultMaxAutolockDelay;
    friend bool operator==(const AutolockDelayChoice&, const AutolockDelayChoice&) = default;
};

// The delay a vault uses: the stored choice when it is an option, bounded by the server maximum;
// else the server default, else 1800. A result that is not an option becomes 1800. The server
// default is not bounded by the maximum.
AutolockDelayChoice chooseAutolockDelay(std::optional<std::int64_t> serverDefault,
                                        std::optional<std::int64_t> serverMax,
                                        std::optional<std::int64_t> storedChoice);
// The choice above, published in the two delay notifiers.
void _initAutolockDelayState(std::optional<std::int64_t> serverDefault, std::optional<std::int64_t> serverMax,
                             std::optional<std::int64_t> storedChoice);

// The organisation server's delays for a professional vault: stored (null included), then the
// choice is published. Failures are reported ("subStoryApplyServerAutolockDelays") and swallowed.
QCoro::Task<> subStoryApplyServerAutolockDelays(std::optional<std::int64_t> defaultDelay,
                                                std::optional<std::int64_t> maxDelay, std::int64_t vaultIndex);
// The current vault's stored values, chosen and published; nothing without a current vault.
QCoro::Task<> storyInitAutolockDelay();
// Stores the delay for the current vault and publishes it; null changes nothing.
QCoro::Task<> storySetAutolockDelay(std::optional<std::int64_t> seconds);
// Reads the current vault's switch (false when absent) into shouldAutolockWithSessionState.
QCoro::Task<> storyInitShouldAutolockWithSession();
QCoro::Task<> storySetShouldAutolockWithSession(bool shouldAutolock);

// The vault screen's auto-lock: while the window is hidden the current vault's timer runs with
// autolockDelayNotifier's delay, and showing the window cancels it. Follows the current vault,
// the window's visibility and the delay; each change cancels the timer this object armed before
// deciding again, and so does its end. `onAutolock` runs after the timer locked the vault.
class AutolockWithTimer {
public:
    explicit AutolockWithTimer(std::function<void()> onAutolock);
    ~AutolockWithTimer();
    AutolockWithTimer(const AutolockWithTimer&) = delete;
    AutolockWithTimer& operator=(const AutolockWithTimer&) = delete;

private:
    void runEffect();
    void cleanUp();

    std::function<void()> m_onAutolock;
    std::weak_ptr<AutolockedVault> m_armed;
    Subscription m_onVault;
    Subscription m_onVisibility;
    Subscription m_onDelay;
};

// The hook form: the screen keeps the object as long as it is shown.
std::unique_ptr<AutolockWithTimer> useAutolockWithTimer(std::function<void()> onAutolock);

// What vault orchestration calls of these preferences (the organisation's auto-lock delays, the
// screen protection after an unlock): installed by the start-up sequence.
void installPreferenceHooks();

}  // namespace tessaly

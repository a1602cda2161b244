/*
 * Works out how long a hidden window waits before the current vault locks, publishes that delay
 * and drives the vault's timer with it. The stories read or write values stored per vault, then
 * set notifiers shared by the whole process, so the notifiers describe one vault at a time.
 * AutolockWithTimer listens to the current vault, the window's visibility and the delay, and
 * decides again when one of them changes. A newly stored delay therefore reaches the timer through
 * its notifier, with no direct call between the two.
 */
#include "stories/preferences/autolock_preferences.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "platform/async/attempt.h"
#include "platform/settings/lock_delay_persistor.h"
#include "platform/settings/lock_with_session_persistor.h"
#include "state/app/app_visibility.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "stories/preferences/security_preferences.h"
#include "vaults/autolock/autolocked_vault.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {
namespace {

// Throws instead of returning a fallback index. The callers are coroutines, so the StateError ends
// up in their task and reaches the attempt() that awaits it.
std::int64_t requireCurrentVaultIndex()
{
    const auto& current = currentVault().value();
    if (!current) throw StateError("No current vault");
    return current->index;
}

// Either kind of orchestrator carries the timer.
std::shared_ptr<AutolockedVault> autolockedVault(const CurrentVault& current)
{
    // The lookups return the orchestrator under another type, so the timer interface is reached by
    // a dynamic cast. A vault that is not found or does not implement it gives null, which
    // runEffect checks.
    if (current.isPro) return std::dynamic_pointer_cast<AutolockedVault>(proVault(current.index));
    return std::dynamic_pointer_cast<AutolockedVault>(personalVault(current.index));
}

QCoro::Task<> applyServerDelays(std::optional<std::int64_t> defaultDelay, std::optional<std::int64_t> maxDelay,
                                std::int64_t vaultIndex)
{
    // Both server values are stored before anything is published, so a failed write leaves the
    // notifiers as they were. Storing null matters too: it replaces a limit the server no longer
    // sets.
    co_await ServerDefaultLockDelayPersistor::set(vaultIndex, defaultDelay);
    co_await ServerMaxLockDelayPersistor::set(vaultIndex, maxDelay);
    // The user's own choice is read back because the server values alone do not decide the delay.
    const std::optional<std::int64_t> stored = co_await LockDelayPersistor::getAutolockDelayInSeconds(vaultIndex);
    _initAutolockDelayState(defaultDelay, maxDelay, stored);
}

QCoro::Task<> initCurrentVaultDelay()
{
    const auto& current = currentVault().value();
    if (!current) co_return;
    // The index is copied before the first co_await: `current` refers to the notifier's live
    // value, which can change while this coroutine is suspended.
    const std::int64_t index = current->index;
    const std::optional<std::int64_t> stored = co_await LockDelayPersistor::getAutolockDelayInSeconds(index);
    const std::optional<std::int64_t> serverDefault = co_await ServerDefaultLockDelayPersistor::get(index);
    const std::optional<std::int64_t> serverMax = co_await ServerMaxLockDelayPersistor::get(index);
    _initAutolockDelayState(serverDefault, serverMax, stored);
}

QCoro::Task<> setCurrentVaultDelay(std::int64_t seconds)
{
    // Storing comes first, so without a current vault or after a failed write the published delay
    // stays unchanged.
    co_await LockDelayPersistor::setAutolockDelayInSeconds(requireCurrentVaultIndex(), seconds);
    autolockDelayNotifier().setValue(seconds);
}

QCoro::Task<> initCurrentVaultSessionLock()
{
    const bool shouldLock =
        co_await LockWithSessionPersistor::getShouldAutolockWithSession(requireCurrentVaultIndex());
    shouldAutolockWithSessionState().setValue(shouldLock);
}

QCoro::Task<> setCurrentVaultSessionLock(bool shouldLock)
{
    co_await LockWithSessionPersistor::setShouldAutolockWithSession(requireCurrentVaultIndex(), shouldLock);
    shouldAutolockWithSessionState().setValue(shouldLock);
}

}  // namespace

bool isAutolockDurationOption(std::int64_t seconds)
{
    // Only an exact match counts: 60 is an option, 90 is not and is never rounded to a neighbour.
    return std::any_of(platformDurationOptions.begin(), platformDurationOptions.end(),
                       [seconds](const AutolockDurationOption& option) { return option.seconds == seconds; });
}

ValueNotifier<std::int64_t>& autolockDelayNotifier()
{
    // Built on the first call and then shared, so users in other files do not depend on the order
    // of static initialisation.
    static ValueNotifier<std::int64_t> delay(platformDefaultDuration);
    return delay;
}

ValueNotifier<std::int64_t>& autolockMaxDelayNotifier()
{
    static ValueNotifier<std::int64_t> maximum(defaultMaxAutolockDelay);
    return maximum;
}

ValueNotifier<bool>& shouldAutolockWithSessionState()
{
    static ValueNotifier<bool> shouldLock(false);
    return shouldLock;
}

AutolockDelayChoice chooseAutolockDelay(std::optional<std::int64_t> serverDefault,
                                        std::optional<std::int64_t> serverMax,
                                        std::optional<std::int64_t> storedChoice)
{
    std::int64_t delay = 0;
    // A stored value missing from the option list is treated like no choice at all: with 100
    // stored and a server default of 300, the delay is 300.
    if (!storedChoice || !isAutolockDurationOption(*storedChoice)) {
        delay = serverDefault.value_or(platformDefaultDuration);
    } else {
        // With 3600 stored and a server maximum of 900 the delay is 900; without a maximum it
        // stays 3600.
        delay = serverMax ? std::min(*serverMax, *storedChoice) : *storedChoice;
    }
    // Server values are free numbers, so the result is checked against the list as well: a server
    // default of 120 becomes 1800.
    if (!isAutolockDurationOption(delay)) delay = platformDefaultDuration;
    return {delay, serverMax.value_or(defaultMaxAutolockDelay)};
}

void _initAutolockDelayState(std::optional<std::int64_t> serverDefault, std::optional<std::int64_t> serverMax,
                             std::optional<std::int64_t> storedChoice)
{
    const AutolockDelayChoice choice = chooseAutolockDelay(serverDefault, serverMax, storedChoice);
    // The delay is set before the maximum, so code that reacts to the first notifier may still
    // read the previous maximum.
    autolockDelayNotifier().setValue(choice.delay);
    autolockMaxDelayNotifier().setValue(choice.maxDelay);
}

QCoro::Task<> subStoryApplyServerAutolockDelays(std::optional<std::int64_t> defaultDelay,
                                                std::optional<std::int64_t> maxDelay, std::int64_t vaultIndex)
{
    co_await attempt(applyServerDelays(defaultDelay, maxDelay, vaultIndex), "subStoryApplyServerAutolockDelays");
}

QCoro::Task<> storyInitAutolockDelay()
{
    errorReporter().addLog("storyInitAutolockDelay");
    co_await attempt(initCurrentVaultDelay(), "storyInitAutolockDelay");
}

QCoro::Task<> storySetAutolockDelay(std::optional<std::int64_t> seconds)
{
    errorReporter().addLog("storySetAutolockDelay " + (seconds ? std::to_string(*seconds) : std::string("null")));
    if (!seconds) co_return;
    co_await attempt(setCurrentVaultDelay(*seconds), "storySetAutolockDelay");
}

QCoro::Task<> storyInitShouldAutolockWithSession()
{
    errorReporter().addLog("storyInitShouldAutolockWithSession");
    co_await attempt(initCurrentVaultSessionLock(), "storyInitShouldAutolockWithSession");
}

QCoro::Task<> storySetShouldAutolockWithSession(bool shouldAutolock)
{
    errorReporter().addLog("storySetShouldAutolockWithSession");
    co_await attempt(setCurrentVaultSessionLock(shouldAutolock), "storySetShouldAutolockWithSession");
}

AutolockWithTimer::AutolockWithTimer(std::function<void()> onAutolock) : m_onAutolock(std::move(onAutolock))
{
    // The callback captures `this`, so the object must stay at one address while subscribed; the
    // deleted copy operations in the header guarantee that.
    auto rerun = [this] { runEffect(); };
    m_onVault = currentVault().subscribe(rerun);
    m_onVisibility = isAppVisibleNotifier().subscribe(rerun);
    m_onDelay = autolockDelayNotifier().subscribe(rerun);
    // Handles the state at construction, since the subscriptions only report later changes: a
    // window already hidden gets its timer here.
    runEffect();
}

AutolockWithTimer::~AutolockWithTimer()
{
    // Runs before the members are destroyed, so m_armed can still be read.
    cleanUp();
}

void AutolockWithTimer::cleanUp()
{
    // A timer that already fired is left alone: its lock may be what brought us here.
    if (const auto armed = m_armed.lock(); armed && armed->hasPendingAutolockTimer()) armed->cancelAutolockTimer();
    // m_armed is a weak pointer: it neither keeps a closed vault alive nor lets a later cleanup
    // touch a timer that this object no longer tracks.
    m_armed.reset();
}

void AutolockWithTimer::runEffect()
{
    // Comes before the current vault is read, because the timer armed earlier may belong to the
    // vault just left.
    cleanUp();
    const auto& current = currentVault().value();
    if (!current) return;
    const auto vault = autolockedVault(*current);
    if (!vault) return;
    if (isAppVisibleNotifier().value()) {
        // Cancels on the current vault even if this object armed nothing there, so a timer set
        // elsewhere does not lock a visible vault.
        vault->cancelAutolockTimer();
        return;
    }
    // The full delay is passed at each run, with no credit for time already spent hidden. If the
    // delay changes from 900 to 300 after 200 seconds, the vault gets a fresh 300.
    vault->setAutolockTimer(autolockDelayNotifier().value(), m_onAutolock);
    m_armed = vault;
}

std::unique_ptr<AutolockWithTimer> useAutolockWithTimer(std::function<void()> onAutolock)
{
    return std::make_unique<AutolockWithTimer>(std::move(onAutolock));
}

void installPreferenceHooks()
{
    VaultAppHooks& hooks = vaultAppHooks();
    hooks.applyServerAutolockDelays = subStoryApplyServerAutolockDelays;
    hooks.maybeActivateScreenProtection = ScreenCaptureStories::maybeActivateScreenProtection;
}

}  // namespace tessaly

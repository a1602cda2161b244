/*
 * Keeps the security switches of the settings: screen capture protection, the clipboard preference
 * of each vault, the device warning and the public key mismatch flags. Changes go to the platform
 * channel or to storage first and are published in a notifier afterwards, so a failure leaves the
 * published state as it was. One shared timer ends a capture allowance and turns protection on
 * again. The stories wrap their work in attempt(), while the two key hooks read flags
 * synchronously for a subscriber.
 */
#include "stories/preferences/security_preferences.h"

#include <utility>

#include <QTimer>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "platform/async/attempt.h"
#include "stories/app_wide_timer.h"
#include "platform/native/tessaly_platform_channel.h"
#include "platform/settings/jailbreak_warning_persistor.h"
#include "platform/settings/secure_clipboard_pref_persistor.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly {
namespace {

// The one allowance of the app; it lives as long as the app's event loop.
QTimer& allowanceTimer()
{
    // A single timer means there is at most one countdown: a new allowance takes over the old one
    // instead of running beside it.
    static QTimer& timer = makeAppWideOneShotTimer();
    return timer;
}

// Protection on: "enableScreenshotProtection".
QCoro::Task<> protect(std::function<void()> onProtected)
{
    // The state and the callback wait for the platform call, so an exception leaves the state
    // unchanged and onProtected uncalled.
    co_await TessalyPlatformChannel::disableScreenCapture();
    ScreenCaptureStories::preventScreenCaptureState().setValue(true);
    if (onProtected) onProtected();
}

QCoro::Task<> allowFor(std::chrono::milliseconds allowance, std::function<void()> onAllowed,
                       std::function<void()> onProtected)
{
    co_await TessalyPlatformChannel::enableScreenCapture();
    ScreenCaptureStories::preventScreenCaptureState().setValue(false);
    QTimer& timer = allowanceTimer();
    // Drops the previous allowance's handler. Without this, connections would pile up and one
    // timeout would call the onProtected of earlier allowances too.
    timer.disconnect();
    // onProtected is captured by copy, since this coroutine has long finished when the timer
    // fires.
    QObject::connect(&timer, &QTimer::timeout, [onProtected] {
        // Nobody waits for the end of an allowance: its failure is reported here.
        auto ending = attempt(protect(onProtected), "setPreventScreenCapture");
    });
    // Starting a running timer restarts it: a 60-second allowance renewed after 20 seconds ends 80
    // seconds after the first start.
    timer.start(allowance);
    if (onAllowed) onAllowed();
}

QCoro::Task<> reactivateWhenPrevented()
{
    // While an allowance runs the state is false, so unlocking a vault does not cut the allowance
    // short.
    if (ScreenCaptureStories::preventScreenCaptureState().value()) {
        co_await TessalyPlatformChannel::disableScreenCapture();
    }
}

std::int64_t currentVaultIndexOrFail()
{
    const auto& current = currentVault().value();
    if (!current) throw StateError("No current vault");
    return current->index;
}

QCoro::Task<> storeClipboardPref(bool activated)
{
    // The index is resolved before the write, so without a current vault this throws and nothing
    // is stored or published.
    co_await SecureClipboardPrefPersistor::toggleSecureClipboard(currentVaultIndexOrFail(), activated);
    SecureClipboardPreferenceStories::shouldUseSecureClipboardState().setValue(activated);
}

QCoro::Task<> readClipboardPref()
{
    const auto& current = currentVault().value();
    if (!current) co_return;
    const bool activated = co_await SecureClipboardPrefPersistor::isSecureClipboardActivated(current->index);
    SecureClipboardPreferenceStories::shouldUseSecureClipboardState().setValue(activated);
}

// The professional vault orchestrator's own flags.
PublicKeyMismatchFlags orchestratorMismatchFlags(ProVaultOrchestratorInterface& vault)
{
    // Another implementation of the interface has no such notifiers; it gets two null flags, which
    // the hooks read as no mismatch.
    auto* orchestrator = dynamic_cast<ProVaultOrchestrator*>(&vault);
    if (!orchestrator) return {};
    return {&orchestrator->signingPublicKeyMismatchNotifier, &orchestrator->sharingPublicKeyMismatchNotifier};
}

std::function<PublicKeyMismatchFlags(ProVaultOrchestratorInterface&)>& mismatchLookup()
{
    static std::function<PublicKeyMismatchFlags(ProVaultOrchestratorInterface&)> lookup = orchestratorMismatchFlags;
    return lookup;
}

// Shared body of both hooks; the pointer to member selects the signing or the sharing flag.
bool usePublicKeyMismatch(Subscriber* subscriber, ValueNotifier<bool>* PublicKeyMismatchFlags::*flag)
{
    // Comes before the early returns, so a subscriber that gets false for lack of a professional
    // vault still follows the current vault and is told when one arrives.
    const std::optional<CurrentVault> current = useCurrentVault(subscriber);
    if (!current || !current->isPro || !mismatchLookup()) return false;
    const auto vault = proVault(current->index);
    if (!vault) return false;
    ValueNotifier<bool>* notifier = mismatchLookup()(*vault).*flag;
    if (!notifier) return false;
    // The flag is listened to even while false, so that a mismatch raised later reaches the
    // subscriber.
    listenIf(subscriber, *notifier);
    return notifier->value();
}

}  // namespace

ValueNotifier<bool>& ScreenCaptureStories::preventScreenCaptureState()
{
    static ValueNotifier<bool> prevented(true);
    return prevented;
}

QCoro::Task<> ScreenCaptureStories::setPreventScreenCapture(std::optional<std::chrono::milliseconds> allowance,
                                                            std::function<void()> onAllowed,
                                                            std::function<void()> onProtected, bool prevent)
{
    errorReporter().addLog("setPreventScreenCapture");
    if (prevent) {
        // Stopped before protection is requested, so the old allowance cannot fire later. Its own
        // onProtected is then not called; the one passed to this call is.
        allowanceTimer().stop();
        co_await attempt(protect(std::move(onProtected)), "setPreventScreenCapture");
        co_return;
    }
    // An allowance without a duration would have no end, so it is ignored and neither callback
    // runs.
    if (!allowance) co_return;
    co_await attempt(allowFor(*allowance, std::move(onAllowed), std::move(onProtected)), "setPreventScreenCapture");
}

QCoro::Task<> ScreenCaptureStories::maybeActivateScreenProtection()
{
    errorReporter().addLog("maybeActivateScreenProtection");
    co_await attempt(reactivateWhenPrevented(), "maybeActivateScreenProtection");
}

bool ScreenCaptureStories::isAllowanceRunning()
{
    return allowanceTimer().isActive();
}

ValueNotifier<bool>& SecureClipboardPreferenceStories::shouldUseSecureClipboardState()
{
    static ValueNotifier<bool> activated(true);
    return activated;
}

QCoro::Task<> SecureClipboardPreferenceStories::changePref(bool activated)
{
    errorReporter().addLog("SecureClipboardPreferenceStories.changePref");
    co_await attempt(storeClipboardPref(activated), "SecureClipboardPreferenceStories.changePref");
}

QCoro::Task<> SecureClipboardPreferenceStories::init()
{
    co_await attempt(readClipboardPref(), "SecureClipboardPreferenceStories.init");
}

VaultClipboardPreference::VaultClipboardPreference()
{
    // The returned task is dropped on purpose: the read goes on without a waiter, and init()
    // handles its own failures through attempt().
    m_onVault = currentVault().subscribe([] { auto reading = SecureClipboardPreferenceStories::init(); });
    // The subscription covers later changes; this call reads the choice of the vault that is
    // already current.
    auto reading = SecureClipboardPreferenceStories::init();
}

std::unique_ptr<VaultClipboardPreference> useVaultClipboardPreference()
{
    return std::make_unique<VaultClipboardPreference>();
}

QCoro::Task<> storyDeactivateJailbreakWarning()
{
    errorReporter().addLog("storyDeactivateJailbreakWarning");
    co_await attempt(JailbreakWarningPersistor::stopShowingJailbreakWarning(), "storyDeactivateJailbreakWarning");
}

void setPublicKeyMismatchFlagsLookup(std::function<PublicKeyMismatchFlags(ProVaultOrchestratorInterface&)> lookup)
{
    // An empty std::function would throw when called, so it is replaced by the default lookup.
    mismatchLookup() = lookup ? std::move(lookup) : orchestratorMismatchFlags;
}

bool useSigningPublicKeyChanged(Subscriber* subscriber)
{
    return usePublicKeyMismatch(subscriber, &PublicKeyMismatchFlags::signing);
}

bool useSharingPublicKeyChanged(Subscriber* subscriber)
{
    return usePublicKeyMismatch(subscriber, &PublicKeyMismatchFlags::sharing);
}

}  // namespace tessaly

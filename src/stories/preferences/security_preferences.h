#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcorotask.h>

#include "state/engine/listenable.h"
#include "state/engine/subscriber.h"
#include "state/engine/value_notifier.h"

class QTimer;

namespace tessaly {

class ProVaultOrchestratorInterface;

// Screen captures of the app window: prevented unless the user allowed them for a while.
class ScreenCaptureStories {
public:
    ScreenCaptureStories() = delete;

    // The settings always offer the switch.
    static constexpr bool shouldShowPreference = true;

    // True while captures are prevented (at start too).
    static ValueNotifier<bool>& preventScreenCaptureState();

    // Prevent: any allowance ends now, protection is on, onProtected is called. Allow: without a
    // duration nothing happens; else protection is off for the duration (onAllowed, then
    // onProtected when it ends). Failures are reported ("setPreventScreenCapture").
    static QCoro::Task<> setPreventScreenCapture(std::optional<std::chrono::milliseconds> allowance,
                                                 std::function<void()> onAllowed,
                                                 std::function<void()> onProtected, bool prevent);
    // After an unlock or a creation: protection on again unless an allowance runs.
    static QCoro::Task<> maybeActivateScreenProtection();

    // Whether an allowance is counting down.
    static bool isAllowanceRunning();
};

// The per-vault choice of a clipboard that clears sensitive copies after 45 seconds.
class SecureClipboardPreferenceStories {
public:
    SecureClipboardPreferenceStories() = delete;

    // The current vault's choice; true at start and when nothing is stored.
    static ValueNotifier<bool>& shouldUseSecureClipboardState();

    // Stores the choice for the current vault and publishes it; failures (no current vault
    // included) are reported ("SecureClipboardPreferenceStories.changePref").
    static QCoro::Task<> changePref(bool activated);
    // Reads the current vault's stored choice into the state; nothing without a current vault.
    // Failures are reported ("SecureClipboardPreferenceStories.init").
    static QCoro::Task<> init();
};

// The app-wide services' follower of the clipboard preference: reads it again each time the
// current vault changes, for the object's lifetime.
class VaultClipboardPreference {
public:
    VaultClipboardPreference();

private:
    Subscription m_onVault;
};
std::unique_ptr<VaultClipboardPreference> useVaultClipboardPreference();

// The device-integrity warning's "continue": it is not shown again.
QCoro::Task<> storyDeactivateJailbreakWarning();

// The flags a professional vault raises when its organisation server holds another public key
// than the vault; null when the vault has none to offer.
struct PublicKeyMismatchFlags {
    ValueNotifier<bool>* signing = nullptr;
    ValueNotifier<bool>* sharing = nullptr;
};
// How the hooks below find a professional vault's flags: by default those of
// ProVaultOrchestrator (signingPublicKeyMismatchNotifier, sharingPublicKeyMismatchNotifier); an
// empty lookup restores that.
void setPublicKeyMismatchFlagsLookup(std::function<PublicKeyMismatchFlags(ProVaultOrchestratorInterface&)> lookup);

// Whether the current vault is professional and its server holds another signing (sharing)
// public key; the subscriber follows the current vault and the flag.
bool useSigningPublicKeyChanged(Subscriber* subscriber);
bool useSharingPublicKeyChanged(Subscriber* subscriber);

}  // namespace tessaly

#pragma once

#include <string>
#include <string_view>

#include <qcorotask.h>

#include "state/app/late_final.h"
#include "state/engine/value_notifier.h"

namespace tessaly {

enum class AppFlavor { dev, prod, staging };

// "AppFlavor." followed by the name.
std::string toString(AppFlavor flavor);
// The bare name ("prod"), as the data folder, the key store and the servers know it.
std::string_view appFlavorName(AppFlavor flavor);

// The build's flavour: set once by initAppFlavor; reading it before fails.
LateFinal<AppFlavor>& appFlavorValue();
AppFlavor appFlavor();
// Called first of all by the entry point: production. A second call fails.
void initAppFlavor();

// Whether biometric unlock can be used on this device; set by fetchBiometryAvailability.
extern bool isBiometryAvailable;

// This installation's device identifier, "" until init().
struct DeviceUUID {
    static std::string uuid;
    // Reads (or creates on first use) the identifier file unless the identifier is already
    // known, then writes "DeviceUUID initialized: " and the identifier to the debug console.
    static QCoro::Task<> init();
};

// Set once by checkIOS16OrLess; false on this platform.
LateFinal<bool>& isIOS16OrLess();

// Never set on this platform; the biometric unlock flows skip biometry when it is true.
ValueNotifier<bool>& forceUsingMasterPasswordNotifier();

// Device-integrity flag: never raised on this platform.
struct Jailbroken {
    static bool isJailbroken;
    // Clears the flag and reads the stored "do not warn again" choice (unused here).
    static QCoro::Task<> init();
};

// Start-up checks, called once in this order before the vault list is loaded. Errors reach the
// start-up sequence.
QCoro::Task<bool> fetchIsChromeOS();
// From the platform facade.
QCoro::Task<> checkIOS16OrLess();
// Asks the biometric key store whether Windows Hello (or its stand-in) is available and enrolled.
QCoro::Task<> fetchBiometryAvailability();

}  // namespace tessaly

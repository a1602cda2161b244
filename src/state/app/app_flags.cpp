/*
 * Holds process-wide facts about the build and the device, and the start-up coroutines that fill
 * them. The flavour and the iOS flag are late finals that must be set before they are read,
 * whereas the plain flags start with a usable default.
 */
#include "state/app/app_flags.h"

#include <QDebug>
#include <QString>

#include "platform/biometry/biometry_persistor.h"
#include "platform/files/device_uuid_persistor.h"
#include "platform/native/tessaly_platform.h"
#include "platform/settings/jailbreak_warning_persistor.h"

namespace tessaly {

std::string toString(AppFlavor flavor)
{
    return "AppFlavor." + std::string(appFlavorName(flavor));
}

std::string_view appFlavorName(AppFlavor flavor)
{
    switch (flavor) {
    case AppFlavor::dev:
        return "dev";
    case AppFlavor::prod:
        return "prod";
    case AppFlavor::staging:
        return "staging";
    }
    // Reached only by a value outside the enumeration, for instance one cast from an integer.
    return "prod";
}

LateFinal<AppFlavor>& appFlavorValue()
{
    // Built on first use, so code running during static initialisation can call this whatever the
    // order of the source files.
    static LateFinal<AppFlavor> value("appFlavor");
    return value;
}

AppFlavor appFlavor()
{
    return appFlavorValue().get();
}

void initAppFlavor()
{
    appFlavorValue().set(AppFlavor::prod);
}

bool isBiometryAvailable = false;

std::string DeviceUUID::uuid;

QCoro::Task<> DeviceUUID::init()
{
    // An identifier already in memory is kept, so later calls skip the file.
    if (uuid.empty()) uuid = co_await DeviceUUIDPersistor::get();
    qDebug().noquote() << QString::fromStdString("DeviceUUID initialized: " + uuid);
}

LateFinal<bool>& isIOS16OrLess()
{
    static LateFinal<bool> value("isIOS16OrLess");
    return value;
}

ValueNotifier<bool>& forceUsingMasterPasswordNotifier()
{
    static ValueNotifier<bool> notifier(false);
    return notifier;
}

bool Jailbroken::isJailbroken = false;

QCoro::Task<> Jailbroken::init()
{
    isJailbroken = false;
    // The answer is discarded, but an error while reading it still reaches the caller.
    co_await JailbreakWarningPersistor::shouldNotShowJailbreakWarning();
}

QCoro::Task<bool> fetchIsChromeOS()
{
    // The facade has no such question: a Windows (or Linux) desktop is never ChromeOS.
    co_return false;
}

QCoro::Task<> checkIOS16OrLess()
{
    // The value can be set only once, so this check must not run twice.
    isIOS16OrLess().set(TessalyPlatform::isIOS16OrLess());
    co_return;
}

QCoro::Task<> fetchBiometryAvailability()
{
    isBiometryAvailable = co_await BiometryPersistor::isBiometryAvailable();
}

}  // namespace tessaly

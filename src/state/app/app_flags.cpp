#include "state/app/app_flags.h"

#include <stdexcept>
#include <utility>

#include <QDebug>
#include <QString>

#include "platform/files/device_uuid_persistor.h"
#include "platform/settings/jailbreak_warning_persistor.h"

namespace tessaly {

namespace {

BiometryAvailabilityCheck& biometryAvailabilityCheck()
{
    static BiometryAvailabilityCheck check;
    return check;
}

}  // namespace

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
    return "prod";
}

LateFinal<AppFlavor>& appFlavorValue()
{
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
    co_await JailbreakWarningPersistor::shouldNotShowJailbreakWarning();
}

QCoro::Task<bool> fetchIsChromeOS()
{
    // The desktop platform is never ChromeOS.
    co_return false;
}

QCoro::Task<> checkIOS16OrLess()
{
    isIOS16OrLess().set(false);
    co_return;
}

QCoro::Task<> fetchBiometryAvailability()
{
    const BiometryAvailabilityCheck check = biometryAvailabilityCheck();
    if (!check) throw std::logic_error("No biometry availability check installed");
    isBiometryAvailable = co_await check();
}

void setBiometryAvailabilityCheck(BiometryAvailabilityCheck check)
{
    biometryAvailabilityCheck() = std::move(check);
}

}  // namespace tessaly

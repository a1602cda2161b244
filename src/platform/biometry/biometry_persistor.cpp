/*
 * Keeps a vault's biometric unlock in two places, a key store item and a settings flag, and holds
 * them in step. Set-up stores the item before it raises the flag, and removal deletes the item
 * before it clears the flag. Reading the state believes a raised flag at once and asks the key
 * store only when the flag is down.
 */
#include "platform/biometry/biometry_persistor.h"

#include <exception>

#include "core/error_reporter_interface.h"
#include "model/exceptions/biometric_exceptions.h"
#include "platform/biometry/tessaly_keychain.h"
#include "platform/native/tessaly_platform.h"
#include "platform/settings/settings_values.h"
#include "platform/settings/simple_storage.h"

namespace tessaly {
namespace {

std::string flagKey(std::int64_t index)
{
    return SimpleStorage::buildKeyForVault(index, "USES_BIOMETRY");
}

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

// Removal started by a failed set-up runs on its own; its failure is only reported.
QCoro::Task<> unsetupDetached(std::int64_t index, std::string origin)
{
    try {
        co_await BiometryPersistor::unsetupBiometry(index, std::move(origin));
    } catch (...) {
        // Nobody awaits this task, so an exception that left it would reach no one.
        errorReporter().reportException(std::current_exception(), "biometryPersistor.unsetupBiometry");
    }
}

}  // namespace

std::string BiometryPersistor::itemName(std::int64_t index)
{
    return "vault" + std::to_string(index) + ".PASSWORD";
}

QCoro::Task<> BiometryPersistor::setupBiometry(std::int64_t index, std::string masterPassword)
{
    if (masterPassword.empty()) throw BiometrySetupException("masterPassword is empty");
    // Asked before the upsert, because the answer decides below whether a cancelled prompt counts
    // as a failure.
    const bool hadSetup = co_await hasBiometrySetup(index);
    const BiometryUpsertResult result =
        co_await TessalyKeychain::upsertBiometricSecureItem(itemName(index), std::move(masterPassword));
    if (result.status == BiometryUpsertStatus::ok) {
        co_await settings_values::setFlag(flagKey(index), true);
        co_return;
    }
    // An error without text becomes "null", which matches neither cancel code and so takes the
    // failure path.
    const std::string error = result.error.value_or("null");
    if (error.find("ERROR_CANCELLED") != std::string::npos || error.find("NTE_USER_CANCELLED") != std::string::npos) {
        errorReporter().addLog(std::string("- setupBiometry cancelled by user (had setup: ") + boolText(hadSetup) + ")");
        if (hadSetup) co_return;
        throw BiometrySetupException(error);
    }
    errorReporter().reportException(std::make_exception_ptr(BiometrySetupException(error)),
                                    "biometryPersistor.setupBiometry");
    // Not awaited: a QCoro task starts at once and runs on after its handle is dropped, so the
    // caller gets the exception below without waiting for the removal to finish.
    unsetupDetached(index, "setupBiometry error " + error);
    throw BiometrySetupException(error);
}

QCoro::Task<> BiometryPersistor::unsetupBiometry(std::int64_t index, std::string origin)
{
    errorReporter().addLog("- unsetupBiometry origin: " + origin);
    co_await TessalyKeychain::deleteKeychainItem(itemName(index));
    co_await settings_values::setFlag(flagKey(index), false);
}

QCoro::Task<bool> BiometryPersistor::hasBiometrySetup(std::int64_t index)
{
    const bool usesBiometry = co_await settings_values::getFlag(flagKey(index), false);
    errorReporter().addLog(std::string("- hasBiometrySetup usesBiometry ") + boolText(usesBiometry));
    if (usesBiometry) co_return true;
    const bool hasValue = co_await TessalyKeychain::hasBiometricSecureItem(itemName(index));
    errorReporter().addLog(std::string("- hasBiometrySetup hasValueInKeychain ") + boolText(hasValue));
    if (!hasValue) co_return false;
    // The item exists although the flag is down; raising the flag spares the next call the key
    // store lookup.
    co_await settings_values::setFlag(flagKey(index), true);
    co_return true;
}

QCoro::Task<BiometryGetResult> BiometryPersistor::getPasswordWithBiometry(std::int64_t index)
{
    return TessalyKeychain::getBiometricSecureItem(itemName(index));
}

QCoro::Task<bool> BiometryPersistor::isBiometryAvailable()
{
    const BiometryAvailabilityStatus status = co_await TessalyPlatform::getBiometryAvailability();
    errorReporter().addLog("- TessalyPlatform.getBiometryAvailability " + toString(status));
    // Any other status, such as hardware without an enrolled user, counts as not available.
    co_return status == BiometryAvailabilityStatus::availableAndEnrolled;
}

}  // namespace tessaly

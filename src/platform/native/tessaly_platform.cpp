/*
 * Passes each static call on to whichever TessalyCorePlatform instance is current when the call is
 * made, so a replaced instance takes effect from the next call. Crypto, clipboard, device and
 * store update calls go straight to that instance. The biometric key store calls first go through
 * keychain(), which requires the Windows implementation and hands back a wrapper over its channel.
 * Arguments arrive by value and are moved on, so a suspended call does not depend on the caller's
 * variables.
 */
#include "platform/native/tessaly_platform.h"

#include <memory>

#include "core/unimplemented_error.h"
#include "platform/biometry/windows_keychain_wrapper.h"
#include "platform/files/app_data_folder.h"
#include "platform/native/tessaly_core_platform.h"
#include "platform/native/tessaly_core_windows.h"

namespace tessaly {
namespace {

// The biometric key store lives only with the plug-in's implementation.
WindowsKeychainWrapper keychain(const char* operation)
{
    // The cast gives null for any implementation other than the Windows one, and that null is the
    // only test for key store support.
    const auto windows = std::dynamic_pointer_cast<TessalyCoreWindows>(TessalyCorePlatform::instance());
    // The caller's name becomes the message: keychain("deleteKeychainItem") raises
    // "deleteKeychainItem() has not been implemented."
    if (!windows) throw UnimplementedError(std::string(operation) + "() has not been implemented.");
    return windows->keychain();
}

}  // namespace

std::optional<std::string> TessalyPlatform::getFilesDir(std::string flavour)
{
    // Not a coroutine: the temporary shared pointer lives to the end of this statement, which
    // covers the whole synchronous call.
    return TessalyCorePlatform::instance()->getFilesDir(std::move(flavour));
}

// Each coroutine holds the instance it started with, so replacing the instance cannot pull it
// away from a call in flight.

QCoro::Task<std::optional<ChannelMap>> TessalyPlatform::sendNativeRequest(NativeRequestArguments arguments)
{
    const auto platform = TessalyCorePlatform::instance();
    co_return co_await platform->sendNativeRequest(std::move(arguments));
}

QCoro::Task<std::string> TessalyPlatform::encryptToStringWithKey(std::string message, Bytes key)
{
    const auto platform = TessalyCorePlatform::instance();
    co_return co_await platform->encryptToStringWithKey(std::move(message), std::move(key));
}

QCoro::Task<DecryptionResult> TessalyPlatform::decryptStringWithKey(std::string encryptedMessage, Bytes key)
{
    const auto platform = TessalyCorePlatform::instance();
    co_return co_await platform->decryptStringWithKey(std::move(encryptedMessage), std::move(key));
}

QCoro::Task<> TessalyPlatform::copySensitiveDataToClipboard(std::string text, std::int32_t secondsToLive)
{
    const auto platform = TessalyCorePlatform::instance();
    co_await platform->copySensitiveDataToClipboard(std::move(text), secondsToLive);
}

QCoro::Task<std::optional<std::string>> TessalyPlatform::getDeviceType()
{
    const auto platform = TessalyCorePlatform::instance();
    co_return co_await platform->getDeviceType();
}

bool TessalyPlatform::isStoreApp()
{
    const auto platform = TessalyCorePlatform::instance();
    // Only the type matters here, so a raw pointer cast is enough while the local shared pointer
    // holds the object.
    if (dynamic_cast<const TessalyCoreWindows*>(platform.get())) return AppDataFolder::getIsStoreApp();
    return true;
}

QCoro::Task<BiometryAvailabilityStatus> TessalyPlatform::getBiometryAvailability()
{
    const auto platform = TessalyCorePlatform::instance();
    co_return co_await platform->getBiometryAvailability();
}

QCoro::Task<BiometryUpsertResult> TessalyPlatform::upsertBiometricSecureItem(std::string name, std::string value,
                                                                             std::string flavour)
{
    // The wrapper is a named local so that it stays in this coroutine's frame until the awaited
    // call ends. An UnimplementedError from keychain() is stored in the task and reaches the
    // caller when it awaits. The other key store calls follow the same pattern.
    const WindowsKeychainWrapper wrapper = keychain("upsertBiometricSecureItem");
    co_return co_await wrapper.upsertBiometricSecureValue(std::move(name), std::move(value), std::move(flavour));
}

QCoro::Task<bool> TessalyPlatform::hasBiometricSecureItem(std::string name, std::string flavour)
{
    const WindowsKeychainWrapper wrapper = keychain("hasBiometricSecureItem");
    co_return co_await wrapper.hasBiometricSecureValue(std::move(name), std::move(flavour));
}

QCoro::Task<BiometryGetResult> TessalyPlatform::getBiometricSecureItem(std::string name, std::string flavour)
{
    const WindowsKeychainWrapper wrapper = keychain("getBiometricSecureItem");
    co_return co_await wrapper.retrieveBiometricSecureValue(std::move(name), std::move(flavour));
}

QCoro::Task<KeychainDeleteResult> TessalyPlatform::deleteKeychainItem(std::string name, std::string flavour)
{
    const WindowsKeychainWrapper wrapper = keychain("deleteKeychainItem");
    co_return co_await wrapper.deleteSecureValue(std::move(name), std::move(flavour));
}

QCoro::Task<bool> TessalyPlatform::migrateDeprecatedPasswordVaultProtectedValues(
    std::string flavour, std::vector<std::int64_t> vaultIndices, std::function<void()> onEnd,
    std::function<void()> onStart, ConfirmForVault confirmForVault)
{
    const WindowsKeychainWrapper wrapper = keychain("migrateDeprecatedPasswordVaultProtectedValues");
    // onEnd comes before onStart, here and in the declaration. Both have the same type, so
    // swapping them would still compile and run the callbacks at the wrong moments.
    co_return co_await wrapper.migrateDeprecatedPasswordVaultProtectedValues(
        std::move(flavour), std::move(vaultIndices), std::move(onEnd), std::move(onStart), std::move(confirmForVault));
}

QCoro::Task<HasUpdatesAvailableOnStoreResponse> TessalyPlatform::hasUpdatesAvailableOnStore()
{
    const auto platform = TessalyCorePlatform::instance();
    co_return co_await platform->hasUpdatesAvailableOnStore();
}

QCoro::Task<StoreUpdateResponse> TessalyPlatform::installWindowsStoreUpdate(ProgressCallback onProgress)
{
    const auto platform = TessalyCorePlatform::instance();
    // The Windows implementation keeps the callback pending while the install runs, so whatever it
    // captures must stay valid until this task ends.
    co_return co_await platform->installWindowsStoreUpdate(std::move(onProgress));
}

bool TessalyPlatform::isIOS16OrLess()
{
    return false;
}

void TessalyPlatform::encryptWithPassword()
{
    // Thrown directly at the call, since this is a plain function with no task to carry the
    // exception.
    throw UnimplementedError("encryptWithPassword() is not available on this platform.");
}

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "core/base64.h"
#include "host/channel_value.h"
#include "platform/crypto/decryption_result.h"
#include "platform/native/biometry_availability_status.h"
#include "platform/native/biometry_get_result.h"
#include "platform/native/biometry_upsert_result.h"
#include "platform/native/has_updates_available_on_store_response.h"
#include "platform/native/keychain_results.h"
#include "platform/native/native_request_arguments.h"
#include "platform/native/store_update_response.h"

namespace tessaly {

// The one way the app reaches the native plug-in. Each operation forwards to
// TessalyCorePlatform::instance(); while that is still the placeholder, the operation fails with
// UnimplementedError (the store operations answer their neutral results). Error replies of the
// plug-in raise PlatformChannelException, methods it does not know MissingPluginException.
// GUI thread only.
class TessalyPlatform {
public:
    TessalyPlatform() = delete;

    using ProgressCallback = std::function<void(double progress)>;
    using ConfirmForVault = std::function<QCoro::Task<bool>(std::int64_t vaultIndex)>;

    // The app's data folder: the first answer is kept for the run, whatever flavour later calls
    // name; nothing when it cannot be resolved.
    static std::optional<std::string> getFilesDir(std::string flavour);
    // The plug-in's "makeProxiedNativeRequest" reply map, or nothing.
    static QCoro::Task<std::optional<ChannelMap>> sendNativeRequest(NativeRequestArguments arguments);
    // "formatK001" string-key envelope; `key` is 64 raw bytes. A plug-in "error" raises a
    // std::runtime_error whose text is exactly that error.
    static QCoro::Task<std::string> encryptToStringWithKey(std::string message, Bytes key);
    static QCoro::Task<DecryptionResult> decryptStringWithKey(std::string encryptedMessage, Bytes key);
    // Clipboard kept out of history and roaming; cleared after secondsToLive when above 0.
    static QCoro::Task<> copySensitiveDataToClipboard(std::string text, std::int32_t secondsToLive);
    static QCoro::Task<std::optional<std::string>> getDeviceType();
    // Not forwarded: the data folder's store detection with the plug-in's implementation, true
    // with any other instance.
    static bool isStoreApp();
    static QCoro::Task<BiometryAvailabilityStatus> getBiometryAvailability();

    // Biometric key store: only with the plug-in's implementation (WindowsKeychainWrapper);
    // UnimplementedError with any other instance. The flavour selects the data folder.
    static QCoro::Task<BiometryUpsertResult> upsertBiometricSecureItem(std::string name, std::string value,
                                                                       std::string flavour);
    static QCoro::Task<bool> hasBiometricSecureItem(std::string name, std::string flavour);
    // May show the Windows Hello prompt.
    static QCoro::Task<BiometryGetResult> getBiometricSecureItem(std::string name, std::string flavour);
    static QCoro::Task<KeychainDeleteResult> deleteKeychainItem(std::string name, std::string flavour);
    static QCoro::Task<bool> migrateDeprecatedPasswordVaultProtectedValues(std::string flavour,
                                                                           std::vector<std::int64_t> vaultIndices,
                                                                           std::function<void()> onEnd,
                                                                           std::function<void()> onStart,
                                                                           ConfirmForVault confirmForVault);

    static QCoro::Task<HasUpdatesAvailableOnStoreResponse> hasUpdatesAvailableOnStore();
    // onProgress receives the plug-in's progress values while the install runs.
    static QCoro::Task<StoreUpdateResponse> installWindowsStoreUpdate(ProgressCallback onProgress);

    // Always false on this platform.
    static bool isIOS16OrLess();
    // Not available on this platform: always raises UnimplementedError.
    [[noreturn]] static void encryptWithPassword();
};

}  // namespace tessaly

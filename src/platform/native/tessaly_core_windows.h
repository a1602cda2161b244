#pragma once

#include <memory>

#include "host/app_messenger.h"
#include "host/app_method_channel.h"
#include "host/method_call.h"
#include "host/method_reply.h"
#include "platform/native/tessaly_core_platform.h"

namespace tessaly {

class WindowsKeychainWrapper;

// The implementation over the native plug-in: the method channel "tessaly_core_windows" with the
// standard method codec, the data folder, and the biometric key store files (through
// WindowsKeychainWrapper). GUI thread only.
class TessalyCoreWindows final : public TessalyCorePlatform {
public:
    static constexpr const char* kChannelName = "tessaly_core_windows";

    // The messenger must outlive the object and every call in flight.
    explicit TessalyCoreWindows(AppMessenger& messenger);

    // Start-up: creates the implementation on the messenger, sets it as the instance and installs
    // nativeMethodCallHandler for the calls coming from the plug-in.
    static std::shared_ptr<TessalyCoreWindows> registerWith(AppMessenger& messenger);

    const AppMethodChannel& channel() const { return m_channel; }
    // The biometric key store over this channel.
    WindowsKeychainWrapper keychain() const;

    // AppDataFolder::getFilesDir: the first answer is kept whatever flavour later calls name.
    std::optional<std::string> getFilesDir(std::string flavour) override;
    // "makeProxiedNativeRequest" with every key, absent values as null.
    QCoro::Task<std::optional<ChannelMap>> sendNativeRequest(NativeRequestArguments arguments) override;
    QCoro::Task<std::string> encryptToStringWithKey(std::string message, Bytes key) override;
    QCoro::Task<DecryptionResult> decryptStringWithKey(std::string encryptedMessage, Bytes key) override;
    // The plug-in's boolean reply is ignored.
    QCoro::Task<> copySensitiveDataToClipboard(std::string text, std::int32_t secondsToLive) override;
    QCoro::Task<std::optional<std::string>> getDeviceType() override;
    QCoro::Task<BiometryAvailabilityStatus> getBiometryAvailability() override;
    QCoro::Task<HasUpdatesAvailableOnStoreResponse> hasUpdatesAvailableOnStore() override;
    // Keeps onProgress as the pending progress callback while "installStoreUpdate" runs, and
    // clears it when the call ends, also on failure. A second install replaces the pending
    // callback; the first to end clears it.
    QCoro::Task<StoreUpdateResponse> installWindowsStoreUpdate(ProgressCallback onProgress) override;

    // Calls from the plug-in: "storeUpdateProgress" hands its real-number argument to the
    // pending progress callback, if any. Every call is answered with nothing.
    static QCoro::Task<MethodReply> nativeMethodCallHandler(MethodCall call);

private:
    AppMethodChannel m_channel;
};

}  // namespace tessaly

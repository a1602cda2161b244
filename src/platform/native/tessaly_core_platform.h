#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcorotask.h>

#include "core/base64.h"
#include "host/channel_value.h"
#include "platform/crypto/decryption_result.h"
#include "platform/native/biometry_availability_status.h"
#include "platform/native/has_updates_available_on_store_response.h"
#include "platform/native/native_request_arguments.h"
#include "platform/native/store_update_response.h"

namespace tessaly {

// The platform interface of the native plug-in: holds the one registered implementation that the
// TessalyPlatform facade forwards to. GUI thread only.
class TessalyCorePlatform {
public:
    using ProgressCallback = std::function<void(double progress)>;

    virtual ~TessalyCorePlatform();
    TessalyCorePlatform(const TessalyCorePlatform&) = delete;
    TessalyCorePlatform& operator=(const TessalyCorePlatform&) = delete;

    // The registered implementation; initially a MethodChannelTessalyCore, which implements
    // nothing.
    static std::shared_ptr<TessalyCorePlatform> instance();
    // Accepts only an object created with this interface's verification token; any other
    // raises std::invalid_argument and keeps the current instance.
    static void setInstance(std::shared_ptr<TessalyCorePlatform> platform);

    // The app's data folder (the first answer is kept for the run), or nothing.
    virtual std::optional<std::string> getFilesDir(std::string flavour) = 0;
    // The reply map of "makeProxiedNativeRequest", or nothing.
    virtual QCoro::Task<std::optional<ChannelMap>> sendNativeRequest(NativeRequestArguments arguments) = 0;
    // `key` is 64 raw bytes.
    virtual QCoro::Task<std::string> encryptToStringWithKey(std::string message, Bytes key) = 0;
    virtual QCoro::Task<DecryptionResult> decryptStringWithKey(std::string encryptedMessage, Bytes key) = 0;
    virtual QCoro::Task<> copySensitiveDataToClipboard(std::string text, std::int32_t secondsToLive) = 0;
    virtual QCoro::Task<std::optional<std::string>> getDeviceType() = 0;
    virtual QCoro::Task<BiometryAvailabilityStatus> getBiometryAvailability() = 0;

    // Success without updates unless an implementation says otherwise.
    virtual QCoro::Task<HasUpdatesAvailableOnStoreResponse> hasUpdatesAvailableOnStore();
    // StoreUpdateNoUpdateAvailable unless an implementation says otherwise.
    virtual QCoro::Task<StoreUpdateResponse> installWindowsStoreUpdate(ProgressCallback onProgress);

protected:
    // The verification token: a unique object an implementation hands to the constructor.
    struct VerificationToken {};
    static const VerificationToken& verificationToken();

    // Registers the new object under the token it is given; only objects registered with
    // verificationToken() can become the instance.
    explicit TessalyCorePlatform(const VerificationToken& token);

private:
    const VerificationToken* m_token;
};

// The placeholder instance before registration: every operation raises UnimplementedError,
// except the two store operations, which answer their neutral results.
class MethodChannelTessalyCore final : public TessalyCorePlatform {
public:
    MethodChannelTessalyCore();

    std::optional<std::string> getFilesDir(std::string flavour) override;
    QCoro::Task<std::optional<ChannelMap>> sendNativeRequest(NativeRequestArguments arguments) override;
    QCoro::Task<std::string> encryptToStringWithKey(std::string message, Bytes key) override;
    QCoro::Task<DecryptionResult> decryptStringWithKey(std::string encryptedMessage, Bytes key) override;
    QCoro::Task<> copySensitiveDataToClipboard(std::string text, std::int32_t secondsToLive) override;
    QCoro::Task<std::optional<std::string>> getDeviceType() override;
    QCoro::Task<BiometryAvailabilityStatus> getBiometryAvailability() override;
};

}  // namespace tessaly

#include "platform/native/tessaly_core_windows.h"

#include "platform/biometry/windows_keychain_wrapper.h"
#include "platform/files/app_data_folder.h"
#include "platform/native/channel_exceptions.h"
#include "platform/native/reply_map.h"
#include "platform/native/string_key_calls.h"

namespace tessaly {
namespace {

TessalyCorePlatform::ProgressCallback& pendingProgressCallback()
{
    static TessalyCorePlatform::ProgressCallback callback;
    return callback;
}

template <typename T>
ChannelValue orNull(const std::optional<T>& value)
{
    return value ? ChannelValue(*value) : ChannelValue();
}

ChannelValue requestArguments(const NativeRequestArguments& request)
{
    ChannelValue headers;
    if (request.headers) {
        ChannelMap map;
        for (const auto& [name, value] : *request.headers) map.set(name, value);
        headers = std::move(map);
    }
    ChannelValue responseHeadersToFetch;
    if (request.responseHeadersToFetch) {
        ChannelList list;
        for (const std::string& name : *request.responseHeadersToFetch) list.emplace_back(name);
        responseHeadersToFetch = std::move(list);
    }
    return ChannelMap{{"host", orNull(request.host)},
                      {"scheme", orNull(request.scheme)},
                      {"path", orNull(request.path)},
                      {"port", orNull(request.port)},
                      {"method", orNull(request.method)},
                      {"data", orNull(request.data)},
                      {"dataBytes", orNull(request.dataBytes)},
                      {"acceptHeader", orNull(request.acceptHeader)},
                      {"timeoutSeconds", orNull(request.timeoutSeconds)},
                      {"headers", std::move(headers)},
                      {"responseHeadersToFetch", std::move(responseHeadersToFetch)}};
}

// An optional text reply; any other kind is a type error.
std::optional<std::string> optionalTextReply(const ChannelValue& value, std::string_view method)
{
    if (value.isNull()) return std::nullopt;
    if (const auto* text = value.getIf<std::string>()) return *text;
    throw ChannelTypeError("The reply of " + std::string(method) + " is not a text");
}

QCoro::Task<> copyToClipboard(AppMethodChannel channel, std::string text, std::int32_t secondsToLive)
{
    ChannelMap arguments{{"textToCopy", std::move(text)}, {"secondsToLive", secondsToLive}};
    co_await invokeChannelMethod(channel, "copySensitiveDataToClipboard", std::move(arguments));
}

QCoro::Task<std::optional<std::string>> deviceType(AppMethodChannel channel)
{
    const ChannelValue reply = co_await invokeChannelMethod(channel, "getDeviceType");
    co_return optionalTextReply(reply, "getDeviceType");
}

QCoro::Task<BiometryAvailabilityStatus> biometryAvailability(AppMethodChannel channel)
{
    const ChannelValue reply = co_await invokeChannelMethod(channel, "getBiometryAvailability");
    co_return getBiometryAvailabilityStatusFromString(optionalTextReply(reply, "getBiometryAvailability"));
}

QCoro::Task<HasUpdatesAvailableOnStoreResponse> updatesAvailable(AppMethodChannel channel)
{
    const std::optional<ChannelMap> reply = co_await invokeChannelMapMethod(channel, "hasUpdatesAvailableOnStore");
    co_return HasUpdatesAvailableOnStoreResponse::fromMap(reply ? &*reply : nullptr);
}

QCoro::Task<StoreUpdateResponse> installUpdate(AppMethodChannel channel, TessalyCorePlatform::ProgressCallback onProgress)
{
    channel.setMethodCallHandler(&TessalyCoreWindows::nativeMethodCallHandler);
    pendingProgressCallback() = std::move(onProgress);
    std::optional<ChannelMap> reply;
    try {
        reply = co_await invokeChannelMapMethod(channel, "installStoreUpdate");
    } catch (...) {
        pendingProgressCallback() = nullptr;
        throw;
    }
    pendingProgressCallback() = nullptr;
    co_return StoreUpdateResponse::fromMap(reply ? &*reply : nullptr);
}

}  // namespace

TessalyCoreWindows::TessalyCoreWindows(AppMessenger& messenger)
    : TessalyCorePlatform(verificationToken()), m_channel(messenger, kChannelName)
{
}

std::shared_ptr<TessalyCoreWindows> TessalyCoreWindows::registerWith(AppMessenger& messenger)
{
    auto platform = std::make_shared<TessalyCoreWindows>(messenger);
    setInstance(platform);
    platform->m_channel.setMethodCallHandler(&TessalyCoreWindows::nativeMethodCallHandler);
    return platform;
}

WindowsKeychainWrapper TessalyCoreWindows::keychain() const
{
    return WindowsKeychainWrapper(m_channel);
}

std::optional<std::string> TessalyCoreWindows::getFilesDir(std::string flavour)
{
    return AppDataFolder::getFilesDir(flavour);
}

QCoro::Task<std::optional<ChannelMap>> TessalyCoreWindows::sendNativeRequest(NativeRequestArguments arguments)
{
    return invokeChannelMapMethod(m_channel, "makeProxiedNativeRequest", requestArguments(arguments));
}

QCoro::Task<std::string> TessalyCoreWindows::encryptToStringWithKey(std::string message, Bytes key)
{
    return callEncryptToStringWithKey(m_channel, std::move(message), std::move(key));
}

QCoro::Task<DecryptionResult> TessalyCoreWindows::decryptStringWithKey(std::string encryptedMessage, Bytes key)
{
    return callDecryptStringWithKey(m_channel, std::move(encryptedMessage), std::move(key));
}

QCoro::Task<> TessalyCoreWindows::copySensitiveDataToClipboard(std::string text, std::int32_t secondsToLive)
{
    return copyToClipboard(m_channel, std::move(text), secondsToLive);
}

QCoro::Task<std::optional<std::string>> TessalyCoreWindows::getDeviceType()
{
    return deviceType(m_channel);
}

QCoro::Task<BiometryAvailabilityStatus> TessalyCoreWindows::getBiometryAvailability()
{
    return biometryAvailability(m_channel);
}

QCoro::Task<HasUpdatesAvailableOnStoreResponse> TessalyCoreWindows::hasUpdatesAvailableOnStore()
{
    return updatesAvailable(m_channel);
}

QCoro::Task<StoreUpdateResponse> TessalyCoreWindows::installWindowsStoreUpdate(ProgressCallback onProgress)
{
    return installUpdate(m_channel, std::move(onProgress));
}

QCoro::Task<MethodReply> TessalyCoreWindows::nativeMethodCallHandler(MethodCall call)
{
    if (call.method == "storeUpdateProgress") {
        const ProgressCallback callback = pendingProgressCallback();
        if (callback) callback(call.arguments.get<double>());
    }
    co_return MethodSuccess{};
}

}  // namespace tessaly

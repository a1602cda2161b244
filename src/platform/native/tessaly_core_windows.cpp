/*
 * Implements the platform operations on Windows, most of them as calls over one method channel.
 * The members are thin: they pass a copy of the channel to free coroutines, which send the call
 * and convert the reply, while getFilesDir asks AppDataFolder directly. Calls also arrive from the
 * native side: during a store install, progress reports reach a static handler, which finds the
 * caller's callback in a slot shared by the whole process. registerWith ties this together by
 * creating the object, making it the current instance and setting the handler.
 */
#include "platform/native/tessaly_core_windows.h"

#include "platform/biometry/windows_keychain_wrapper.h"
#include "platform/files/app_data_folder.h"
#include "platform/native/channel_exceptions.h"
#include "platform/native/reply_map.h"
#include "platform/native/string_key_calls.h"

namespace tessaly {
namespace {

// The slot is static because the handler is a static function with no object to ask. It holds one
// callback, so only one install at a time can receive progress.
TessalyCorePlatform::ProgressCallback& pendingProgressCallback()
{
    static TessalyCorePlatform::ProgressCallback callback;
    return callback;
}

// Moves the value out when there is one; otherwise gives a default ChannelValue, so the key can
// still be sent.
template <typename T>
ChannelValue orNull(std::optional<T>&& value)
{
    return value ? ChannelValue(std::move(*value)) : ChannelValue();
}

// Takes the request apart: its body (a whole upload, tens of megabytes after a large import) moves
// into the channel's argument map and is never copied on the way.
ChannelValue requestArguments(NativeRequestArguments&& request)
{
    // Stays a default value when the request has no headers, which keeps "no headers" distinct
    // from an empty map. The list of response headers below works the same way.
    ChannelValue headers;
    if (request.headers) {
        ChannelMap map;
        for (auto& [name, value] : *request.headers) map.set(std::move(name), std::move(value));
        headers = std::move(map);
    }
    ChannelValue responseHeadersToFetch;
    if (request.responseHeadersToFetch) {
        ChannelList list;
        for (std::string& name : *request.responseHeadersToFetch) list.emplace_back(std::move(name));
        responseHeadersToFetch = std::move(list);
    }
    // Not an initializer list: its elements are constant and each would be copied into the map.
    std::vector<ChannelMap::Entry> entries;
    // One slot for each of the 11 add calls below, so the vector does not reallocate while it is
    // filled; keep the number in step with them.
    entries.reserve(11);
    // The value is taken by value and moved on, so the body passes through without a copy.
    const auto add = [&entries](const char* key, ChannelValue value) {
        entries.emplace_back(std::string(key), std::move(value));
    };
    // Every key is added even when its field is absent, so the argument map has the same 11 keys
    // for each request.
    add("host", orNull(std::move(request.host)));
    add("scheme", orNull(std::move(request.scheme)));
    add("path", orNull(std::move(request.path)));
    add("port", orNull(std::move(request.port)));
    add("method", orNull(std::move(request.method)));
    add("data", orNull(std::move(request.data)));
    add("dataBytes", orNull(std::move(request.dataBytes)));
    add("acceptHeader", orNull(std::move(request.acceptHeader)));
    add("timeoutSeconds", orNull(std::move(request.timeoutSeconds)));
    add("headers", std::move(headers));
    add("responseHeadersToFetch", std::move(responseHeadersToFetch));
    return ChannelMap::fromEntries(std::move(entries));
}

// An optional text reply; any other kind is a type error.
std::optional<std::string> optionalTextReply(const ChannelValue& value, std::string_view method)
{
    // Null is a valid answer here, passed on as nothing rather than as an empty text.
    if (value.isNull()) return std::nullopt;
    if (const auto* text = value.getIf<std::string>()) return *text;
    throw ChannelTypeError("The reply of " + std::string(method) + " is not a text");
}

// Like the other coroutines here, this takes the channel by value instead of being a member: while
// it waits, it does not depend on the TessalyCoreWindows object, which setInstance may have
// released.
QCoro::Task<> copyToClipboard(AppMethodChannel channel, std::string text, std::int32_t secondsToLive)
{
    ChannelMap arguments{{"textToCopy", std::move(text)}, {"secondsToLive", secondsToLive}};
    // The success value is dropped, but the call is still awaited so that an error reply raises to
    // the caller.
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
    // fromMap gets a pointer into the local reply, or null when the plug-in answered null.
    co_return HasUpdatesAvailableOnStoreResponse::fromMap(reply ? &*reply : nullptr);
}

// Runs the install with the callback in the shared slot for exactly as long as the call is
// pending. The slot is emptied on success and on failure, so a late progress report cannot call
// into a caller that has finished.
QCoro::Task<StoreUpdateResponse> installUpdate(AppMethodChannel channel, TessalyCorePlatform::ProgressCallback onProgress)
{
    // The constructor sets no handler, so this makes progress arrive even for an object not made
    // by registerWith.
    channel.setMethodCallHandler(&TessalyCoreWindows::nativeMethodCallHandler);
    // Must come before the call, or early progress reports would find the slot empty.
    pendingProgressCallback() = std::move(onProgress);
    std::optional<ChannelMap> reply;
    try {
        reply = co_await invokeChannelMapMethod(channel, "installStoreUpdate");
    } catch (...) {
        pendingProgressCallback() = nullptr;
        // The slot is cleared first, then the original exception continues to the caller.
        throw;
    }
    pendingProgressCallback() = nullptr;
    // A null reply becomes StoreUpdateUnknownStatus.
    co_return StoreUpdateResponse::fromMap(reply ? &*reply : nullptr);
}

}  // namespace

// Passes the shared verification token, without which setInstance would reject the object.
// Constructing alone registers nothing.
TessalyCoreWindows::TessalyCoreWindows(AppMessenger& messenger)
    : TessalyCorePlatform(verificationToken()), m_channel(messenger, kChannelName)
{
}

// The object is owned by both the instance slot and the returned pointer. A second call creates a
// new object and replaces the current instance.
std::shared_ptr<TessalyCoreWindows> TessalyCoreWindows::registerWith(AppMessenger& messenger)
{
    auto platform = std::make_shared<TessalyCoreWindows>(messenger);
    setInstance(platform);
    platform->m_channel.setMethodCallHandler(&TessalyCoreWindows::nativeMethodCallHandler);
    return platform;
}

WindowsKeychainWrapper TessalyCoreWindows::keychain() const
{
    // The wrapper is given this object's channel, so keychain calls use the same channel name and
    // messenger.
    return WindowsKeychainWrapper(m_channel);
}

std::optional<std::string> TessalyCoreWindows::getFilesDir(std::string flavour)
{
    return AppDataFolder::getFilesDir(flavour);
}

QCoro::Task<std::optional<ChannelMap>> TessalyCoreWindows::sendNativeRequest(NativeRequestArguments arguments)
{
    // The request is converted before the coroutine starts, so its body has already moved into the
    // argument map when the call is sent.
    return invokeChannelMapMethod(m_channel, "makeProxiedNativeRequest", requestArguments(std::move(arguments)));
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

// Answers calls from the native side. A method other than "storeUpdateProgress" is ignored but
// still gets a success reply, as does progress with no install pending.
QCoro::Task<MethodReply> TessalyCoreWindows::nativeMethodCallHandler(MethodCall call)
{
    if (call.method == "storeUpdateProgress") {
        // Works on a copy, so a callback that leads to the slot being cleared or replaced does not
        // destroy the function while it runs.
        const ProgressCallback callback = pendingProgressCallback();
        // The arguments must be a bare double, and they are read only when a callback is waiting.
        if (callback) callback(call.arguments.get<double>());
    }
    co_return MethodSuccess{};
}

}  // namespace tessaly

/*
 * Holds the process-wide platform implementation and guards its replacement. The slot starts with
 * a placeholder whose operations mostly raise, and setInstance swaps in a real implementation once
 * its token is verified. The token is compared by address, so it proves that the object was built
 * through the protected constructor with the shared token.
 */
#include "platform/native/tessaly_core_platform.h"

#include <stdexcept>

#include "core/unimplemented_error.h"

namespace tessaly {
namespace {

// Returns a reference so that setInstance can overwrite the slot; the placeholder is created on
// first use.
std::shared_ptr<TessalyCorePlatform>& currentInstance()
{
    static std::shared_ptr<TessalyCorePlatform> instance = std::make_shared<MethodChannelTessalyCore>();
    return instance;
}

// Builds the error without throwing it, so the throw stays visible in each caller: "getFilesDir"
// gives "getFilesDir() has not been implemented."
UnimplementedError notImplemented(const char* operation)
{
    return UnimplementedError(std::string(operation) + "() has not been implemented.");
}

}  // namespace

// Keeps the token's address, not a copy, because identity is what setInstance compares.
TessalyCorePlatform::TessalyCorePlatform(const VerificationToken& token) : m_token(&token) {}

TessalyCorePlatform::~TessalyCorePlatform() = default;

const TessalyCorePlatform::VerificationToken& TessalyCorePlatform::verificationToken()
{
    static const VerificationToken token;
    return token;
}

std::shared_ptr<TessalyCorePlatform> TessalyCorePlatform::instance()
{
    // The returned copy shares ownership, so a caller's instance survives a later setInstance.
    return currentInstance();
}

void TessalyCorePlatform::setInstance(std::shared_ptr<TessalyCorePlatform> platform)
{
    // Null is tested first, since the token is read through the pointer.
    if (!platform || platform->m_token != &verificationToken())
        throw std::invalid_argument("The platform implementation was not created with the verification token");
    currentInstance() = std::move(platform);
}

QCoro::Task<HasUpdatesAvailableOnStoreResponse> TessalyCorePlatform::hasUpdatesAvailableOnStore()
{
    co_return HasUpdateAvailableOnStoreSuccessResponse{false};
}

QCoro::Task<StoreUpdateResponse> TessalyCorePlatform::installWindowsStoreUpdate(ProgressCallback)
{
    co_return StoreUpdateNoUpdateAvailable{};
}

MethodChannelTessalyCore::MethodChannelTessalyCore() : TessalyCorePlatform(verificationToken()) {}

std::optional<std::string> MethodChannelTessalyCore::getFilesDir(std::string)
{
    // This is a plain function, so the error is raised at the call itself, unlike in the
    // coroutines below.
    throw notImplemented("getFilesDir");
}

QCoro::Task<std::optional<ChannelMap>> MethodChannelTessalyCore::sendNativeRequest(NativeRequestArguments)
{
    throw notImplemented("sendNativeRequest");
    // Never reached, but a co_return makes this function a coroutine: the error is then stored in
    // the task and raised when it is awaited. The operations below follow the same pattern.
    co_return std::nullopt;
}

QCoro::Task<std::string> MethodChannelTessalyCore::encryptToStringWithKey(std::string, Bytes)
{
    throw notImplemented("encryptToStringWithKey");
    co_return std::string();
}

QCoro::Task<DecryptionResult> MethodChannelTessalyCore::decryptStringWithKey(std::string, Bytes)
{
    throw notImplemented("decryptStringWithKey");
    co_return DecryptionResult::error();
}

QCoro::Task<> MethodChannelTessalyCore::copySensitiveDataToClipboard(std::string, std::int32_t)
{
    throw notImplemented("copySensitiveDataToClipboard");
    co_return;
}

QCoro::Task<std::optional<std::string>> MethodChannelTessalyCore::getDeviceType()
{
    throw notImplemented("getDeviceType");
    co_return std::nullopt;
}

QCoro::Task<BiometryAvailabilityStatus> MethodChannelTessalyCore::getBiometryAvailability()
{
    throw notImplemented("getBiometryAvailability");
    co_return BiometryAvailabilityStatus::notAvailable;
}

}  // namespace tessaly

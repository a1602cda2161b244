#include "plugin/channel_methods.h"

#include <iterator>

#include "plugin/exception_text.h"
#include "plugin/handlers/proxied_native_request.h"

namespace tessaly::plugin {
namespace {

void IsKeychainSecure(const ChannelValue&, const std::shared_ptr<MethodResult>& result)
{
    result->success(true);
}

// Each handler lives in a file of its own under handlers/; the entries still null are answered
// not-implemented until their handler is built.
constexpr ChannelMethod kMethods[] = {
    {"isKeychainSecure", IsKeychainSecure},
    {"getBiometryAvailability", nullptr},
    {"getDeprecatedValueFromPasswordVault", nullptr},
    {"deleteDeprecatedPasswordVaultItem", nullptr},
    {"tpmEncryptValue", nullptr},
    {"tpmDecryptValue", nullptr},
    {"tpmBiometricEncryptValue", nullptr},
    {"tpmBiometricDecryptValue", nullptr},
    {"tpmDeleteKey", nullptr},
    {"tpmBiometricDeleteKey", nullptr},
    {"encryptToStringWithKey", nullptr},
    {"decryptStringWithKey", nullptr},
    {"copySensitiveDataToClipboard", nullptr},
    {"getDeviceType", nullptr},
    {"makeProxiedNativeRequest", MakeProxiedNativeRequest},
    {"hasUpdatesAvailableOnStore", nullptr},
    {"installStoreUpdate", nullptr},
};
static_assert(std::size(kMethods) == 17);

}  // namespace

std::span<const ChannelMethod> ChannelMethods()
{
    return kMethods;
}

void DispatchMethodCall(std::span<const ChannelMethod> methods, const MethodCall& call,
                        const std::shared_ptr<MethodResult>& result)
{
    try {
        for (const ChannelMethod& method : methods) {
            if (method.name != call.method) continue;
            if (method.handler)
                method.handler(call.arguments, result);
            else
                result->notImplemented();
            return;
        }
        result->notImplemented();
    } catch (...) {
        if (!result->answered())
            result->error("TESSALY_NATIVE_CPP_EXCEPTION", ExceptionText(std::current_exception(), "cpp_unknown_exception"));
    }
}

}  // namespace tessaly::plugin

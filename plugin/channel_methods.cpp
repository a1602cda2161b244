/*
 * Maps method names to handlers and guarantees that a handler's exception still produces a reply.
 * The dispatcher walks the table it is given, runs the first entry whose name matches and turns an
 * escaping exception into an error through ReplyFailedHandler.
 */
#include "plugin/channel_methods.h"

#include <iterator>

#include "plugin/exception_text.h"
#include "plugin/handlers/copy_sensitive_data_to_clipboard.h"
#include "plugin/handlers/device_information.h"
#include "plugin/handlers/hello_handlers.h"
#include "plugin/handlers/legacy_password_vault.h"
#include "plugin/handlers/proxied_native_request.h"
#include "plugin/handlers/store_updates.h"
#include "plugin/handlers/string_key_encryption.h"
#include "plugin/handlers/tpm_key_store_handlers.h"

namespace tessaly::plugin {
namespace {

void IsKeychainSecure(const ChannelValue&, const std::shared_ptr<MethodResult>& result)
{
    result->success(true);
}

// Each handler lives in a file of its own under handlers/.
constexpr ChannelMethod kMethods[] = {
    {"isKeychainSecure", IsKeychainSecure},
    {"getBiometryAvailability", GetBiometryAvailability},
    {"getDeprecatedValueFromPasswordVault", GetDeprecatedVaultValue},
    {"deleteDeprecatedPasswordVaultItem", DeleteDeprecatedVaultItem},
    {"tpmEncryptValue", TpmEncryptValue},
    {"tpmDecryptValue", TpmDecryptValue},
    {"tpmBiometricEncryptValue", TpmBiometricEncryptValue},
    {"tpmBiometricDecryptValue", TpmBiometricDecryptValue},
    {"tpmDeleteKey", TpmDeleteKey},
    {"tpmBiometricDeleteKey", TpmBiometricDeleteKey},
    {"encryptToStringWithKey", EncryptToStringWithKey},
    {"decryptStringWithKey", DecryptStringWithKey},
    {"copySensitiveDataToClipboard", CopySensitiveDataToClipboard},
    {"getDeviceType", GetDeviceType},
    {"makeProxiedNativeRequest", MakeProxiedNativeRequest},
    {"hasUpdatesAvailableOnStore", HasUpdatesAvailableOnStore},
    {"installStoreUpdate", InstallStoreUpdate},
};
// The array takes its size from its entries, so adding or dropping one stops the build until this
// count is changed too.
static_assert(std::size(kMethods) == 17);

}  // namespace

std::span<const ChannelMethod> ChannelMethods()
{
    // The span views a constant array of static storage, so callers may keep it.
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
            // The first match ends the search, so a later entry with the same name would never
            // run.
            return;
        }
        result->notImplemented();
    } catch (...) {
        // Covers only what is thrown before the handler returns; an asynchronous task has to pass
        // its own exception to ReplyFailedHandler.
        ReplyFailedHandler(*result, std::current_exception());
    }
}

void ReplyFailedHandler(MethodResult& result, std::exception_ptr error)
{
    // A handler may answer and then throw; the check prevents a second reply, and that exception
    // is dropped.
    if (!result.answered()) result.error("TESSALY_NATIVE_CPP_EXCEPTION", ExceptionText(error, "cpp_unknown_exception"));
}

}  // namespace tessaly::plugin

/*
 * ReadVaultPassword fetches one credential's password and the handler wraps it in a reply map. A
 * missing credential becomes empty text, which is reported as success with a null itemValue.
 */
#include "plugin/argument_readers.h"
#include "plugin/handlers/legacy_password_vault.h"
#include "plugin/tessaly_core_windows.h"
#include "plugin/winapi/hresult.h"
#include "plugin/winapi/password_vault.h"
#include "plugin/winapi/secure_bytes.h"

namespace tessaly::plugin {

using namespace winapi;

std::string ReadVaultPassword(std::string_view userName)
{
    try {
        // Opened inside the try, so a platform error from opening the vault also reaches the
        // handler's catch and gets an answer.
        const PasswordVault vault;
        PasswordCredential credential = vault.Retrieve(g_vaultResourceName, userName);
        // Has to come before Password(), which has the text once this call has filled it in.
        credential.RetrievePassword();
        return credential.Password();
    } catch (const HResultError& error) {
        if (error.code() == HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) return {};
        throw;
    }
}

void GetDeprecatedVaultValue(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result)
{
    const std::string itemKey = GetStringArgument(arguments, "itemKey");
    try {
        std::string password = ReadVaultPassword(itemKey);
        const WipeTextOnExit wipe(password);
        // An empty stored password and a missing credential look the same here.
        result->success(ChannelMap{{"error", ChannelValue()},
                                   {"success", true},
                                   {"itemValue", password.empty() ? ChannelValue() : ChannelValue(password)}});
    } catch (const HResultError& error) {
        result->success(ChannelMap{{"error", MessageOf(error)}, {"success", false}, {"itemValue", ChannelValue()}});
    }
}

}  // namespace tessaly::plugin

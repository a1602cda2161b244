/*
 * Looks up one credential of the g_vaultResourceName resource and removes it. One that is not
 * there counts as removed, so repeating the call succeeds again.
 */
#include "plugin/argument_readers.h"
#include "plugin/handlers/legacy_password_vault.h"
#include "plugin/tessaly_core_windows.h"
#include "plugin/winapi/hresult.h"
#include "plugin/winapi/password_vault.h"

namespace tessaly::plugin {

using namespace winapi;

void DeleteDeprecatedVaultItem(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result)
{
    const std::string itemKey = GetStringArgument(arguments, "itemKey");
    // A vault that cannot be opened is not answered here: the dispatcher reports it.
    PasswordVault vault;
    try {
        vault.Remove(vault.Retrieve(g_vaultResourceName, itemKey));
    } catch (const HResultError& error) {
        // Any other code is answered as a failure; ERROR_NOT_FOUND drops through to the success
        // answer below.
        if (error.code() != HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) {
            result->success(ChannelMap{{"error", MessageOf(error)}, {"success", false}});
            return;
        }
    }
    result->success(ChannelMap{{"error", ChannelValue()}, {"success", true}});
}

}  // namespace tessaly::plugin

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/channel_value.h"
#include "host/method_result.h"

// The credential that earlier versions kept in the password vault under the resource "Tessaly",
// read and removed once its protected files are migrated. Both answer before they return.
namespace tessaly::plugin {

// {"itemKey"} -> {"error": null, "success": true, "itemValue": password or null} or
// {"error": message, "success": false, "itemValue": null}.
void GetDeprecatedVaultValue(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);

// {"itemKey"} -> {"error": null, "success": true} (also when there was nothing to remove) or
// {"error": message, "success": false}.
void DeleteDeprecatedVaultItem(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);

// The password of ("Tessaly", user name), or empty text when the vault has no such credential;
// other platform errors go on.
std::string ReadVaultPassword(std::string_view userName);

}  // namespace tessaly::plugin

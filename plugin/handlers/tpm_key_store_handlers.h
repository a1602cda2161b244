#pragma once

#include <memory>

#include "host/channel_value.h"
#include "host/method_result.h"

// The TPM key store's channel methods. Each copies its argument, continues on a thread of the
// pool and answers from there.
namespace tessaly::plugin {

// {"plaintext"} -> {"error", "success", "encryptedValue"}.
void TpmEncryptValue(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);
// {"encryptedBlob"} -> {"error", "success", "value"}.
void TpmDecryptValue(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);
// -> {"error", "success"}.
void TpmDeleteKey(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);

}  // namespace tessaly::plugin

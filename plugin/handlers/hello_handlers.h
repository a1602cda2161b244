#pragma once

#include <memory>

#include "host/channel_value.h"
#include "host/method_result.h"

// The Windows Hello channel methods. Each copies its argument, continues on a thread of the pool
// (where the prompts block) and answers from there.
namespace tessaly::plugin {

// {"plaintext"} -> {"error", "success", "encryptedValue"}.
void TpmBiometricEncryptValue(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);
// {"encryptedBlob"} -> {"error", "success", "status", "value"}.
void TpmBiometricDecryptValue(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);
// -> {"error", "success"}.
void TpmBiometricDeleteKey(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);

}  // namespace tessaly::plugin

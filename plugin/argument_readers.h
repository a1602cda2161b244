#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base64.h"
#include "host/channel_value.h"

namespace tessaly::plugin {

// The readers every handler uses on a call's argument value. When the value is a map holding
// the key with a non-null value, that value is returned if it is of the reader's kind and
// otherwise BadVariantAccess ("bad variant access") is raised; a 64-bit integer is not a 32-bit
// one. In every other case (no map, key absent, null value) the default is returned.
std::string GetStringArgument(const ChannelValue& arguments, std::string_view key,
                              const std::string& defaultValue = {});
std::int32_t GetInt32Argument(const ChannelValue& arguments, std::string_view key, std::int32_t defaultValue);
Bytes GetBytesArgument(const ChannelValue& arguments, std::string_view key, const Bytes& defaultValue = {});

// The non-null value under the key of an argument map, or nullptr.
const ChannelValue* FindArgument(const ChannelValue& arguments, std::string_view key);

}  // namespace tessaly::plugin

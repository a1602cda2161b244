/*
 * Reads named entries from a call's argument value: the typed readers share one lookup, whose
 * nullptr is what selects the default.
 */
#include "plugin/argument_readers.h"

namespace tessaly::plugin {

const ChannelValue* FindArgument(const ChannelValue& arguments, std::string_view key)
{
    const auto* map = arguments.getIf<ChannelMap>();
    if (!map) return nullptr;
    const ChannelValue* value = map->find(key);
    // An explicit null is folded into the absent case here, so the readers test one pointer; a
    // value of the wrong kind still passes and fails in their get.
    return value && !value->isNull() ? value : nullptr;
}

std::string GetStringArgument(const ChannelValue& arguments, std::string_view key, const std::string& defaultValue)
{
    const ChannelValue* value = FindArgument(arguments, key);
    return value ? value->get<std::string>() : defaultValue;
}

std::int32_t GetInt32Argument(const ChannelValue& arguments, std::string_view key, std::int32_t defaultValue)
{
    const ChannelValue* value = FindArgument(arguments, key);
    return value ? value->get<std::int32_t>() : defaultValue;
}

Bytes GetBytesArgument(const ChannelValue& arguments, std::string_view key, const Bytes& defaultValue)
{
    const ChannelValue* value = FindArgument(arguments, key);
    return value ? value->get<Bytes>() : defaultValue;
}

}  // namespace tessaly::plugin

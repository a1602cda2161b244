// The plug-in's argument readers over any argument value a call can carry.
#include "fuzz/fuzz_support.h"
#include "host/standard_message_codec.h"
#include "plugin/argument_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    // The bytes go through the codec first, so the readers meet whatever kind of value it can
    // decode, not only maps.
    const auto arguments = fuzz::attempt<CodecException>(
        [&] { return StandardMessageCodec::decode(fuzz::bytes(data, size)); });
    if (!arguments) return 0;
    // Every key goes to every reader whatever type its value has. The typed readers may refuse
    // with BadVariantAccess; FindArgument has no such allowance, so an exception from it is a
    // crash.
    for (const char* key : {"key", "data", "value", ""}) {
        (void)plugin::FindArgument(*arguments, key);
        (void)fuzz::attempt<BadVariantAccess>([&] { return plugin::GetStringArgument(*arguments, key); });
        (void)fuzz::attempt<BadVariantAccess>([&] { return plugin::GetInt32Argument(*arguments, key, 0); });
        (void)fuzz::attempt<BadVariantAccess>([&] { return plugin::GetBytesArgument(*arguments, key); });
    }
    return 0;
}

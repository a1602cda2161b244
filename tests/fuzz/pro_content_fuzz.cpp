// The professional vault content from the organisation server, and the merge that keeps the keys
// another version wrote: what reads is written again without failing.
#include <boost/json/object.hpp>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "fuzz/fuzz_support.h"
#include "model/pro/raw_pro_vault_content.h"
#include "model/pro/raw_pro_vault_content_merge_maps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    const auto object = fuzz::attempt<JsonReadError, FormatException>(
        [&] { return json::parseObject(fuzz::text(data, size)); });
    if (!object) return 0;
    (void)json::serialize(rawProVaultContentMergeMaps(*object, *object));
    const auto content = fuzz::attempt<JsonReadError, FormatException>(
        [&] { return RawProVaultContent::fromJson(*object); });
    if (!content) return 0;
    const boost::json::object written = content->toJson();
    (void)json::serialize(written);
    fuzz::require(RawProVaultContent::fromJson(written).toJson() == written,
                  "a content reads back as itself");
    return 0;
}

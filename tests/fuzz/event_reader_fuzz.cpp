// The safe event reader: any JSON object a peer sends becomes an event that can be written back
// and shown; nothing read may make a later write fail.
#include <boost/json/value.hpp>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "fuzz/fuzz_support.h"
#include "model/events/tessaly_event.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    const auto value =
        fuzz::attempt<FormatException>([&] { return json::parse(fuzz::text(data, size)); });
    if (!value || !value->is_object()) return 0;
    const TessalyEvent event = TessalyEvent::fromJsonSafe(value->get_object());
    const std::string written = json::serialize(event.toJsonSafe());
    (void)event.toString();
    // What is written reads back as the same event.
    fuzz::require(TessalyEvent::fromJsonSafe(json::parseObject(written)) == event,
                  "an event reads back as itself");
    return 0;
}

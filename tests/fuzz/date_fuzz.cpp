// The lenient date reader: any text either reads as a date or is refused, never more.
#include "core/date_time.h"
#include "core/format_exception.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    const std::optional<DateTime> date = DateTime::tryParse(fuzz::text(data, size));
    if (!date) return 0;
    (void)date->fields();
    (void)date->toString();
    (void)fuzz::attempt<FormatException>([&] { return DateTime::parse(date->toIso8601String()); });
    return 0;
}

// The personal vault's data file: its two lines, then the decrypted content with its event list
// and queue. A content that reads is written again without failing, and reads back the same.
#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/state_error.h"
#include "fuzz/fuzz_support.h"
#include "model/perso/event_list_serializer.h"
#include "model/perso/perso_data_file_content.h"
#include "model/perso/raw_perso_vault_content.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    const std::string_view text = fuzz::text(data, size);
    if (const auto file = fuzz::attempt<StateError>([&] { return PersoDataFileContent::fromString(text); })) {
        fuzz::require(PersoDataFileContent::fromString(file->toString()) == *file,
                      "a data file reads back as itself");
    }
    (void)EventListSerializer::readIndex(text);

    const auto content = fuzz::attempt<JsonReadError, FormatException>(
        [&] { return RawPersoVaultContent::fromJsonString(text); });
    if (!content) return 0;
    const std::string written = content->toJsonString();
    (void)content->eventsInLogOrder();
    fuzz::require(RawPersoVaultContent::fromJsonString(written).toJsonString() == written,
                  "a content reads back as itself");
    return 0;
}

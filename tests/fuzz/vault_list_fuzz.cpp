// The vault list file as a crash or another version may leave it: it reads, is repaired or
// fails with a reading error, and a list that reads is written and reads back the same.
#include "core/format_exception.h"
#include "core/json_read.h"
#include "fuzz/fuzz_support.h"
#include "model/vault_list/persistable_vault_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    const auto list = fuzz::attempt<JsonReadError, FormatException>(
        [&] { return PersistableVaultList::fromFileText(fuzz::text(data, size)); });
    if (list) {
        fuzz::require(PersistableVaultList::fromFileText(list->toFileText()) == *list,
                      "a vault list reads back as itself");
    }
    return 0;
}

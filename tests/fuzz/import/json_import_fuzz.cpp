// An import file read as json: imported whole or refused with the import's own error.
#include "fuzz/import/import_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return tessaly::fuzz::importOnce(data, size, tessaly::ImportType::json);
}

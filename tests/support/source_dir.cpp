#include "support/source_dir.h"

namespace tessaly::testing {

std::filesystem::path sourceDir()
{
    return TESSALY_SOURCE_DIR;
}

}  // namespace tessaly::testing

/*
 * Answers with folders fixed at compile time by macros; the samples path keeps its ".."
 * unresolved.
 */
#include "support/source_dir.h"

namespace tessaly::testing {

std::filesystem::path sourceDir()
{
    return TESSALY_SOURCE_DIR;
}

std::filesystem::path buildDir()
{
    return TESSALY_BINARY_DIR;
}

std::filesystem::path importSamplesDir()
{
    return sourceDir() / ".." / "shared" / "import-samples";
}

}  // namespace tessaly::testing

#include "import_samples.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/source_dir.h"

namespace tessaly::testing {

std::filesystem::path importSamplesDir()
{
    return sourceDir() / ".." / "shared" / "import-samples";
}

std::string readFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string readImportSample(const std::string& name)
{
    return readFileBytes(importSamplesDir() / name);
}

}  // namespace tessaly::testing

#pragma once

#include <filesystem>
#include <string>

namespace tessaly::testing {

// The exports of other managers kept beside the checkout (shared/import-samples).
std::filesystem::path importSamplesDir();
// The bytes of one of them.
std::string readImportSample(const std::string& name);
// The bytes of any file.
std::string readFileBytes(const std::filesystem::path& path);

}  // namespace tessaly::testing

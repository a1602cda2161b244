#pragma once

#include <filesystem>

namespace tessaly::testing {

// The repository's root, where tests find their data and the local servers. Not __FILE__: a
// compiler cache with a base folder makes that relative to the build folder.
std::filesystem::path sourceDir();

}  // namespace tessaly::testing

#pragma once

#include <filesystem>

namespace tessaly::testing {

// The repository's root, where tests find their data and the local servers. Not __FILE__: a
// compiler cache with a base folder makes that relative to the build folder.
std::filesystem::path sourceDir();

// The build folder, for what tests keep between runs.
std::filesystem::path buildDir();

// The exports of other managers, kept beside the checkout (shared/import-samples) and not in it.
std::filesystem::path importSamplesDir();

}  // namespace tessaly::testing

// A clone of the project alone has no exports beside it: a test that reads them skips there,
// saying where they belong, and runs wherever they are.
#define TESSALY_SKIP_WITHOUT_IMPORT_SAMPLES()                                                        \
    if (const auto samples = ::tessaly::testing::importSamplesDir(); !std::filesystem::is_directory(samples)) \
    GTEST_SKIP() << "needs the exports of other managers in " << samples.lexically_normal().string()

#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "support/source_dir.h"

namespace tessaly::testing {

// The bytes of one of the exports of other managers (importSamplesDir).
std::string readImportSample(const std::string& name);
// The bytes of any file.
std::string readFileBytes(const std::filesystem::path& path);

}  // namespace tessaly::testing

#include <cstddef>
#include <functional>

#include "stories/import/import_errors.h"

namespace tessaly::testing {

// Runs `body` in a child process whose address space may grow by `extraBytes` at most, so that
// an input that would take gigabytes fails there (std::bad_alloc) instead of straining the
// machine. Answers the child's exit code, or -1 when it died otherwise (an uncaught exception).
// Not available under a sanitizer, which reserves address space of its own: answers nothing.
std::optional<int> exitCodeWithinMemory(std::size_t extraBytes, const std::function<int()>& body);
// For such a child: 0 when `read` is refused with the import's own error for `reason`, 1 when it
// ends otherwise.
int refusedFor(ImportFileException::Reason reason, const std::function<void()>& read);

}  // namespace tessaly::testing

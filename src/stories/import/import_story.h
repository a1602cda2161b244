#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include <qcorotask.h>

namespace tessaly {

// The file the user picked.
struct PickFileResult {
    std::string path;
};

// What went wrong with the import file itself.
enum class ImportFileProblem { cannotOpen, cannotRead, cannotDelete };

// What the import screen gives the import story.
struct ImportStoryRequest {
    std::function<void()> onNoFileSelected;
    // The file could not be opened (a missing file included), read or deleted.
    std::function<void(ImportFileProblem)> onFileSystemError;
    // The failure when it is one of the app's own exceptions, else null.
    std::function<void(std::exception_ptr)> onError;
    // A professional vault whose synchronisation after the import failed: the data were read
    // but are lost if the vault or the app closes.
    std::function<void()> onProSyncFailed;
    std::function<void(std::int64_t count)> onImported;
    // The file picker ("csv", "xml", "xlsx", "json"): nothing when the user chose none.
    std::function<QCoro::Task<std::optional<PickFileResult>>()> pickFile;
    // "Delete imported file?"
    std::function<QCoro::Task<bool>()> confirmDeleteImportedFile;
};

// Imports the picked file into the current vault (its kind by the file's name), synchronises,
// then offers to delete the file. A reader's error names the file; the loader is hidden and the
// indicator set on every path; failures are reported as "storyOnImportPressed".
QCoro::Task<> storyOnImportPressed(ImportStoryRequest request);

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include <qcorotask.h>

#include "stories/import/import_data_helper.h"
#include "stories/import/import_progress.h"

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
    // How many elements were created, how many duplicates were left out, and what text of the
    // file no element received.
    std::function<void(const ImportOutcome& outcome)> onImported;
    // The user stopped the import before anything reached the vault.
    std::function<void()> onCancelled;
    // The file picker ("csv", "xml", "xlsx", "json"): nothing when the user chose none.
    std::function<QCoro::Task<std::optional<PickFileResult>>()> pickFile;
    // "Delete imported file?", told what of the file was not imported.
    std::function<QCoro::Task<bool>(ImportOutcome outcome)> confirmDeleteImportedFile;
    // The loader's text while the file is read: where the import stands, in the interface
    // language. Without it the loader shows no text.
    std::function<std::string(ImportWatch::Stage stage, std::size_t done, std::size_t total, bool rows)> progressText;
};

// Imports the picked file into the current vault (its kind by the file's name), synchronises,
// then offers to delete the file. The file is read, parsed and turned into events on a worker;
// meanwhile the loader shows the progress and offers to cancel, which leaves the vault as it was
// as long as no event was queued. A reader's error names the file; the loader is hidden on every
// path. The indicator tells of the vault only: it starts once the vault is touched and ends with
// the synchronisation, or in failure when the import stopped between the two; a file refused,
// cancelled or left unread leaves it as it was. Failures are reported as "storyOnImportPressed".
QCoro::Task<> storyOnImportPressed(ImportStoryRequest request);

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/date_time.h"
#include "model/events/tessaly_event.h"
#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "stories/import/csv_parse_result.h"
#include "stories/import/import_table.h"
#include "stories/import/import_type.h"
#include "vaults/perso/duplicate_account.h"

namespace tessaly {

// The rows of an import file by the reader of its kind; texts are decoded first (UTF-8, else
// Latin-1). Raises what the reader raises, and ImportFileException for a file larger than
// kMaxImportFileBytes.
std::vector<CSVParseResult> readImportRows(std::string_view bytes, ImportType type);
// The same with the columns the reader left unread.
ImportRows readImportFile(std::string_view bytes, ImportType type);

// What an import did, for the user to read before the file may be deleted.
struct ImportOutcome {
    // Elements created (folders are not counted).
    std::int64_t created = 0;
    // Rows left out as exact duplicates of elements the vault holds.
    std::int64_t duplicates = 0;
    // Columns (or KeePass fields) whose text no element received.
    std::vector<UnreadColumn> unread;
};

// An import file read and checked against the vault, before any identifier is taken: the folders
// it needs, the elements it creates, and its outcome. Holds no reference into the vault, so it
// can be made away from the interface thread.
struct ImportPlan {
    // A folder's parent: an existing folder, or one planned before it.
    struct Parent {
        std::string existingID;
        std::optional<std::size_t> planned;
    };
    struct Folder {
        std::string name;
        Parent parent;
    };
    struct SecureCode {
        std::string name;
        std::string code;
        std::optional<std::string> note;
    };
    struct Element {
        std::variant<CandidateInternetAccountState, SecureCode> fields;
        Parent parent;
    };

    std::vector<Folder> folders;
    std::vector<Element> elements;
    ImportOutcome outcome;

    // One per folder, then one per element, in that order.
    std::size_t identifiersNeeded() const { return folders.size() + elements.size(); }
};

// Reads the whole file and plans what it creates: one element per row that is not an exact
// duplicate of an existing account or secure code, and the missing folders of those elements'
// paths only (reusing a personal folder of the same name and parent), so that no folder ends up
// empty. Raises what readImportFile raises, ImportFileException for a folder path deeper than
// kMaxImportFolderDepth or a one-time-password link whose numbers cannot be read, and
// ImportCancelled when the watch of this thread is cancelled.
ImportPlan planImport(std::string_view bytes, ImportType type, const std::vector<std::shared_ptr<const FolderState>>& folders,
                      const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts,
                      const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes);

// The plan's events, folders first, with the identifiers taken for it (identifiersNeeded of
// them, in order) and the creation date.
std::vector<TessalyEvent> buildImportEvents(ImportPlan plan, std::vector<std::string> identifiers, DateTime now);

// Reads the whole file, then turns its rows into events: planImport, identifiers from
// `nextElementID`, then buildImportEvents. The events reach `addEvent` only once all are built,
// so a file that fails adds none. Answers how many elements (not folders) it created.
std::int64_t importDataHelper(std::string_view bytes, const std::function<void(TessalyEvent)>& addEvent,
                              const std::function<std::vector<std::shared_ptr<const FolderState>>()>& getFolders,
                              const std::function<std::string()>& nextElementID, ImportType type,
                              const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts,
                              const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes);

}  // namespace tessaly

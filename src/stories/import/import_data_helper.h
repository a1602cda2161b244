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
#include "model/elements/totp_url_descriptor.h"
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
    // The created elements by kind.
    std::int64_t accounts = 0;
    std::int64_t secureCodes = 0;
    // Folders created for them (those the vault held already are not counted).
    std::int64_t folders = 0;
    // Rows with text that neither an internet account nor a secure code could take.
    std::int64_t dropped = 0;
    // Web addresses left out beyond the first kMaxImportUrls of an element.
    std::int64_t urlsLeftOut = 0;
};

// An import file read and checked against the vault, before any identifier is taken: the folders
// it needs, the elements it creates, and its outcome. Holds no reference into the vault, so it
// can be made away from the interface thread. Move-only: its texts are moved on, never copied.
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
    // An internet account, or a secure code: its code in `password`, with no urls, login or totp.
    struct Element {
        std::string name;
        std::vector<std::string> urls;
        std::string login;
        std::string password;
        std::optional<std::string> note;
        // Rare: held apart, so that the elements without one stay small.
        std::unique_ptr<TotpUrlDescriptor> totp;
        // Index in `parents`.
        std::uint32_t parent = 0;
        bool isSecureCode = false;
    };
    // The elements in blocks, so that turning them into events frees them as it goes.
    static constexpr std::size_t kElementBlock = 4096;

    std::vector<Folder> folders;
    // The distinct parents of the elements.
    std::vector<Parent> parents;
    std::vector<std::vector<Element>> elements;
    std::size_t elementCount = 0;
    ImportOutcome outcome;

    // One per folder, then one per element, in that order.
    std::size_t identifiersNeeded() const { return folders.size() + elementCount; }
};

// Reads the whole file and plans what it creates: one element per row that is not an exact
// duplicate of an existing account or secure code, and the missing folders of those elements'
// paths only (reusing a personal folder of the same name and parent), so that no folder ends up
// empty. Each row is planned as soon as it is read. Raises what readImportFile raises, ImportFileException for a folder path deeper than
// kMaxImportFolderDepth or a one-time-password link whose numbers cannot be read, and
// ImportCancelled when the watch of this thread is cancelled.
ImportPlan planImport(std::string_view bytes, ImportType type, const std::vector<std::shared_ptr<const FolderState>>& folders,
                      const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts,
                      const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes);

// The plan's events, folders first, with the identifiers taken for it (identifiersNeeded of
// them, in order) and the creation date. The plan's elements are freed block by block as their
// events are made.
std::vector<TessalyEvent> buildImportEvents(ImportPlan plan, std::vector<std::string> identifiers, DateTime now);

// Reads the whole file, then turns its rows into events: planImport, identifiers from
// `nextElementID`, then buildImportEvents. The events reach `addEvents` together once all are
// built (it adds all of them or none), so a file that fails adds none; memory running out anywhere
// refuses it (ImportFileException). Answers how many elements (not folders) it created.
std::int64_t importDataHelper(std::string_view bytes, const std::function<void(std::vector<TessalyEvent>)>& addEvents,
                              const std::function<std::vector<std::shared_ptr<const FolderState>>()>& getFolders,
                              const std::function<std::string()>& nextElementID, ImportType type,
                              const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts,
                              const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes);

}  // namespace tessaly

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/events/tessaly_event.h"
#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "stories/import/csv_parse_result.h"
#include "stories/import/import_type.h"

namespace tessaly {

// The rows of an import file by the reader of its kind; texts are decoded first (UTF-8, else
// Latin-1). Raises what the reader raises, and ImportFileException for a file larger than
// kMaxImportFileBytes.
std::vector<CSVParseResult> readImportRows(std::string_view bytes, ImportType type);

// Reads the whole file, then turns its rows into events: the missing folders of each row's path
// (reusing a personal folder of the same name and parent), then one creation per row that is
// not an exact duplicate of an existing account or secure code. The events reach `addEvent`
// only once all are built, so a file that fails adds none. Answers how many elements (not
// folders) it created.
std::int64_t importDataHelper(std::string_view bytes, const std::function<void(TessalyEvent)>& addEvent,
                              const std::function<std::vector<std::shared_ptr<const FolderState>>()>& getFolders,
                              const std::function<std::string()>& nextElementID, ImportType type,
                              const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts,
                              const std::vector<std::shared_ptr<const SecureCodeState>>& secureCodes);

}  // namespace tessaly

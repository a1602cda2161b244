#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "stories/import/csv_parse_result.h"
#include "stories/import/import_errors.h"
#include "stories/import/import_table.h"

namespace tessaly {

// The most sheets a workbook may list: each costs a reading of its part, however short.
inline constexpr std::size_t kMaxXlsxSheets = 65536;

// The most shared texts a workbook may hold. A cell that uses one takes at least 21 of the bytes a
// workbook unpacks to (<c t="s"><v>0</v></c>), the text itself at least 5 (<si/>): more texts
// than that many cells could use are no workbook's own.
inline constexpr std::size_t kMaxXlsxSharedTexts = kMaxImportFileBytes / 26;

// An XLSX workbook: every sheet in the workbook's order, its first row as header (only text
// cells name a column, exactly as written), its other rows as maps over the named columns. A
// text cell gives its text, an empty one "", any other its stored value. Raises
// ImportFileException for a file that is not a readable workbook, a sheet without any cell, a
// workbook that unpacks to more than kMaxImportFileBytes, or that lists more than kMaxXlsxSheets
// sheets or holds more than kMaxXlsxSharedTexts shared texts.
std::vector<CSVParseResult> parseXlsx(std::string_view bytes);
// parseXlsx with the columns it left unread. A row keeps only the cells its fields read, and the
// rows' text is bounded (ImportTextBudget), however far a cell lies or however often a shared
// text is used.
ImportRows readXlsxRows(std::string_view bytes);
// The same into `out`, whose row handler receives each row as soon as it is read.
void readXlsxRows(std::string_view bytes, ImportRows& out);

}  // namespace tessaly

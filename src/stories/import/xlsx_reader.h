#pragma once

#include <string_view>
#include <vector>

#include "stories/import/csv_parse_result.h"
#include "stories/import/import_table.h"

namespace tessaly {

// An XLSX workbook: every sheet in the workbook's order, its first row as header (only text
// cells name a column, exactly as written), its other rows as maps over the named columns. A
// text cell gives its text, an empty one "", any other its stored value. Raises
// ImportFileException for a file that is not a readable workbook, a sheet without any cell, or
// a workbook that unpacks to more than kMaxImportFileBytes.
std::vector<CSVParseResult> parseXlsx(std::string_view bytes);
// parseXlsx with the columns it left unread. A row keeps only the cells its fields read, and the
// rows' text is bounded (ImportTextBudget), however far a cell lies or however often a shared
// text is used.
ImportRows readXlsxRows(std::string_view bytes);
// The same into `out`, whose row handler receives each row as soon as it is read.
void readXlsxRows(std::string_view bytes, ImportRows& out);

}  // namespace tessaly
